// What one command of a monster battle does to the two fighters, without the screen: the
// exchange of blows, the parting blow of a run, the reward of a victory and what a beaten
// warrior loses. The battle screen shows these; the balance tool plays whole days on them.
#pragma once

#include <cstdint>

#include "game/store/records.h"

// Results of battle().
enum BattleResult : int16_t {
    BATTLE_LOST = 0,          // the warrior ran, or was beaten
    BATTLE_WON = 1,           // the monster was beaten and the reward added
    BATTLE_SCHOOL_MAGIC = 2,  // Magic chosen before a master of the school
    BATTLE_SCHOOL_RUN = 3,    // Run chosen before a master of the school
};

// The blows of one exchange. The warrior strikes first; a monster brought to 0 hit points
// does not strike back (`countered` false), and a counter-blow of 0 changes nothing.
struct Blows {
    int32_t blow = 0;
    int32_t counter = 0;
    bool countered = false;
};

// One exchange of blows between `warrior` and `monster`: both lose what the other's blow
// takes, never below 0.
Blows ExchangeBlows(play& warrior, enemy& monster);

// The blow a monster lands on a warrior who turns to run (it lands even when it is 0).
int32_t PartingBlow(play& warrior, const enemy& monster);

// Adds the monster's reward to the warrior: coins and experience never wrap, never fall
// below 0 and stop at TOWN_CEILING; each flag tells whether the ceiling cut that sum.
struct RewardCaps {
    bool coins = false;
    bool experience = false;
};
RewardCaps TakeReward(play& warrior, const enemy& monster);

// A warrior beaten by a monster: dead for the day, with every carried coin and artifact lost.
void LoseCarried(play& warrior);
