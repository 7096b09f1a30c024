// The caller's terminal: every character the game writes goes to the local screen
// interpreter and to the line; every key comes from the local console or the line.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "door/caller.h"
#include "platform/pctext.h"

void TDPutch(int ch);
void TDPuts(const char* s);
int TDPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void TDSetColor(int fore, int back);
int TDGetForeground();
int TDGetBackground();
void TDClrScr();
void TDGotoXY(int x, int y);
void TDBeepRemote();
int TDKeyPressed();
int TDGetch();
char* TDGets(char* buffer, int size);
void TDDisplayFile(const char* path);
void TDDisplayBreakableFile(const char* path);
// Shows text already read (a file taken under its lock) as TDDisplayFile shows a file,
// or as TDDisplayBreakableFile does.
void TDDisplayText(const std::string& text);
void TDDisplayBreakableText(const std::string& text);
int TDTimeOn();
// Notes the moment the caller came in (timeonh, timeonm, timeons and the door's clock).
void TDMarkTimeOn();
int TDTimeLeft();
// Milliseconds until the caller's time runs out on the door's clock; 0 once it has.
int64_t TDTimeLeftMs();
// A cosmetic delay: output goes out first, then the door sleeps the scaled time
// (FELLGARD_DELAY_SCALE); a hang-up ends it early.
void TDDelay(int ms);

// Where the cursor stands on the local copy of the caller's screen (column and row from 1).
int TDWhereX();
int TDWhereY();
// Waits up to `ms` milliseconds for a key from the caller or the sysop, without taking it:
// 1 when a key is waiting, 0 when the time passed, -1 when the caller is gone.
int TDWaitKey(int ms);
// Waits up to `ms` milliseconds for something else (another node's file): keys typed
// meanwhile are kept for the game and a hang-up is noticed. Returns early when input comes.
void TDIdle(int ms);
// Waits for a key from the caller or the sysop, leaving it to be read, under the same
// limits as TDGetch (a hang-up, a lost carrier, three silent minutes or the end of the
// caller's time end the call). Meanwhile `on_wake` runs each time `wake_fd` becomes
// readable (-1: none) and every `wake_every_ms` milliseconds (0: never); it must take what
// made `wake_fd` readable, or the wait would wake again at once.
void TDWaitKeyWatching(int wake_fd, int wake_every_ms, const std::function<void()>& on_wake);

// Waits up to `ms` milliseconds on another node: true when `wake_fd` (-1: none) became
// readable first. Keys typed meanwhile are kept for the game. A hang-up, a lost carrier or
// the end of the caller's time end the call as in TDGetch; silence does not, since the
// caller is waiting on somebody else.
bool TDAwaitOther(int wake_fd, int ms);

// The local screen interpreter alone (no line).
void TDLocalPutch(int ch);
// Writes `text` at column x, row y of the local screen only (the sysop's notices).
void TDLocalPrintAt(int x, int y, const char* text);
// Clears the caller's part of the local screen (rows 1-23) and homes its cursor, sending
// nothing to the line: for messages meant for the sysop alone.
void TDLocalClrScr();
// Puts the local interpreter back to plain text, light grey on black, cursor save at 1,1.
void TDLocalReset();
// Puts all of the door's state and the platform's clock back as they stand in a fresh
// program, for tests that run the door inside their own process: a blank local screen and
// interpreter, no line (local mode, ANSI on), the caller's values at their defaults (60
// minutes, his time on not yet noted), the status row shown, no sysop keys waiting, no
// exit handlers; the sysop's hooks set as start-up sets them. A console stays as it is.
void TDResetState();

// Sends what is buffered to the caller and redraws the local console.
void TDFlush();

// What the sysop's side adds to the terminal: his status rows and the keys of his
// keyboard. The sysop's unit sets them when the door starts; unset, there are no status
// rows and every key of the keyboard is the game's.
struct SysopHooks {
    // Draws the two status rows.
    void (*status_rows)() = nullptr;
    // Takes the waiting key of the sysop's keyboard: 0 when it was the sysop's own (acted
    // on), else the key for the game.
    int (*key)() = nullptr;
};
void TDSetSysopHooks(const SysopHooks& hooks);
// Runs `on_key` (nullptr: nothing) each time TDGetch hands a key to the game, before the
// key is returned: the game marks the moment of the caller's last key for the sysop's
// status command. The reset clears it.
void TDSetKeyHook(void (*on_key)());
// Ends the program through the normal exit path (the exit handlers run).
[[noreturn]] void TDExit(int code);
// Registers a handler to run at program exit, after those registered later. When a
// handler itself ends the program (a file that cannot be written), the handlers still
// waiting run and the program ends with that code; none runs twice.
void TDAtExit(void (*handler)());
// Forgets the handlers registered, for tests that run the door in their own process.
void TDExitHandlersReset();
