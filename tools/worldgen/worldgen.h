// worldgen: builds the default world's list and display files from readable text
// sources. Every source problem is reported as "file:line: message"; nothing is written
// unless the whole world is sound.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/store/records.h"

// One line of a "|"-separated source table, its fields trimmed of blanks.
struct SourceLine {
    std::string file;  // the source file's name, for messages
    int number = 0;    // line number from 1
    std::vector<std::string> fields;
};

// The problems found so far, each already formatted for the sysop.
struct Problems {
    std::vector<std::string> messages;
    void At(const SourceLine& line, const std::string& message);
    void At(const std::string& file, int number, const std::string& message);
    void In(const std::string& file, const std::string& message);
    bool Any() const { return !messages.empty(); }
};

// Reads a source table: blank lines and lines starting with "#" are skipped, every other
// line must hold exactly `fields` fields separated by "|". Returns false when the file
// cannot be read.
bool ReadTable(const std::string& path, size_t fields, std::vector<SourceLine>& lines,
               Problems& problems);
// Reads a source list of one entry per line (blank and "#" lines skipped), each entry
// trimmed of blanks at both ends.
bool ReadEntries(const std::string& path, std::vector<SourceLine>& lines, Problems& problems);

// Field readers: each checks the field and reports a problem naming `what` when it does
// not fit.
bool ParseNumber(const SourceLine& line, size_t field, const char* what, int64_t low, int64_t high,
                 int64_t& value, Problems& problems);
// Dice written as "<count>d<sides>", e.g. "3d8".
bool ParseDice(const SourceLine& line, size_t field, const char* what, int16_t& count,
               int16_t& sides, Problems& problems);
// Text of `low` to `high` characters of printable ASCII.
bool ParseText(const SourceLine& line, size_t field, const char* what, size_t low, size_t high,
               std::string& value, Problems& problems);
// A magic class: one letter A to Z, or "*" when `star` allows it.
bool ParseClass(const SourceLine& line, size_t field, bool star, char& value, Problems& problems);

// Copies text into a fixed record field, NUL-filled.
void SetField(char* field, size_t width, const std::string& text);

// The list files, built from their sources (the file names are the sources' names).
std::vector<enemy> BuildEnemies(const std::vector<SourceLine>& lines, Problems& problems);
std::vector<WEAPON> BuildWeapons(const std::vector<SourceLine>& lines, Problems& problems);
std::vector<ARMOUR> BuildArmours(const std::vector<SourceLine>& lines, Problems& problems);
std::vector<MAGIC> BuildMagic(const std::vector<SourceLine>& lines, Problems& problems);
std::vector<H> BuildHouses(const std::vector<SourceLine>& lines, Problems& problems);
std::string BuildLevels(const std::vector<SourceLine>& lines, Problems& problems);
std::string BuildSchool(const std::vector<SourceLine>& lines, Problems& problems);
std::string BuildOutfit(const std::vector<SourceLine>& lines, Problems& problems);
std::string BuildHints(const std::vector<SourceLine>& lines, Problems& problems);
std::string BuildFinds(const std::vector<SourceLine>& lines, Problems& problems);

// Turns a screen source (UTF-8 art with colour and cursor marks) into the bytes a caller's
// CP437 ANSI terminal takes.
std::string RenderScreen(const std::string& file, const std::string& source, Problems& problems);
