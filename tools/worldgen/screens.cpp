// Screens: the display and menu files, drawn in UTF-8 with marks for colours and cursor
// moves, sent to callers as CP437 text with ANSI sequences.
//
// Marks: {N} colour N (0-15) on black, {N,B} colour N on background B, {@R,C} cursor to
// row R and column C, {>N} cursor N columns right, {-} at the end of a line: no line feed
// after it, {#...} a note that is not shown (a line of notes alone is dropped), {{ a "{".
#include <array>
#include <cstdio>

#include "tools/worldgen/worldgen.h"

namespace {

// The upper half of the PC character set (CP437 bytes 128-255) as Unicode.
constexpr std::array<char32_t, 128> kUpperHalf = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The ANSI colour digit of each PC colour 0-7.
constexpr std::array<char, 8> kAnsiDigit = {'0', '4', '2', '6', '1', '5', '3', '7'};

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
    std::string seq = "\x1b[0";
    if (back & 8) seq += ";5";
    if (fore & 8) seq += ";1";
    seq += ";3";
    seq += kAnsiDigit[fore & 7];
    seq += ";4";
    seq += kAnsiDigit[back & 7];
    return seq + "m";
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
    for (size_t i = 0; i < kUpperHalf.size(); i++) {
        if (kUpperHalf[i] == cp) return static_cast<int>(128 + i);
    }
    return -1;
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
