/*
 * Works out a house's offered types, upgrades, guard-dog purchases and replacement without
 * touching any files. Each sum is first checked in 64 bits against the 16-bit field's limit, and
 * only then written back.
 */
#include "game/store/tenancy.h"

#include <cctype>
#include <limits>

#include "game/store/houses.h"
#include "game/store/prices.h"

namespace {

constexpr int64_t kFieldMost = std::numeric_limits<int16_t>::max();

bool Fits(int16_t field, int64_t added) {
    // The sum is widened to 64 bits, so it cannot overflow. For example, 32,760 plus 10 gives
    // 32,770, which is over the limit and refused.
    return static_cast<int64_t>(field) + added <= kFieldMost;
}

}  // namespace

bool TypeOffered(const H& type) {
    return type.type[0] != '\0' && !std::isspace(static_cast<unsigned char>(type.type[0]));
}

int NextTypeOffered(const H (&types)[HOUSE_TYPE_COUNT], int from) {
    for (int step = 0; step < HOUSE_TYPE_COUNT; ++step) {
        // The second modulo brings a negative `from` into range: -1 % 14 is -1, plus 14 is 13, and
        // 13 % 14 is 13.
        int n = ((from + step) % HOUSE_TYPE_COUNT + HOUSE_TYPE_COUNT) % HOUSE_TYPE_COUNT;
        if (TypeOffered(types[n])) return n;
    }
    return -1;
}

UpgradeBar UpgradeBarred(const HOUSE& house, int16_t own_rent, const Upgrade& upgrade) {
    // The checks run in this order, so the house's rent is reported before the others.
    if (!Fits(house.rent, upgrade.rent)) return UpgradeBar::HOUSE_RENT;
    if (!Fits(own_rent, upgrade.rent)) return UpgradeBar::OWN_RENT;
    if (!Fits(house.basedef, upgrade.defence)) return UpgradeBar::DEFENCE;
    return UpgradeBar::NONE;
}

void AddUpgrade(HOUSE& house, play& warrior, const Upgrade& upgrade) {
    // These sums stay in range only when UpgradeBarred returned NONE for the same house, rent and
    // upgrade.
    house.rent = static_cast<int16_t>(house.rent + upgrade.rent);
    house.basedef = static_cast<int16_t>(house.basedef + upgrade.defence);
    warrior.flags[FLAG_RENT] = static_cast<int16_t>(warrior.flags[FLAG_RENT] + upgrade.rent);
}

int64_t DogsPrice(int level, int64_t count) {
    return DogPrice(level) * count;
}

bool DogsFit(int16_t dogs, int64_t count) {
    // A negative count is refused here, because Fits alone passes any negative.
    return count >= 0 && Fits(dogs, count);
}

bool HouseHoldsAnything(const HOUSE& house) {
    if (house.coins > 0) return true;
    for (const WEAPON& bin : house.WP)
        if (bin.weapon[0] != '\0') return true;
    for (const ARMOUR& bin : house.AM)
        if (bin.armour[0] != '\0') return true;
    return false;
}

void CarryContents(const HOUSE& old, HOUSE& fresh) {
    fresh.coins = PurseAfter(fresh.coins, old.coins);
    for (int bin = 0; bin < 10; ++bin) {
        // Only filled bins of the old house are copied, so an empty old bin leaves the fresh one
        // as it is.
        if (old.WP[bin].weapon[0] != '\0') fresh.WP[bin] = old.WP[bin];
        if (old.AM[bin].armour[0] != '\0') fresh.AM[bin] = old.AM[bin];
    }
}

int16_t TypedCombination(const char* typed) {
    int64_t number = TypedNumber(typed);
    // "42" and "1000" both give 0.
    return number >= 100 && number <= 999 ? static_cast<int16_t>(number) : 0;
}
