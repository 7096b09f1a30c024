// The keep's sums: the title's holder, a dethroned Overlord, the new Overlord's monster,
// demotions, donations and the most-wanted offer.
#include "game/keep/keep.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "game/core/play.h"
#include "game/store/globals.h"
#include "game/store/roster.h"

namespace {

// Resetting before and after each test keeps what one test wrote into the shared game state, such
// as OVR.name, from reaching another.
class Keep : public ::testing::Test {
   protected:
    void SetUp() override { ResetGameState(); }
    void TearDown() override { ResetGameState(); }
};

// IsOverlord wants the whole name equal letter for letter, case included; each failing name is
// streamed so a failure shows which one it was.
TEST_F(Keep, TheTitleGoesByTheWholeNameWithItsCase) {
    std::strcpy(OVR.name, "Grimbold");
    play resident{};
    std::strcpy(resident.name, "Grimbold");
    EXPECT_TRUE(IsOverlord(resident));
    for (const char* name : {"grimbold", "Grim", "Grimbold2", "GRIMBOLD", ""}) {
        std::strcpy(resident.name, name);
        EXPECT_FALSE(IsOverlord(resident)) << name;
    }
    // A 20-letter name cannot be held by the Overlord's 19-letter record.
    std::strcpy(OVR.name, "Abcdefghijklmnopqrs");
    // The names agree in their first 19 letters, so only a comparison that also sees the twentieth
    // letter tells them apart.
    std::strcpy(resident.name, "Abcdefghijklmnopqrst");
    EXPECT_FALSE(IsOverlord(resident));
    // Nobody holds the title of an empty slot, a nameless record included.
    OVR.name[0] = '\0';
    // The names are equal here, yet the answer is false: an empty holder's name counts as no
    // holder at all.
    resident.name[0] = '\0';
    EXPECT_FALSE(IsOverlord(resident));
}

TEST_F(Keep, ADethronedOverlordStartsOverKeepingTheRest) {
    play lord{};
    NewWarrior(lord, 3, "Second Caller", "Grimbold", "Lantern Hill");
    lord.level = 14;
    std::strcpy(lord.weapon, "Doomblade");
    lord.weapond = 9, lord.weapons = 40, lord.weaponb = 6;
    std::strcpy(lord.armour, "Dragon Scale");
    lord.armourd = 8, lord.armours = 30, lord.armourb = 5;
    lord.coins = 777777, lord.coinbank = 3000000, lord.experience = 9000000;
    lord.nextlevel = 12000000, lord.artifact = 40;
    lord.hitpoints = 800, lord.maxhitpoints = 1200;
    lord.flags[FLAG_GYPSY] = 1;
    // The bounty shares the flags array with the gypsy flag but must survive, so the array cannot
    // be cleared whole.
    lord.flags[FLAG_BOUNTY] = 500;
    lord.luck = 12;
    lord.equipment[EQUIP_COMPASS] = 1;
    std::strcpy(lord.where, "Bank");
    play kept = lord;

    Dethrone(lord);
    EXPECT_EQ(+lord.level, 1);
    EXPECT_STREQ(lord.weapon, "Stick");
    // Both values are packed into one number: 105 is weapond 1 and weapons 5, which holds while
    // weapons stays below 100.
    EXPECT_EQ(lord.weapond * 100 + lord.weapons, 105);
    EXPECT_STREQ(lord.armour, "Cloth");
    EXPECT_EQ(lord.armourd * 100 + lord.armours, 105);
    EXPECT_EQ(+lord.coins, 0u);
    // The 3000000 in the bank are not kept: the bank is set to 10000.
    EXPECT_EQ(+lord.coinbank, 10000u);
    EXPECT_EQ(+lord.experience, 15u);
    EXPECT_EQ(+lord.nextlevel, 100u);
    EXPECT_EQ(+lord.artifact, 10);
    EXPECT_EQ(+lord.hitpoints, 10);
    EXPECT_EQ(+lord.maxhitpoints, 10);
    EXPECT_EQ(+lord.flags[FLAG_GYPSY], 0);
    // Everything else is as it was: name, bonuses, luck, bounty, equipment, place.
    std::memcpy(kept.weapon, lord.weapon, sizeof kept.weapon);
    std::memcpy(kept.armour, lord.armour, sizeof kept.armour);
    kept.level = 1, kept.weapond = 1, kept.weapons = 5, kept.armourd = 1, kept.armours = 5;
    kept.coins = 0, kept.coinbank = 10000, kept.experience = 15, kept.nextlevel = 100;
    kept.artifact = 10, kept.hitpoints = 10, kept.maxhitpoints = 10, kept.flags[FLAG_GYPSY] = 0;
    // Comparing every byte catches any field Dethrone changed that the expected values above do
    // not list.
    EXPECT_EQ(std::memcmp(&lord, &kept, sizeof lord), 0);
}

// Crowned takes the name, weapon, values and remaining hit points from the winner, so the old 900
// hit points do not carry over; only the effect comes from the old monster.
TEST_F(Keep, TheNewOverlordFightsWithTheWinnersValuesAsTheFightLeftThem) {
    enemy old{};
    std::strcpy(old.name, "Grimbold");
    std::strcpy(old.weapon, "Doomblade");
    old.effect = 'O';
    old.hitpoint = 900;
    struct Case {
        uint32_t experience, coins;
        int32_t hitpoints;
        // 4000000000 experience and 3000000000 coins do not fit in int32_t and are expected as
        // INT32_MAX, not wrapped to negative numbers.
        int32_t experience_after, coins_after;
    } cases[] = {
        {250500, 1700, 3, 250500, 1700},  // a narrow win leaves a weak Overlord
        {4000000000u, 3000000000u, 40, INT32_MAX, INT32_MAX},  // kept within the record
    };
    for (const Case& c : cases) {
        play winner{};
        std::strcpy(winner.name, "Brakka");
        std::strcpy(winner.weapon, "Long Sword");
        winner.weapond = 4, winner.weapons = 12, winner.armourd = 3, winner.armours = 9;
        winner.experience = c.experience;
        winner.coins = c.coins;
        winner.hitpoints = c.hitpoints;
        enemy crowned = Crowned(winner, old);
        EXPECT_STREQ(crowned.name, "Brakka");
        EXPECT_STREQ(crowned.weapon, "Long Sword");
        EXPECT_EQ(crowned.effect, 'O');
        EXPECT_EQ(+crowned.experience, c.experience_after);
        EXPECT_EQ(+crowned.coins, c.coins_after);
        EXPECT_EQ(crowned.weapond * 1000 + crowned.weapons, 4012);
        EXPECT_EQ(crowned.armourd * 1000 + crowned.armours, 3009);
        EXPECT_EQ(+crowned.hitpoint, c.hitpoints);
    }
}

// DemotionCost is a million per level. Demote lowers the level to no less than 1, keeps nine
// tenths of the experience rounded down, so 15 gives 13, and heals to the new maximum.
TEST_F(Keep, ADemotionCostsALevelAndATenthOfTheExperience) {
    struct Case {
        int16_t level;
        uint32_t experience;
        // The expected maximum falls by 75 for each level of the new level, never below 1: 400 at
        // new level 1 gives 325, and 3000 at new level 18 gives 1650.
        int32_t maxhitpoints;
        int64_t cost;
        int16_t level_after;
        // 4294967295 times nine needs more than 32 bits, yet 3865470565 is expected, so that step
        // must not wrap.
        uint32_t experience_after;
        int32_t maxhitpoints_after;
    } cases[] = {
        {2, 1000, 400, 2000000, 1, 900, 325},
        {19, 15, 3000, 19000000, 18, 13, 1650},
        {0, 1, 100, 0, 1, 0, 25},                           // level 0 rises to 1
        {1, 0, 100, 1000000, 1, 0, 25},                     // already at the bottom
        {5, 4000000000u, 200, 5000000, 4, 3600000000u, 1},  // keeps one hit point
        {25, 4294967295u, INT32_MIN, 25000000, 24, 3865470565u, 1},
    };
    for (const Case& c : cases) {
        play resident{};
        resident.level = c.level;
        resident.experience = c.experience;
        resident.maxhitpoints = c.maxhitpoints;
        // Seven matches no expected maximum, so the heal shows.
        resident.hitpoints = 7;
        EXPECT_EQ(DemotionCost(c.level), c.cost) << c.level;
        Demote(resident);
        EXPECT_EQ(+resident.level, c.level_after) << c.level;
        EXPECT_EQ(+resident.experience, c.experience_after) << c.experience;
        EXPECT_EQ(+resident.maxhitpoints, c.maxhitpoints_after) << c.maxhitpoints;
        EXPECT_EQ(+resident.hitpoints, c.maxhitpoints_after) << "healed to the new maximum";
    }
    EXPECT_EQ(DemotionCost(-3), 0);
}

// For donations, anything above the coins is too much and zero or less backs out. For wanted
// offers, zero cancels and anything below zero is too much. Both judges refuse 2147483648 even
// with 4000000000 coins, yet take one less.
TEST_F(Keep, OffersOfCoinsAreJudgedWithoutWrapping) {
    constexpr int64_t kPast32 = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    struct Case {
        uint32_t coins;
        int64_t offered;
        Donation donation;
        WantedOffer wanted;
    } cases[] = {
        {500, 500, Donation::GIVEN, WantedOffer::OFFERED},
        {500, 501, Donation::TOO_MUCH, WantedOffer::TOO_MUCH},
        {500, 0, Donation::BACKED_OUT, WantedOffer::CANCELLED},
        {500, -5, Donation::BACKED_OUT, WantedOffer::TOO_MUCH},
        {4294967295u, -1, Donation::BACKED_OUT, WantedOffer::TOO_MUCH},
        {4000000000u, kPast32, Donation::TOO_MUCH, WantedOffer::TOO_MUCH},
        {4000000000u, kPast32 - 1, Donation::GIVEN, WantedOffer::OFFERED},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JudgeDonation(c.coins, c.offered), c.donation) << c.coins << " " << c.offered;
        EXPECT_EQ(JudgeWantedOffer(c.coins, c.offered), c.wanted) << c.coins << " " << c.offered;
    }
}

// WantedReward doubles the offer and stops at INT32_MAX: 1073741823 doubles to exactly 2147483646,
// but 2000000000 gives INT32_MAX.
TEST_F(Keep, TheBankMatchesTheRewardWithinThirtyTwoBits) {
    EXPECT_EQ(WantedReward(500), 1000);
    EXPECT_EQ(WantedReward(1073741823), 2147483646);
    EXPECT_EQ(WantedReward(2000000000), INT32_MAX);
    EXPECT_EQ(WantedText(2, WantedReward(500)), "2\n1000\n");
}

}  // namespace
