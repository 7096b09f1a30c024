// The sysop's status rows, function keys, chat and shell.
#pragma once
#include <cstdint>

extern int16_t statusline;
extern int16_t help;
extern int16_t chat;

void TDStatusLine();
int TDSysopKey();
void TDChat();
