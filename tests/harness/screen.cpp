/*
 * Emulates a terminal with libvterm and reads it back in the door's terms: code page 437 bytes and
 * PC colour numbers. feed() passes bytes into libvterm, first turning code page 437 bytes above
 * 127 into the UTF-8 of their glyphs; cell(), row(), text() and dump() read the emulated grid
 * back, mapping each glyph to its byte and each colour to 0-15. Anything the terminal sends on its
 * own, whether answers to queries or keys from press(), collects in replies_ through the output
 * callback until take_replies() empties it.
 */
#include "tests/harness/screen.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <array>
#include <cstdio>
#include <unordered_map>

namespace harness {

namespace {

// The glyphs of code page 437, byte 0 to 255.
constexpr std::array<char32_t, 256> kCp437 = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// ANSI colour n (as in 30+n) is PC colour kAnsiToPc[n]; the table is its own inverse.
constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Standard UTF-8 encoding by range; for example 0xE9 gives 0xC3 0xA9, since 0xE9 >> 6 is 3 and
// 0xE9 & 0x3F is 0x29.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Squared Euclidean distance; the square root is left out because only the order of distances
// matters.
int rgb_distance(const VTermColor& a, const VTermColor& b) {
    int dr = a.rgb.red - b.rgb.red, dg = a.rgb.green - b.rgb.green;
    int db = a.rgb.blue - b.rgb.blue;
    return dr * dr + dg * dg + db * db;
}

// A colour of the terminal as a PC colour: the 16 ANSI colours by the table, anything
// else (256-colour or RGB) as the nearest of the 16. A bold foreground is the bright form.
int pc_colour(VTerm* vt, VTermColor colour, bool bright) {
    // For example, indexed colour 9 gives kAnsiToPc[1] + 8 = 12, the bright form of PC colour 4.
    int pc;
    if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16) {
        int idx = colour.indexed.idx;
        pc = kAnsiToPc[idx & 7] + (idx >= 8 ? 8 : 0);
    } else {
        // Colours outside the first 16 are turned into RGB and compared against the terminal's own
        // palette entries 0-15, so the match follows libvterm's palette.
        VTermState* state = vterm_obtain_state(vt);
        vterm_state_convert_color_to_rgb(state, &colour);
        int best = 0, best_distance = 1 << 30;
        for (int idx = 0; idx < 16; ++idx) {
            VTermColor entry;
            vterm_state_get_palette_color(state, idx, &entry);
            vterm_state_convert_color_to_rgb(state, &entry);
            int distance = rgb_distance(colour, entry);
            // The strict comparison keeps the lower index when two palette entries are equally
            // near.
            if (distance < best_distance) best = idx, best_distance = distance;
        }
        pc = kAnsiToPc[best & 7] + (best >= 8 ? 8 : 0);
    }
    // Only the dark colours 0-7 are lifted by bold; an already bright colour stays as it is.
    return (bright && pc < 8) ? pc + 8 : pc;
}

}  // namespace

char32_t cp437_to_unicode(unsigned char byte) {
    return kCp437[byte];
}

int unicode_to_cp437(char32_t code) {
    // Built once, on the first call; emplace never overwrites, so a code point present at two
    // bytes keeps the lower byte.
    static const std::unordered_map<char32_t, int> reverse = [] {
        std::unordered_map<char32_t, int> map;
        for (int b = 0; b < 256; ++b) map.emplace(kCp437[b], b);
        return map;
    }();
    auto it = reverse.find(code);
    return it == reverse.end() ? -1 : it->second;
}

std::string cp437_to_utf8(std::string_view bytes) {
    std::string out;
    // Bytes below 0x80 pass through as ASCII, unlike cp437_to_unicode, so control codes such as
    // newlines stay control codes in messages.
    for (unsigned char b : bytes) append_utf8(out, b < 0x80 ? b : kCp437[b]);
    return out;
}

Screen::Screen(Encoding encoding, int rows, int cols)
    : encoding_(encoding), rows_(rows), cols_(cols), vt_(vterm_new(rows, cols)) {
    // Both encodings run libvterm in UTF-8: code page 437 bytes are turned into their
    // glyphs on the way in, since a terminal in 8-bit mode would take 0x80-0x9F (letters
    // such as the e-acute in code page 437) for C1 control codes.
    vterm_set_utf8(vt_, 1);
    // libvterm calls on_output with whatever the terminal would send back, which collects in
    // replies_.
    vterm_output_set_callback(vt_, &Screen::on_output, this);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen_, 1);
    // The alternate screen is enabled so that programs switching to it draw into a grid that
    // cell() still reads.
    vterm_screen_reset(screen_, 1);
}

Screen::~Screen() {
    vterm_free(vt_);
}

void Screen::on_output(const char* bytes, size_t len, void* self) {
    static_cast<Screen*>(self)->replies_.append(bytes, len);
}

void Screen::feed(std::string_view bytes) {
    // UTF-8 input goes to libvterm unchanged.
    if (encoding_ == Encoding::Utf8) {
        vterm_input_write(vt_, bytes.data(), bytes.size());
        return;
    }
    std::string text;
    text.reserve(bytes.size());
    // Bytes below 0x80 are kept as they are, so ESC and the other control codes still act; only
    // 0x80-0xFF become glyphs.
    for (unsigned char b : bytes) append_utf8(text, b < 0x80 ? b : kCp437[b]);
    vterm_input_write(vt_, text.data(), text.size());
}

Cell Screen::cell(int row, int col) const {
    // An out-of-range position fails the test and returns a blank, grey-on-black cell instead of
    // reading outside the grid.
    if (row < 1 || row > rows_ || col < 1 || col > cols_) {
        ADD_FAILURE() << "cell " << row << "," << col << " is off the " << rows_ << " x " << cols_
                      << " screen";
        return Cell{' ', 7, 0, false, false};
    }
    VTermScreenCell c;
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &c);
    Cell out;
    // An empty cell has no character and reads as a space.
    char32_t code = c.chars[0] == 0 ? U' ' : c.chars[0];
    int byte = code < 0x80 ? static_cast<int>(code) : unicode_to_cp437(code);
    // A glyph with no code page 437 byte is reported as its code point, which is always 256 or
    // more.
    out.ch = byte < 0 ? static_cast<int>(code) : byte;
    out.bold = c.attrs.bold;
    out.blink = c.attrs.blink;
    out.fg =
        VTERM_COLOR_IS_DEFAULT_FG(&c.fg) ? (out.bold ? 15 : 7) : pc_colour(vt_, c.fg, out.bold);
    out.bg = VTERM_COLOR_IS_DEFAULT_BG(&c.bg) ? 0 : pc_colour(vt_, c.bg, false);
    // Reverse video is applied after the mapping, so a reversed default cell reads as fg 0, bg 7.
    if (c.attrs.reverse) std::swap(out.fg, out.bg);
    return out;
}

std::string Screen::row(int row) const {
    if (row < 1 || row > rows_) {
        ADD_FAILURE() << "row " << row << " is off the " << rows_ << "-row screen";
        return {};
    }
    std::string text;
    for (int col = 1; col <= cols_; ++col) {
        int ch = cell(row, col).ch;
        // A code point outside code page 437 becomes '?', so each cell is exactly one byte.
        text += static_cast<char>(ch < 256 ? ch : '?');
    }
    // On an all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the row becomes
    // empty.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string Screen::text() const {
    std::string all;
    for (int r = 1; r <= rows_; ++r) {
        // Blank rows still contribute an empty line, so line n of the text is always row n.
        if (r > 1) all += '\n';
        all += row(r);
    }
    return all;
}

bool Screen::text_contains(std::string_view haystack, std::string_view needle) {
    return haystack.find(needle) != std::string_view::npos;
}

int Screen::cursor_row() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    // libvterm counts from 0 and this class from 1.
    return pos.row + 1;
}

int Screen::cursor_col() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.col + 1;
}

std::string Screen::take_replies() {
    std::string out;
    // Swapping hands over the collected bytes and leaves replies_ empty, so each reply is taken
    // once.
    out.swap(replies_);
    return out;
}

void Screen::press(Key key) {
    switch (key) {
        case Key::AltD:
            // Alt+D is sent as the letter d with the Alt modifier, in whatever form libvterm gives
            // it.
            vterm_keyboard_unichar(vt_, 'd', VTERM_MOD_ALT);
            return;
        case Key::Home:
            vterm_keyboard_key(vt_, VTERM_KEY_HOME, VTERM_MOD_NONE);
            return;
        case Key::End:
            vterm_keyboard_key(vt_, VTERM_KEY_END, VTERM_MOD_NONE);
            return;
        case Key::PageUp:
            vterm_keyboard_key(vt_, VTERM_KEY_PAGEUP, VTERM_MOD_NONE);
            return;
        case Key::PageDown:
            vterm_keyboard_key(vt_, VTERM_KEY_PAGEDOWN, VTERM_MOD_NONE);
            return;
        case Key::Insert:
            vterm_keyboard_key(vt_, VTERM_KEY_INS, VTERM_MOD_NONE);
            return;
        case Key::Delete:
            vterm_keyboard_key(vt_, VTERM_KEY_DEL, VTERM_MOD_NONE);
            return;
        case Key::Up:
            vterm_keyboard_key(vt_, VTERM_KEY_UP, VTERM_MOD_NONE);
            return;
        case Key::Down:
            vterm_keyboard_key(vt_, VTERM_KEY_DOWN, VTERM_MOD_NONE);
            return;
        case Key::Left:
            vterm_keyboard_key(vt_, VTERM_KEY_LEFT, VTERM_MOD_NONE);
            return;
        case Key::Right:
            vterm_keyboard_key(vt_, VTERM_KEY_RIGHT, VTERM_MOD_NONE);
            return;
        case Key::Escape:
            vterm_keyboard_key(vt_, VTERM_KEY_ESCAPE, VTERM_MOD_NONE);
            return;
        case Key::Enter:
            vterm_keyboard_key(vt_, VTERM_KEY_ENTER, VTERM_MOD_NONE);
            return;
        case Key::Backspace:
            vterm_keyboard_key(vt_, VTERM_KEY_BACKSPACE, VTERM_MOD_NONE);
            return;
        case Key::Tab:
            vterm_keyboard_key(vt_, VTERM_KEY_TAB, VTERM_MOD_NONE);
            return;
        default:
            break;
    }
    // Only F1-F10 reach this point; they are declared in order from F1, so F3 gives n = 3.
    int n = static_cast<int>(key) - static_cast<int>(Key::F1) + 1;  // F1..F10
    vterm_keyboard_key(vt_, static_cast<VTermKey>(VTERM_KEY_FUNCTION(n)), VTERM_MOD_NONE);
}

std::string Screen::dump() const {
    std::string out;
    int last = rows_;
    while (last > 1 && row(last).empty()) --last;
    char label[32];
    for (int r = 1; r <= last; ++r) {
        // Each row is labelled with its number, right-aligned in two places, so " 5|" precedes row
        // 5.
        snprintf(label, sizeof label, "%2d|", r);
        out += label;
        out += cp437_to_utf8(row(r));
        out += '\n';
    }
    snprintf(label, sizeof label, "%d,%d", cursor_row(), cursor_col());
    out += "cursor at row,col ";
    out += label;
    out += '\n';
    return out;
}

}  // namespace harness
