// The sysop at the local console: the two status rows, the function keys, the shell and
// the chat with the caller.
#include "door/sysop.h"

#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "door/caller.h"
#include "door/console.h"
#include "door/line.h"
#include "door/screen.h"
#include "door/signals.h"
#include "door/terminal.h"
#include "door/wait.h"
#include "platform/clock.h"

int16_t statusline = 1;
int16_t help = 0;
int16_t chat = 0;
void (*TDDropToDOS)() = nullptr;

namespace {

constexpr int kAltD = 288;
constexpr int kF6 = 320;
constexpr int kF7 = 321;
constexpr int kF9 = 323;
constexpr int kF10 = 324;
constexpr int kHome = 327;

constexpr int kEsc = 27;
constexpr int kEnter = 13;
constexpr int kBackspace = 8;

// A copy of the whole local screen, kept while the shell or the chat has it.
using ScreenCopy = UICell[UI_ROWS * UI_COLS];

// Status-row text from `col`, cut at the row's end so that a long name never runs on
// into the next row.
void StatusText(int row, int col, const char* text) {
    if (col < 1) col = 1;
    std::string cut(text, strnlen(text, UI_COLS - col + 1));
    UIOutStr(row, col, cut.c_str());
}

void StatusCentred(int row, int centre, const char* text) {
    StatusText(row, centre - static_cast<int>(strlen(text)) / 2, text);
}

void DrawKeyHelp() {
    StatusText(24, 2, "[F6] Take 5 Minutes");
    StatusText(24, 30, "[ALT]+[D] Drop To DOS");
    StatusText(24, 65, "[F9] Quit Door");
    StatusText(25, 2, "[F7] Give 5 Minutes");
    StatusText(25, 30, "[F10] Chat Mode");
}

void DrawCallerData() {
    char text[96];
    StatusText(24, 2, TDUserName);
    StatusCentred(24, 40, TDDoorName);
    snprintf(text, sizeof text, "Time On  : %3d", TDTimeOn());
    StatusText(24, 66, text);
    snprintf(text, sizeof text, "Security Level: %d", TDSecurityLevel);
    StatusText(25, 2, text);
    StatusText(25, 33, "[HOME] For Help");
    if (CallerConnected())
        snprintf(text, sizeof text, "(%ld%s)", static_cast<long>(TDBaudRate), TDFOSSIL ? "F" : "");
    else
        snprintf(text, sizeof text, "(LOCAL)");
    StatusCentred(25, 55, text);
    snprintf(text, sizeof text, "Time Left: %3d", TDMinutesLeft - TDTimeOn());
    StatusText(25, 66, text);
}

void AddMinutes(int minutes) {
    int total = TDMinutesLeft + minutes;
    if (total > INT16_MAX) total = INT16_MAX;
    if (total < INT16_MIN) total = INT16_MIN;
    TDMinutesLeft = static_cast<int16_t>(total);
    TDStatusLine();
}

// A cell's character as it may be sent again: codes that the local interpreter or the
// caller's terminal would act on (escape, line feed, form feed...) go as blanks.
int Resendable(uint8_t ch) {
    switch (ch) {
        case 0:
        case 7:
        case 8:
        case 9:
        case 10:
        case 12:
        case 13:
        case 27:
        case 127:
            return ' ';
        default:
            return ch;
    }
}

// Sends the saved screen again from row 1, column 1 through (last_row, last_col), with
// each change of colour when the caller has ANSI.
void ResendScreen(const UICell* copy, int last_row, int last_col) {
    int previous = 0;
    for (int row = 1; row <= last_row; row++) {
        int end = row == last_row ? last_col : UI_COLS;
        for (int col = 1; col <= end; col++) {
            UICell cell = copy[(row - 1) * UI_COLS + (col - 1)];
            if (TDAnsiColor && cell.attr != previous) {
                char sequence[16];
                TDPrintf("%s", TDAttrSequence(cell.attr, sequence));
                previous = cell.attr;
            }
            TDPutch(Resendable(cell.ch));
        }
    }
}

// The caller's screen as it was: rows 1-23, the last stopping short of its end so that
// the screen does not scroll; then the colours and the cursor as they were.
void RestoreScreen(const UICell* copy, int fore, int back, int row, int col) {
    TDClrScr();
    TDGotoXY(1, 1);  // terminals that do not home the cursor on a clear start at the top too
    ResendScreen(copy, 23, 78);
    TDSetColor(fore, back);
    TDPuts(" \b");
    TDGotoXY(col, row);
}

std::string CurrentDirectory() {
    char path[PATH_MAX];
    return getcwd(path, sizeof path) ? std::string(path) : std::string();
}

// Gives the console's terminal back to the door's process group: a shell with job control
// may have left another group in the foreground.
void ReclaimTerminal() {
    int fd = ConsoleFd() >= 0 ? ConsoleFd() : STDIN_FILENO;
    if (!isatty(fd) || tcgetpgrp(fd) == getpgrp()) return;
    struct sigaction ignore = {}, old = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGTTOU, &ignore, &old);
    tcsetpgrp(fd, getpgrp());
    sigaction(SIGTTOU, &old, nullptr);
}

// In the shell's process: the console's terminal becomes its standard input and output.
void UseConsoleTerminal() {
    int in = ConsoleFd(), out = ConsoleOutFd();
    if (in < 0 || out < 0) return;
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
}

// Runs the sysop's shell on the console's terminal and waits for it. While it runs,
// Ctrl-C and Ctrl-\ at the terminal belong to the shell, not to the door.
void RunShell() {
    const char* shell = getenv("SHELL");
    if (!shell || !*shell) shell = "/bin/sh";
    const char* slash = strrchr(shell, '/');
    const char* name = slash ? slash + 1 : shell;
    struct sigaction ignore = {}, old_int = {}, old_quit = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &old_int);
    sigaction(SIGQUIT, &ignore, &old_quit);
    pid_t child = fork();
    if (child == 0) {
        sigaction(SIGINT, &old_int, nullptr);
        sigaction(SIGQUIT, &old_quit, nullptr);
        DoorChildSignals();
        UseConsoleTerminal();
        execl(shell, name, static_cast<char*>(nullptr));
        _exit(127);  // a shell that cannot start simply returns to the door
    }
    if (child > 0) {
        int status;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    ReclaimTerminal();
}

// Writes text on the local screen only, through the interpreter.
void LocalPuts(const char* s) {
    while (*s) TDLocalPutch(static_cast<unsigned char>(*s++));
}

}  // namespace

void TDStatusLine() {
    if (!statusline) return;
    int row = UICursorRow(), col = UICursorColumn();
    UICursorOff();
    UIFill(24, 1, 25, UI_COLS, ' ', 0x70);
    if (help)
        DrawKeyHelp();
    else
        DrawCallerData();
    UICursorMove(row, col);
    UICursorOn();
}

int TDSysopKey() {
    int key = UIGetKey();
    if (key < 256) return key;
    switch (key) {
        case kAltD:
            // Without a console of its own the door's terminal may be the caller's line:
            // a shell there would be handed to the caller.
            if (TDDropToDOS || ConsoleActive()) SysopShell();
            return 0;
        case kF6:
            AddMinutes(-5);
            return 0;
        case kF7:
            AddMinutes(5);
            return 0;
        case kF9:
            TDExit(0);
        case kF10:
            if (!chat) TDChat();
            return 0;
        case kHome:
            help = !help;
            TDStatusLine();
            return 0;
        default:
            return key;
    }
}

void SysopAttach() {
    TDSetSysopHooks(SysopHooks{TDStatusLine, TDSysopKey});
}

void SysopReset() {
    statusline = 1;
    help = 0;
    chat = 0;
    TDDropToDOS = nullptr;
}

void SysopShell() {
    ScreenCopy videobuffer;
    int fore = UIFore, back = UIBack;
    int row = UICursorRow(), col = UICursorColumn();
    UISave(1, 1, UI_ROWS, UI_COLS, videobuffer);
    TDSetColor(14, 0);
    TDPuts("\nYour sysop has dropped to DOS.....\n");
    std::string directory = CurrentDirectory();
    UIFill(1, 1, UI_ROWS, UI_COLS, ' ', 7);
    UICursorMove(1, 1);
    const char* note = "Type EXIT to return to the door.....\n";
    LocalPuts(note);
    TDFlush();
    if (TDDropToDOS) {
        TDDropToDOS();
    } else {
        ConsoleSuspend();
        // The console's screen is put away while the shell runs: tell the sysop again on
        // the terminal itself.
        if (ConsoleOutFd() >= 0) {
            ssize_t written = write(ConsoleOutFd(), note, strlen(note));
            (void)written;  // a note the terminal did not take changes nothing
        }
        RunShell();
        ConsoleResume();
    }
    if (!directory.empty() && chdir(directory.c_str()) != 0)
        perror(directory.c_str());  // the game directory is gone: later opens will say so
    UIRestore(1, 1, UI_ROWS, UI_COLS, videobuffer);
    UICursorMove(row, col);
    RestoreScreen(videobuffer, fore, back, row, col);
}

namespace {

// One side of the split-screen chat: its window's rows, colour and cursor.
struct ChatSide {
    int top, bottom;
    int colour;
    int row, col;
};

// The last key of the chat and where it came from.
struct ChatKey {
    int key;
    bool local;
};

// Waits for the next key of the chat without spinning: the sysop's keyboard first, then
// the caller's line. Sysop keys act at once (F10 does nothing: chat is set). A caller
// who hangs up ends the program.
ChatKey ChatNextKey() {
    int64_t status_drawn = ClockNowMs();
    for (;;) {
        if (DoorHangupSignalled()) TDExit(0);
        if (CallerConnected() && !TDCommIsCarrier()) TDExit(0);
        if (UIKeyPressed()) {
            int key = TDSysopKey();
            if (key != 0) return ChatKey{key, true};
            continue;
        }
        if (CallerConnected() && TDCommKeyPressed()) return ChatKey{TDCommGetch(), false};
        // The status rows keep counting the caller's minutes during a long chat.
        if (ClockNowMs() - status_drawn >= 60000) {
            TDStatusLine();
            status_drawn = ClockNowMs();
        }
        DoorWait(60000);
    }
}

// A key that chat writes: printable characters only. Control codes from the caller (an
// escape sequence, a line feed after Enter) would move the cursor behind chat's back,
// and keys without a character code have no place in the text.
bool ChatPrintable(int key) {
    return key >= 32 && key <= 255 && key != 127;
}

int ChatEditKey(int key) {
    return key == 127 ? kBackspace : key;  // a caller's Backspace often arrives as DEL
}

void ChatActivate(ChatSide& side, ChatSide*& current) {
    if (current == &side) return;
    TDSetColor(side.colour, 0);
    TDGotoXY(side.col, side.row);
    current = &side;
}

// The window is full: its last four rows move to its top and typing goes on below them.
void ChatScroll(ChatSide& side) {
    UICell kept[4][UI_COLS];
    for (int i = 0; i < 4; i++)
        for (int col = 1; col <= UI_COLS; col++)
            kept[i][col - 1] = UICellAt(side.bottom - 3 + i, col);
    TDGotoXY(1, side.top);
    for (int i = 0; i < 10; i++) TDPuts("\x1b[K\n");
    TDSetColor(side.colour, 0);
    for (int i = 0; i < 4; i++) {
        TDGotoXY(1, side.top + i);
        int end = UI_COLS - 1;
        while (end > 0 && kept[i][end - 1].ch == ' ') end--;
        for (int col = 1; col <= end; col++) TDPutch(Resendable(kept[i][col - 1].ch));
    }
    side.row = side.top + 4;
}

void ChatNewRow(ChatSide& side) {
    side.row++;
    side.col = 1;
    if (side.row > side.bottom) ChatScroll(side);
    TDGotoXY(side.col, side.row);
}

// A key at column 80: the word being typed moves whole to the next row, the key after it.
void ChatWrap(ChatSide& side, int key) {
    if (key == ' ') {
        ChatNewRow(side);
        return;
    }
    int blank = 0;
    for (int col = 1; col < UI_COLS; col++)
        if (UICellAt(side.row, col).ch == ' ') blank = col;
    std::string word;
    if (blank) {
        for (int col = blank + 1; col < UI_COLS; col++)
            word += static_cast<char>(UICellAt(side.row, col).ch);
        for (size_t i = 0; i <= word.size(); i++) TDPuts("\b \b");
    }
    ChatNewRow(side);
    TDPuts(word.c_str());
    TDPutch(key);
    side.col += static_cast<int>(word.size()) + 1;
}

void ChatSplitKey(ChatSide& side, ChatSide*& current, int key) {
    key = ChatEditKey(key);
    if (key != kEnter && key != kBackspace && !ChatPrintable(key)) return;
    ChatActivate(side, current);
    if (key == kEnter || (key == ' ' && side.col == UI_COLS - 1)) {
        ChatNewRow(side);
    } else if (key == kBackspace) {
        if (side.col > 1) {
            TDPuts("\b \b");
            side.col--;
        }
    } else if (side.col >= UI_COLS) {
        ChatWrap(side, key);
    } else {
        TDPutch(key);
        side.col++;
    }
}

void ChatSplitScreen() {
    TDPutch(12);
    TDSetColor(14, 0);
    TDGotoXY(1, 11);
    for (int i = 0; i < UI_COLS; i++) TDPutch(205);
    TDGotoXY(33, 11);
    TDPuts("[");
    TDSetColor(10, 0);
    TDPuts(" Chat Mode ");
    TDSetColor(14, 0);
    TDPuts("]");
    ChatSide sysop = {1, 10, 15, 1, 1};
    ChatSide caller = {12, 21, 11, 12, 1};
    ChatSide* current = nullptr;
    ChatActivate(sysop, current);  // the sysop opened the chat: his cursor waits
    for (;;) {
        ChatKey in = ChatNextKey();
        if (in.local && in.key == kEsc) return;
        if (in.key == 12) continue;
        ChatSplitKey(in.local ? sysop : caller, current, in.key);
    }
}

// Line mode at column 80: the word being typed moves whole to a new line.
void ChatLineWrap() {
    if (UICursorColumn() != UI_COLS) return;
    int row = UICursorRow();
    int blank = 0;
    for (int col = 2; col < UI_COLS; col++)
        if (UICellAt(row, col).ch == ' ') blank = col;
    if (!blank) return;
    std::string word;
    for (int col = blank + 1; col < UI_COLS; col++)
        word += static_cast<char>(UICellAt(row, col).ch);
    for (size_t i = 0; i < word.size(); i++) TDPuts("\b \b");
    // Without a word to carry, the blank already ends the row.
    TDPuts(word.empty() ? "\n" : " \n");
    TDPuts(word.c_str());
}

void ChatLineKey(int key) {
    key = ChatEditKey(key);
    if (key == kBackspace) {
        TDPuts("\b \b");
    } else if (key == kEnter) {
        TDPuts("\n\n");
    } else if (key == ' ') {
        TDPutch(' ');
    } else if (ChatPrintable(key)) {
        ChatLineWrap();
        TDPutch(key);
    }
}

void ChatLineMode() {
    TDPuts("\nChat mode entered..........\n");
    for (;;) {
        ChatKey in = ChatNextKey();
        if (in.local && in.key == kEsc) return;
        ChatLineKey(in.key);
    }
}

// The caller's screen again, up to where the cursor stood; the cell under the cursor is
// sent too and then stepped back over, so the cursor ends where it was.
void ChatLineRestore(const ScreenCopy& chatbuffer, int row, int col) {
    TDPuts("\nChat mode ended..........\n");
    TDDelay(1000);
    TDClrScr();
    if (row > 23) row = 23;
    if (row == 23 && col > 78) col = 78;
    ResendScreen(chatbuffer, row, col);
    TDPuts("\b \b");
}

}  // namespace

void TDChat() {
    chat = 1;
    ScreenCopy chatbuffer;
    int row = UICursorRow(), col = UICursorColumn();
    int fore = TDGetForeground(), back = TDGetBackground();
    UISave(1, 1, UI_ROWS, UI_COLS, chatbuffer);
    if (TDAnsiColor) {
        ChatSplitScreen();
        chat = 0;
        TDSetColor(fore, back);
        RestoreScreen(chatbuffer, fore, back, row, col);
    } else {
        ChatLineMode();
        chat = 0;
        ChatLineRestore(chatbuffer, row, col);
    }
}
