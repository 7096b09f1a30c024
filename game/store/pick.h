// Which monster of "ENEMY.LST" a warrior meets where he stands: the slots of each place and
// level, and the draw among them that passes over empty slots.
#pragma once

#include <span>

#include "game/store/places.h"
#include "game/store/records.h"

// The slots a place draws its monsters from: `tries` slots from `base` on. A place with
// one fixed record (the bank's guard, the school's master of the level) has `fixed` set.
struct MonsterSlots {
    int base = 0;
    int tries = 0;
    bool fixed = false;
};

// The slots for a place and a level; false for a place where no monster is met.
bool MonsterSlotsFor(Place where, int level, MonsterSlots& slots);

// True when a slot holds a monster: its name is longer than one character.
bool MonsterInSlot(const enemy& record);

// Draws among `slots` (the records from the base on) as the town always has: a slot of
// random(n) with n the slots still in the draw; an empty one shrinks the draw by one and
// the next pick comes from the smaller range. The index of the monster, or -1 once every
// try found an empty slot.
int MonsterDraw(std::span<const enemy> slots);
