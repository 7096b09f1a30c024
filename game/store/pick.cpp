#include "game/store/pick.h"

#include <cstring>

#include "game/store/random.h"

namespace {

struct HuntingArea {
    const char* where;
    int first_slot;
};

constexpr HuntingArea kAreas[] = {
    {WHERE_TUNDRA, AREA_TUNDRA* ENEMY_AREA_STRIDE},
    {WHERE_FOREST, AREA_FOREST* ENEMY_AREA_STRIDE},
    {WHERE_DESERT, AREA_DESERT* ENEMY_AREA_STRIDE},
    {WHERE_ISLAND, AREA_ISLAND* ENEMY_AREA_STRIDE},
};

}  // namespace

bool MonsterSlotsFor(const char* where, int level, MonsterSlots& slots) {
    if (std::strcmp(where, WHERE_BANK) == 0) {
        slots = {ENEMY_BANK_GUARD, 1, true};
        return true;
    }
    if (std::strcmp(where, WHERE_SCHOOL) == 0) {
        slots = {ENEMY_TRAINER + level, 1, true};
        return true;
    }
    if (std::strcmp(where, WHERE_UNDERWORLD) == 0) {
        slots = {ENEMY_UNDERWORLD, ENEMY_UNDERWORLD_SLOTS, false};
        return true;
    }
    for (const HuntingArea& area : kAreas) {
        if (std::strcmp(where, area.where) != 0) continue;
        slots = {area.first_slot + level * ENEMY_LEVEL_STRIDE, ENEMY_SLOTS, false};
        return true;
    }
    return false;
}

bool MonsterInSlot(const enemy& record) {
    return strnlen(record.name, sizeof record.name) > 1;
}

int MonsterDraw(std::span<const enemy> slots) {
    for (int n = static_cast<int>(slots.size()); n >= 1; n--) {
        int pick = dice::random(n);
        if (MonsterInSlot(slots[static_cast<size_t>(pick)])) return pick;
    }
    return -1;
}
