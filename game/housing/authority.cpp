// The housing authority of the residential district: the house types of "HOUSE.LST" shown
// one screen each, renting one for a deposit and a combination, the upgrades that raise
// a house's defence and its rent, and guard dogs. Every change of a house is one step
// of game/store/houses.h, worked out on the house and the warrior as they stand then.
#include <cstdio>
#include <string>

#include "door/terminal.h"
#include "game/core/location.h"
#include "game/core/menu.h"
#include "game/core/play.h"
#include "game/housing/housing.h"
#include "game/store/globals.h"
#include "game/store/houses.h"
#include "game/store/lists.h"
#include "game/store/prices.h"
#include "game/store/tenancy.h"
#include "game/town/town.h"

namespace {

using HouseTypes = H[HOUSE_TYPE_COUNT];

long long Number(int64_t value) {
    return static_cast<long long>(value);
}

// ---------------------------------------------------------------------------------------
// Renting

// The combination typed until it is one of 100 .. 999; `typed` keeps the text as typed.
int16_t AskCombination(char (&typed)[4]) {
    for (;;) {
        TDSetColor(2, 0);
        TDPuts("\nEnter a three digit combination->");
        TDSetColor(15, 0);
        typed[0] = '\0';
        TDGets(typed, sizeof typed);
        if (int16_t combo = TypedCombination(typed)) return combo;
        TDSetColor(10, 0);
        TDPuts("\nYou combination must be between 100 and 999.\n");
    }
}

// Adds the name of the item in a bin to a list such as "Axe, Dagger"; an empty bin adds
// nothing.
void AddStored(std::string& names, const char* name, size_t width) {
    if (name[0] == '\0') return;
    if (!names.empty()) names += ", ";
    names += ShownField(name, width);
}

// What the house he rents now holds, and whether he wants it carried into the new one.
// An empty house (or none) needs no question.
bool CarryOldHouse() {
    HOUSE old{};
    if (!HouseRead(DMK.record, old) || !HouseHoldsAnything(old)) return true;
    TDSetColor(14, 0);
    TDPrintf("\n\nYour %s still holds %lu coins.\n", ShownField(old.type, sizeof old.type).c_str(),
             static_cast<unsigned long>(old.coins));
    TDSetColor(7, 0);
    std::string weapons, armour;
    for (const WEAPON& bin : old.WP) AddStored(weapons, bin.weapon, sizeof bin.weapon);
    for (const ARMOUR& bin : old.AM) AddStored(armour, bin.armour, sizeof bin.armour);
    if (!weapons.empty()) TDPrintf("Weapons: %s\n", weapons.c_str());
    if (!armour.empty()) TDPrintf("Armour: %s\n", armour.c_str());
    TDSetColor(11, 0);
    TDPuts("Move all of it into the new house?");
    return MenuKey() == 'Y';
}

void RentType(const H& type) {
    const int64_t deposit = RentDeposit(DMK.level, type.rent);
    TDSetColor(3, 0);
    if (!CanPay(DMK.coins, deposit)) {
        TDPuts("\n\nHouses require a two month non-refundable deposit.\n");
        TDSetColor(14, 0);
        TDPrintf("And you do not have %lld coins on hand.\n\n", Number(deposit));
        keywait();
        return;
    }
    TDSetColor(11, 0);
    TDPuts("\n\nRent this house?");
    if (MenuKey() != 'Y') return;
    if (!CarryOldHouse()) return;
    TDSetColor(15, 0);
    TDPrintf("\n\nYou now are the proud renter of a %s house.\n",
             ShownField(type.type, sizeof type.type).c_str());
    TDSetColor(10, 0);
    TDPuts("Make sure to have funds in the bank at the end of the day to\n");
    TDPuts("cover your rent. Or you house will be taken away!\n");
    TDPuts("House rent increases with levels.\n");
    char typed[4];
    const int16_t combo = AskCombination(typed);
    TDSetColor(2, 0);
    TDPuts("Your combination is-> ");
    TDSetColor(15, 0);
    TDPuts(typed);
    TDSetColor(10, 0);
    TDPuts("\nDon't forget it!\n\n");
    // Nothing is written while the caller reads and types: the deposit, his rent and the
    // house are one step, taken from his purse as the roster holds it now, and whatever
    // the old house holds then moves into the new one.
    bool short_of_coins = false;
    HouseRent([&](const HOUSE* old, HOUSE& fresh, play& warrior) {
        if (!CanPay(warrior.coins, deposit)) {
            short_of_coins = true;
            return false;
        }
        warrior.coins = PurseAfter(warrior.coins, -deposit);
        warrior.flags[FLAG_RENT] = type.rent;
        fresh = NewHouse(warrior, type, combo);
        if (old != nullptr) CarryContents(*old, fresh);
        return true;
    });
    if (short_of_coins) {
        TDSetColor(12, 0);
        TDPrintf("But you no longer carry the %lld coins of the deposit: no house is rented.\n\n",
                 Number(deposit));
    }
    keywait();
}

// ---------------------------------------------------------------------------------------
// Viewing

void ShowType(const H& type) {
    TDClrScr();
    TDSetColor(15, 0);
    TDPuts(type.type);
    TDSetColor(8, 0);
    TDPuts(("\n" + std::string(56, '\xFE') + "\n\n").c_str());
    TDSetColor(10, 0);
    TDPrintf("Rent...........%lld\n", Number(RentADay(DMK.level, type.rent)));
    TDPrintf("Dogs...........%d\n", type.dogs);
    TDPrintf("Base Defense...%d\n", type.basedef);
    TDPrintf("Deposit (NR)...%lld\n\n", Number(RentDeposit(DMK.level, type.rent)));
    TDSetColor(2, 0);
    for (const char* line : type.desc)
        if (line[0] != '\0') TDPrintf("%s\n", line);
}

// One choice under a house type: "[C]ontinue." with its key in white.
void Choice(const char* before, char key, const char* rest) {
    TDSetColor(10, 0);
    TDPrintf("%s[", before);
    TDSetColor(15, 0);
    TDPrintf("%c", key);
    TDSetColor(10, 0);
    TDPuts("]");
    TDSetColor(2, 0);
    TDPuts(rest);
}

// The types offered, one screen each, round and round until he stops or rents one.
void ViewHouses(const HouseTypes& types) {
    int shown = NextTypeOffered(types, 0);
    if (shown < 0) {
        TDSetColor(12, 0);
        TDPuts("\n\nThere are no houses to rent at this time.\n\n");
        keywait();
        return;
    }
    for (;;) {
        ShowType(types[shown]);
        Choice("\n", 'C', "ontinue.\n");
        Choice("", 'R', "ent.\n");
        Choice("", 'S', "top.");
        int key = MenuKey();
        if (key == 'S') return;
        if (key == 'R') return RentType(types[shown]);
        shown = NextTypeOffered(types, shown + 1);
    }
}

// ---------------------------------------------------------------------------------------
// Upgrades and dogs

void NoHouse(const char* what) {
    TDSetColor(12, 0);
    TDPrintf("\n\nYou need a house to %s.\n\n", what);
    keywait();
}

void Refused(const char* why) {
    TDSetColor(12, 0);
    TDPrintf("\n\n%s\n\n", why);
    keywait();
}

const char* BarText(UpgradeBar bar) {
    switch (bar) {
        case UpgradeBar::HOUSE_RENT:
            return "The house's rent cannot rise past 32767: nothing was added.";
        case UpgradeBar::OWN_RENT:
            return "Your rent cannot rise past 32767: nothing was added.";
        case UpgradeBar::DEFENCE:
            return "The house's defense cannot rise past 32767: nothing was added.";
        case UpgradeBar::NONE:
            break;
    }
    return "";
}

constexpr const char* kUpgradeItems[UPGRADE_COUNT] = {
    "1 Dead bolts.",      "2 Add fence.",         "3 Security lights.",
    "4 Bars on windows.", "5 Mote around house.",
};

// Adds the upgrade to the house as it stands now. A house or a rent it would carry past
// its 16 bits is refused with the reason; nothing changes then, so nothing is written.
void AddUpgradeNow(const Upgrade& upgrade) {
    UpgradeBar bar = UpgradeBar::NONE;
    HouseResult result = HouseMove(DMK.record, [&](HOUSE& house, play& warrior) {
        bar = UpgradeBarred(house, warrior.flags[FLAG_RENT], upgrade);
        if (bar != UpgradeBar::NONE) return false;
        AddUpgrade(house, warrior, upgrade);
        return true;
    });
    if (result == HouseResult::NO_HOUSE) return NoHouse("get upgrades");
    if (bar != UpgradeBar::NONE) Refused(BarText(bar));
}

// An upgrade is added only on Y; any other answer leaves the house untouched and unwritten.
void UpgradeHouse() {
    HOUSE house{};
    if (!HouseRead(DMK.record, house)) return NoHouse("get upgrades");
    MT("Upgrade House");
    for (const char* item : kUpgradeItems) MI(item[0], item);
    TDSetColor(7, 0);
    TDPrintf("\nBase defense: %d\n", house.basedef);
    TDSetColor(2, 0);
    TDPuts("\nEnter item number to add?");
    int key = MenuKey();
    TDSetColor(7, 0);
    if (key < '1' || key >= '1' + UPGRADE_COUNT) return;
    const Upgrade& upgrade = UPGRADES[key - '1'];
    TDPrintf("\n\nRent increase %lld,  Base defense increase %d\n",
             Number(RentADay(DMK.level, upgrade.rent)), upgrade.defence);
    TDSetColor(2, 0);
    TDPuts("Add to house?");
    if (MenuKey() == 'Y') AddUpgradeNow(upgrade);
}

// `count` dogs bought with the purse and for the kennel as they stand now.
void BuyDogsNow(int64_t count, int64_t price) {
    bool short_of_coins = false;
    bool kennel_full = false;
    HouseResult result = HouseMove(DMK.record, [&](HOUSE& house, play& warrior) {
        short_of_coins = !CanPay(warrior.coins, price);
        kennel_full = !DogsFit(house.dogs, count);
        if (short_of_coins || kennel_full) return false;
        warrior.coins = PurseAfter(warrior.coins, -price);
        house.dogs = static_cast<int16_t>(house.dogs + count);
        return true;
    });
    if (result == HouseResult::NO_HOUSE) return NoHouse("buy dogs");
    if (short_of_coins) return Refused("You do not have enough coins!");
    if (kennel_full) Refused("Your house has no room for more than 32767 dogs.");
}

// The price is checked against the coins shown first, and again when paid; no dogs bought
// is no change, and nothing is written.
void BuyDogs() {
    HOUSE house{};
    if (!HouseRead(DMK.record, house)) return NoHouse("buy dogs");
    TDSetColor(7, 0);
    TDPrintf("\n\nYou have %d dogs.", house.dogs);
    TDSetColor(2, 0);
    TDPrintf("\n\nDogs cost %lld coins.", Number(DogPrice(DMK.level)));
    std::string typed = Ask(10, "\nHow many dogs you wish to buy->", 10, 3);
    const int64_t count = TypedNumber(typed.c_str());
    const int64_t price = DogsPrice(DMK.level, count);
    if (count < 0 || !CanPay(DMK.coins, price)) return Refused("You do not have enough coins!");
    if (count > 0) BuyDogsNow(count, price);
}

constexpr MenuItem kAuthorityItems[] = {
    {'V', "View/Rent houses."}, {'U', "Upgrade house."},  {'B', "Buy more Dogs."},
    {'Y', "Your stats."},       {'R', "Return to town."},
};

}  // namespace

void buyhouse() {
    HouseTypes types;
    HouseList(types);
    const LocationKey keys[] = {
        {'V', [&] { ViewHouses(types); }},
        {'U', UpgradeHouse},
        {'B', BuyDogs},
    };
    Visit({
        .where = Place::HOUSING,
        .menu = "HAUTH",
        .title = "Housing Authority",
        .items = kAuthorityItems,
        .keys = keys,
    });
}

[[maybe_unused]] const bool kAuthorityInDistrict = AddEntrance(RESIDENTIAL, 'H', buyhouse);
