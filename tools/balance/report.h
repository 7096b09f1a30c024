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
};

struct Figures {
    int warriors = 0;
    int days = 0;  // the most days each warrior played
    std::array<LevelFigures, LEVEL_COUNT> levels{};
    double death_days = 0;  // the share of the days played that ended in a death
};

Figures Summarise(const std::vector<Life>& lives, int days);
void PrintFigures(const Figures& figures, std::FILE* out);
std::string ChartSvg(const Figures& figures);
