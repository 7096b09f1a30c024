// One warrior's road through the town, played by a plain strategy on the game's own
// sums: hunt where he mostly wins, heal when hurt, buy the best gear he can pay for with
// his old gear traded in, bank his coins and train as soon as his experience allows.
#pragma once

#include <array>
#include <vector>

#include "game/store/prices.h"
#include "game/store/records.h"
#include "game/store/training.h"

// What the town offers, read once from the list files of a game directory.
struct World {
    std::vector<enemy> monsters;  // every record of the monster list
    WEAPON weapons[WEAPON_COUNT] = {};
    ARMOUR armour[ARMOUR_COUNT] = {};
    SchoolList school;
    OutfitPrices outfit{};  // the outfitter's base prices
};

// Reads the world from the current directory; a list that cannot be read ends the
// program with exit code 3, as it ends the game.
World LoadWorld();

// What happened to one warrior.
struct Life {
    std::array<int, LEVEL_COUNT> day_reached{};  // the day each level was won, 0 never
    std::array<int, LEVEL_COUNT> days_at{};      // days begun at each level
    std::array<int, LEVEL_COUNT> deaths_at{};    // of those, the days that ended in a death
    int days = 0;                                // days played, up to the day the top level was won
    int deaths = 0;                              // of those, the days that ended in a death
};

// Plays a new warrior for at most `days` game days, with the game's dice seeded by
// `seed`, and stops on the day he reaches the top level.
Life PlayLife(const World& world, unsigned seed, int days);
