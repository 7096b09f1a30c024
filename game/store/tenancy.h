// The sums of the housing authority: which house types it offers, what an upgrade or a
// purchase of guard dogs does to a house's 16-bit fields and the warrior's rent, and the
// contents of an old house carried into the house that replaces it. Plain functions, so
// that every sum and every refusal can be checked without a caller on the line.
#pragma once

#include <cstdint>

#include "game/store/records.h"

// A house type the authority offers: its name neither empty nor starting with white space
// (the list editor fills an unused slot with a single blank).
bool TypeOffered(const H& type);
// The first type offered at or after `from` going round the list (14 wraps to 0), or -1
// when the list offers none.
int NextTypeOffered(const H (&types)[HOUSE_TYPE_COUNT], int from);

// A defensive upgrade: what it adds to the rent per level step and to the base defence.
struct Upgrade {
    int16_t rent;
    int16_t defence;
};
// The five upgrades in the order of their keys 1 to 5.
inline constexpr int UPGRADE_COUNT = 5;
inline constexpr Upgrade UPGRADES[UPGRADE_COUNT] = {
    {10, 10}, {25, 25}, {50, 50}, {100, 75}, {200, 150}};

// What keeps an upgrade off a house: nothing, or the field it would carry past 32,767.
enum class UpgradeBar {
    NONE,
    HOUSE_RENT,  // the house's rent per level step
    OWN_RENT,    // the rent per level step the warrior's record keeps
    DEFENCE,     // the house's base defence
};
UpgradeBar UpgradeBarred(const HOUSE& house, int16_t own_rent, const Upgrade& upgrade);
// The upgrade added: to the house's rent and defence and to the warrior's rent. The caller
// has checked that it fits (UpgradeBarred).
void AddUpgrade(HOUSE& house, play& warrior, const Upgrade& upgrade);

// What `count` guard dogs cost a warrior of `level`, counted in 64 bits.
int64_t DogsPrice(int level, int64_t count);
// True when `count` more dogs fit a house that keeps `dogs`: a count of 0 or more that
// carries the kennel no further than 32,767.
bool DogsFit(int16_t dogs, int64_t count);

// True when a house keeps coins or anything in a bin.
bool HouseHoldsAnything(const HOUSE& house);
// The coins and the bins of `old` carried into `fresh`, which replaces it: coins added
// as a purse gains them (PurseAfter: never past TOWN_CEILING), each stored item into the
// bin of the same number of the new house, whose bins are empty.
void CarryContents(const HOUSE& old, HOUSE& fresh);

// A door combination as typed: 100 to 999, else 0.
int16_t TypedCombination(const char* typed);
