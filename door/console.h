// The sysop's local console: draws the local screen grid on the terminal with ncurses
// and reads the local keyboard as key codes (character code, or 256 + PC scan code).
#pragma once

// Starts the console on the terminal. Returns false when there is no terminal to use.
bool ConsoleStart();
// The same on given descriptors and terminal type (null: $TERM), e.g. a pseudo-terminal.
bool ConsoleStartOn(int in_fd, int out_fd, const char* term);
void ConsoleStop();
bool ConsoleActive();
// Descriptor of the keyboard for poll(), or -1.
int ConsoleFd();
// Descriptor of the console's screen, or -1 (a child program writes there).
int ConsoleOutFd();
// Reads waiting keys into the key queue without blocking.
void ConsolePump();
// Draws the grid when it changed.
void ConsoleRefresh();
// Pushes a key code into the queue (tests and the ncurses reader).
void ConsolePushKey(int key);
bool ConsoleKeyWaiting();
int ConsolePopKey();
// Sounds the bell of the sysop's terminal (the PC speaker of the door's machine).
void ConsoleBeep();
// Hands the terminal to a child program (the sysop's shell) and takes it back.
void ConsoleSuspend();
void ConsoleResume();
