// The caller's terminal: output to the local screen interpreter and the line, keys from
// the console or the line under the time and silence limits, line input and file paging.
#include "door/terminal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "door/console.h"
#include "door/line.h"
#include "door/screen.h"
#include "door/sysop.h"
#include "door/wait.h"
#include "platform/clock.h"
#include "platform/files.h"

int16_t TDAnsiColor = 1;
int32_t TDBaudRate = 0;
int16_t TDMinutesLeft = 60;
int16_t timeonh = 0, timeonm = 0, timeons = 0;
int16_t TDScreenWidth = 0;
int16_t TDScreenHeight = 0;

namespace {

// Local interpreter state: 0 plain text, 1 ESC seen, 2 ESC [ seen, 3+ bytes collected.
int16_t crow = 1, ccol = 1;
char buffer[255];
int ansipos = 0;

bool CallerConnected() {
    return TDBaudRate != 0;
}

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

// Bytes 2.. of buffer as numbers separated by ";" (no digits reads as 0).
int ReadParams(int* params, int max) {
    int count = 0, value = 0;
    for (int i = 2; i < ansipos; i++) {
        if (buffer[i] == ';') {
            if (count < max) params[count++] = value;
            value = 0;
        } else if (value < 100000) {
            value = value * 10 + (buffer[i] - '0');
        }
    }
    if (count < max) params[count++] = value;
    return count;
}

void FinishSequence(int letter) {
    int params[64];
    int n = ReadParams(params, 64);
    int row = UICursorRow(), col = UICursorColumn();
    switch (letter) {
        case 'H':
        case 'F': {
            const char* semi = static_cast<const char*>(memchr(buffer + 2, ';', ansipos - 2));
            if (semi && (semi + 1 >= buffer + ansipos || semi[1] < '0' || semi[1] > '9'))
                break;  // ";" followed by a non-digit: dropped
            MoveCursor(params[0], semi ? params[1] : 1);
            break;
        }
        case 'A':
            MoveCursor(row - params[0], col);
            break;
        case 'B':
            MoveCursor(row + params[0], col);
            break;
        case 'C':
            MoveCursor(row, col + params[0]);
            break;
        case 'D':
            MoveCursor(row, col - params[0]);
            break;
        case 'J':
            if (params[0] == 2) ClearTextArea();
            break;
        case 'm': {
            int attr = UIBack * 16 + UIFore;
            for (int i = 0; i < n; i++) attr = TDApplySgr(attr, params[i]);
            UIFore = attr & 0x0F;
            UIBack = (attr >> 4) & 0x0F;
            break;
        }
        case 'n':
            if (params[0] == 6) MoveCursor(crow, ccol);
            break;
        default:
            break;
    }
}

// The sequence right after ESC [: single-letter commands or the start of parameters.
void AfterBracket(int ch) {
    int row = UICursorRow(), col = UICursorColumn();
    ansipos = 0;
    switch (ch) {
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
            crow = row;
            ccol = col;
            break;
        case 'u':
            MoveCursor(crow, ccol);
            break;
        default:
            if (ch >= '0' && ch <= '9') {
                buffer[2] = static_cast<char>(ch);
                ansipos = 3;
            }
            break;
    }
}

void PlainText(int ch) {
    switch (ch) {
        case 27:
            buffer[0] = 27;
            ansipos = 1;
            break;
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
            UIPutc(ch);
            break;
    }
}

}  // namespace

void TDLocalReset() {
    ansipos = 0;
    crow = ccol = 1;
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
    ch &= 0xFF;
    if (UICursorRow() > 23) {
        // The cursor has fallen into the status rows: scroll the text area and redraw.
        UIMove(2, 1, 23, 80, 1, 1);
        UIFill(23, 1, 23, 80, ' ', 7);
        UIFill(24, 1, 25, 80, ' ', 0x70);
        UICursorMove(23, 1);
        TDStatusLine();
    }
    if (ansipos == 0) {
        PlainText(ch);
    } else if (ansipos == 1) {
        if (ch == '[') {
            buffer[1] = '[';
            ansipos = 2;
        } else if (ch == 27) {
            UIPutc(27);
        } else {
            UIPutc(27);
            UIPutc(ch);
            ansipos = 0;
        }
    } else if (ansipos == 2) {
        AfterBracket(ch);
    } else if ((ch >= '0' && ch <= '9') || ch == ';') {
        if (ansipos >= static_cast<int>(sizeof buffer))
            ansipos = 0;  // too long: the whole sequence is dropped
        else
            buffer[ansipos++] = static_cast<char>(ch);
    } else {
        FinishSequence(ch);
        ansipos = 0;
    }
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
    TDStatusLine();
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

// When the caller came in; -1 until TDMarkTimeOn.
int64_t timeon_at = -1;

int64_t TimeOnAt() {
    if (timeon_at < 0) TDMarkTimeOn();
    return timeon_at;
}

// Milliseconds until the clock reaches whole second `target`, plus one so the wake-up
// falls inside that second.
int MsUntil(int64_t target) {
    int64_t wait = target * 1000 - ClockNowMs();
    if (wait < 0) wait = 0;
    if (wait > 3600 * 1000) wait = 3600 * 1000;
    return static_cast<int>(wait) + 1;
}

}  // namespace

int TDGetch() {
    for (;;) {
        int64_t start = NowSeconds();
        TDStatusLine();
        if (CallerConnected() && !TDCommIsCarrier()) TDExit(0);
        int silent_minutes = 0;
        for (;;) {
            if (UIKeyPressed()) {
                int key = TDSysopKey();
                if (key == 0) break;  // a sysop key: start the wait afresh
                return key;
            }
            if (CallerConnected() && TDCommKeyPressed()) return TDCommGetch();
            if (DoorHangupSignalled()) TDExit(0);
            if (CallerConnected() && !TDCommIsCarrier()) TDExit(0);
            if (NowSeconds() - start > 60) {
                TDStatusLine();
                start = NowSeconds();
                if (++silent_minutes == 3) Expire("\nKeyboard input time has expired!\n");
            }
            if (TDTimeLeft() < 1) Expire("\nSorry, your time has expired!\n");
            // Sleep until the next minute of silence or the end of the caller's time.
            int wait = MsUntil(start + 61);
            int until_limit = MsUntil(TimeOnAt() + TDMinutesLeft * 60);
            DoorWait(until_limit < wait ? until_limit : wait);
        }
    }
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
        int key = TDSysopKey();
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

void TDMarkTimeOn() {
    struct tm now = ClockLocalTime();
    timeonh = static_cast<int16_t>(now.tm_hour);
    timeonm = static_cast<int16_t>(now.tm_min);
    timeons = static_cast<int16_t>(now.tm_sec);
    timeon_at = NowSeconds();
}

int TDTimeOn() {
    return static_cast<int>((NowSeconds() - TimeOnAt()) / 60);
}

int TDTimeLeft() {
    return TDMinutesLeft - TDTimeOn();
}

void TDFlush() {
    LineFlush();
    if (ConsoleActive()) ConsoleRefresh();
}

namespace {

bool exiting = false;
void (*exit_handlers[8])();
int exit_handler_count = 0;

void RunExitHandlers() {
    exiting = true;
    while (exit_handler_count > 0) exit_handlers[--exit_handler_count]();
}

}  // namespace

void TDAtExit(void (*handler)()) {
    if (exit_handler_count == 0) atexit(RunExitHandlers);
    if (exit_handler_count < 8) exit_handlers[exit_handler_count++] = handler;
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
