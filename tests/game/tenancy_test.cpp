// The housing authority's sums: the types it offers round the list, the upgrades and dogs
// refused where a 16-bit field would pass 32,767, the price of dogs in 64 bits, and the
// contents of an old house carried into a new one.
#include "game/store/tenancy.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>

namespace {

TEST(Tenancy, ViewingSkipsEmptySlotsAndWrapsRound) {
    H types[HOUSE_TYPE_COUNT] = {};
    for (H& type : types) std::strcpy(type.type, " ");  // as the list editor leaves them
    EXPECT_EQ(NextTypeOffered(types, 0), -1);
    std::strcpy(types[3].type, "Mud Hut");
    std::strcpy(types[14].type, "Citadel");
    std::strcpy(types[7].type, "\tTabbed");  // any white space marks an empty slot
    types[9].type[0] = '\0';                 // and so does no name at all
    const struct { int from, shown; } cases[] = {{0, 3}, {3, 3}, {4, 14}, {14, 14}, {15, 3}};
    for (const auto& c : cases) EXPECT_EQ(NextTypeOffered(types, c.from), c.shown) << c.from;
}

TEST(Tenancy, AnUpgradeThatWouldPassTheFieldsIsBarredAndOneThatFitsAddsUp) {
    const Upgrade moat = UPGRADES[4];
    EXPECT_EQ(+moat.rent, 200);
    EXPECT_EQ(+moat.defence, 150);
    const struct {
        int16_t rent, own_rent, basedef;
        UpgradeBar bar;
    } cases[] = {
        {100, 100, 50, UpgradeBar::NONE},
        {32567, 32567, 50, UpgradeBar::NONE},  // exactly 32,767 fits
        {32568, 100, 50, UpgradeBar::HOUSE_RENT},
        {100, 32568, 50, UpgradeBar::OWN_RENT},
        {100, 100, 32618, UpgradeBar::DEFENCE},
        {-5, -5, -5, UpgradeBar::NONE},
    };
    for (const auto& c : cases) {
        HOUSE house{};
        house.rent = c.rent;
        house.basedef = c.basedef;
        EXPECT_EQ(UpgradeBarred(house, c.own_rent, moat), c.bar) << c.rent << " " << c.own_rent;
    }

    HOUSE house{};
    house.rent = 100;
    house.basedef = 50;
    play warrior{};
    warrior.flags[FLAG_RENT] = 100;
    AddUpgrade(house, warrior, moat);
    AddUpgrade(house, warrior, moat);
    EXPECT_EQ(+house.rent, 500);
    EXPECT_EQ(+house.basedef, 350);
    EXPECT_EQ(+warrior.flags[FLAG_RENT], 500);
}

TEST(Tenancy, DogsArePricedIn64BitsAndTheKennelStopsAt32767) {
    EXPECT_EQ(DogsPrice(0, 3), 150);
    EXPECT_EQ(DogsPrice(19, 99), 99000);
    EXPECT_EQ(DogsPrice(INT16_MAX, 99), int64_t{50} * 32768 * 99);
    EXPECT_LT(DogsPrice(0, -9), 0);
    const struct {
        int16_t dogs;
        int64_t more;
        bool fits;
    } cases[] = {
        {0, 0, true}, {5, 99, true}, {32700, 67, true}, {32700, 68, false}, {0, -1, false}};
    for (const auto& c : cases)
        EXPECT_EQ(DogsFit(c.dogs, c.more), c.fits) << c.dogs << "+" << c.more;
}

TEST(Tenancy, RentingAgainCarriesTheOldHousesCoinsAndBinsAcross) {
    HOUSE old{};
    EXPECT_FALSE(HouseHoldsAnything(old));
    old.dogs = 9;  // dogs, upgrades and the combination are no contents
    old.rent = 700;
    EXPECT_FALSE(HouseHoldsAnything(old));
    std::strcpy(old.AM[9].armour, "Chain Shirt");
    EXPECT_TRUE(HouseHoldsAnything(old));
    old.AM[9].armourd = 4;
    std::strcpy(old.WP[2].weapon, "Axe");
    old.WP[2].weapons = 8;
    old.coins = 3999999000u;

    HOUSE fresh{};
    fresh.rent = 50;
    fresh.dogs = 1;
    fresh.combo = 321;
    fresh.coins = 5000;  // a box already near the ceiling stops there
    CarryContents(old, fresh);
    EXPECT_EQ(+fresh.coins, TOWN_CEILING);
    EXPECT_STREQ(fresh.WP[2].weapon, "Axe");
    EXPECT_EQ(+fresh.WP[2].weapons, 8);
    EXPECT_STREQ(fresh.AM[9].armour, "Chain Shirt");
    EXPECT_EQ(+fresh.AM[9].armourd, 4);
    EXPECT_EQ(fresh.WP[0].weapon[0], '\0');
    EXPECT_EQ(+fresh.rent, 50);
    EXPECT_EQ(+fresh.dogs, 1);
    EXPECT_EQ(+fresh.combo, 321);

    HOUSE coins_only{};
    coins_only.coins = 1;
    EXPECT_TRUE(HouseHoldsAnything(coins_only));
}

}  // namespace

TEST(Tenancy, ACombinationIsAWholeNumberFrom100To999) {
    const std::pair<const char*, int> cases[] = {
        {"512", 512}, {"100", 100}, {"999", 999}, {"99", 0}, {"1000", 0},
        {"-512", 0},  {"", 0},      {"abc", 0},   {"7x", 0}, {" 345", 345},
    };
    for (const auto& [typed, combo] : cases) EXPECT_EQ(TypedCombination(typed), combo) << typed;
}
