// The tavern's prices and its two dishes with forced draws, and the rules a new name
// follows, computed without a caller on the line.
#include "game/town/tavern.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/core/newuser.h"
#include "game/core/play.h"
#include "game/store/random.h"
#include "game/store/roster.h"

namespace {

// Each test starts from a reset game and one fresh warrior in record 1 with 1000 coins. The armour
// and weapon bonuses are set to nonzero values so that a test can see that a robbery leaves them
// alone.
struct Tavern : ::testing::Test {
    play guest{};
    void SetUp() override {
        ResetGameState();
        NewWarrior(guest, 1, "Test Caller", "Brakka", "Lantern Hill");
        guest.coins = 1000;
        guest.armourb = 2;
        guest.weaponb = 3;
    }
};

// Both levels shown fit the base price times (level + 1). At level 9 the ale costs 100 × 10 =
// 1000, the food 75 × 10 = 750 and the name 400 × 10 = 4000.
TEST_F(Tavern, PricesGrowWithTheLevel) {
    EXPECT_EQ(AlePrice(0), 100);
    EXPECT_EQ(FoodPrice(0), 75);
    EXPECT_EQ(NamePrice(0), 400);
    EXPECT_EQ(AlePrice(9), 1000);
    EXPECT_EQ(FoodPrice(9), 750);
    EXPECT_EQ(NamePrice(9), 4000);
}

// The draws come in the order bonus, robbery, more. A bonus of 12 hits and one of 0 misses. On a
// hit the warrior gains more + 1 fights, so a more of 0 gives 1 and a more of 3 gives 4. A robbery
// of 12 takes every coin and the armour and leaves no third draw, while robberies of 0 and 3 take
// nothing.
TEST_F(Tavern, AleDraws) {
    struct Case {
        int bonus, robbery, more;  // the draws; `more` only when the bonus hits
        bool robbed;
        int extra;
        uint32_t coins;
    } cases[] = {
        {0, 0, -1, false, 0, 900}, {12, 0, 0, false, 1, 900}, {12, 3, 3, false, 4, 900},
        {12, 12, -1, true, 0, 0},  {5, 12, -1, true, 0, 0},
    };
    for (const Case& c : cases) {
        // SetUp runs again so that each case starts from the fixture's warrior rather than from
        // the last case's.
        SetUp();
        guest.pfight = 3;
        if (c.more >= 0)
            dice::ScriptRolls({c.bonus, c.robbery, c.more});
        else
            dice::ScriptRolls({c.bonus, c.robbery});
        Meal meal = DrinkAle(guest, 100);
        // No scripted draw may be left over, which pins down how many draws DrinkAle took in each
        // case.
        EXPECT_EQ(dice::ScriptedRollsLeft(), 0u) << c.bonus << "/" << c.robbery;
        EXPECT_EQ(meal.robbed, c.robbed);
        EXPECT_EQ(meal.bonus, c.extra);
        // The unary plus turns the field into a temporary, because gtest's macros take their
        // arguments by reference.
        EXPECT_EQ(+guest.coins, c.coins);
        EXPECT_EQ(+guest.pfight, 3 + c.extra);
        EXPECT_STREQ(guest.armour, c.robbed ? "Under shirt" : "Cloth");
        EXPECT_EQ(+guest.armourd, c.robbed ? 0 : 1);
        EXPECT_EQ(+guest.armours, c.robbed ? 0 : 3);
        EXPECT_EQ(+guest.armourb, 2) << "the lost armour's bonus stays";
        EXPECT_STREQ(guest.weapon, "Stick");
    }
}

// For food, a bonus of 7 gives one fight and a bonus of 6 gives none. A robbery of 12 takes the
// coins and the weapon and leaves bare hands; robberies of 0 and 19 take nothing. A new warrior
// starts with 15 fights.
TEST_F(Tavern, FoodDraws) {
    struct Case {
        int bonus, robbery;
        bool robbed;
        int extra;
    } cases[] = {{7, 0, false, 1}, {6, 19, false, 0}, {7, 12, true, 0}};
    for (const Case& c : cases) {
        SetUp();
        dice::ScriptRolls({c.bonus, c.robbery});
        Meal meal = EatFood(guest, 75);
        EXPECT_EQ(meal.robbed, c.robbed);
        EXPECT_EQ(meal.bonus, c.extra);
        EXPECT_EQ(+guest.coins, c.robbed ? 0u : 925u);
        EXPECT_EQ(+guest.fights, 15 + c.extra);
        EXPECT_STREQ(guest.weapon, c.robbed ? "Hands" : "Stick");
        EXPECT_EQ(+guest.weapond, c.robbed ? 0 : 1);
        EXPECT_EQ(+guest.weapons, c.robbed ? 0 : 5);
        EXPECT_EQ(+guest.weaponb, 3);
        EXPECT_STREQ(guest.armour, "Cloth");
    }
}

// Paying the exact price leaves 0 coins. A bonus of 4 on 32,766 fights stops at 32,767 rather than
// wrapping, and the same holds for food on a full count.
TEST_F(Tavern, ExactPriceLeavesNothingAndBonusesNeverWrap) {
    guest.coins = 100;
    guest.pfight = INT16_MAX - 1;
    dice::ScriptRolls({12, 0, 3});
    DrinkAle(guest, 100);
    EXPECT_EQ(+guest.coins, 0u);
    EXPECT_EQ(+guest.pfight, INT16_MAX);
    guest.fights = INT16_MAX;
    guest.coins = 75;
    dice::ScriptRolls({7, 0});
    EatFood(guest, 75);
    EXPECT_EQ(+guest.fights, INT16_MAX);
    EXPECT_EQ(+guest.coins, 0u);
}

// Record 1 is the caller's own, and the Overlord's name is passed apart from the roster. Names
// match without regard to letter case. TidyName trims blanks and drops control characters, so the
// escape vanishes but '[31m' stays. A name is judged as tidied, so ' Z ' counts as too short.
TEST(NewName, FollowsTheRulesOfANewWarriorsName) {
    std::vector<play> roster(3);
    NewWarrior(roster[0], 0, "Computer1", "Quint", "Lantern Hill");
    NewWarrior(roster[1], 1, "Test Caller", "Brakka", "Lantern Hill");
    NewWarrior(roster[2], 2, "Gone", "DELETED", "Lantern Hill");
    struct Case {
        const char* typed;
        NameVerdict verdict;
        const char* kept;
    } cases[] = {
        {"", NAME_EMPTY, ""},
        {"   ", NAME_EMPTY, ""},
        {"\x1b", NAME_EMPTY, ""},
        {"Z", NAME_TOO_SHORT, "Z"},
        {" Z ", NAME_TOO_SHORT, "Z"},
        {"deleted", NAME_TAKEN, "deleted"},
        {"QUINT", NAME_TAKEN, "QUINT"},
        {"grimbold", NAME_TAKEN, "grimbold"},  // the Overlord
        {"BRAKKA", NAME_FREE, "BRAKKA"},       // his own name in other letters
        {" Red\x1b[31m Fang ", NAME_FREE, "Red[31m Fang"},
        {"Quintus", NAME_FREE, "Quintus"},
    };
    for (const Case& c : cases) {
        char name[21];
        TidyName(name, sizeof name, c.typed);
        EXPECT_STREQ(name, c.kept);
        // The last argument is the record being renamed. With 1, 'BRAKKA' matches only that
        // record's own name and is free.
        EXPECT_EQ(JudgeName(name, roster, "Grimbold", 1), c.verdict) << c.typed;
    }
    EXPECT_EQ(JudgeName("BRAKKA", roster, "Grimbold"), NAME_TAKEN) << "a newcomer may not";
}

}  // namespace
