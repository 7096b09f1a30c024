// The balance run's figures: per level, the game day it was reached (the median warrior,
// and the tenth and ninetieth in a hundred) and the deaths a day at that level; printed
// as a table and drawn as an SVG chart.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "game/store/records.h"
#include "tools/balance/warrior.h"

// A day that a share of the warriors never reached.
inline constexpr int NEVER = 0;

struct LevelFigures {
    int reached = 0;            // warriors who reached the level
    int early = 0;              // the day the first tenth had reached it (NEVER if they did not)
    int median = 0;             // the day half of them had reached it
    int late = 0;               // the day nine in ten had reached it
    long days = 0;              // days begun at this level
    double deaths_per_day = 0;  // the share of those days that ended in a death
    // With renting: the house type most days at this level ended in (-1: none), the share
    // of the days that ended in a house, and the rent against the coins the fights won.
    int house = -1;
    double housed = 0;
    double rent_of_coins = 0;
};

struct Figures {
    int warriors = 0;
    int days = 0;  // the most days each warrior played
    std::array<LevelFigures, LEVEL_COUNT> levels{};
    double death_days = 0;  // the share of the days played that ended in a death
    int rentals = 0;        // houses rented, by all the warriors together
    int foreclosures = 0;   // houses the upkeep took for want of rent
};

Figures Summarise(const std::vector<Life>& lives, int days);
void PrintFigures(const Figures& figures, std::FILE* out);
// The warriors who rent beside those who do not: per level the median day reached and
// the deaths a day of each, the house most of them lived in and what the rent took of
// their fights' coins; then the houses rented and the foreclosures.
void PrintRenting(const Figures& plain, const Figures& renting, const H (&houses)[HOUSE_TYPE_COUNT],
                  std::FILE* out);
std::string ChartSvg(const Figures& figures);
