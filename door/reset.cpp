// The door's state as it stands in a fresh program, for tests that run the door in their
// own process. Each unit puts back its own; the caller's values have one home. A console
// that a test started stays: it belongs to the terminal the test made, which stops it.
#include "door/caller.h"
#include "door/console.h"
#include "door/line.h"
#include "door/screen.h"
#include "door/signals.h"
#include "door/startup.h"
#include "door/sysop.h"
#include "door/terminal.h"
#include "door/wait.h"
#include "platform/clock.h"

void TDResetState() {
    while (ConsoleKeyWaiting()) ConsolePopKey();
    UIInitialize();
    TDLocalReset();
    LineReset();
    door_caller = Caller{};
    StartupReset();
    SysopReset();
    SysopAttach();
    TDSetKeyHook(nullptr);
    TDExitHandlersReset();
    DoorSignalsReset();
    DoorWaitReset();
    ClockReset();
}
