// A whole list as a CSV file, for a spreadsheet: a header row naming the columns, then
// one row per record, the record number first and one column per field. Text is UTF-8
// (the PC's characters as Unicode) and always quoted; numbers are plain decimals.
//
// An import checks every row (the record numbers 0 to the last, each once and in full;
// every number inside its field's range; every text inside its field's width) and writes
// the list only when all rows are good, in one hold of the file. Otherwise it names each
// bad row by line and column and changes nothing.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "tools/listedit/listfile.h"
#include "tools/listedit/prompts.h"

namespace listedit {

// A magic class is one byte, taken as the edit screen takes it (ClassLetter).
enum class CsvKind { TEXT, CLASS, INT16, INT32 };

struct CsvField {
    const char* name;  // the column's heading
    size_t offset;     // where the field lies in the record
    CsvKind kind;
    size_t width;           // bytes, a text's NUL included
    Bounds bounds;          // for numbers
    const char* also = "";  // for a class: what it may be besides a letter
};

// The CSV text of `records` (whole records of `record_size` bytes).
std::string CsvExport(const std::string& records, size_t record_size,
                      std::span<const CsvField> fields);
// The records of `csv`, `count` of them, or false with one message per fault in `faults`
// ("line 7, column experience: -5 does not fit: 0 to 2147483647"). Bytes of a record that
// no column names are zero.
bool CsvImport(const std::string& csv, size_t record_size, int count,
               std::span<const CsvField> fields, std::string& records,
               std::vector<std::string>& faults);

// The command line of an editor of `lists` run without its screen (an editor of more than
// one list names the one it means after the file):
//   PROGRAM --export FILE.csv [LIST]     PROGRAM --import FILE.csv [LIST]
//   PROGRAM --help
// An export never writes over a list or data file of the game. Exit codes: 0 done; 1 the
// CSV file has faults (each on standard error) or cannot be read or written; 2 the
// command line is wrong.
int CsvCommand(int argc, char** argv, const char* program, std::span<const ListFile> lists,
               std::span<const CsvField> fields);

}  // namespace listedit
