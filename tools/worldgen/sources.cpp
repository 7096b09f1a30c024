// Reading the world's text sources: tables of "|"-separated fields and plain lists, with
// a clear message for every line that does not fit.
#include <algorithm>
#include <cstring>
#include <fstream>

#include "tools/worldgen/worldgen.h"

namespace {

// Strips only spaces and tabs from both ends. A line of nothing but blanks gives "", because
// find_first_not_of returns npos. For "  ab \t", begin is 2 and end is 3, so the result is "ab".
std::string Trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return "";
    size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

// Only '/' counts as a separator, so a path without one comes back whole. Messages name the file
// without its directories.
std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Expects a line that is already trimmed, so "#" is tested as the first non-blank character.
bool IsSkipped(const std::string& trimmed) {
    return trimmed.empty() || trimmed[0] == '#';
}

// Empty fields are kept, so n bars always give n + 1 fields. For example, "a| b |" gives {"a",
// "b", ""}. On the last pass bar is npos, so substr takes the rest of the line.
std::vector<std::string> SplitFields(const std::string& text) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        size_t bar = text.find('|', start);
        fields.push_back(Trim(text.substr(start, bar - start)));
        if (bar == std::string::npos) return fields;
        start = bar + 1;
    }
}

// Reads the lines of a source file without their line ends (a DOS carriage return is
// dropped too). Returns false when the file cannot be read.
bool ReadLines(const std::string& path, std::vector<std::string>& lines, Problems& problems) {
    // Binary mode keeps a '\r' in the text so the loop below can strip it on every platform.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problems.In(BaseName(path), "cannot be read");
        return false;
    }
    std::string text;
    // Line i of the file lands at index i - 1, skipped lines included. The line numbers in
    // messages depend on this.
    while (std::getline(in, text)) {
        if (!text.empty() && text.back() == '\r') text.pop_back();
        lines.push_back(text);
    }
    return true;
}

}  // namespace

void Problems::At(const SourceLine& line, const std::string& message) {
    At(line.file, line.number, message);
}

// Formats a message as "file:number: message". In formats a file-wide message as "file: message",
// without a number.
void Problems::At(const std::string& file, int number, const std::string& message) {
    messages.push_back(file + ":" + std::to_string(number) + ": " + message);
}

void Problems::In(const std::string& file, const std::string& message) {
    messages.push_back(file + ": " + message);
}

// A line with the wrong field count is reported and dropped, but reading goes on, so one run lists
// every bad line. The result is true even then, so callers must also check Problems.
bool ReadTable(const std::string& path, size_t fields, std::vector<SourceLine>& lines,
               Problems& problems) {
    std::vector<std::string> text;
    if (!ReadLines(path, text, problems)) return false;
    for (size_t i = 0; i < text.size(); i++) {
        if (IsSkipped(Trim(text[i]))) continue;
        // i + 1 turns the index into a 1-based line number that matches the file as seen in an
        // editor.
        SourceLine line{BaseName(path), static_cast<int>(i + 1), SplitFields(text[i])};
        if (line.fields.size() != fields) {
            problems.At(line, "expected " + std::to_string(fields) +
                                  " fields separated by \"|\", found " +
                                  std::to_string(line.fields.size()));
            continue;
        }
        lines.push_back(line);
    }
    return true;
}

bool ReadEntries(const std::string& path, std::vector<SourceLine>& lines, Problems& problems) {
    std::vector<std::string> text;
    if (!ReadLines(path, text, problems)) return false;
    for (size_t i = 0; i < text.size(); i++) {
        std::string trimmed = Trim(text[i]);
        if (IsSkipped(trimmed)) continue;
        // The whole trimmed line is the single field, so a "|" inside a list entry stays part of
        // the text.
        lines.push_back(SourceLine{BaseName(path), static_cast<int>(i + 1), {trimmed}});
    }
    return true;
}

bool ParseNumber(const SourceLine& line, size_t field, const char* what, int64_t low, int64_t high,
                 int64_t& value, Problems& problems) {
    const std::string& text = line.fields[field];
    // Twelve characters at most keeps stoll within int64_t range. A '-' is allowed only first and
    // not alone; '+' and inner blanks are refused.
    bool digits = !text.empty() && text.size() <= 12;
    for (size_t i = 0; digits && i < text.size(); i++) {
        digits =
            (text[i] >= '0' && text[i] <= '9') || (i == 0 && text[i] == '-' && text.size() > 1);
    }
    if (digits) value = std::stoll(text);
    // value is read only when digits is true, because the || stops first otherwise. For example,
    // "12" with a range of 0 to 9 is reported as "... from 0 to 9, not "12"".
    if (!digits || value < low || value > high) {
        problems.At(line, std::string(what) + " must be a whole number from " +
                              std::to_string(low) + " to " + std::to_string(high) + ", not \"" +
                              text + "\"");
        return false;
    }
    return true;
}

bool ParseDice(const SourceLine& line, size_t field, const char* what, int16_t& count,
               int16_t& sides, Problems& problems) {
    const std::string& text = line.fields[field];
    size_t d = text.find_first_of("dD");
    SourceLine parts = line;
    // The text splits at the first 'd' or 'D'. "3d8" gives "3" and "8", while "d8" leaves an empty
    // count and "3d8d" leaves "8d", and both are refused.
    if (d != std::string::npos) parts.fields = {text.substr(0, d), text.substr(d + 1)};
    int64_t c = 0, s = 0;
    // The number messages go into this throwaway list, so the caller sees one message about the
    // dice form instead.
    Problems quiet;
    if (d == std::string::npos || !ParseNumber(parts, 0, what, 0, 32767, c, quiet) ||
        !ParseNumber(parts, 1, what, 0, 32767, s, quiet)) {
        problems.At(line, std::string(what) +
                              " must be dice such as \"3d8\" (0 to 32767 each), not \"" + text +
                              "\"");
        return false;
    }
    count = static_cast<int16_t>(c);
    sides = static_cast<int16_t>(s);
    return true;
}

bool ParseText(const SourceLine& line, size_t field, const char* what, size_t low, size_t high,
               std::string& value, Problems& problems) {
    const std::string& text = line.fields[field];
    // Characters are checked before length. Tabs and every byte of a multi-byte UTF-8 character
    // fall outside 32 to 126.
    for (unsigned char c : text) {
        if (c < 32 || c > 126) {
            problems.At(line, std::string(what) + " holds a character that is not plain ASCII: \"" +
                                  text + "\"");
            return false;
        }
    }
    // Length is counted in bytes.
    if (text.size() < low || text.size() > high) {
        problems.At(line, std::string(what) + " must have " + std::to_string(low) + " to " +
                              std::to_string(high) + " characters, \"" + text + "\" has " +
                              std::to_string(text.size()));
        return false;
    }
    value = text;
    return true;
}

bool ParseClass(const SourceLine& line, size_t field, bool star, char& value, Problems& problems) {
    const std::string& text = line.fields[field];
    bool letter = text.size() == 1 && text[0] >= 'A' && text[0] <= 'Z';
    if (!letter && !(star && text == "*")) {
        problems.At(line, std::string("class must be one capital letter A to Z") +
                              (star ? " or \"*\"" : "") + ", not \"" + text + "\"");
        return false;
    }
    // text is non-empty here, because it is one letter or "*". A "*" is stored as the character
    // '*'.
    value = text[0];
    return true;
}

// width must be at least 1. Text is cut to width - 1 bytes so the last byte stays NUL; width 4
// with "sword" stores "swo\0".
void SetField(char* field, size_t width, const std::string& text) {
    std::memset(field, 0, width);
    std::memcpy(field, text.data(), std::min(text.size(), width - 1));
}
