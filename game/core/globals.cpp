/*
 * Defines the game-wide state of one call (the warrior, OVR, the level names and the switches) and
 * the reset that tests use between runs.
 */
#include "game/core/globals.h"

#include <cstdio>
#include <cstring>

#include "door/terminal.h"
#include "game/core/random.h"

play DMK{};
enemy OVR{};
char level[LEVEL_COUNT][LEVEL_NAME_SIZE]{};
int16_t DONE = 0;
int16_t EXPERT = 0;
int16_t RIP = 0;
bool PlayerLoaded = false;

const char* LevelTitle(int number) {
    // A number outside the table gives an empty title instead of reading past it.
    if (number < 0 || number >= LEVEL_COUNT) return "";
    return level[number];
}

void SetWhere(const char* where) {
    snprintf(DMK.where, sizeof DMK.where, "%s", where);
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
    dice::randomseed(1);
    dice::ClearRolls();
}
