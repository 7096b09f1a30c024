// The PC's text: the glyphs of code page 437 and the colour attribute byte with its ANSI
// sequences, shared by the terminal, the sysop's console and the world's screen builder.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

// The glyph of each CP437 byte as Unicode: the PC's pictures for 1-31 and 127, accented
// letters, Greek, and the line and block characters that door screens are drawn with.
// Byte 0 shows as a blank.
extern const char16_t kCp437[256];
// The CP437 byte 128-255 of a Unicode character, or -1 when the upper half has none.
int Cp437Upper(char32_t cp);

// A UTF-8 caller's bytes, turned into CP437 one byte at a time as they arrive.
struct Utf8Decoder {
    char32_t code = 0;
    int needed = 0;  // continuation bytes still to come
};
// The byte CP437 puts in place of a character it lacks: plain text, never a control.
inline constexpr unsigned char CP437_SUBSTITUTE = '?';
// Feeds one received byte; writes the CP437 bytes it completes (0 to 2: a broken sequence
// gives a substitute before the byte that broke it) to `out` and returns their number.
// Only plain ASCII ever yields a byte below 128, so no typed character becomes a control.
int Utf8Feed(Utf8Decoder& decoder, unsigned char byte, unsigned char out[2]);
// A whole UTF-8 text in CP437 (a name from a UTF-8 file).
std::string Cp437FromUtf8(const std::string& text);
// Appends the UTF-8 form of a CP437 byte: ASCII and controls as they are, the upper half
// as its glyph (2 or 3 bytes).
template <typename Bytes>
void AppendUtf8(Bytes& out, unsigned char byte) {
    if (byte < 0x80) {
        out.push_back(byte);
        return;
    }
    char32_t code = kCp437[byte];
    if (code < 0x800) {
        out.push_back(static_cast<unsigned char>(0xC0 | (code >> 6)));
    } else {
        out.push_back(static_cast<unsigned char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F)));
    }
    out.push_back(static_cast<unsigned char>(0x80 | (code & 0x3F)));
}

// The colour sequence for an attribute byte, e.g. 0x0E -> "\e[0;1;33;40m".
const char* TDAttrSequence(int attr, char out[16]);
// Applies one SGR number to an attribute byte.
int TDApplySgr(int attr, int n);

// Text from a file that other programs may have written, made safe to show: every control
// character is left out, so nothing stored can clear the caller's screen or move his
// cursor (the inn's wall). The PC's characters 128-255 stay.
std::string PlainText(const std::string& text);
// The same for text that is shown with its colours (the news, the tavern's talk): line
// feeds and colour sequences ("\e[...m") stay; any other escape sequence is left out whole.
std::string ColouredText(const std::string& text);
// Coloured text as ColouredText leaves it, without its colour sequences.
std::string WithoutColours(const std::string& text);
// The text's lines, without their line feeds; a last line without one counts too.
std::vector<std::string> TextLines(const std::string& text);
// A text field of a record as it may be shown: at most `width` - 1 characters, ending at
// the first NUL, made plain, so that a name typed by one caller cannot move another
// caller's cursor or change his colours.
std::string ShownField(const char* field, size_t width);
