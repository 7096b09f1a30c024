// The bin screens and the six bin actions of a house. The screens show the house as its
// file holds it when the action begins; the change itself is made on the house and the
// warrior as they stand when the caller answers, and is refused with a line when the bin
// or the coins are no longer what the screen showed.
#include "game/housing/bins.h"

#include <algorithm>
#include <cstring>

#include "door/terminal.h"
#include "game/core/menu.h"
#include "game/core/play.h"
#include "game/store/globals.h"
#include "game/store/houses.h"
#include "game/store/prices.h"
#include "game/store/roster.h"

// ---------------------------------------------------------------------------------------
// The moves themselves

namespace {

// What a warrior is left with once his gear went into a bin.
const char* BareItem(Gear gear) {
    return gear == Gear::WEAPON ? "Hands" : "Bare Skin";
}

// A text field of `width` bytes as a string, ending at its NUL or its width.
std::string FieldText(const char* field, size_t width) {
    return std::string(field, strnlen(field, width));
}

// The item put into bin `bin`, whose price is always 0. (Each number by name: the records
// are packed, so a pointer to one might not be aligned.)
void SetBin(HOUSE& house, Gear gear, int bin, const Item& item) {
    if (gear == Gear::WEAPON) {
        WEAPON& stored = house.WP[bin];
        CopyText(stored.weapon, sizeof stored.weapon, item.name.c_str());
        stored.weapond = item.dice, stored.weapons = item.sides, stored.weaponb = item.bonus;
        stored.cost = 0;
    } else {
        ARMOUR& stored = house.AM[bin];
        CopyText(stored.armour, sizeof stored.armour, item.name.c_str());
        stored.armourd = item.dice, stored.armours = item.sides, stored.armourb = item.bonus;
        stored.cost = 0;
    }
}

void SetCarried(play& w, Gear gear, const Item& item) {
    if (gear == Gear::WEAPON) {
        CopyText(w.weapon, sizeof w.weapon, item.name.c_str());
        w.weapond = item.dice, w.weapons = item.sides, w.weaponb = item.bonus;
    } else {
        CopyText(w.armour, sizeof w.armour, item.name.c_str());
        w.armourd = item.dice, w.armours = item.sides, w.armourb = item.bonus;
    }
}

// The coins that may still be added to `held` before it reaches the town's ceiling.
uint32_t RoomUnderCeiling(uint32_t held) {
    return held >= TOWN_CEILING ? 0 : TOWN_CEILING - held;
}

// What moving `amount` coins from a holding of `from` into one of `into` comes to, as far
// as the ceiling lets them. (Taken by value: the records' coins lie unaligned.)
CoinResult CoinsMoved(uint32_t from, uint32_t into, int64_t amount) {
    if (amount <= 0) return {CoinMove::NOTHING, 0};
    if (amount > from) return {CoinMove::TOO_MUCH, 0};
    uint32_t moved = std::min<uint32_t>(static_cast<uint32_t>(amount), RoomUnderCeiling(into));
    return {moved == amount ? CoinMove::DONE : CoinMove::CAPPED, moved};
}

}  // namespace

Item BinItem(const HOUSE& house, Gear gear, int bin) {
    if (gear == Gear::WEAPON) {
        const WEAPON& b = house.WP[bin];
        return {FieldText(b.weapon, sizeof b.weapon), b.weapond, b.weapons, b.weaponb, b.cost};
    }
    const ARMOUR& b = house.AM[bin];
    return {FieldText(b.armour, sizeof b.armour), b.armourd, b.armours, b.armourb, b.cost};
}

Item CarriedItem(const play& w, Gear gear) {
    if (gear == Gear::WEAPON)
        return {FieldText(w.weapon, sizeof w.weapon), w.weapond, w.weapons, w.weaponb};
    return {FieldText(w.armour, sizeof w.armour), w.armourd, w.armours, w.armourb};
}

BinMove PutInBin(HOUSE& house, play& warrior, Gear gear, int bin, const Item& shown) {
    Item carried = CarriedItem(warrior, gear);
    if (carried.dice == 0) return BinMove::NOTHING_CARRIED;
    if (BinItem(house, gear, bin) != shown) return BinMove::BIN_CHANGED;
    SetBin(house, gear, bin, carried);
    SetCarried(warrior, gear, {BareItem(gear)});
    return BinMove::DONE;
}

BinMove TakeFromBin(HOUSE& house, play& warrior, Gear gear, int bin, const Item& shown) {
    Item stored = BinItem(house, gear, bin);
    if (stored != shown) return BinMove::BIN_CHANGED;
    SetCarried(warrior, gear, stored);
    SetBin(house, gear, bin, {});
    return BinMove::DONE;
}

CoinResult PutInBox(HOUSE& house, play& warrior, int64_t amount) {
    CoinResult result = CoinsMoved(warrior.coins, house.coins, amount);
    warrior.coins -= result.moved;
    house.coins += result.moved;
    return result;
}

CoinResult TakeFromBox(HOUSE& house, play& warrior, int64_t amount) {
    CoinResult result = CoinsMoved(house.coins, warrior.coins, amount);
    house.coins -= result.moved;
    warrior.coins += result.moved;
    return result;
}

int BinNumber(const char* typed) {
    return typed[0] >= '0' && typed[0] <= '9' && typed[1] == '\0' ? typed[0] - '0' : -1;
}

// ---------------------------------------------------------------------------------------
// The screens and the actions

void HouseGone() {
    TDSetColor(12, 0);
    TDPuts("\n\nThe house is gone.\n\n");
    keywait();
}

namespace {

constexpr int kBins = 10;

// The texts of one kind of gear.
struct GearTexts {
    const char* title;
    const char* none;
    const char* store;
    const char* stored;
    const char* get;
    const char* got;
};

const GearTexts& TextsOf(Gear gear) {
    static const GearTexts weapon = {
        "Stored Weapons",
        "\n\nYou do not have a weapon to store.\n\n",
        "\n\nStore current weapon in bin #%d",
        "\n\nWeapon Stored.\n\n",
        "\n\nGet weapon from bin #%d",
        "\n\nWeapon retrieved.\n\n",
    };
    static const GearTexts armour = {
        "Stored Armour",
        "\n\nYou do not have any armour to store.\n\n",
        "\n\nStore current armour in bin #%d",
        "\n\nArmour Stored.\n\n",
        "\n\nGet armour from bin #%d",
        "\n\nArmour retrieved.\n\n",
    };
    return gear == Gear::WEAPON ? weapon : armour;
}

// House n as it stands now; false, after a line, when it is gone.
bool ReadHouse(int32_t n, HOUSE& house) {
    if (HouseRead(n, house)) return true;
    HouseGone();
    return false;
}

void ListBins(const HOUSE& house, Gear gear) {
    MT(TextsOf(gear).title);
    for (int bin = 0; bin < kBins; bin++) {
        Item item = BinItem(house, gear, bin);
        TDSetColor(2, 0);
        TDPrintf("%d", bin);
        TDSetColor(15, 0);
        TDPrintf(" %s..........", item.name.c_str());
        TDSetColor(2, 0);
        TDPrintf("%dD%d+%d\n", item.dice, item.sides, item.bonus);
    }
}

// The bin the caller names, or -1 after a line saying it is none.
int AskBin() {
    int bin = BinNumber(Ask(10, "\nEnter bin number->", 15, 2).c_str());
    if (bin >= 0) return bin;
    TDSetColor(12, 0);
    TDPuts("\n\nThat is not a bin number.\n\n");
    keywait();
    return -1;
}

// The yes-or-no question of a bin move, naming the item the move will lose, if any.
bool ConfirmMove(const char* question, int bin, const Item& lost) {
    TDSetColor(14, 0);
    TDPrintf(question, bin);
    if (lost.name.empty() && lost.dice == 0)
        TDPuts("?");
    else
        TDPrintf(" and lose the %s?", lost.name.c_str());
    return MenuKey() == 'Y';
}

// Tells how a move ended that was not done.
void MoveRefused(HouseResult result, BinMove outcome, Gear gear, int bin) {
    if (result == HouseResult::NO_HOUSE) return HouseGone();
    TDSetColor(12, 0);
    if (outcome == BinMove::NOTHING_CARRIED)
        TDPuts(TextsOf(gear).none);
    else
        TDPrintf("\n\nBin #%d no longer holds what you saw. Nothing was moved.\n\n", bin);
    keywait();
}

void BinMoveAction(int32_t n, Gear gear, bool storing) {
    HOUSE house;
    if (!ReadHouse(n, house)) return;
    ListBins(house, gear);
    const GearTexts& texts = TextsOf(gear);
    if (storing && CarriedItem(DMK, gear).dice == 0) {
        TDSetColor(12, 0);
        TDPuts(texts.none);
        keywait();
        return;
    }
    int bin = AskBin();
    if (bin < 0) return;
    const Item shown = BinItem(house, gear, bin);
    Item carried = CarriedItem(DMK, gear);
    Item lost = storing ? shown : (carried.dice == 0 ? Item{} : carried);
    if (!ConfirmMove(storing ? texts.store : texts.get, bin, lost)) return;
    BinMove outcome = BinMove::BIN_CHANGED;
    HouseResult result = HouseMove(n, [&](HOUSE& now, play& warrior) {
        outcome = storing ? PutInBin(now, warrior, gear, bin, shown)
                          : TakeFromBin(now, warrior, gear, bin, shown);
        return outcome == BinMove::DONE;
    });
    if (result != HouseResult::DONE) return MoveRefused(result, outcome, gear, bin);
    TDSetColor(14, 0);
    TDPuts(storing ? texts.stored : texts.got);
    keywait();
}

void CoinAction(int32_t n, bool storing) {
    HOUSE house;
    if (!ReadHouse(n, house)) return;
    TDSetColor(10, 0);
    TDPuts("\n\nStored coins-> ");
    TDSetColor(15, 0);
    TDPrintf("%lu\n", static_cast<unsigned long>(house.coins));
    const char* question = storing ? "\nEnter amount to store->" : "\nEnter amount to get->";
    int64_t amount = TypedNumber(Ask(2, question, 15, 13).c_str());
    CoinResult done{CoinMove::NOTHING, 0};
    HouseResult result = HouseMove(n, [&](HOUSE& now, play& warrior) {
        done = storing ? PutInBox(now, warrior, amount) : TakeFromBox(now, warrior, amount);
        return done.moved > 0;
    });
    if (result == HouseResult::NO_HOUSE) return HouseGone();
    if (done.outcome == CoinMove::TOO_MUCH) {
        TDSetColor(12, 0);
        TDPuts(storing ? "You do not have that much coins.\n\n"
                       : "You do not have that much stored.\n\n");
    } else if (done.outcome == CoinMove::CAPPED) {
        TDSetColor(12, 0);
        TDPrintf(
            storing ? "The most a coin box holds is %lu.\n" : "The most you can carry is %lu.\n",
            static_cast<unsigned long>(TOWN_CEILING));
        if (done.moved == 0) TDPuts("\n");
    }
    if (result == HouseResult::DONE) {
        TDSetColor(14, 0);
        TDPrintf(storing ? "%lu coins stored.\n\n" : "%lu coins retrieved.\n\n",
                 static_cast<unsigned long>(done.moved));
    }
    keywait();
}

}  // namespace

std::vector<LocationKey> BinKeys(int32_t n) {
    return {
        {'1', [n] { BinMoveAction(n, Gear::WEAPON, true); }},
        {'2', [n] { BinMoveAction(n, Gear::ARMOUR, true); }},
        {'3', [n] { CoinAction(n, true); }},
        {'4', [n] { BinMoveAction(n, Gear::WEAPON, false); }},
        {'5', [n] { BinMoveAction(n, Gear::ARMOUR, false); }},
        {'6', [n] { CoinAction(n, false); }},
    };
}
