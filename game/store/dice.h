// The arithmetic of a fight with a monster: thrown dice, the two blows and the reward that
// a victory adds. Plain functions of the records they are given, so that a test or a
// balance run can fight without a caller; the dice come from dice::random.
#pragma once

#include <cstdint>

#include "game/store/records.h"

// The sum of `count` dice of `sides` sides, rolled one after the other; each die shows 0 to
// sides - 1. No dice (a count of 0 or less) or dice of no sides give 0.
int32_t DiceThrow(int16_t count, int16_t sides);

// The warrior's blow on a monster: his weapon dice less the monster's armour dice, not
// below 0, plus one die of the weapon bonus. 0 is a miss.
int32_t PlayerBlow(const play& player, const enemy& monster);
// A monster's blow on the warrior: its weapon dice less his armour dice and one die of his
// armour bonus, not below 0.
int32_t MonsterBlow(const enemy& monster, const play& player);

// The same blows for the warrior on line (DMK).
int32_t battlehit(const enemy& monster);
int32_t battletake(const enemy& monster);

// What a monster's reward of coins or experience gives: a negative reward (a damaged list)
// gives nothing, so a victory never costs the warrior anything.
uint32_t RewardGiven(int32_t reward);
// Coins or experience after a reward is added: the true sum of what the reward gives,
// never above TOWN_CEILING. `capped` tells whether the cap cut it.
uint32_t RewardTotal(uint32_t carried, int32_t reward, bool& capped);

// What a blow leaves of `hitpoints`: lowered by `blow` (a blow below 0 takes nothing), not
// below 0, without wrapping at the ends of 32 bits.
int32_t HitPointsAfter(int32_t hitpoints, int32_t blow);
