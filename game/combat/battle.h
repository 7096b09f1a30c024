// The monster battle: picking a monster for the place where the warrior stands, and the
// fight itself on the battle screen. The fight changes only the warrior in memory (DMK)
// and DONE; saving him and counting his fights are the work of the place that called it.
#pragma once

#include <cstdint>

#include "game/store/fight.h"
#include "game/store/records.h"

// Fills `monster` with a monster for DMK.where and DMK.level from "ENEMY.LST". A list that
// cannot be read, or a place whose slots are all empty, ends the game with exit code 3.
void look(enemy& monster);
// The same for a warrior of `level` where DMK stands: the deep hunt looks for the monsters
// of a higher level while the warrior stays at his own.
void look(enemy& monster, int16_t level);

// Fights `monster` (its hit points fall) on the battle screen until one side is beaten
// or the warrior runs.
int16_t battle(enemy& monster);
