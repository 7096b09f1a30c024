// The hang-up signals and the door's pauses, which a hang-up cuts short. Hang-up signals
// stay blocked outside the door's waits and are let in only inside them, so one can never
// slip between a check and the sleep.
#pragma once
#include <signal.h>

// Installs the hang-up handlers (SIGHUP, SIGTERM) and ignores SIGPIPE.
void DoorInstallSignals();
// True once SIGHUP or SIGTERM has arrived.
bool DoorHangupSignalled();
// The signal mask to wait under, hang-up signals let in; null before DoorInstallSignals.
const sigset_t* DoorWaitMask();
// In a child process after fork(): puts the signal handling back to the defaults that
// programs expect (nothing blocked, nothing ignored).
void DoorChildSignals();
// Sleeps a cosmetic delay scaled by FELLGARD_DELAY_SCALE; a hang-up ends it early. It
// sends nothing: the terminal flushes its output first.
void DoorPause(int ms);
// Forgets a hang-up signal that came, for tests that run the door in their own process.
// The handlers and the blocked signals stay: they belong to the process.
void DoorSignalsReset();
