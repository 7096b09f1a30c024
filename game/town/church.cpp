// The church: blessings for the weapon and the armour, and prayers, each for an artifact.
#include "game/town/church.h"

#include <string>

#include "door/terminal.h"
#include "game/core/location.h"
#include "game/core/menu.h"
#include "game/core/play.h"
#include "game/store/globals.h"
#include "game/town/town.h"

namespace {

// Prints `count` dots, each after a TDDelay(100) pause, so the blessings and the prayer seem to
// take time; a count of 0 or less prints nothing.
void Dots(int count) {
    for (int i = 0; i < count; i++) {
        TDDelay(100);
        TDPuts(" .");
    }
}

// Asks for the artifact; true when the warrior offers one he has.
bool ArtifactOffered(const char* heading) {
    TDSetColor(15, 0);
    TDPuts(heading);
    TDSetColor(11, 0);
    TDPuts("Do you have an Artifact to offer ? ");
    // Any answer but 'Y' declines quietly. The artifact count is only checked here and nothing is
    // taken from it, so whatever a blessing costs is left to Bless.
    if (MenuKey() != 'Y') return false;
    // One artifact is enough. With none, the warrior is told so and waits for a key, and false
    // comes back so the caller blesses nothing.
    if (DMK.artifact >= 1) return true;
    TDSetColor(12, 0);
    TDPuts("\n\nMy son, you do not have any artifacts.\n");
    TDPuts("Come back after you have found some.\n\n");
    keywait();
    return false;
}

void WeaponBlessing() {
    if (!ArtifactOffered("\n\nWeapons blessing :\n\n")) return;
    std::string weapon = ShownField(DMK.weapon, sizeof DMK.weapon);
    TDSetColor(3, 0);
    TDPrintf("\n\nGood, we will take your %s to the sanctuary\n", weapon.c_str());
    TDPuts("and bless it for you.\n\n");
    TDSetColor(7, 0);
    TDPrintf("The priests take your %s and head through a\n", weapon.c_str());
    TDPuts("small curtained door.");
    Dots(6);
    TDSetColor(11, 0);
    TDPrintf("\n\nWe have blessed your %s. It should serve\n", weapon.c_str());
    TDPuts("you better now.\n\n");
    // The blessing changes DMK only after the whole story is told, so leaving at the key-wait
    // still keeps it.
    Bless(DMK, WEAPON_BLESSING);
    keywait();
}

void ArmourBlessing() {
    if (!ArtifactOffered("\n\nArmour blessing :\n\n")) return;
    std::string armour = ShownField(DMK.armour, sizeof DMK.armour);
    TDSetColor(3, 0);
    TDPrintf("\n\nGood, we will take your %s to the sanctuary\n", armour.c_str());
    TDPuts("and bless it for you.\n\n");
    TDSetColor(7, 0);
    // ShownField already gives the armour's name, so these lines print the word "armour" after it
    // as well.
    TDPrintf("The priests take your %s armour and head through a\n", armour.c_str());
    TDPuts("small curtained door.");
    Dots(6);
    TDSetColor(11, 0);
    TDPrintf("\n\nWe have blessed your %s armour. It should serve\n", armour.c_str());
    TDPuts("you better now.\n\n");
    Bless(DMK, ARMOUR_BLESSING);
    keywait();
}

void Pray() {
    if (!ArtifactOffered("\n\nPray at Alter :\n\n")) return;
    TDSetColor(3, 0);
    TDPuts("\n\nYou kneel down to pray.\n");
    TDSetColor(8, 0);
    TDPuts("<Bow your head and say a few words>\n\n");
    TDSetColor(3, 0);
    TDPuts("Praying.");
    Dots(9);
    TDSetColor(7, 0);
    TDPuts("\n\nThe gods have heard your words. You feel\n");
    TDPuts("a little more lucky now.\n\n");
    // Same path as the blessings, with the longer Dots(9) wait; PRAYER is the kind the header ties
    // to luck.
    Bless(DMK, PRAYER);
    keywait();
}

// 'R' is shown here but has no entry in kChurchKeys, so it runs no action of the church's own.
constexpr MenuItem kChurchItems[] = {
    {'W', "Weapon blessings."},
    {'A', "Armour blessings."},
    {'P', "Pray at the alter."},
    {'R', "Return to town."},
};

const LocationKey kChurchKeys[] = {
    {'W', WeaponBlessing},
    {'A', ArmourBlessing},
    {'P', Pray},
};

const Location CHURCH = {
    .where = Place::CHURCH,
    .menu = "church",
    .title = "Church",
    .items = kChurchItems,
    .keys = kChurchKeys,
};

}  // namespace

void church() {
    Visit(CHURCH);
}

// Adds the church to the town's entrances under 'C' during static initialisation; the bool exists
// only so that the call runs.
[[maybe_unused]] const bool kChurchInTown = AddEntrance(TOWN, 'C', church);
