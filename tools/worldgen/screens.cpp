// Screens: the display and menu files, drawn in UTF-8 with marks for colours and cursor
// moves, sent to callers as CP437 text with ANSI sequences.
//
// Marks: {N} colour N (0-15) on black, {N,B} colour N on background B, {@R,C} cursor to
// row R and column C, {>N} cursor N columns right, {-} at the end of a line: no line feed
// after it, {#...} a note that is not shown (a line of notes alone is dropped), {{ a "{".
#include <cstdio>

#include "platform/pctext.h"
#include "tools/worldgen/worldgen.h"

namespace {

constexpr int kLastColumn = 79;  // a character in column 80 would wrap the line

// Where a source line is being read, for messages, and where the caller's cursor stands.
struct Pen {
    const std::string& file;
    int line = 0;
    int row = 1, column = 1;
    bool past_edge = false;  // reported once per line
    std::string out;
    Problems& problems;
};

// The colour sequence the terminal calls send for a colour pair, so that screens and the
// game's own colours look alike on every terminal.
std::string ColourSequence(int fore, int back) {
    char seq[16];
    return TDAttrSequence(((back & 0x0F) << 4) | (fore & 0x0F), seq);
}

// Decodes the UTF-8 character at `pos`, moving `pos` past it; 0xFFFD for a bad sequence.
char32_t NextCodePoint(const std::string& text, size_t& pos) {
    unsigned char lead = text[pos++];
    if (lead < 0x80) return lead;
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    char32_t cp = lead & (0x3F >> extra);
    for (int i = 0; i < extra; i++) {
        if (pos >= text.size() || (static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80) {
            return 0xFFFD;
        }
        cp = (cp << 6) | (static_cast<unsigned char>(text[pos++]) & 0x3F);
    }
    return cp;
}

// The CP437 byte of a character, or -1 when the PC character set has no place for it.
int Cp437(char32_t cp) {
    if (cp >= 32 && cp <= 126) return static_cast<int>(cp);
    return Cp437Upper(cp);
}

void PutVisible(Pen& pen, int byte) {
    if (pen.column > kLastColumn && !pen.past_edge) {
        pen.problems.At(pen.file, pen.line, "text goes past column 79");
        pen.past_edge = true;
    }
    pen.out += static_cast<char>(byte);
    pen.column++;
}

bool ReadInts(const std::string& text, int& a, int& b, int& count) {
    char tail = 0;
    count = std::sscanf(text.c_str(), "%d,%d%c", &a, &b, &tail);
    if (count == 1) return std::sscanf(text.c_str(), "%d%c", &a, &tail) == 1;
    return count == 2;
}

// Acts on the mark between braces. Returns false when it is not a mark.
bool ApplyMark(Pen& pen, const std::string& mark) {
    int a = 0, b = 0, count = 0;
    if (mark.empty()) return false;
    if (mark[0] == '@') {
        if (!ReadInts(mark.substr(1), a, b, count) || count != 2 || a < 1 || a > 25 || b < 1 ||
            b > 80) {
            return false;
        }
        pen.out += "\x1b[" + std::to_string(a) + ";" + std::to_string(b) + "H";
        pen.row = a;
        pen.column = b;
        return true;
    }
    if (mark[0] == '>') {
        if (!ReadInts(mark.substr(1), a, b, count) || count != 1 || a < 1 || a > 79) return false;
        pen.out += "\x1b[" + std::to_string(a) + "C";
        pen.column += a;
        return true;
    }
    if (!ReadInts(mark, a, b, count) || a < 0 || a > 15) return false;
    if (count == 2 && (b < 0 || b > 15)) return false;
    pen.out += ColourSequence(a, count == 2 ? b : 0);
    return true;
}

// Renders one source line; returns false when it holds nothing but notes (and is dropped).
// `feed` is cleared when the line ends in the no-line-feed mark.
bool RenderLine(Pen& pen, const std::string& text, bool& feed) {
    bool noted = false, shown = false;
    feed = true;
    pen.past_edge = false;
    for (size_t pos = 0; pos < text.size();) {
        if (text.compare(pos, 2, "{{") == 0) {
            PutVisible(pen, '{');
            pos += 2;
            shown = true;
            continue;
        }
        if (text[pos] == '{') {
            size_t close = text.find('}', pos);
            std::string mark =
                text.substr(pos + 1, close == std::string::npos ? 0 : close - pos - 1);
            if (close != std::string::npos && !mark.empty() && mark[0] == '#') {
                noted = true;
            } else if (mark == "-" && close == text.size() - 1) {
                feed = false;
                shown = true;
            } else if (close == std::string::npos || !ApplyMark(pen, mark)) {
                pen.problems.At(pen.file, pen.line,
                                "unknown mark \"" + text.substr(pos, close - pos + 1) + "\"");
            } else {
                shown = true;
            }
            pos = close == std::string::npos ? text.size() : close + 1;
            continue;
        }
        size_t at = pos;
        char32_t cp = NextCodePoint(text, pos);
        int byte = Cp437(cp);
        if (cp == 0xFFFD) {
            pen.problems.At(pen.file, pen.line,
                            "byte " + std::to_string(at + 1) + " is not UTF-8 text");
            continue;
        }
        if (byte < 0) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
            pen.problems.At(pen.file, pen.line,
                            "character " + std::string(code) + " at byte " +
                                std::to_string(at + 1) + " has no place in the PC character set");
            continue;
        }
        PutVisible(pen, byte);
        shown = true;
    }
    return shown || !noted;
}

}  // namespace

std::string RenderScreen(const std::string& file, const std::string& source, Problems& problems) {
    Pen pen{file, 0, 1, 1, false, "", problems};
    size_t start = 0;
    while (start < source.size()) {
        size_t end = source.find('\n', start);
        if (end == std::string::npos) end = source.size();
        std::string text = source.substr(start, end - start);
        if (!text.empty() && text.back() == '\r') text.pop_back();
        start = end + 1;
        pen.line++;
        bool feed = true;
        if (!RenderLine(pen, text, feed) || !feed) continue;
        pen.out += '\n';
        pen.row++;
        pen.column = 1;
    }
    return pen.out;
}
