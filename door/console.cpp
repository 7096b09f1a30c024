// The sysop's local console: the 80 x 25 grid drawn on the sysop's terminal with ncurses,
// in the PC's colours and CP437 characters, and the local keyboard read as PC key codes.
#include "door/console.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>

#include "door/caller.h"
#include "door/screen.h"
#include "platform/pctext.h"

namespace {

// PC colour number -> curses colour number.
const short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// PC scan codes of Alt with a letter or a digit, as the keyboard BIOS reports them.
const char kAltLetters[] = "qwertyuiopasdfghjklzxcvbnm";
const int kAltLetterScan[] = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 30, 31, 32,
                              33, 34, 35, 36, 37, 38, 44, 45, 46, 47, 48, 49, 50};

enum class Palette { MONO, EIGHT, SIXTEEN };

SCREEN* curses_screen = nullptr;
FILE* input = nullptr;
FILE* output = nullptr;
bool active = false;
bool utf8 = false;
bool narrow_glyph[256];  // the terminal shows the Unicode glyph in one column
Palette palette = Palette::MONO;
int cursor_shown = -1;
uint64_t drawn_generation = 0;
bool full_redraw = true;
UICell shown[UI_ROWS][UI_COLS];
std::deque<int> keys;

bool pair_zero_used = false;  // too few pairs: pair 0 serves light grey on black

int PairOf(int fore, int back) {
    int colours = palette == Palette::SIXTEEN ? 16 : 8;
    int index = back * colours + fore;
    if (!pair_zero_used) return index + 1;
    // Pair 0 is set to light grey on black, the PC's attribute 7; black on black takes
    // the slot that light grey on black would have had.
    if (index == 7) return 0;
    if (index == 0) return 7;
    return index;
}

void SetUpColours() {
    palette = Palette::MONO;
    pair_zero_used = false;
    if (!has_colors() || start_color() == ERR) return;
    if (COLORS >= 16 && COLOR_PAIRS >= 128)
        palette = Palette::SIXTEEN;
    else if (COLORS >= 8 && COLOR_PAIRS >= 64)
        palette = Palette::EIGHT;
    else
        return;
    int fores = palette == Palette::SIXTEEN ? 16 : 8;
    pair_zero_used = COLOR_PAIRS <= fores * 8;
    if (pair_zero_used) assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    for (int back = 0; back < 8; back++) {
        for (int fore = 0; fore < fores; fore++) {
            int pair = PairOf(fore, back);
            if (pair == 0) continue;
            short curses_fore = kCursesColour[fore & 7] + (fore & 8 ? 8 : 0);
            init_pair(static_cast<short>(pair), curses_fore, kCursesColour[back]);
        }
    }
}

// The curses attributes and colour pair that show a PC attribute byte.
void AttrToCurses(uint8_t attr, attr_t* attrs, short* pair) {
    int fore = attr & 0x0F, back = (attr >> 4) & 0x07;
    *attrs = (attr & 0x80) ? A_BLINK : A_NORMAL;
    *pair = 0;
    switch (palette) {
        case Palette::SIXTEEN:
            *pair = static_cast<short>(PairOf(fore, back));
            break;
        case Palette::EIGHT:
            *pair = static_cast<short>(PairOf(fore & 7, back));
            if (fore & 8) *attrs |= A_BOLD;
            break;
        case Palette::MONO:
            if (fore & 8) *attrs |= A_BOLD;
            if (back != 0) *attrs |= A_REVERSE;
            break;
    }
}

// A stand-in for terminals that cannot show the Unicode glyph: the line-drawing set, or
// the plain character, or a question mark.
chtype FallbackGlyph(uint8_t ch) {
    if (ch >= 32 && ch < 127) return ch;
    if (ch == 0 || ch == 255) return ' ';
    switch (ch) {
        case 176:
        case 177:
        case 178:
            return ACS_CKBOARD;
        case 179:
        case 186:
            return ACS_VLINE;
        case 196:
        case 205:
            return ACS_HLINE;
        case 180:
        case 181:
        case 182:
        case 185:
            return ACS_RTEE;
        case 195:
        case 198:
        case 199:
        case 204:
            return ACS_LTEE;
        case 193:
        case 202:
        case 207:
        case 208:
            return ACS_BTEE;
        case 194:
        case 203:
        case 209:
        case 210:
            return ACS_TTEE;
        case 197:
        case 206:
        case 215:
        case 216:
            return ACS_PLUS;
        case 191:
        case 183:
        case 184:
        case 187:
            return ACS_URCORNER;
        case 192:
        case 200:
        case 211:
        case 212:
            return ACS_LLCORNER;
        case 217:
        case 188:
        case 189:
        case 190:
            return ACS_LRCORNER;
        case 218:
        case 201:
        case 213:
        case 214:
            return ACS_ULCORNER;
        case 219:
        case 220:
        case 221:
        case 222:
        case 223:
            return ACS_BLOCK;
        case 7:
        case 249:
        case 250:
        case 254:
            return ACS_BULLET;
        case 4:
            return ACS_DIAMOND;
        case 16:
        case 26:
            return ACS_RARROW;
        case 17:
        case 27:
            return ACS_LARROW;
        case 24:
        case 30:
            return ACS_UARROW;
        case 25:
        case 31:
            return ACS_DARROW;
        case 241:
            return ACS_PLMINUS;
        case 248:
            return ACS_DEGREE;
        default:
            return '?';
    }
}

void DrawCell(int row, int col, UICell cell) {
    attr_t attrs;
    short pair;
    AttrToCurses(cell.attr, &attrs, &pair);
    if (utf8 && narrow_glyph[cell.ch]) {
        wchar_t text[2] = {static_cast<wchar_t>(kCp437[cell.ch]), 0};
        cchar_t glyph;
        setcchar(&glyph, text, attrs, pair, nullptr);
        mvwadd_wch(stdscr, row - 1, col - 1, &glyph);
    } else {
        mvwaddch(stdscr, row - 1, col - 1, FallbackGlyph(cell.ch) | attrs | COLOR_PAIR(pair));
    }
}

void ShowCursor(bool on) {
    int wanted = on ? 1 : 0;
    if (cursor_shown == wanted) return;
    curs_set(wanted);
    cursor_shown = wanted;
}

// The CP437 code of a character typed on a UTF-8 terminal; 0 when CP437 has none.
int Cp437Of(wint_t ch) {
    if (ch < 128) return static_cast<int>(ch);
    int byte = Cp437Upper(static_cast<char32_t>(ch));
    return byte < 0 ? 0 : byte;
}

// Alt with a letter or digit as 256 + its scan code; 0 for any other key.
int AltKey(wint_t ch) {
    if (ch >= 'A' && ch <= 'Z') ch += 'a' - 'A';
    for (int i = 0; kAltLetters[i]; i++)
        if (ch == static_cast<wint_t>(kAltLetters[i])) return 256 + kAltLetterScan[i];
    if (ch >= '1' && ch <= '9') return 256 + 120 + static_cast<int>(ch - '1');
    if (ch == '0') return 256 + 129;
    return 0;
}

// Keys without a character code become 256 + the PC scan code.
int FunctionKey(wint_t key) {
    for (int i = 0; i < 10; i++) {
        if (key == static_cast<wint_t>(KEY_F(1 + i))) return 256 + 59 + i;    // F1-F10
        if (key == static_cast<wint_t>(KEY_F(13 + i))) return 256 + 84 + i;   // Shift
        if (key == static_cast<wint_t>(KEY_F(25 + i))) return 256 + 94 + i;   // Ctrl
        if (key == static_cast<wint_t>(KEY_F(49 + i))) return 256 + 104 + i;  // Alt
    }
    switch (key) {
        case KEY_F(11):
            return 256 + 133;
        case KEY_F(12):
            return 256 + 134;
        case KEY_HOME:
        case KEY_A1:
            return 256 + 71;
        case KEY_UP:
            return 256 + 72;
        case KEY_PPAGE:
        case KEY_A3:
            return 256 + 73;
        case KEY_LEFT:
            return 256 + 75;
        case KEY_B2:
            return 256 + 76;
        case KEY_RIGHT:
            return 256 + 77;
        case KEY_END:
        case KEY_C1:
            return 256 + 79;
        case KEY_DOWN:
            return 256 + 80;
        case KEY_NPAGE:
        case KEY_C3:
            return 256 + 81;
        case KEY_IC:
            return 256 + 82;
        case KEY_DC:
            return 256 + 83;
        case KEY_BTAB:
            return 256 + 15;
        case KEY_BACKSPACE:
            return 8;
        case KEY_ENTER:
            return 13;
        default:
            return 0;
    }
}

// The key code of an ordinary character; 0 when it has none on the PC.
int CharacterKey(wint_t ch) {
    if (ch == 127) return 8;  // most terminals send DEL for the Backspace key
    if (ch == 0) return 256 + 3;
    if (utf8 || ch < 128) return Cp437Of(ch);
    return ch < 256 ? static_cast<int>(ch) : 0;
}

void QueueKey(int key) {
    if (key) keys.push_back(key);
}

void HandleKey(int kind, wint_t ch) {
    if (kind == KEY_CODE_YES) {
        if (ch == KEY_RESIZE)
            full_redraw = true;
        else
            QueueKey(FunctionKey(ch));
        return;
    }
    if (ch != 27) {
        QueueKey(CharacterKey(ch));
        return;
    }
    // Terminals send Alt with a key as ESC and the key; a lone ESC is the Esc key.
    wint_t next;
    int next_kind = wget_wch(stdscr, &next);
    if (next_kind == ERR) {
        QueueKey(27);
    } else if (next_kind == OK && AltKey(next)) {
        QueueKey(AltKey(next));
    } else {
        QueueKey(27);
        HandleKey(next_kind, next);
    }
}

void TearDown() {
    endwin();
    delscreen(curses_screen);
    curses_screen = nullptr;
    fclose(input);
    fclose(output);
    input = output = nullptr;
    active = false;
}

// The sysop's terminal has gone away: drop the console. At a local logon nobody is left
// to play, which is a hang-up.
void ConsoleLost() {
    TearDown();
    if (TDBaudRate == 0) raise(SIGHUP);
}

bool TerminalGone() {
    struct pollfd p = {ConsoleFd(), POLLIN, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL));
}

FILE* DupStream(int fd, const char* mode) {
    int copy = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (copy < 0) return nullptr;
    FILE* f = fdopen(copy, mode);
    if (!f) close(copy);
    return f;
}

void CheckGlyphWidths() {
    for (int i = 0; i < 256; i++) narrow_glyph[i] = wcwidth(static_cast<wchar_t>(kCp437[i])) == 1;
}

// A resized terminal is noticed at the next drawing, not only at the next key.
void FollowTerminalSize() {
    struct winsize size;
    if (ioctl(fileno(output), TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
        return;
    if (size.ws_row == LINES && size.ws_col == COLS) return;
    resizeterm(size.ws_row, size.ws_col);
    full_redraw = true;
}

}  // namespace

bool ConsoleStart() {
    return ConsoleStartOn(STDIN_FILENO, STDOUT_FILENO, nullptr);
}

bool ConsoleStartOn(int in_fd, int out_fd, const char* term) {
    if (active) return true;
    if (!isatty(in_fd) || !isatty(out_fd)) return false;
    // Only the character type follows the sysop's locale: numbers and case rules of the
    // game stay those of the C locale.
    setlocale(LC_CTYPE, "");
    utf8 = strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    CheckGlyphWidths();
    input = DupStream(in_fd, "r");
    output = DupStream(out_fd, "w");
    use_tioctl(TRUE);  // the terminal's real size, whatever LINES and COLUMNS say
    if (input && output) curses_screen = newterm(term, output, input);
    if (!curses_screen) {
        if (input) fclose(input);
        if (output) fclose(output);
        input = output = nullptr;
        return false;
    }
    set_term(curses_screen);
    raw();  // Ctrl-C, Ctrl-S and Ctrl-Z are keys for the game, as on the PC keyboard
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    set_escdelay(25);  // a lone Esc arrives at once, not after a second
    SetUpColours();
    cursor_shown = -1;
    full_redraw = true;
    active = true;
    static bool registered = false;
    if (!registered) atexit(ConsoleStop);  // the sysop's terminal is restored on every exit
    registered = true;
    ConsoleRefresh();
    return true;
}

void ConsoleStop() {
    if (!active) return;
    ConsoleRefresh();
    TearDown();
}

bool ConsoleActive() {
    return active;
}

int ConsoleFd() {
    return active ? fileno(input) : -1;
}

int ConsoleOutFd() {
    return active ? fileno(output) : -1;
}

void ConsolePump() {
    if (!active) return;
    wint_t ch;
    int kind;
    while ((kind = wget_wch(stdscr, &ch)) != ERR) HandleKey(kind, ch);
    if (TerminalGone()) ConsoleLost();
}

void ConsoleRefresh() {
    if (!active) return;
    FollowTerminalSize();
    uint64_t generation = UIGeneration();
    if (generation == drawn_generation && !full_redraw) return;
    if (full_redraw) clearok(curscr, TRUE);
    int rows = LINES < UI_ROWS ? LINES : UI_ROWS;
    int cols = COLS < UI_COLS ? COLS : UI_COLS;
    for (int r = 1; r <= rows; r++) {
        for (int c = 1; c <= cols; c++) {
            UICell cell = UICellAt(r, c);
            UICell& old = shown[r - 1][c - 1];
            if (!full_redraw && old.ch == cell.ch && old.attr == cell.attr) continue;
            DrawCell(r, c, cell);
            old = cell;
        }
    }
    int row = UICursorRow() < rows ? UICursorRow() : rows;
    int col = UICursorColumn() < cols ? UICursorColumn() : cols;
    ShowCursor(UIIsCursorOn() != 0);
    wmove(stdscr, row - 1, col - 1);
    wrefresh(stdscr);
    drawn_generation = generation;
    full_redraw = false;
}

void ConsolePushKey(int key) {
    keys.push_back(key);
}

bool ConsoleKeyWaiting() {
    return !keys.empty();
}

int ConsolePopKey() {
    if (keys.empty()) return 0;
    int key = keys.front();
    keys.pop_front();
    return key;
}

void ConsoleBeep() {
    if (active) beep();
}

void ConsoleSuspend() {
    if (!active) return;
    ConsoleRefresh();
    def_prog_mode();
    endwin();
}

void ConsoleResume() {
    if (!active) return;
    reset_prog_mode();
    full_redraw = true;
    cursor_shown = -1;
    ConsoleRefresh();
}
