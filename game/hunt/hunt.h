// The hunting grounds: the Front Gate and the three areas behind it, Death Island and the
// UnderWorld, where a warrior spends his area fights on monsters, heals in a hurry and
// camps for the night.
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

// The Front Gate and its three areas, until the warrior goes back to town.
void gate();
// Death Island, entered from the town above level 10.
void dback();
// The UnderWorld, entered from the Overlord's keep (the keep adds the key that leads here).
void under();
// The camping prompt of every area; a night in a tent or the cabin ends the day.
void camp();
// The quick heal of the three gate areas: every missing hit point the coins pay for.
void quick();
