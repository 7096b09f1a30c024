#include "game/store/globals.h"

#include <cstdio>
#include <cstring>

#include "game/store/log.h"

play DMK{};
play DMKBase{};
enemy OVR{};
char level[LEVEL_COUNT][LEVEL_NAME_SIZE]{};
int16_t DONE = 0;
int16_t EXPERT = 0;
int16_t RIP = 0;
bool PlayerLoaded = false;

const char* LevelTitle(int number) {
    if (number < 0 || number >= LEVEL_COUNT) return "";
    return level[number];
}

void SetPlayer(const play& stored) {
    DMK = stored;
    DMKBase = stored;
    PlayerLoaded = true;
}

void SetWhere(Place place) {
    snprintf(DMK.where, sizeof DMK.where, "%s", PlaceText(place));
    LogDoing(PlaceText(place));  // the sysop's log names the place a failure happened in
}

bool IsOverlord(const play& resident) {
    if (OVR.name[0] == '\0') return false;  // a list without an Overlord: nobody rules
    return std::strncmp(resident.name, OVR.name, sizeof OVR.name) == 0;
}
