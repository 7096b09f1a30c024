// What the church gives for an artifact.
#include "game/store/blessing.h"

#include <cstdint>

namespace {

// One more, but never past what the field holds.
int16_t OneMore(int16_t value) {
    return value < INT16_MAX ? static_cast<int16_t>(value + 1) : value;
}

}  // namespace

bool Bless(play& warrior, Offering offering) {
    if (warrior.artifact < 1) return false;
    warrior.artifact--;
    if (offering == WEAPON_BLESSING) warrior.weaponb = OneMore(warrior.weaponb);
    if (offering == ARMOUR_BLESSING) warrior.armourb = OneMore(warrior.armourb);
    if (offering == PRAYER) warrior.luck = OneMore(warrior.luck);
    return true;
}
