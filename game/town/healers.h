// The healers: hit points for coins, in town and out in the hunting areas, where they
// cost more.
#pragma once

#include "game/store/healing.h"

// The town healers, entered from the town.
void healers();
// The healers of the hunting areas and Death Island, entered from there.
void ahealers();
