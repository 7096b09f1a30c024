// What a hunt may meet before its monster, drawn apart from the screens that tell of it, so
// that the balance tool's warriors meet exactly what a caller's do.
#pragma once

#include <cstdint>

#include "game/store/records.h"

// The chance encounters of a hunt, in the order they are drawn.
enum class HuntChance {
    NOTHING,   // no encounter: the monster is fought
    HINT,      // a hint is told, then the monster is fought
    ARTIFACT,  // an artifact is found in place of the fight
    POUCH,     // a pouch may be found (only by a warrior with luck)
    DRUID,     // the druid, in place of the fight
    JEWEL,     // the Jewel, in place of the fight (only with luck of 2 or more)
};

// Draws the encounter of one hunt for a warrior of `luck`: 1 in 15 a hint, else 2 in 20 an
// artifact, else 1 in 10 a pouch, else 1 in 40 the druid, else 1 in 20 the Jewel, which a
// warrior with less than 2 luck never meets.
HuntChance DrawHuntChance(int16_t luck);

// The druid's gift to a warrior who bows: 0 to 9 artifacts, added to what he carries.
int DruidGift(play& warrior);

// A 16-bit count (a rating, the artifacts) raised by `by`, kept inside 16 bits.
int16_t Raised16(int16_t value, int by);
