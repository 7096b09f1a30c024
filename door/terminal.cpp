// The caller's terminal: output to the local screen interpreter and the line, keys from
// the console or the line under the time and silence limits, line input and file paging.
#include "door/terminal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "door/ansi.h"
#include "door/console.h"
#include "door/line.h"
#include "door/screen.h"
#include "door/signals.h"
#include "door/wait.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace {

// The sysop's side, as start-up (or the reset) sets it.
SysopHooks sysop;
// What the game runs for each key it is handed (TDSetKeyHook).
void (*key_hook)() = nullptr;

int KeyTaken(int key) {
    if (key_hook) key_hook();
    return key;
}

void StatusRows() {
    if (sysop.status_rows) sysop.status_rows();
}

// The next key of the sysop's keyboard as the sysop's side leaves it: 0 when it was his.
int SysopKey() {
    return sysop.key ? sysop.key() : UIGetKey();
}

// The local screen as the parser leaves it between two bytes, and the cursor position
// that "ESC [ s" saved.
struct LocalScreen {
    AnsiParser parser;
    int saved_row = 1, saved_col = 1;
};
LocalScreen local;

int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// Every cursor position the interpreter sets stays inside the caller's text area.
void MoveCursor(int row, int col) {
    UICursorMove(Clamp(row, 1, 23), Clamp(col, 1, 80));
}

void ClearTextArea() {
    UIFill(1, 1, 23, 80, ' ', 7);
    UICursorMove(1, 1);
}

void LocalPut(void*, int ch) {
    UIPutc(ch);
}

void LocalControl(void*, int ch) {
    switch (ch) {
        case 7:
            // The speaker is the sysop's: the bell sounds on his console only, never on a
            // standard stream that may be the caller's line or a node's log.
            ConsoleBeep();
            break;
        case 8:
        case 127:
            UIPutc(8);
            break;
        case 9:
            do UIPutc(' ');
            while (UICursorColumn() % 8 != 1);
            break;
        case 10:
            UIPutc(10);
            UIPutc(13);
            break;
        case 12:
            ClearTextArea();
            break;
        default:
            break;
    }
}

// A sequence without numbers: "ESC [ A" moves one place, "ESC [ H" homes.
void BareSequence(LocalScreen& screen, int final) {
    int row = UICursorRow(), col = UICursorColumn();
    switch (final) {
        case 'A':
            MoveCursor(row - 1, col);
            break;
        case 'B':
            MoveCursor(row + 1, col);
            break;
        case 'C':
            MoveCursor(row, col + 1);
            break;
        case 'D':
            MoveCursor(row, col - 1);
            break;
        case 'H':
        case 'F':
            MoveCursor(1, 1);
            break;
        case 'K':
            UIFill(row, col, row, 80, ' ', 7);
            break;
        case 's':
            screen.saved_row = row;
            screen.saved_col = col;
            break;
        case 'u':
            MoveCursor(screen.saved_row, screen.saved_col);
            break;
        default:
            break;  // "ESC [ m", "ESC [ J" and the rest do nothing without numbers
    }
}

void NumberedSequence(LocalScreen& screen, const AnsiSequence& s) {
    const int* p = s.params;
    int row = UICursorRow(), col = UICursorColumn();
    switch (s.final) {
        case 'H':
        case 'F':
            if (s.count > 1 && !s.given[1]) break;  // ";" followed by a non-digit: dropped
            MoveCursor(p[0], s.count > 1 ? p[1] : 1);
            break;
        case 'A':
            MoveCursor(row - p[0], col);
            break;
        case 'B':
            MoveCursor(row + p[0], col);
            break;
        case 'C':
            MoveCursor(row, col + p[0]);
            break;
        case 'D':
            MoveCursor(row, col - p[0]);
            break;
        case 'J':
            if (p[0] == 2) ClearTextArea();
            break;
        case 'm': {
            int attr = UIBack * 16 + UIFore;
            for (int i = 0; i < s.count; i++) attr = TDApplySgr(attr, p[i]);
            UIFore = attr & 0x0F;
            UIBack = (attr >> 4) & 0x0F;
            break;
        }
        case 'n':
            if (p[0] == 6) MoveCursor(screen.saved_row, screen.saved_col);
            break;
        default:
            break;
    }
}

void LocalSequence(void* screen, const AnsiSequence& sequence) {
    LocalScreen& local_screen = *static_cast<LocalScreen*>(screen);
    if (sequence.count == 0)
        BareSequence(local_screen, sequence.final);
    else
        NumberedSequence(local_screen, sequence);
}

const AnsiCalls kLocalCalls = {LocalPut, LocalControl, LocalSequence, &local};

}  // namespace

void TDSetSysopHooks(const SysopHooks& hooks) {
    sysop = hooks;
}

void TDSetKeyHook(void (*on_key)()) {
    key_hook = on_key;
}

void TDLocalReset() {
    local = LocalScreen{};
    UIFore = 7;
    UIBack = 0;
}

void TDLocalPrintAt(int x, int y, const char* text) {
    UIOutStr(y, x, text);
}

void TDLocalClrScr() {
    ClearTextArea();
}

void TDLocalPutch(int ch) {
    if (UICursorRow() > 23) {
        // The cursor has fallen into the status rows: scroll the text area and redraw.
        UIMove(2, 1, 23, 80, 1, 1);
        UIFill(23, 1, 23, 80, ' ', 7);
        UIFill(24, 1, 25, 80, ' ', 0x70);
        UICursorMove(23, 1);
        StatusRows();
    }
    AnsiFeed(local.parser, kLocalCalls, static_cast<unsigned char>(ch & 0xFF));
}

void TDPutch(int ch) {
    TDLocalPutch(ch);
    if (CallerConnected() && TDCommIsCarrier()) {
        TDCommPutch(ch & 0xFF);
        if ((ch & 0xFF) == 10) TDCommPutch(13);
    }
}

void TDPuts(const char* s) {
    while (*s) TDPutch(static_cast<unsigned char>(*s++));
}

int TDPrintf(const char* format, ...) {
    char work[1024];
    va_list ap;
    va_start(ap, format);
    int n = vsnprintf(work, sizeof work, format, ap);
    va_end(ap);
    if (n < 0) return 0;
    // Text beyond the work area is cut: the caller sees the first 1,023 characters.
    if (n > static_cast<int>(sizeof work) - 1) n = sizeof work - 1;
    for (int i = 0; i < n; i++) TDPutch(static_cast<unsigned char>(work[i]));
    return n;
}

void TDSetColor(int fore, int back) {
    if (!TDAnsiColor) return;
    char seq[16];
    TDAttrSequence(((back & 0x0F) << 4) | (fore & 0x0F), seq);
    for (const char* p = seq; *p; p++) TDLocalPutch(*p);
    if (CallerConnected()) TDCommPuts(seq);
}

int TDGetForeground() {
    return UIFore;
}
int TDGetBackground() {
    return UIBack;
}

void TDClrScr() {
    if (TDAnsiColor)
        TDPrintf("\x1b[2J\x1b[H");  // terminals of today leave the cursor where it was
    else
        TDPutch(12);
    StatusRows();
}

void TDGotoXY(int x, int y) {
    if (TDAnsiColor) TDPrintf("\x1b[%d;%dH", y, x);
}

void TDBeepRemote() {
    if (CallerConnected() && TDCommIsCarrier()) TDCommPutch(7);
}

int TDKeyPressed() {
    DoorPollNow();
    if (UIKeyPressed()) return 1;
    return CallerConnected() && TDCommKeyPressed() ? 1 : 0;
}

int TDWaitKey(int ms) {
    if (TDKeyPressed()) return 1;
    if (LineHungUp() || DoorHangupSignalled()) return -1;
    DoorWait(ms);
    if (TDKeyPressed()) return 1;
    return LineHungUp() || DoorHangupSignalled() ? -1 : 0;
}

void TDIdle(int ms) {
    DoorWait(ms);
}

int TDWhereX() {
    return UICursorColumn();
}

int TDWhereY() {
    return UICursorRow();
}

namespace {

[[noreturn]] void Expire(const char* message) {
    TDSetColor(14, 0);
    TDPrintf("%s", message);
    TDDelay(1000);
    TDExit(0);
}

// Whole seconds of the door's clock. Elapsed time is counted on these, not on the time of
// day: they run on across midnight and do not jump when daylight saving ends.
int64_t NowSeconds() {
    return ClockNowMs() / 1000;
}

int64_t TimeOnAt() {
    if (door_caller.timeon_at < 0) TDMarkTimeOn();
    return door_caller.timeon_at;
}

// Milliseconds until the clock reaches whole second `target`, plus one so the wake-up
// falls inside that second.
int MsUntil(int64_t target) {
    int64_t wait = target * 1000 - ClockNowMs();
    if (wait < 0) wait = 0;
    if (wait > 3600 * 1000) wait = 3600 * 1000;
    return static_cast<int>(wait) + 1;
}

// How long the caller has kept silent in one wait for a key: the start of the current
// minute and the minutes passed. Three silent minutes end the call.
struct Silence {
    int64_t start = NowSeconds();
    int minutes = 0;
};

// Ends the call when the caller hung up, kept silent for three minutes or ran out of time.
void ApplyLimits(Silence& silence) {
    if (DoorHangupSignalled()) TDExit(0);
    if (CallerConnected() && !TDCommIsCarrier()) TDExit(0);
    if (NowSeconds() - silence.start > 60) {
        StatusRows();
        silence.start = NowSeconds();
        if (++silence.minutes == 3) Expire("\nKeyboard input time has expired!\n");
    }
    if (TDTimeLeft() < 1) Expire("\nSorry, your time has expired!\n");
}

// Milliseconds until the next minute of silence or the end of the caller's time.
int LimitWaitMs(const Silence& silence) {
    int wait = MsUntil(silence.start + 61);
    int until_limit = MsUntil(TimeOnAt() + TDMinutesLeft * 60);
    return until_limit < wait ? until_limit : wait;
}

// Real milliseconds for the waker's interval: the door's clock may be a test's.
int64_t MonotonicMs() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

}  // namespace

int TDGetch() {
    for (;;) {
        Silence silence;
        StatusRows();
        if (CallerConnected() && !TDCommIsCarrier()) TDExit(0);
        for (;;) {
            if (UIKeyPressed()) {
                int key = SysopKey();
                if (key == 0) break;  // a sysop key: start the wait afresh
                return KeyTaken(key);
            }
            if (CallerConnected() && TDCommKeyPressed()) return KeyTaken(TDCommGetch());
            ApplyLimits(silence);
            DoorWait(LimitWaitMs(silence));
        }
    }
}

void TDWaitKeyWatching(int wake_fd, int wake_every_ms, const std::function<void()>& on_wake) {
    Silence silence;
    StatusRows();
    int64_t next_wake = wake_every_ms > 0 ? MonotonicMs() + wake_every_ms : -1;
    for (;;) {
        if (UIKeyPressed()) return;
        if (CallerConnected() && TDCommKeyPressed()) return;
        ApplyLimits(silence);
        int wait = LimitWaitMs(silence);
        if (next_wake >= 0) {
            int64_t until = next_wake - MonotonicMs();
            if (until < wait) wait = until < 0 ? 0 : static_cast<int>(until);
        }
        bool woken = DoorWaitFor(wake_fd, wait);
        if (next_wake >= 0 && MonotonicMs() >= next_wake) {
            woken = true;
            next_wake = MonotonicMs() + wake_every_ms;
        }
        if (woken) on_wake();
    }
}

bool TDAwaitOther(int wake_fd, int ms) {
    Silence patient;  // no silence limit: the caller waits on somebody else
    ApplyLimits(patient);
    int until_limit = MsUntil(TimeOnAt() + TDMinutesLeft * 60);
    bool woken = DoorWaitFor(wake_fd, ms < until_limit ? ms : until_limit);
    ApplyLimits(patient);
    return woken;
}

char* TDGets(char* buf, int size) {
    int len = 0;
    if (size > 0) buf[0] = 0;
    for (;;) {
        int key = TDGetch();
        // Most terminals of today send DEL for Backspace; the local screen already treats
        // it as one, so a DEL stored as a letter would show a text other than the one kept.
        if (key == 8 || key == 127) {
            if (len > 0) {
                buf[--len] = 0;
                TDPrintf("\b \b");
            }
        } else if (key == 13) {
            TDPutch(10);
            return buf;
        } else if ((key & 0xFF) == 0) {
            // A NUL would end the text early while the line still counted it.
        } else if (len < size - 1) {
            buf[len++] = static_cast<char>(key & 0xFF);
            buf[len] = 0;
            TDPutch(key & 0xFF);
        }
    }
}

namespace {

// The key that made TDKeyPressed true, read without waiting. A sysop key is acted on and
// gives -1: reading it with TDGetch would then wait, unprompted, for yet another key and
// hold the caller's display.
int TakeWaitingKey() {
    if (UIKeyPressed()) {
        int key = SysopKey();
        return key ? key : -1;
    }
    if (CallerConnected() && TDCommKeyPressed()) return TDCommGetch();
    return -1;
}

// Lines of text a page holds: the caller's window less the prompt's line and one more, so
// the first line of the page has not scrolled away; 22 on a window of unknown size.
int PageLines() {
    constexpr int kUnknownWindowLines = 22;
    if (TDScreenHeight <= 0) return kUnknownWindowLines;
    return TDScreenHeight > 3 ? TDScreenHeight - 2 : 1;
}

// Shows text a window's height a page; `breakable` lets the caller stop it.
void DisplayText(const std::string& text, bool breakable) {
    const char* prompt =
        breakable ? "<S>top, <N>onstop or <ENTER> for more? " : "<N>onstop or <ENTER> for more? ";
    const char* wipe = breakable ? "\r                                       \r"
                                 : "\r                               \r";
    bool paging = true;
    int lines = 0;
    const int page = PageLines();
    for (char c : text) {
        TDPutch(static_cast<unsigned char>(c));
        if (breakable && TDKeyPressed()) {
            if (TakeWaitingKey() == ' ') {
                TDPutch(10);
                TDSetColor(7, 0);
                return;
            }
        }
        if (c != '\n' || !paging || ++lines < page) continue;
        lines = 0;
        TDPuts(prompt);
        for (;;) {
            int key = TDGetch();
            if (key >= 'a' && key <= 'z') key -= 32;
            if (key == 13) break;
            if (key == 'N') {
                paging = false;
                break;
            }
            if (breakable && key == 'S') {
                TDPuts(wipe);
                return;
            }
        }
        TDPuts(wipe);
    }
}

// Shows a text file as DisplayText does; a file that cannot be read shows nothing.
void DisplayFile(const char* path, bool breakable) {
    std::string text;
    if (ReadTextFile(FindPathNoCase(path), text)) DisplayText(text, breakable);
}

}  // namespace

void TDDisplayFile(const char* path) {
    DisplayFile(path, false);
}
void TDDisplayBreakableFile(const char* path) {
    DisplayFile(path, true);
}
void TDDisplayText(const std::string& text) {
    DisplayText(text, false);
}
void TDDisplayBreakableText(const std::string& text) {
    DisplayText(text, true);
}

void TDMarkTimeOn() {
    struct tm now = ClockLocalTime();
    timeonh = static_cast<int16_t>(now.tm_hour);
    timeonm = static_cast<int16_t>(now.tm_min);
    timeons = static_cast<int16_t>(now.tm_sec);
    door_caller.timeon_at = NowSeconds();
}

int TDTimeOn() {
    return static_cast<int>((NowSeconds() - TimeOnAt()) / 60);
}

int TDTimeLeft() {
    return TDMinutesLeft - TDTimeOn();
}

int64_t TDTimeLeftMs() {
    int64_t left = (TimeOnAt() + TDMinutesLeft * 60) * 1000 - ClockNowMs();
    return left > 0 ? left : 0;
}

void TDFlush() {
    DoorFlush();
}

void TDDelay(int ms) {
    TDFlush();
    DoorPause(ms);
}

namespace {

bool exiting = false;
void (*exit_handlers[8])();
int exit_handler_count = 0;
bool exit_hooked = false;  // RunExitHandlers is registered with atexit, once a process

void RunExitHandlers() {
    exiting = true;
    while (exit_handler_count > 0) exit_handlers[--exit_handler_count]();
}

}  // namespace

void TDAtExit(void (*handler)()) {
    if (!exit_hooked) atexit(RunExitHandlers);
    exit_hooked = true;
    if (exit_handler_count < 8) exit_handlers[exit_handler_count++] = handler;
}

void TDExitHandlersReset() {
    exiting = false;
    exit_handler_count = 0;
}

void TDExit(int code) {
    TDFlush();
    if (exiting) {
        // An exit handler itself asked to end: the handlers still waiting run, none twice.
        RunExitHandlers();
        fflush(nullptr);
        _Exit(code);
    }
    exit(code);
}
