// The monster battle: picking a monster for the place where the warrior stands, and the
// fight itself on the battle screen. The fight changes only the warrior in memory (DMK)
// and DONE; saving him and counting his fights are the work of the place that called it.
#pragma once

#include <cstdint>

#include "game/core/records.h"

// Results of battle().
enum BattleResult : int16_t {
    BATTLE_LOST = 0,          // the warrior ran, or was beaten
    BATTLE_WON = 1,           // the monster was beaten and the reward added
    BATTLE_SCHOOL_MAGIC = 2,  // Magic chosen before a master of the school
    BATTLE_SCHOOL_RUN = 3,    // Run chosen before a master of the school
};

// Fills `monster` with a monster for DMK.where and DMK.level from "ENEMY.LST". A list that
// cannot be read, or a place whose slots are all empty, ends the game with exit code 3.
void look(enemy& monster);
// The same for a warrior of `level` where DMK stands: the deep hunt looks for the monsters
// of a higher level while the warrior stays at his own.
void look(enemy& monster, int16_t level);

// Fights `monster` (its hit points fall) on the battle screen until one side is beaten
// or the warrior runs.
int16_t battle(enemy& monster);
