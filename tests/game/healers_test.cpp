// The healers' prices and healing, and the church's blessings.
#include "game/town/healers.h"

#include <gtest/gtest.h>

#include "game/town/church.h"

namespace {

// The town's price per hit point is 5 times (level + 1) and the area's is 7 times: level 10 costs
// 55 and 77. Levels below zero cost as level 0, and INT16_MAX costs 5 × 32768 = 163840, so the
// added one does not wrap the int16.
TEST(Healers, PricePerHitPoint) {
    struct Case {
        int16_t level;
        int32_t town, area;
    } cases[] = {
        {0, 5, 7},
        {1, 10, 14},
        {10, 55, 77},
        {19, 100, 140},
        {-2, 5, 7},
        {400, 2005, 2807},
        {INT16_MAX, 163840, 229376},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HealPrice(TOWN_HEALER, c.level), c.town) << c.level;
        EXPECT_EQ(HealPrice(AREA_HEALER, c.level), c.area) << c.level;
    }
}

// Heal buys the smaller of the missing points and coins divided by price, then charges points
// times price. For example, 30 missing at 5 with 1000 coins heals 30 for 150, leaving 850, and -10
// to 30 at 7 heals 40 for 280.
TEST(Healers, HealsWhatTheCoinsPayForUpToTheMaximum) {
    struct Case {
        int32_t hitpoints, maxhitpoints;
        uint32_t coins;
        int32_t price;
        int32_t healed, hitpoints_after;
        uint32_t coins_after;
    } cases[] = {
        {20, 50, 1000, 5, 30, 50, 850},   // only the missing points are paid for
        {20, 50, 100, 5, 20, 40, 0},      // all the coins buy
        {20, 50, 104, 5, 20, 40, 4},      // change stays with him
        {20, 50, 4, 5, 0, 20, 4},         // not one point: nothing paid
        {50, 50, 1000, 5, 0, 50, 1000},   // at the maximum
        {60, 50, 1000, 5, 0, 60, 1000},   // past it (a damaged record): nothing
        {-10, 30, 1000, 7, 40, 30, 720},  // from below zero
        {0, 2000000000, 4000000000u, 5, 800000000, 800000000, 0},  // the product stays exact
    };
    // In the last case 800000000 points at 5 cost 4000000000, which is above int32 but within the
    // uint32 coins, and the whole sum is charged.
    for (const Case& c : cases) {
        play warrior{};
        warrior.hitpoints = c.hitpoints;
        warrior.maxhitpoints = c.maxhitpoints;
        warrior.coins = c.coins;
        EXPECT_EQ(Heal(warrior, c.price), c.healed) << c.hitpoints << "/" << c.maxhitpoints;
        EXPECT_EQ(+warrior.hitpoints, c.hitpoints_after) << c.hitpoints << "/" << c.maxhitpoints;
        EXPECT_EQ(+warrior.coins, c.coins_after) << c.hitpoints << "/" << c.maxhitpoints;
    }
}

// Each offering takes one artifact for one point: the weapon blessing adds to weaponb, the armour
// blessing to armourb and the prayer to luck. At zero or negative artifacts every offering is
// refused and nothing changes, -2 included.
TEST(Church, EachOfferingTakesOneArtifactForOneGain) {
    play warrior{};
    warrior.artifact = 3;
    warrior.weaponb = 2;
    warrior.armourb = 1;
    warrior.luck = 15;
    EXPECT_TRUE(Bless(warrior, WEAPON_BLESSING));
    EXPECT_TRUE(Bless(warrior, ARMOUR_BLESSING));
    EXPECT_TRUE(Bless(warrior, PRAYER));
    EXPECT_EQ(+warrior.weaponb, 3);
    EXPECT_EQ(+warrior.armourb, 2);
    EXPECT_EQ(+warrior.luck, 16);
    EXPECT_EQ(+warrior.artifact, 0);
    // Without an artifact nothing changes.
    for (Offering offering : {WEAPON_BLESSING, ARMOUR_BLESSING, PRAYER})
        EXPECT_FALSE(Bless(warrior, offering));
    EXPECT_EQ(+warrior.weaponb, 3);
    EXPECT_EQ(+warrior.armourb, 2);
    EXPECT_EQ(+warrior.luck, 16);
    EXPECT_EQ(+warrior.artifact, 0);
    warrior.artifact = -2;
    EXPECT_FALSE(Bless(warrior, PRAYER));
    EXPECT_EQ(+warrior.artifact, -2);
}

// Luck stops at INT16_MAX, yet the second prayer still returns true and still spends its artifact.
TEST(Church, BonusesGrowWithoutWrapping) {
    play warrior{};
    warrior.artifact = 2;
    warrior.luck = INT16_MAX - 1;
    EXPECT_TRUE(Bless(warrior, PRAYER));
    EXPECT_TRUE(Bless(warrior, PRAYER));
    EXPECT_EQ(+warrior.luck, INT16_MAX);
    EXPECT_EQ(+warrior.artifact, 0);
}

}  // namespace
