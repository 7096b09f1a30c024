// The game's state for the whole call: the warrior on line, the Overlord, the level
// names and the switches that every location loop looks at.
#pragma once

#include <cstdint>

#include "game/store/places.h"
#include "game/store/records.h"

// The current player record: the authority for the caller's own warrior.
extern play DMK;
// DMK as the roster held it when this node last read or wrote it: the own write merges
// against it, so that what other nodes changed in the stored record since is kept.
extern play DMKBase;
// The Overlord's record 5020 of "ENEMY.LST"; a resident whose name equals its name holds
// the title.
extern enemy OVR;
// True when `resident` holds the title: his name equals the Overlord's exactly, letter
// case included. An Overlord's slot without a name is held by nobody.
bool IsOverlord(const play& resident);
// The level titles of "LEVEL.LST", one per level, NUL-terminated.
extern char level[LEVEL_COUNT][LEVEL_NAME_SIZE];
// 1 when the warrior's play for this call is over: every location loop ends.
extern int16_t DONE;
// 1 while the caller wants only the one-line prompt instead of menus.
extern int16_t EXPERT;
// 0 no RIPscrip, 1 RIPscrip in use, 2 a RIP menu screen is showing.
extern int16_t RIP;
// True once DMK holds the caller's own warrior (found or created), so that the exit
// handler never writes a half-read record over somebody else's.
extern bool PlayerLoaded;

// DMK becomes the caller's warrior as the roster holds him, and the base of the next
// merge; the exit handler may save him from now on.
void SetPlayer(const play& stored);

// Sets where the warrior is (DMK.where, as the place's text), as other nodes see it.
void SetWhere(Place place);

// The level title for a level number from a record, or "" for a number outside the table.
const char* LevelTitle(int number);
