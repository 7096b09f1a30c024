// What a visit to a neighbour's house decides without the caller: whose house a number
// names, and the guard dogs that meet a visitor who fails the door.
#pragma once

#include <cstdint>

#include "game/store/records.h"

// True when the roster slot of a house's number holds its owner: a resident with a name,
// not a slot left empty or purged.
bool HouseOwnerLives(const play& slot);

// One guard dog of `house` for a visitor of `maxhitpoints`: a die of the house's base
// defence + 1 sides to bite and to guard (at least 1, at most a 16-bit number), and a
// twentieth of the visitor's most hit points; it gives no reward.
enemy GuardDog(const HOUSE& house, int32_t maxhitpoints);
