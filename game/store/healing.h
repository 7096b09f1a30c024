// What the healers charge and heal: hit points for coins, dearer out in the hunting areas.
#pragma once

#include <cstdint>

#include "game/store/records.h"

// Which healer a warrior is at: each asks its own price per hit point.
enum HealerKind { TOWN_HEALER, AREA_HEALER };

// The price of one hit point for a warrior of `level`: 5 for each level from 0 and 5 more
// in town, 7 and 7 in the areas (5 and 7 at level 0, 55 and 77 at level 10), at any level.
int32_t HealPrice(HealerKind healer, int16_t level);
// Heals as many missing hit points as the warrior's coins pay for at `price` each, and
// takes the coins: never past his maximum, 0 points when the coins do not cover one.
// Returns the points healed.
int32_t Heal(play& warrior, int32_t price);
