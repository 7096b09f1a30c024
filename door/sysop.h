// The sysop's status rows, function keys, chat and shell.
#pragma once
#include <cstdint>

extern int16_t statusline;
extern int16_t help;
extern int16_t chat;

void TDStatusLine();
int TDSysopKey();
void TDChat();
// The sysop's shell (Alt-D): TDDropToDOS when set, else $SHELL (or /bin/sh) on the
// console's terminal; the caller's screen is restored afterwards.
void SysopShell();
// Set by the game: what Alt-D runs in place of the sysop's shell (null: the shell).
extern void (*TDDropToDOS)();
// Hands the status rows and the sysop's keys to the terminal (start-up does this).
void SysopAttach();
// The status row shown, no help, no chat, no shell of the game's: as a fresh program.
void SysopReset();
