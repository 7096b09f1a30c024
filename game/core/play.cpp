#include "game/core/play.h"

#include <cstring>
#include <string>

#include "door/terminal.h"
#include "game/store/globals.h"
#include "game/store/log.h"
#include "game/store/nodefiles.h"
#include "game/store/random.h"
#include "platform/clock.h"

namespace {

// The key-wait's prompt cycles its colours for about a minute; after that it waits on
// the key without the animation, so the door's silence limit and hang-up checks (which
// run while it waits for a key) still end a call nobody attends.
constexpr int kPromptStepMs = 150;
constexpr int kPromptSteps = 400;

}  // namespace

void keywait() {
    int row = TDWhereY(), col = TDWhereX();
    if (TDTimeLeft() < 10) {
        TDSetColor(15, 0);
        TDPrintf("Your only have %d minutes left.\n", TDTimeLeft());
    }
    int colour = 2;
    for (int step = 0; !TDKeyPressed(); step++) {
        TDSetColor(colour, 0);
        TDPuts("\r<move along>");
        colour = colour == 14 ? 2 : colour + 1;
        int ms = ClockScaleMs(kPromptStepMs);
        if (ms <= 0 || step >= kPromptSteps || TDTimeLeft() < 1 || TDWaitKey(ms) < 0) break;
    }
    TDGetch();
    TDPuts("\r            \r");
    TDGotoXY(col, row);
    paged();
}

void tdelay(int time) {
    for (int i = 0; i < 7; i++) {
        TDDelay(time * 100);
        TDPuts(" .");
    }
}

// Before the caller's warrior is loaded, DMK's record number is nobody's: the pages of
// whoever holds record 0 must not be shown to this caller, nor lost. The key-wait after
// the pages looks for none itself.
void paged() {
    static bool showing = false;
    if (!PlayerLoaded || showing) return;
    std::string text;
    if (!TakePages(DMK.record, text)) return;
    TDSetColor(3, 0);
    TDDisplayText(text);
    showing = true;
    keywait();
    showing = false;
}

void YouAreDead() {
    TDSetColor(10, 0);
    TDPuts("....but wait. You are dead.\n\n");
    TDPuts("Try again tomorrow.\n\n");
    keywait();
    DONE = 1;
}

bool SlainElsewhere() {
    if (DONE || DMK.alive != ALIVE_DEAD) return false;
    TDClrScr();
    TDSetColor(2, 0);
    TDPrintf("\n\n%s", ShownField(DMK.name, sizeof DMK.name).c_str());
    YouAreDead();
    return true;
}

void EndGame(int code, const std::string& file, const std::string& reason) {
    LogEvent("exit " + std::to_string(code), file, reason);
    TDExit(code);
}

void ResetGameState() {
    TDResetState();
    DMK = play{};
    OVR = enemy{};
    std::memset(level, 0, sizeof level);
    DONE = 0;
    EXPERT = 0;
    RIP = 0;
    PlayerLoaded = false;
    DMKBase = play{};
    dice::RandomSeed(1);
    dice::ClearRolls();
}
