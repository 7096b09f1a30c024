/*
 * Drives a curses text screen for the list editors. It maps PC colour numbers to colour pairs,
 * writes code page 437 bytes as Unicode glyphs on a UTF-8 locale and as plain ASCII otherwise, and
 * reads keys back as code page 437 bytes. ConsoleStart must run before any drawing call, because
 * `window` stays null until then. It also builds, ahead of time, the escape sequence that a signal
 * handler writes to put the terminal back. Every output call writes into `window`, which is either
 * the whole screen or the sub-window made by SetWindow.
 */
#include "tools/listedit/console.h"

#include <curses.h>
#include <langinfo.h>
#include <signal.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/store/share.h"
#include "platform/pctext.h"

namespace listedit {
namespace {

// True between ConsoleStart and ConsoleEnd. It decides whether notices and Note go to the screen
// or to plain streams.
bool active = false;
bool utf8 = false;
WINDOW* window = nullptr;  // where output goes: the whole screen or the lower window
attr_t colour_attrs = A_NORMAL;
struct termios saved_terminal;
bool have_saved_terminal = false;
// What puts the terminal back from a signal handler, worked out while nothing is urgent.
char restore_sequence[128];
size_t restore_length = 0;

// ncurses' colour numbers for the PC's eight base colours (blue and red swap places).
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// tigetstr returns null for an absent capability and (char*)-1 for a name that is not a string
// capability; both are skipped. A string that would overflow the 128-byte buffer, counting a spare
// byte, is dropped whole rather than cut short.
void AddCapability(const char* name) {
    char* text = tigetstr(const_cast<char*>(name));
    if (text == nullptr || text == reinterpret_cast<char*>(-1)) return;
    size_t length = std::strlen(text);
    if (restore_length + length >= sizeof restore_sequence) return;
    std::memcpy(restore_sequence + restore_length, text, length);
    restore_length += length;
}

// A hang-up or a kill: only calls that are safe inside a signal handler.
void RestoreOnSignal(int signal_number) {
    // Only write, tcsetattr and _exit are used here, all async-signal-safe. For example, SIGTERM
    // (15) ends with exit status 143.
    if (restore_length > 0) {
        ssize_t ignored = write(STDOUT_FILENO, restore_sequence, restore_length);
        (void)ignored;
    }
    // Puts back the terminal settings saved before curses started, undoing raw mode and no-echo.
    if (have_saved_terminal) tcsetattr(STDIN_FILENO, TCSANOW, &saved_terminal);
    _exit(128 + signal_number);
}

void CatchSignals() {
    struct sigaction action {};
    action.sa_handler = RestoreOnSignal;
    sigemptyset(&action.sa_mask);
    for (int signal_number : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) {
        sigaction(signal_number, &action, nullptr);
    }
}

// Pair 0 is fixed by curses, so the PC colours 0 to 7 use pairs 1 to 8. SetColour depends on that
// offset of one.
void SetUpColours() {
    if (!has_colors() || start_color() == ERR) return;
    for (short colour = 0; colour < 8; ++colour) {
        init_pair(static_cast<short>(colour + 1), kCursesColour[colour], COLOR_BLACK);
    }
}

// The countdown of a wait for the list file, on the window's last row.
void ShowWaitNotice(const char* line) {
    if (!active) {
        std::fprintf(stderr, "%s\n", line);
        return;
    }
    int row, col;
    getyx(window, row, col);
    wmove(window, getmaxy(window) - 1, 0);
    wclrtoeol(window);
    waddnstr(window, line, getmaxx(window) - 1);
    wmove(window, row, col);
    wrefresh(window);
}

void SleepBetweenTries(int ms) {
    napms(ms);
}

void ExitAfterWait(int code) {
    ConsoleFail(nullptr, code);
}

void PutGlyph(unsigned char byte) {
    // Byte 0 never goes through the glyph table; it falls to the ASCII branch and shows as '?'.
    if (utf8 && byte != 0) {
        wchar_t text[2] = {static_cast<wchar_t>(kCp437[byte]), 0};
        cchar_t glyph;
        setcchar(&glyph, text, colour_attrs, 0, nullptr);
        wadd_wch(window, &glyph);
    } else {
        // Without UTF-8, only printable ASCII is drawn; every other byte becomes '?'.
        waddch(window, (byte >= 32 && byte < 127 ? byte : '?') | colour_attrs);
    }
}

void NewLine() {
    int row = getcury(window);
    // On the window's last row the window scrolls up one line and the cursor stays on that row.
    // Otherwise it moves down one row, always to column 0.
    if (row + 1 >= getmaxy(window)) {
        wscrl(window, 1);
        wmove(window, row, 0);
    } else {
        wmove(window, row + 1, 0);
    }
}

// The typed character as a code page 437 byte, or 0 when the code page has none.
int Cp437Of(wint_t ch) {
    // Characters below 128 pass through unchanged. Code 0 itself returns 0, so GetKey skips it.
    if (ch < 128) return static_cast<int>(ch);
    int byte = Cp437Upper(static_cast<char32_t>(ch));
    return byte < 0 ? 0 : byte;
}

}  // namespace

void ConsoleStart() {
    if (active) return;
    setlocale(LC_CTYPE, "");
    // Decides whether PutGlyph writes Unicode glyphs or falls back to ASCII.
    utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    // Saved before newterm changes anything, so the signal handler restores the settings from
    // before the editor started.
    have_saved_terminal = tcgetattr(STDIN_FILENO, &saved_terminal) == 0;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO) ||
        newterm(nullptr, stdout, stdin) == nullptr) {
        ConsoleFail("The editor needs a terminal; --export and --import work without one.\n", 1);
    }
    active = true;
    // Makes a plain exit() from anywhere also end curses.
    std::atexit(ConsoleEnd);
    raw();  // Ctrl-C arrives as a key, so the editor ends at a whole record
    noecho();
    // With nonl, Enter arrives as '\r', which GetLine treats as the end of a line.
    nonl();
    keypad(stdscr, TRUE);
    SetUpColours();
    window = stdscr;
    scrollok(window, TRUE);
    AddCapability("rmcup");
    AddCapability("sgr0");
    AddCapability("cnorm");
    CatchSignals();
    share_hooks.notice = ShowWaitNotice;
    share_hooks.sleep = SleepBetweenTries;
    share_hooks.exit = ExitAfterWait;
}

void ConsoleEnd() {
    if (!active) return;
    // Cleared before endwin, so a second call, such as the atexit one after ConsoleFail, returns
    // at once.
    active = false;
    endwin();
}

void ConsoleFail(const char* message, int code) {
    // Curses is ended first so that the message lands on the normal terminal, below the editor's
    // last screen.
    ConsoleEnd();
    if (message != nullptr) std::fputs(message, stdout);
    std::fflush(stdout);
    std::exit(code);
}

void Note(std::string_view text) {
    if (active) {
        Put(text);
        wrefresh(window);
    } else {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }
}

void ClearScreen() {
    werase(window);
    wmove(window, 0, 0);
}

void SetWindow(int top, int bottom) {
    // The old window is queued for refresh before it is deleted, so what it showed, such as the
    // instructions, stays on the screen.
    wnoutrefresh(window);
    if (window != stdscr) delwin(window);
    // `top` and `bottom` count from 1, while newwin counts from 0. For example, SetWindow(9, 25)
    // makes a window of 17 rows starting at screen row index 8.
    window = newwin(bottom - top + 1, COLS, top - 1, 0);
    if (window == nullptr) ConsoleFail("The screen is too small.\n", 1);
    scrollok(window, TRUE);
    keypad(window, TRUE);
}

void ClearWindow() {
    ClearScreen();
}

void GotoXY(int x, int y) {
    wmove(window, y - 1, x - 1);
}

void ClearToLineEnd() {
    wclrtoeol(window);
}

void ShowOnLastRow(std::string_view text, int colour) {
    int row, col;
    getyx(window, row, col);
    attr_t kept = colour_attrs;
    wmove(window, getmaxy(window) - 1, 0);
    wclrtoeol(window);
    SetColour(colour);
    // Only as many bytes as leave the row's last column free are drawn.
    for (char c : text.substr(0, static_cast<size_t>(getmaxx(window) - 1))) {
        PutGlyph(static_cast<unsigned char>(c));
    }
    // Restores the caller's colour, because SetColour above changed both the stored attributes and
    // the window's.
    colour_attrs = kept;
    wattrset(window, colour_attrs);
    wmove(window, row, col);
}

void ClearLastRow() {
    ShowOnLastRow("", 7);
}

void SetColour(int colour) {
    // The low three bits choose the pair and bit 8 adds bold. For example, colour 12 uses pair 5
    // (curses red) in bold.
    colour_attrs = COLOR_PAIR((colour & 7) + 1) | ((colour & 8) ? A_BOLD : A_NORMAL);
    wattrset(window, colour_attrs);
}

void Put(std::string_view text) {
    for (char c : text) {
        if (c == '\n') {
            NewLine();
        } else if (c == '\r') {
            wmove(window, getcury(window), 0);
        } else {
            PutGlyph(static_cast<unsigned char>(c));
        }
    }
}

void PutField(const char* field, size_t width) {
    for (size_t i = 0; i < width && field[i] != '\0'; ++i) {
        PutGlyph(static_cast<unsigned char>(field[i]));
    }
}

void PutF(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    // Output longer than 511 bytes is cut short by vsnprintf.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Put(text);
}

int GetKey() {
    // Pending output is drawn before the wait, so prompts are visible while the program waits for
    // a key.
    wrefresh(window);
    for (;;) {
        wint_t ch;
        int kind = wget_wch(window, &ch);
        // A read broken by a signal is simply retried.
        if (kind == ERR && errno == EINTR) continue;
        if (kind == ERR) ConsoleFail(nullptr, 1);  // the terminal is gone
        // Of the keys that have no character, only Backspace is passed on, as 8; arrows and
        // function keys are read and dropped.
        if (kind == KEY_CODE_YES) {
            if (ch == KEY_BACKSPACE) return 8;
            continue;
        }
        if (ch == 3) ConsoleFail(nullptr, 130);  // Ctrl-C
        int byte = Cp437Of(ch);
        if (byte != 0) return byte;
    }
}

int GetUpperKey() {
    int key = GetKey();
    // Only ASCII a to z are upper-cased; code page 437 bytes above 127 come back unchanged.
    return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key;
}

std::string GetLine(size_t max) {
    std::string line;
    // The cursor is shown while a line is typed and hidden again afterwards.
    curs_set(1);
    for (;;) {
        int key = GetKey();
        if (key == '\r' || key == '\n') break;
        // Both 8 (BS) and 127 (DEL) erase, since terminals send either. At column 0 the byte is
        // removed from the line but nothing on the screen is blanked.
        if (key == 8 || key == 127) {
            if (line.empty()) continue;
            line.pop_back();
            int row, col;
            getyx(window, row, col);
            if (col > 0) {
                mvwaddch(window, row, col - 1, ' ');
                wmove(window, row, col - 1);
            }
            continue;
        }
        // Other control keys are ignored, and so is any key once the line holds `max` bytes.
        if (key < 32 || line.size() >= max) continue;
        line += static_cast<char>(key);
        PutGlyph(static_cast<unsigned char>(key));
    }
    curs_set(0);
    return line;
}

}  // namespace listedit
