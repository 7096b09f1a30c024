// The hunt itself, the deep hunt and the quick heal: what the keys H, D and Q do in the
// areas.
#include "game/hunt/hunt.h"

#include <string>

#include "door/terminal.h"
#include "game/combat/battle.h"
#include "game/core/menu.h"
#include "game/core/play.h"
#include "game/encounters/encounters.h"
#include "game/store/globals.h"
#include "game/town/healers.h"

std::optional<int16_t> DeepHuntLevel(int16_t level) {
    if (level > DEEP_HUNT_TOP) return std::nullopt;
    return static_cast<int16_t>(level + DEEP_HUNT_RISE);
}

int32_t QuickHealPrice(int16_t level) {
    return 9 * static_cast<int32_t>(level) + 9;
}

bool QuickHealOffered(const play& warrior) {
    return warrior.hitpoints != warrior.maxhitpoints && warrior.coins != 0;
}

namespace {

// The warrior has no area fight left today.
bool TooTired() {
    if (DMK.fights >= 1) return false;
    TDSetColor(15, 0);
    TDPrintf("\n\n%s, you are too tired to hunt maybe tomorrow.\n",
             ShownField(DMK.name, sizeof DMK.name).c_str());
    keywait();
    return true;
}

}  // namespace

void HuntHere() {
    if (TooTired()) return;
    if (event() != 0) return;  // a chance encounter took the place of the fight
    DMK.fights--;
    enemy monster{};
    look(monster);
    battle(monster);
}

void DeepHuntHere() {
    std::optional<int16_t> deeper = DeepHuntLevel(DMK.level);
    if (!deeper) return;
    if (TooTired()) return;
    DMK.fights--;
    // The monster is picked as for a warrior of the deeper level; he stays at his own, so
    // that a list that fails the pick never saves him higher than he stands.
    enemy monster{};
    look(monster, *deeper);
    battle(monster);
}

void quick() {
    if (!QuickHealOffered(DMK)) return;
    int32_t points = Heal(DMK, QuickHealPrice(DMK.level));
    TDSetColor(11, 0);
    TDPrintf("\n\nYou are healed for %d hit points...\n", points);
    keywait();
}
