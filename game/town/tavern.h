// The tavern: ale and food, each with a small chance of an extra fight and a small chance
// of waking up robbed; the news, the resident list, the level titles, and a new name
// bought from the Overlord. The sums and the draws are plain functions on a record.
#pragma once

#include <cstdint>

#include "game/core/location.h"
#include "game/store/records.h"

// Prices for a warrior of `level`.
int64_t AlePrice(int16_t level);   // 100 a level and 100 more
int64_t FoodPrice(int16_t level);  // 75 a level and 75 more
int64_t NamePrice(int16_t level);  // 400 a level and 400 more

// What a tankard or a plate did to the warrior.
struct Meal {
    bool robbed;  // he woke without purse and armour (ale) or weapon (food)
    int bonus;    // extra fights he received: player fights for ale, area fights for food
};

// Serves the ale to a warrior who can pay `price`: the bonus draw random(15), the price
// paid, the robbery draw random(20). A robbery (20 draws 12) takes every coin and leaves
// the "Under shirt" of no dice, its bonus kept; otherwise a bonus draw of 12 brings
// random(4) + 1 more player fights.
Meal DrinkAle(play& warrior, int64_t price);
// Serves the food the same way: the bonus draw random(10), the price, the robbery draw
// random(20). A robbery (12) takes every coin and leaves bare "Hands" of no dice, their
// bonus kept; otherwise a bonus draw of 7 brings one more area fight.
Meal EatFood(play& warrior, int64_t price);

// The tavern, entered from the town.
extern const Location TAVERN;
void tavern();
