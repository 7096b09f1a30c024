#include "game/store/healing.h"

#include <algorithm>

int32_t HealPrice(HealerKind healer, int16_t level) {
    // The price keeps growing past the school's top level: warriors brought in from
    // another board reach the underworld's levels. A damaged negative level pays level 0's.
    int32_t step = healer == TOWN_HEALER ? 5 : 7;
    return step * std::max<int32_t>(level, 0) + step;
}

int32_t Heal(play& warrior, int32_t price) {
    if (price <= 0 || warrior.hitpoints >= warrior.maxhitpoints) return 0;
    int64_t missing = static_cast<int64_t>(warrior.maxhitpoints) - warrior.hitpoints;
    int64_t points = std::min<int64_t>(warrior.coins / static_cast<uint32_t>(price), missing);
    warrior.coins -= static_cast<uint32_t>(points * price);
    warrior.hitpoints += static_cast<int32_t>(points);
    return static_cast<int32_t>(points);
}
