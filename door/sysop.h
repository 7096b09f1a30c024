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
