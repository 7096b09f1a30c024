// Door start-up: configuration file, drop files or the local logon, the line, the
// terminal detections, hang-up and the door's exit handler.
#pragma once
#include <cstdint>

#include "door/caller.h"
#include "door/sysop.h"

// Called with the message's text when the start-up ends the program with exit code 1, so
// that the program can note it in a log of its own; the door keeps none. Null: nothing.
extern void (*TDStartupErrorHook)(const char* text);

void TDInitialize(int argc, char** argv);
int TDDetectANSI();
int TDDetectRIPScrip();
void TDHangUp();
void TDExitHandler();
// Forgets the command line of the last start-up, for tests that run the door in-process.
void StartupReset();
