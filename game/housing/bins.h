// The bins of a house: ten for weapons, ten for armour and a coin box, which the owner at
// home and a visitor who got in use alike. Every change is one move of the house and the
// caller's own warrior (game/store/houses.h), made on both as they stand at that moment:
// a bin or a coin box that another node emptied since the caller looked is never taken
// twice, and coins never pass the town's ceiling.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/core/location.h"
#include "game/store/records.h"

// The keys 1 to 6 of a house's menu (store weapon, armour, coins; get weapon, armour,
// coins), acting on house n with the caller's own carried gear and coins.
std::vector<LocationKey> BinKeys(int32_t n);
// Tells the caller that the house he is in is gone (foreclosed or purged meanwhile).
void HouseGone();

// What a bin holds or a warrior carries, weapon and armour alike.
enum class Gear { WEAPON, ARMOUR };
struct Item {
    std::string name;
    int16_t dice = 0, sides = 0, bonus = 0;
    int32_t cost = 0;
    bool operator==(const Item&) const = default;
};
Item BinItem(const HOUSE& house, Gear gear, int bin);
Item CarriedItem(const play& warrior, Gear gear);

// What a bin move met on the house and the warrior as they stand.
enum class BinMove {
    DONE,
    NOTHING_CARRIED,  // storing, but the warrior carries no weapon (armour) of any dice
    BIN_CHANGED,      // the bin no longer holds `shown`, what the caller saw in it
};
// The warrior's weapon (armour) into bin `bin`, which held `shown`: whatever it held is
// lost, and he is left with his bare hands (skin).
BinMove PutInBin(HOUSE& house, play& warrior, Gear gear, int bin, const Item& shown);
// Bin `bin`, which held `shown`, onto the warrior in place of what he carried, which is
// lost; the bin is left empty. An empty bin leaves him an empty weapon (armour).
BinMove TakeFromBin(HOUSE& house, play& warrior, Gear gear, int bin, const Item& shown);

// What a coin move met.
enum class CoinMove {
    DONE,
    CAPPED,    // only `moved` coins fitted under the town's ceiling (perhaps none)
    TOO_MUCH,  // more than the purse (storing) or the coin box (getting) holds
    NOTHING,   // no amount: empty, not a number, 0 or negative
};
struct CoinResult {
    CoinMove outcome;
    uint32_t moved;
};
// `amount` coins from the warrior's purse into the house's coin box.
CoinResult PutInBox(HOUSE& house, play& warrior, int64_t amount);
// `amount` coins from the coin box into the warrior's purse.
CoinResult TakeFromBox(HOUSE& house, play& warrior, int64_t amount);

// A bin number as typed: one digit, else -1.
int BinNumber(const char* typed);
