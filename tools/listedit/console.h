// The list editors' screen: an 80-column text screen drawn with ncurses, the PC's colour
// numbers, a lower window that output is kept inside, and keys read without echo. Text is
// the PC's code page 437 and shows as Unicode on a UTF-8 terminal.
//
// The terminal is put back on every way out: a normal end, an error end, Ctrl-C (read as
// a key), a hang-up or a kill (SIGHUP, SIGTERM), and a terminal that closes under a read.
#pragma once

#include <string>
#include <string_view>

namespace listedit {

// Takes over the terminal and puts the share layer's hooks on it: the countdown of a wait
// for the list file shows on the screen's bottom row, and a give-up restores the terminal.
// Once it is taken, a second call changes nothing.
void ConsoleStart();
// Gives the terminal back; safe to call more than once.
void ConsoleEnd();
// Restores the terminal, writes `message` (if any) to standard output and ends.
[[noreturn]] void ConsoleFail(const char* message, int code);
// A line for the sysop before or after the screen: on the screen while it is up, else on
// standard output.
void Note(std::string_view text);

void ClearScreen();
// Keeps output inside rows `top` to `bottom` (from 1), the whole width; positions count
// from the window's corner afterwards. Output scrolls at the window's last row.
void SetWindow(int top, int bottom);
void ClearWindow();
// Column `x`, row `y`, both from 1, inside the window.
void GotoXY(int x, int y);
// Blanks the rest of the cursor's row.
void ClearToLineEnd();
// Shows `text` in `colour` on the window's last row, and blanks that row; the cursor and
// the colour stay where they were.
void ShowOnLastRow(std::string_view text, int colour);
void ClearLastRow();
// A PC colour number 0 to 15 on black.
void SetColour(int colour);
// Writes `text`: "\n" starts a new line, "\r" goes back to the line's start, every other
// byte is a code page 437 glyph.
void Put(std::string_view text);
// Writes a NUL-terminated record field of at most `width` bytes, every byte a glyph.
void PutField(const char* field, size_t width);
// printf into Put: for the program's own formats and numbers only, never record text.
void PutF(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The next key as a code page 437 byte (1 to 255), without echo. Keys with no character
// (arrows, function keys) are skipped. Ctrl-C ends the program, terminal restored.
int GetKey();
// The same, upper-cased.
int GetUpperKey();
// A line typed with echo and Backspace, ended by Enter, at most `max` bytes (CP437).
std::string GetLine(size_t max);

}  // namespace listedit
