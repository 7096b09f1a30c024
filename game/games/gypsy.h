// The gypsy: a chance meeting on the town's menu, at most once a day, who trades two
// artifacts for one improvement of the warrior.
#pragma once

#include <cstdint>

#include "game/store/records.h"

// What the gypsy offers for two artifacts, drawn afresh at each meeting.
struct GypsyOffers {
    int32_t hitpoints;  // more maximum hit points, and healed up to them
    int16_t defense;    // more sides to the armour's dice
    int16_t offense;    // more sides to the weapon's dice
    int16_t fights;     // more area fights today
    int16_t pfights;    // more fights against residents today
    int16_t luck;
};

// The artifacts one trade costs.
inline constexpr int GYPSY_PRICE = 2;

// The six offers for a warrior of `level`, drawn in the order the gypsy calls them out.
GypsyOffers DrawGypsyOffers(int16_t level);
// The trade named by `key` (H, D, O, F, P or L): two artifacts for that offer, even an
// offer of 0. Every sum stays inside its field. False, and nothing changed, for any other
// key or when the warrior has fewer than two artifacts.
bool GypsyTrade(play& warrior, const GypsyOffers& offers, int key);
// Whether the gypsy comes on this pass of the town's menu: not once he has been met
// today, else when random(30) shows 6 or 14 (about one menu in fifteen).
bool GypsyComes(const play& warrior);

// The meeting itself, on the caller's screen.
void gypsy();
// One pass of the town's menu: brings the gypsy when he comes. Scripted callers of the
// tests set FELLGARD_NO_GYPSY=1 to meet the menus they expect; he then never comes.
void GypsyChance();
