/*
 * Converts between a list file's fixed-size records and CSV text, and runs a list editor's
 * --export and --import commands. CsvField entries give each column's byte offset, kind, width and
 * bounds. Cell and StoreCell use them to turn one field into a cell and back, with text converted
 * between code page 437 and UTF-8. CsvImport builds every record in memory and reports all faults
 * at once. Import writes the list only when no fault was found, so a CSV with any error leaves the
 * file as it was.
 */
#include "tools/listedit/csv.h"

#include <strings.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/store/share.h"
#include "platform/files.h"
#include "platform/pctext.h"
#include "tools/usage.h"

namespace listedit {
namespace {

// Produces at most three bytes, which covers every code point below 0x10000.
void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Code page 437 text as UTF-8: the lower half as it is, the upper half as its glyphs.
std::string ToUtf8(const char* text, size_t length) {
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        unsigned char byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            out += static_cast<char>(byte);
        } else {
            AppendUtf8(out, kCp437[byte]);
        }
    }
    return out;
}

// UTF-8 text as code page 437, or false when a character has no place in the code page.
bool FromUtf8(const std::string& text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size();) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        // The lead byte gives the number of continuation bytes: 0xF0 and up means 3, 0xE0 means 2,
        // 0xC0 means 1. A bare continuation byte (0x80 to 0xBF) is refused. The size test rejects
        // a sequence cut short at the end of the text.
        int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
        if (extra < 0 || i + static_cast<size_t>(extra) >= text.size()) return false;
        // Keeps the lead byte's payload bits. For example, 0xC3 with one extra byte keeps 0x03,
        // and 0xA9 then gives (0x03 << 6) | 0x29 = 0xE9.
        char32_t code = lead & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            unsigned char next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Only characters with a glyph in the code page's upper half are accepted. Anything else
        // fails the whole cell.
        int byte = Cp437Upper(code);
        if (byte < 0) return false;
        out += static_cast<char>(byte);
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        // Each quote inside the cell is doubled, as CSV requires.
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

long long ReadNumber(const char* record, const CsvField& field) {
    // INT16 fields are read as two bytes; every other numeric kind is read as four.
    if (field.kind == CsvKind::INT16) {
        int16_t value;
        std::memcpy(&value, record + field.offset, sizeof value);
        return value;
    }
    int32_t value;
    std::memcpy(&value, record + field.offset, sizeof value);
    return value;
}

std::string Cell(const char* record, const CsvField& field) {
    const char* at = record + field.offset;
    switch (field.kind) {
        case CsvKind::TEXT:
            return Quoted(ToUtf8(at, strnlen(at, field.width)));
        case CsvKind::CLASS:
            // A class field is one byte. A NUL byte exports as an empty quoted cell, and any other
            // byte as that one character.
            return Quoted(ToUtf8(at, *at == '\0' ? 0 : 1));
        default:
            return std::to_string(ReadNumber(record, field));
    }
}

// Splits CSV text into rows of cells, each row with the line it starts on. Quoted cells
// may hold commas, doubled quotes and line ends; rows end at LF or CR LF.
struct Row {
    int line;
    std::vector<std::string> cells;
};

std::vector<Row> SplitRows(const std::string& csv) {
    std::vector<Row> rows;
    Row row{1, {}};
    std::string cell;
    bool quoted = false, any = false;
    int line = 1;
    for (size_t i = 0; i < csv.size(); ++i) {
        char c = csv[i];
        // Inside quotes every character belongs to the cell, including commas and line ends. Only
        // a doubled quote stays as one quote; a single quote closes the quoting. Line ends still
        // advance the count, so later rows report their true line.
        if (quoted) {
            if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                if (c == '\n') ++line;
                cell += c;
            }
            continue;
        }
        // A quote anywhere opens quoting and the surrounding text joins the same cell; it also
        // marks the cell as present even if it ends up empty.
        if (c == '"') {
            quoted = any = true;
        } else if (c == ',') {
            row.cells.push_back(cell);
            cell.clear();
            any = true;
        } else if (c == '\n' || (c == '\r' && i + 1 < csv.size() && csv[i + 1] == '\n')) {
            if (c == '\r') ++i;
            // A blank line yields no row. A line holding only commas still counts, as a row of
            // empty cells.
            if (any || !cell.empty()) {
                row.cells.push_back(cell);
                rows.push_back(row);
            }
            ++line;
            row = Row{line, {}};
            cell.clear();
            any = false;
        } else {
            cell += c;
            any = true;
        }
    }
    if (any || !cell.empty()) {
        row.cells.push_back(cell);
        rows.push_back(row);
    }
    return rows;
}

// What a class column takes, for its fault: "a letter A to Z", "a letter A to Z, "*" or " "".
std::string ClassRule(const CsvField& field) {
    std::string rule = "a letter A to Z";
    for (const char* c = field.also; *c != '\0'; ++c) {
        // Joins the extra characters with commas, with "or" before the last. For also "* " this
        // gives: a letter A to Z, "*" or " ".
        rule += std::string(c[1] == '\0' ? " or" : ",") + " \"" + *c + "\"";
    }
    return rule;
}

// Puts one cell into the record; the fault's text when it does not fit.
std::string StoreCell(const std::string& cell, const CsvField& field, char* record) {
    char* at = record + field.offset;
    if (field.kind == CsvKind::CLASS) {
        std::optional<char> letter =
            cell.size() == 1 ? ClassLetter(static_cast<unsigned char>(cell[0]), field.also)
                             : std::nullopt;
        if (!letter) return "\"" + cell + "\" is no class: " + ClassRule(field);
        *at = *letter;
        return "";
    }
    if (field.kind == CsvKind::TEXT) {
        std::string text;
        if (!FromUtf8(cell, text)) return "a character the PC cannot show";
        // One byte is kept for the terminator. For example, a width-20 field takes at most 19
        // characters. The rest of the field stays zero because CsvImport cleared every record
        // first.
        if (text.size() > field.width - 1) {
            return "longer than " + std::to_string(field.width - 1) + " characters";
        }
        if (text.find('\0') != std::string::npos) return "a NUL character";
        std::memcpy(at, text.data(), text.size());
        return "";
    }
    std::optional<long long> number = ParseNumber(cell, false);
    if (!number) return "\"" + cell + "\" is not a whole number";
    // The range check happens before the narrowing cast, so a cast never has to drop high bits.
    if (*number < field.bounds.low || *number > field.bounds.high) {
        return Format("%lld does not fit: %lld to %lld", *number, field.bounds.low,
                      field.bounds.high);
    }
    if (field.kind == CsvKind::INT16) {
        int16_t value = static_cast<int16_t>(*number);
        std::memcpy(at, &value, sizeof value);
    } else {
        int32_t value = static_cast<int32_t>(*number);
        std::memcpy(at, &value, sizeof value);
    }
    return "";
}

std::string Header(std::span<const CsvField> fields) {
    std::string header = "record";
    for (const CsvField& field : fields) header += std::string(",") + field.name;
    return header;
}

}  // namespace

std::string CsvExport(const std::string& records, size_t record_size,
                      std::span<const CsvField> fields) {
    std::string csv = Header(fields) + "\r\n";
    // Only whole records are exported; trailing bytes shorter than a record are left out.
    for (size_t n = 0; (n + 1) * record_size <= records.size(); ++n) {
        csv += std::to_string(n);
        for (const CsvField& field : fields) {
            csv += "," + Cell(records.data() + n * record_size, field);
        }
        csv += "\r\n";
    }
    return csv;
}

bool CsvImport(const std::string& csv, size_t record_size, int count,
               std::span<const CsvField> fields, std::string& records,
               std::vector<std::string>& faults) {
    // Every record starts as all-zero bytes, so fields that a faulty cell left unset are zero.
    records.assign(record_size * static_cast<size_t>(count), '\0');
    std::vector<bool> seen(static_cast<size_t>(count), false);
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";  // as spreadsheets save
    std::vector<Row> rows =
        SplitRows(csv.starts_with(kByteOrderMark) ? csv.substr(kByteOrderMark.size()) : csv);
    auto fault = [&](int line, const std::string& column, const std::string& what) {
        faults.push_back("line " + std::to_string(line) + ", column " + column + ": " + what);
    };
    // The header is checked by its cell count and by the cells joined with commas. Quotes around
    // header cells are removed by SplitRows, so "record" written with quotes still matches.
    if (rows.empty() || rows[0].cells.size() != fields.size() + 1 || [&] {
            std::string joined;
            for (size_t i = 0; i < rows[0].cells.size(); ++i) {
                joined += (i ? "," : "") + rows[0].cells[i];
            }
            return joined != Header(fields);
        }()) {
        faults.push_back("line 1: the header must be " + Header(fields));
        return false;
    }
    for (size_t r = 1; r < rows.size(); ++r) {
        const Row& row = rows[r];
        if (row.cells.size() != fields.size() + 1) {
            fault(row.line, "-",
                  Format("%zu columns where %zu belong", row.cells.size(), fields.size() + 1));
            continue;
        }
        std::optional<long long> number = ParseNumber(row.cells[0], false);
        // Record numbers must lie from 0 to count - 1, and each may appear only once. A faulty row
        // is skipped whole, and later every unseen record is reported as missing.
        if (!number || *number < 0 || *number >= count) {
            fault(row.line, "record", Format("not a record number from 0 to %d", count - 1));
            continue;
        }
        size_t n = static_cast<size_t>(*number);
        if (seen[n]) {
            fault(row.line, "record", "record " + std::to_string(n) + " a second time");
            continue;
        }
        seen[n] = true;
        // All fields of a row are tried, so every bad cell in the row is reported, not just the
        // first.
        for (size_t f = 0; f < fields.size(); ++f) {
            std::string why = StoreCell(row.cells[f + 1], fields[f], &records[n * record_size]);
            if (!why.empty()) fault(row.line, fields[f].name, why);
        }
    }
    for (size_t n = 0; n < seen.size(); ++n) {
        if (!seen[n]) faults.push_back("record " + std::to_string(n) + " is missing");
    }
    return faults.empty();
}

namespace {

namespace fs = std::filesystem;

// Where a write to `path` lands: every link followed, a link to a file not there yet too.
fs::path Landing(fs::path path) {
    std::error_code error;
    // Follows at most 40 links, which stops a loop of links from running forever. A relative
    // target is taken from the link's own folder. weakly_canonical then resolves whatever part of
    // the path exists, even when the final file does not exist yet.
    for (int hops = 0; hops < 40 && fs::is_symlink(path, error); ++hops) {
        fs::path target = fs::read_symlink(path, error);
        if (error) break;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return fs::weakly_canonical(fs::absolute(path, error), error);
}

// A list or data file of the game, by its DOS name in any case ("ENEMY.LST", "people.dat").
bool IsListOrDataName(const fs::path& name) {
    std::string extension = name.extension().string();
    return strcasecmp(extension.c_str(), ".LST") == 0 || strcasecmp(extension.c_str(), ".DAT") == 0;
}

// True when writing `path` would write over a list or data file of the game directory
// (the current one): named in any case or through a folder of another name, behind a
// link, or as another name (a hard link) of the same file.
bool IsFileOfTheGame(const std::string& path) {
    std::error_code error;
    fs::path here = fs::canonical(".", error);
    fs::path landing = Landing(path);
    // Catches the game's own files reached by another spelling or through a link, when the landing
    // folder is the game directory itself.
    if (landing.parent_path() == here && IsListOrDataName(landing.filename())) return true;
    // Catches hard links and other routes to a game file that resolve outside the directory. An
    // entry that cannot be compared counts as no match.
    for (const fs::directory_entry& entry : fs::directory_iterator(here, error)) {
        if (IsListOrDataName(entry.path().filename()) && fs::equivalent(entry.path(), path, error))
            return true;
    }
    return false;
}

std::string Usage(const char* program, std::span<const ListFile> lists) {
    // When there is more than one list, the usage text has a LIST argument and the lines say LIST;
    // with one list its file name is used instead.
    const bool named = lists.size() > 1;
    std::string names = lists[0].name();
    for (size_t i = 1; i < lists.size(); ++i) names += std::string(" or ") + lists[i].name();
    const std::string list = named ? "LIST" : lists[0].name();
    const std::string which = named ? " LIST" : "";
    const std::pair<std::string, std::string> lines[] = {
        {"", "edit " + names + " on the screen"},
        {"--export FILE.csv" + which, "write " + list + " to FILE.csv"},
        {"--import FILE.csv" + which, "check FILE.csv, then write it to " + list}};
    std::string text;
    for (const auto& [arguments, what] : lines) {
        text += Format("%s%s %-22s %s\n", text.empty() ? "usage: " : "       ", program,
                       arguments.c_str(), what.c_str());
    }
    if (named) text += "LIST is " + names + ". ";
    return text + "Run in the game directory.\nExit codes: 0 done, 1 a fault, 2 a wrong command.\n";
}

int Export(const char* program, const ListFile& list, std::span<const CsvField> fields,
           const char* path) {
    // The list file is looked up by name in any case, so an export does not depend on how the
    // file's name was cased.
    if (!ShareExists(FindFileNoCase("", list.name()))) {
        std::fprintf(stderr, "%s: there is no %s here\n", program, list.name());
        return 1;
    }
    // Exit code 2 matches "a wrong command" in the usage text, because the path itself was the
    // mistake.
    if (IsFileOfTheGame(path)) {
        std::fprintf(stderr,
                     "%s: %s is a list or data file of the game: an export never writes over "
                     "one; name a CSV file of its own\n",
                     program, path);
        return 2;
    }
    std::string csv = CsvExport(list.ReadAll(), list.record_size(), fields);
    std::ofstream out(path, std::ios::binary);
    if (!(out << csv) || !out.flush()) {
        std::fprintf(stderr, "%s: cannot write %s\n", program, path);
        return 1;
    }
    std::printf("%s: %d records of %s written to %s\n", program, list.count(), list.name(), path);
    return 0;
}

int Import(const char* program, const ListFile& list, std::span<const CsvField> fields,
           const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    // The whole file is read into memory before parsing begins.
    if (!in || !(text << in.rdbuf())) {
        std::fprintf(stderr, "%s: cannot read %s\n", program, path);
        return 1;
    }
    std::string records;
    std::vector<std::string> faults;
    if (!CsvImport(text.str(), list.record_size(), list.count(), fields, records, faults)) {
        for (const std::string& fault : faults)
            std::fprintf(stderr, "%s: %s\n", path, fault.c_str());
        std::fprintf(stderr, "%s: %s left unchanged\n", program, list.name());
        return 1;
    }
    // Reached only when the import found no fault at all, so the list is written whole or not at
    // all.
    list.WriteAll(records);
    std::printf("%s: %d records written to %s\n", program, list.count(), list.name());
    return 0;
}

}  // namespace

int CsvCommand(int argc, char** argv, const char* program, std::span<const ListFile> lists,
               std::span<const CsvField> fields) {
    const std::string text = Usage(program, lists);
    usage::AnswerHelp(argc, argv, text.c_str());
    const bool named = lists.size() > 1;
    // The arguments are the mode, the CSV path and, when there are several lists, the list's name
    // matched in any case.
    if (argc != (named ? 4 : 3)) usage::Refuse(text.c_str());
    const ListFile* list = &lists[0];
    if (named) {
        list = nullptr;
        for (const ListFile& candidate : lists) {
            if (strcasecmp(argv[3], candidate.name()) == 0) list = &candidate;
        }
        if (list == nullptr) usage::Refuse(text.c_str());
    }
    if (std::strcmp(argv[1], "--export") == 0) return Export(program, *list, fields, argv[2]);
    if (std::strcmp(argv[1], "--import") == 0) return Import(program, *list, fields, argv[2]);
    usage::Refuse(text.c_str());
}

}  // namespace listedit
