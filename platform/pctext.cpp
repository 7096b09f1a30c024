/*
 * Converts text between UTF-8 and the PC's code page 437, turns SGR numbers into PC colour
 * attribute bytes and back into ANSI sequences, and filters stored text before it is shown.
 * Utf8Feed carries a partial UTF-8 character across calls in a Utf8Decoder, and Cp437FromUtf8
 * drives it over a whole string. PlainText drops every control byte. ColouredText uses
 * SequenceLength and IsColour to keep only colour sequences and line feeds, and WithoutColours
 * then removes those colour sequences.
 */
#include "platform/pctext.h"

#include <cctype>
#include <cstdio>

namespace {

// PC colour number -> ANSI digit, and ANSI colour -> PC colour (the same permutation).
const char kAnsiDigit[] = "04261537";
// The permutation is its own inverse. SGR 31 picks index 1, giving PC colour 4, and kAnsiDigit[4]
// is '1' again.
const int kPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

const char16_t kCp437[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

int Cp437Upper(char32_t cp) {
    // Only the upper half is searched and the first match wins, so the result is never a control
    // or an ASCII byte.
    for (int i = 128; i < 256; i++)
        if (kCp437[i] == cp) return i;
    return -1;
}

namespace {

// The CP437 byte for a character that took more than one UTF-8 byte. Such a character is
// never ASCII (a longer form of an ASCII byte is malformed) and never a control.
unsigned char Cp437Of(char32_t code) {
    // An overlong three- or four-byte form can decode below 0x80; it becomes the substitute rather
    // than ASCII or a control.
    int upper = code >= 0x80 ? Cp437Upper(code) : -1;
    return upper >= 0 ? static_cast<unsigned char>(upper) : CP437_SUBSTITUTE;
}

}  // namespace

int Utf8Feed(Utf8Decoder& d, unsigned char byte, unsigned char out[2]) {
    int n = 0;
    if (d.needed > 0) {
        if ((byte & 0xC0) == 0x80) {
            // Each continuation byte adds six bits. For C3 A9, code becomes (0x03 << 6) | 0x29 =
            // 0xE9.
            d.code = (d.code << 6) | (byte & 0x3F);
            if (--d.needed > 0) return 0;
            out[0] = Cp437Of(d.code);
            return 1;
        }
        // A lead byte followed by a non-continuation byte yields two bytes. For example, C3 41
        // gives '?' and then 'A', because the breaking byte is decoded afresh below.
        out[n++] = CP437_SUBSTITUTE;  // the sequence broke off
        d.needed = 0;
    }
    if (byte < 0x80) {
        out[n++] = byte;
    } else if (byte >= 0xC2 && byte <= 0xDF) {
        d.code = byte & 0x1F;
        d.needed = 1;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        d.code = byte & 0x0F;
        d.needed = 2;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        d.code = byte & 0x07;
        d.needed = 3;
    } else {
        out[n++] = CP437_SUBSTITUTE;
    }
    return n;
}

std::string Cp437FromUtf8(const std::string& text) {
    Utf8Decoder decoder;
    std::string out;
    unsigned char bytes[2];
    for (unsigned char c : text) {
        int n = Utf8Feed(decoder, c, bytes);
        out.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(n));
    }
    // A text that ends inside a character still shows one substitute for it.
    if (decoder.needed > 0) out.push_back(static_cast<char>(CP437_SUBSTITUTE));
    return out;
}

int TDApplySgr(int attr, int n) {
    // Bit 3 is bright, bit 7 is blink, bits 0-2 are the foreground and bits 4-6 the background.
    // For example, attr 0x07 with n = 34 gives (0x07 & ~7) | kPcColour[4] = 0x01.
    if (n == 0) return 7;
    if (n == 1) return attr | 0x08;
    if (n == 5) return attr | 0x80;
    if (n >= 30 && n <= 37) return (attr & ~0x07) | kPcColour[n - 30];
    if (n >= 40 && n <= 47) return (attr & ~0x70) | (kPcColour[n - 40] << 4);
    return attr;
}

const char* TDAttrSequence(int attr, char out[16]) {
    // The leading 0 resets the terminal so no earlier attribute survives. The longest result,
    // "\e[0;5;1;37;47m", takes 14 characters plus the NUL, which fits the 16 bytes.
    snprintf(out, 16, "\x1b[0%s%s;3%c;4%cm", (attr & 0x80) ? ";5" : "", (attr & 0x08) ? ";1" : "",
             kAnsiDigit[attr & 7], kAnsiDigit[(attr >> 4) & 7]);
    return out;
}

namespace {

bool IsControl(unsigned char c) {
    // ESC counts as a control, so PlainText drops it and leaves any parameters that followed it as
    // ordinary visible text.
    return c < 32 || c == 127;
}

// The length of the escape sequence at `at` ("\e[" parameters, intermediates and a final
// byte), or 0 when no whole one starts there.
size_t SequenceLength(const std::string& text, size_t at) {
    // A sequence cut off by the end of the text counts as none. ColouredText then drops its ESC as
    // a control and shows the rest as text.
    if (at + 1 >= text.size() || text[at] != '\x1b' || text[at + 1] != '[') return 0;
    size_t end = at + 2;
    while (end < text.size() && text[end] >= 0x30 && text[end] <= 0x3F) end++;
    while (end < text.size() && text[end] >= 0x20 && text[end] <= 0x2F) end++;
    if (end >= text.size() || text[end] < 0x40 || text[end] > 0x7E) return 0;
    return end + 1 - at;
}

// A colour sequence: numbers and semicolons only, ending in "m".
bool IsColour(const std::string& sequence) {
    // The scan skips "\e[" and stops before the final byte, so "\e[m" with no numbers also counts
    // as colour.
    for (size_t i = 2; i + 1 < sequence.size(); i++)
        if (!(std::isdigit(static_cast<unsigned char>(sequence[i])) || sequence[i] == ';'))
            return false;
    return sequence.back() == 'm';
}

}  // namespace

std::string PlainText(const std::string& text) {
    std::string plain;
    for (char c : text)
        if (!IsControl(static_cast<unsigned char>(c))) plain += c;
    return plain;
}

std::string ShownField(const char* field, size_t width) {
    size_t length = 0;
    while (length + 1 < width && field[length] != '\0') length++;
    return PlainText(std::string(field, length));
}

std::string WithoutColours(const std::string& text) {
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\x1b') {
            plain.push_back(text[i]);
            continue;
        }
        // Every ESC left by ColouredText starts a colour sequence ending in 'm', so skipping to
        // the next 'm' removes exactly that sequence. Without any 'm', the rest of the text is
        // dropped.
        size_t end = text.find('m', i);
        if (end == std::string::npos) break;
        i = end;
    }
    return plain;
}

std::vector<std::string> TextLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // Empty text gives no lines. "a\n" gives just "a", and "a\n\nb" gives "a", "" and "b".
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string ColouredText(const std::string& text) {
    std::string shown;
    for (size_t at = 0; at < text.size();) {
        // Whole sequences that are not colours are dropped here, before their bytes could be shown
        // as text.
        if (size_t length = SequenceLength(text, at)) {
            std::string sequence = text.substr(at, length);
            if (IsColour(sequence)) shown += sequence;
            at += length;
            continue;
        }
        unsigned char c = static_cast<unsigned char>(text[at++]);
        // The line feed is the one control kept; carriage returns and every other control are left
        // out.
        if (c == '\n' || !IsControl(c)) shown += static_cast<char>(c);
    }
    return shown;
}
