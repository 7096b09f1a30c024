// The gypsy's wagon: a chance meeting on the town's menu.
#include "game/games/gypsy.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "door/terminal.h"
#include "game/core/menu.h"
#include "game/core/play.h"
#include "game/encounters/encounters.h"
#include "game/store/globals.h"
#include "game/store/random.h"
#include "game/store/roster.h"

GypsyOffers DrawGypsyOffers(int16_t level) {
    GypsyOffers offers{};
    // For example, level 4 draws from random(25).
    offers.hitpoints = dice::random(level * 5 + 5);
    offers.defense = static_cast<int16_t>(dice::random(level + 1));
    offers.offense = static_cast<int16_t>(dice::random(level + 1));
    offers.fights = static_cast<int16_t>(dice::random(10));
    offers.pfights = static_cast<int16_t>(dice::random(5));
    offers.luck = static_cast<int16_t>(dice::random(5));
    return offers;
}

bool GypsyTrade(play& warrior, const GypsyOffers& offers, int key) {
    // Without two artifacts nothing is changed and no artifact is taken.
    if (warrior.artifact < GYPSY_PRICE) return false;
    switch (key) {
        case 'H': {
            int64_t most = std::numeric_limits<int32_t>::max();
            // The gain is summed in 64 bits and capped at the int32 maximum, and the hit points
            // are then restored to the new full maximum.
            warrior.maxhitpoints = static_cast<int32_t>(std::min<int64_t>(
                static_cast<int64_t>(warrior.maxhitpoints) + offers.hitpoints, most));
            warrior.hitpoints = warrior.maxhitpoints;
            break;
        }
        case 'D':
            warrior.armours = Raised16(warrior.armours, offers.defense);
            break;
        case 'O':
            warrior.weapons = Raised16(warrior.weapons, offers.offense);
            break;
        case 'F':
            warrior.fights = Raised16(warrior.fights, offers.fights);
            break;
        case 'P':
            warrior.pfight = Raised16(warrior.pfight, offers.pfights);
            break;
        case 'L':
            warrior.luck = Raised16(warrior.luck, offers.luck);
            break;
        default:
            // A key that is not an offer leaves the warrior and his artifacts untouched.
            return false;
    }
    // Artifacts are paid only after a trade has gone through.
    warrior.artifact = static_cast<int16_t>(warrior.artifact - GYPSY_PRICE);
    return true;
}

bool GypsyComes(const play& warrior) {
    // Once the warrior has agreed to deal, the gypsy does not come back that day.
    if (warrior.flags[FLAG_GYPSY] != 0) return false;
    int draw = dice::random(30);
    // Two of the thirty draws bring him.
    return draw == 6 || draw == 14;
}

namespace {

void ShowOffers(const GypsyOffers& offers) {
    TDPuts("Increase your :\n\n");
    TDSetColor(7, 0);
    TDPrintf("[H] Hitpoints by....... %d.\n", static_cast<int>(offers.hitpoints));
    TDPrintf("[D] Defense by......... d%d.\n", offers.defense);
    TDPrintf("[O] Offense by......... d%d.\n", offers.offense);
    TDPrintf("[F] Area fights by..... %d.\n", offers.fights);
    TDPrintf("[P] Player fights by... %d.\n", offers.pfights);
    TDPrintf("[L] or Luck by......... %d.\n", offers.luck);
}

// The warrior's choice among the offers, and the gypsy's farewell.
void Deal(const GypsyOffers& offers) {
    TDPuts("[N] NO WAY!!!");
    TDSetColor(5, 0);
    TDPuts("\n\nYour choice ? ");
    int key = MenuKey();
    bool refused = key == 'N';
    // Any key that is neither N nor an accepted offer gets the brush-off, and the day's flag stays
    // set.
    if (!refused && !GypsyTrade(DMK, offers, key)) {
        TDSetColor(15, 0);
        TDPuts("\n\nYou do not want anything? Fine see ya...\n\n");
        return;
    }
    if (refused) {
        TDSetColor(12, 0);
        TDPuts("\n\nI will LEAVE then, and pray I do not see you\n");
        TDPuts("AGAIN today!");
    }
    TDSetColor(14, 0);
    TDPuts("\n\nThanks for dealing, see ya around...\n\n");
}

}  // namespace

void gypsy() {
    SetWhere(Place::GYPSY);
    roster::pwrite(DMK);
    MT("Gypsy chance meeting");
    TDSetColor(2, 0);
    TDPuts("So my good fellow, have any artifacts to do some dealing ? ");
    // The flag is left clear, so the gypsy may come again later that day.
    if (MenuKey() != 'Y') {
        // He may come again later today.
        TDSetColor(12, 0);
        TDPuts("\n\nFINE then forget you even seen us.\n\n");
        SetWhere(Place::TOWN);
        keywait();
        return;
    }
    // Set before the offers are shown, so even a warrior without artifacts will not see him again
    // that day.
    DMK.flags[FLAG_GYPSY] = 1;
    TDSetColor(15, 0);
    TDPuts("\n\nGREAT, if you give me two artifacts I will...\n\n");
    GypsyOffers offers = DrawGypsyOffers(DMK.level);
    ShowOffers(offers);
    // The offers are shown first, so a warrior without artifacts sees what he misses.
    if (DMK.artifact < GYPSY_PRICE) {
        // The warrior stays at the wagon until the town's menu moves him on.
        TDSetColor(12, 0);
        TDPuts("\nWait I see you do not have two artifacts. Forget it.\n\n");
        keywait();
        return;
    }
    Deal(offers);
    keywait();
    SetWhere(Place::TOWN);
}

void GypsyChance() {
    const char* off = std::getenv("FELLGARD_NO_GYPSY");
    // Only the exact value "1" turns the gypsy off; any other value leaves him in.
    if (off != nullptr && std::strcmp(off, "1") == 0) return;
    if (GypsyComes(DMK)) gypsy();
}
