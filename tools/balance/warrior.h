// One warrior's road through the town, played by a plain strategy on the game's own
// sums: hunt where he mostly wins, heal when hurt, buy the best gear he can pay for with
// his old gear traded in, bank his coins and train as soon as his experience allows; and,
// when he rents, live in the dearest house whose rent is a small share of his day's
// coins, its rent taken from his bank by the nightly upkeep.
#pragma once

#include <array>
#include <cstdint>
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
    H houses[HOUSE_TYPE_COUNT] = {};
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
    // With renting: of the days begun at each level, those he ended in each house type,
    // the rent the upkeep took at each level, the coins his fights brought at each level,
    // the houses rented and the foreclosures.
    std::array<std::array<int, HOUSE_TYPE_COUNT>, LEVEL_COUNT> house_days{};
    std::array<int64_t, LEVEL_COUNT> rent_paid{};
    std::array<int64_t, LEVEL_COUNT> coins_won{};
    int rentals = 0;
    int foreclosures = 0;
};

// A warrior who rents takes the dearest house whose day's rent is at most this share of
// the coins a day of fights in his area brings on average; 0: he never rents.
struct Renting {
    double share = 0;
};

// Plays a new warrior for at most `days` game days, with the game's dice seeded by
// `seed`, and stops on the day he reaches the top level.
Life PlayLife(const World& world, const Renting& renting, unsigned seed, int days);
