// The one place where the door blocks: the line, the local console, the clock pipe and
// the hang-up signals are watched together in ppoll(), so a waiting node uses no CPU.
#pragma once

// Flushes output, then blocks until input arrives on the line or the console, the clock
// moves, a hang-up signal comes, or timeout_ms passes (-1: no limit).
void DoorWait(int timeout_ms);
// Installs the hang-up handlers (SIGHUP, SIGTERM) and ignores SIGPIPE.
void DoorInstallSignals();
// True once SIGHUP or SIGTERM has arrived.
bool DoorHangupSignalled();
// Looks once, without blocking, whether the line or the console has input, and reads it.
void DoorPollNow();
// In a child process after fork(): puts the signal handling back to the defaults that
// programs expect (nothing blocked, nothing ignored).
void DoorChildSignals();
// Sleeps up to ms milliseconds; a hang-up signal ends the sleep early.
void DoorSleep(int ms);
