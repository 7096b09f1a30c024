// A terminal that a scenario test reads: 80 x 25 cells kept by libvterm, a real
// terminal emulator, so that a fault in the door's own ANSI code cannot hide itself.
//
// Characters are reported as the PC's code page 437 bytes the door sends (0xC4 is the
// horizontal line, 0xDB the full block), colours as PC colour numbers 0-15.
#pragma once
#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace harness {

// What a BBS caller's terminal does with bytes above 127.
enum class Encoding {
    Cp437,  // one byte is one character of code page 437 (a caller's BBS terminal)
    Utf8,   // UTF-8 text (the sysop's console, drawn by ncurses)
};

// Keys of the sysop's keyboard that have no character of their own.
enum class Key {
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    Home,
    End,
    PageUp,
    PageDown,
    Insert,
    Delete,
    Up,
    Down,
    Left,
    Right,
    Escape,
    Enter,
    Backspace,
    Tab,
    AltD,
};

struct Cell {
    int ch;  // code page 437 byte (a glyph outside it: its Unicode code point)
    int fg;  // PC colour 0-15; a bold foreground counts as its bright form 8-15
    int bg;  // PC colour 0-15
    bool bold;
    bool blink;
};

class Screen {
   public:
    explicit Screen(Encoding encoding = Encoding::Cp437, int rows = 25, int cols = 80);
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // Bytes the program wrote to this terminal.
    void feed(std::string_view bytes);
    // How the bytes fed from now on are read: a caller's terminal switched to UTF-8.
    void set_encoding(Encoding encoding) { encoding_ = encoding; }

    int rows() const { return rows_; }
    int cols() const { return cols_; }
    // Row `row` (from 1) as bytes, trailing blanks removed.
    std::string row(int row) const;
    // Every row, each without trailing blanks, joined by "\n".
    std::string text() const;
    bool contains(std::string_view text) const { return text_contains(this->text(), text); }
    // The cell at `row`, `col` (both from 1).
    Cell cell(int row, int col) const;
    int cursor_row() const;
    int cursor_col() const;

    // What the terminal sends back on its own: answers to queries such as the cursor
    // position report for "\e[6n", and the sequences of keys pressed with press().
    std::string take_replies();
    // Presses a key as this terminal sends it in its current mode (xterm sequences).
    void press(Key key);

    // The screen for a failure message: numbered rows drawn in UTF-8, and the cursor.
    std::string dump() const;

    static bool text_contains(std::string_view haystack, std::string_view needle);

   private:
    static void on_output(const char* bytes, size_t len, void* self);

    Encoding encoding_;
    int rows_, cols_;
    VTerm* vt_;
    VTermScreen* screen_;
    std::string replies_;
};

// Code page 437 and Unicode, both ways. 0 maps to 0; bytes 1-31 and 127 map to their
// glyphs (the smileys, arrows and the house), as a PC shows them in video memory.
char32_t cp437_to_unicode(unsigned char byte);
// The code page 437 byte of a code point, or -1 when the code page has no such glyph.
int unicode_to_cp437(char32_t code);
// Code page 437 text as UTF-8, for messages.
std::string cp437_to_utf8(std::string_view bytes);

}  // namespace harness
