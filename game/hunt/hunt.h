// What a warrior does in the hunting grounds (areas.h): he spends his area fights on
// monsters, hunts deeper, heals in a hurry and camps for the night.
#pragma once

#include <cstdint>
#include <optional>

#include "game/store/records.h"

// A deep hunt meets the monsters of this many levels higher ...
inline constexpr int16_t DEEP_HUNT_RISE = 3;
// ... and is open up to this level.
inline constexpr int16_t DEEP_HUNT_TOP = 16;

// The level whose monsters a deep hunt of a warrior of `level` meets, or nothing when the
// deep hunt is closed to him.
std::optional<int16_t> DeepHuntLevel(int16_t level);
// The price of one hit point at the quick heal for a warrior of `level`.
int32_t QuickHealPrice(int16_t level);
// Whether the quick heal does anything at all: not at full hit points, not without coins.
bool QuickHealOffered(const play& warrior);

// One hunt where the warrior stands (DMK.where): a chance encounter, or one area fight
// on a monster of the place and his level.
void HuntHere();
// The deep hunt: an area fight on a monster of the place for a warrior three levels
// higher, with no chance encounter; closed above level 16.
void DeepHuntHere();
// The camping prompt of every area; a night in a tent or the cabin ends the day.
void camp();
// The quick heal of the three gate areas: every missing hit point the coins pay for.
void quick();
