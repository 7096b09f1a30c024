/*
 * Turns a place and level into a run of enemy records. The bank and school give one record, the
 * underworld one run at every level, and each hunting area a run set by area and level;
 * MonsterDraw picks within the records passed to it.
 */
#include "game/store/pick.h"

#include <cstring>

#include "game/store/random.h"

namespace {

struct HuntingArea {
    Place where;
    int first_slot;
};

constexpr HuntingArea kAreas[] = {
    {Place::TUNDRA, AREA_TUNDRA* ENEMY_AREA_STRIDE},
    {Place::FOREST, AREA_FOREST* ENEMY_AREA_STRIDE},
    {Place::DESERT, AREA_DESERT* ENEMY_AREA_STRIDE},
    {Place::ISLAND, AREA_ISLAND* ENEMY_AREA_STRIDE},
};

}  // namespace

bool MonsterSlotsFor(Place where, int level, MonsterSlots& slots) {
    if (where == Place::BANK) {
        slots = {ENEMY_BANK_GUARD, 1, true};
        return true;
    }
    if (where == Place::SCHOOL) {
        slots = {ENEMY_TRAINER + level, 1, true};
        return true;
    }
    if (where == Place::UNDERWORLD) {
        slots = {ENEMY_UNDERWORLD, ENEMY_UNDERWORLD_SLOTS, false};
        return true;
    }
    for (const HuntingArea& area : kAreas) {
        if (where != area.where) continue;
        slots = {area.first_slot + level * ENEMY_LEVEL_STRIDE, ENEMY_SLOTS, false};
        return true;
    }
    return false;
}

bool MonsterInSlot(const enemy& record) {
    return strnlen(record.name, sizeof record.name) > 1;
}

int MonsterDraw(std::span<const enemy> slots) {
    // With three slots the first pick is random(3); after an empty one the range is random(2), so
    // only indices 0 and 1 remain, and three empty picks give -1.
    for (int n = static_cast<int>(slots.size()); n >= 1; n--) {
        int pick = dice::random(n);
        if (MonsterInSlot(slots[static_cast<size_t>(pick)])) return pick;
    }
    return -1;
}
