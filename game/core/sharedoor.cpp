#include "game/core/sharedoor.h"

#include "door/terminal.h"
#include "game/store/share.h"

namespace {

// The countdown stands on the local screen only, under the caller's part of it.
constexpr int kCountdownRow = 23;

void CountdownOnLocalScreen(const char* line) {
    TDLocalPrintAt(1, kCountdownRow, line);
}

// Keys and a hang-up that come meanwhile are taken in; a full receive ring leaves the line
// out of the wait, so a caller who keeps typing cannot turn it into a spin.
void PauseInTheDoorsWait(int ms) {
    TDIdle(ms);
}

void ExitThroughTheDoor(int code) {
    TDExit(code);
}

}  // namespace

void ShareUseDoor() {
    share_hooks = {CountdownOnLocalScreen, PauseInTheDoorsWait, ExitThroughTheDoor};
}
