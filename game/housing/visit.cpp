// A visit to a neighbour's house: two tries at the door's combination; after two wrong
// ones the guard dogs, and the owner himself when he sleeps at home. Whoever gets in may
// use the bins as the owner does, and attack an owner at home.
#include "game/housing/visit.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "door/terminal.h"
#include "game/combat/battle.h"
#include "game/core/location.h"
#include "game/core/menu.h"
#include "game/core/play.h"
#include "game/housing/bins.h"
#include "game/housing/housing.h"
#include "game/rivals/rivals.h"
#include "game/store/globals.h"
#include "game/store/houses.h"
#include "game/store/mailbox.h"
#include "game/store/prices.h"
#include "game/store/roster.h"

bool HouseOwnerLives(const play& slot) {
    return slot.name[0] != '\0' && std::strncmp(slot.name, DELETED_NAME, sizeof slot.name) != 0;
}

enemy GuardDog(const HOUSE& house, int32_t maxhitpoints) {
    enemy dog{};
    CopyText(dog.name, sizeof dog.name, "Dog");
    CopyText(dog.weapon, sizeof dog.weapon, "Teeth");
    dog.effect = '*';
    dog.weapond = dog.armourd = 1;
    dog.weapons = dog.armours =
        static_cast<int16_t>(std::clamp<int32_t>(house.basedef + 1, 1, INT16_MAX));
    dog.hitpoint = std::max<int32_t>(maxhitpoints, 0) / 20;
    return dog;
}

namespace {

// The owner of house n as the roster holds him now; false when the slot holds nobody.
bool ReadOwner(int32_t n, play& owner) {
    return RosterRead(n, owner) && HouseOwnerLives(owner);
}

std::string NameOf(const play& warrior) {
    return ShownField(warrior.name, sizeof warrior.name);
}

// The house number the caller types, or -1 when it names no house with a living owner.
int32_t AskHouseNumber(HOUSE& house) {
    MT("Visit house");
    int64_t n = TypedNumber(Ask(10, "\nEnter house number to visit ->", 15, 4).c_str());
    play owner{};
    if (n >= 0 && n < ROSTER_MAX && HouseRead(static_cast<int32_t>(n), house) &&
        ReadOwner(static_cast<int32_t>(n), owner))
        return static_cast<int32_t>(n);
    TDSetColor(2, 0);
    TDPuts("\n\nThat is not a valid house number.\n\n");
    keywait();
    return -1;
}

// Two tries at the combination; true when one opens the door.
bool OpenDoor(int16_t combo) {
    for (int tries = 1; tries <= 2; tries++) {
        if (TypedNumber(Ask(2, "\n\nEnter a combination ->", 15, 4).c_str()) == combo) return true;
        TDSetColor(14, 0);
        TDPuts(tries == 1 ? "\n\nWrong combination!" : "\n\nWrong combination!\n");
    }
    return false;
}

// Every dog of the house, one fight each, whatever became of the one before; the record
// is written after each fight as a hunt's is. False when the visitor died.
bool FightTheDogs(const HOUSE& house) {
    if (house.dogs < 1) {
        TDSetColor(12, 0);
        TDPuts("Your lucky the owner does not have dogs!\n\n");
        keywait();
        return true;
    }
    TDSetColor(4, 0);
    TDPuts("HERE COME THE DOGS!\n\n");
    keywait();
    for (int dog = 0; dog < house.dogs && !DONE; dog++) {
        enemy guard = GuardDog(house, DMK.maxhitpoints);
        battle(guard);
        roster::pwrite(DMK);
    }
    return !DONE;
}

// An owner asleep at home defends his house. The house and the owner are read as they
// stand after the dogs: an owner who woke meanwhile is no longer at home. False when the
// visit ends (the visitor lost, ran, was too tired, or the house is gone).
bool OwnerDefends(int32_t n) {
    HOUSE house;
    play owner{};
    if (!HouseRead(n, house) || !ReadOwner(n, owner)) {
        HouseGone();
        return false;
    }
    if (house.flags[HOUSE_AT_HOME] != 1 || owner.alive == ALIVE_DEAD) return true;
    if (pbattle(owner, FIGHT_ATTACK) == 0) return false;
    TDSetColor(15, 0);
    TDPrintf("\n\n%s is dead, you have free reign the house.\n\n", NameOf(owner).c_str());
    keywait();
    return !DONE;
}

// The owner fought inside his house, as the roster holds him now.
void AttackOwner(int32_t n) {
    HOUSE house;
    play owner{};
    if (!HouseRead(n, house) || !ReadOwner(n, owner)) return HouseGone();
    TDSetColor(15, 0);
    if (house.flags[HOUSE_AT_HOME] != 1) {
        TDPrintf("\n\n%s is not at home.\n\n", NameOf(owner).c_str());
        keywait();
    } else if (owner.alive == ALIVE_DEAD) {
        TDPrintf("\n\n%s is dead already.\n\n", NameOf(owner).c_str());
        keywait();
    } else {
        pbattle(owner, FIGHT_ATTACK);
    }
}

void TellOwner(int32_t n) {
    char text[64];
    snprintf(text, sizeof text, "%s visited your home!", NameOf(DMK).c_str());
    notice("Message Center", -1, MailboxName(n).c_str(), text);
}

constexpr MenuItem kVisitItems[] = {
    {'1', "1 Store Weapon."}, {'2', "2 Store Armour."}, {'3', "3 Store Coins.\n"},
    {'4', "4 Get Weapon."},   {'5', "5 Get Armour."},   {'6', "6 Get Coins.\n"},
    {'A', "Attack owner."},   {'R', "Return to town."},
};

}  // namespace

void vhouse() {
    HOUSE house;
    int32_t n = AskHouseNumber(house);
    if (n < 0) return;
    if (n == DMK.record) {
        TDSetColor(2, 0);
        TDPuts("\n\nYou can't visit yourself.\n\n");
        keywait();
        return;
    }
    TDSetColor(15, 0);
    TDPrintf(
        house.flags[HOUSE_AT_HOME] == 1 ? "\n\n%s is at home!\n\n" : "\n\n%s is NOT at home!\n\n",
        house.name);
    if (!OpenDoor(house.combo) && (!FightTheDogs(house) || !OwnerDefends(n))) return;
    TellOwner(n);
    if (DONE) return;
    std::vector<LocationKey> keys = BinKeys(n);
    keys.push_back({'A', [n] { AttackOwner(n); }});
    Visit({
        .where = Place::HOUSES,
        .menu = "vhome",
        .title = "Home",
        .items = kVisitItems,
        .keys = keys,
    });
}

[[maybe_unused]] const bool kVisitInNeighbourhood = AddEntrance(NEIGHBOURHOOD, 'V', vhouse);
