// The gypsy: his trades and their sums, when he comes, and every path of the meeting on
// the local screen with the dice and keys forced.
#include "game/games/gypsy.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "tests/game/games_fixture.h"

namespace {

// Each key takes its offer from a fixed slot in the order H, D, O, F, P, L. With {12, 3, 4, 5, 2,
// 0}, H lifts the maximum from 50 to 62 and fills hit points to it, D adds 3 armours, O 4 weapons,
// F 5 fights, P 2 pfight and L 0 luck. Each accepted trade takes artifact from 2 to 0, and a
// refused key changes nothing.
TEST(Gypsy, EachTradeTakesTwoArtifactsForItsOfferAndNeverWraps) {
    const GypsyOffers offers = {12, 3, 4, 5, 2, 0};
    struct Case {
        int key;
        bool traded;
        int32_t maxhitpoints, hitpoints;
        int16_t armours, weapons, fights, pfight, luck, artifact;
    } cases[] = {
        {'H', true, 62, 62, 9, 8, 1, 2, 5, 0},
        {'D', true, 50, 20, 12, 8, 1, 2, 5, 0},
        {'O', true, 50, 20, 9, 12, 1, 2, 5, 0},
        {'F', true, 50, 20, 9, 8, 6, 2, 5, 0},
        {'P', true, 50, 20, 9, 8, 1, 4, 5, 0},
        {'L', true, 50, 20, 9, 8, 1, 2, 5, 0},  // an offer of 0 still costs two
        {'N', false, 50, 20, 9, 8, 1, 2, 5, 2},
        {'h', false, 50, 20, 9, 8, 1, 2, 5, 2},
    };
    for (const Case& c : cases) {
        play warrior{};
        warrior.maxhitpoints = 50, warrior.hitpoints = 20;
        warrior.armours = 9, warrior.weapons = 8, warrior.fights = 1, warrior.pfight = 2;
        warrior.luck = 5, warrior.artifact = 2;
        // GypsyTrade itself refuses lowercase 'h' as it refuses 'N', though the meeting below
        // accepts "h" for hit points.
        EXPECT_EQ(GypsyTrade(warrior, offers, c.key), c.traded) << char(c.key);
        EXPECT_EQ(+warrior.maxhitpoints, c.maxhitpoints) << char(c.key);
        EXPECT_EQ(+warrior.hitpoints, c.hitpoints) << char(c.key);
        EXPECT_EQ(+warrior.armours, c.armours) << char(c.key);
        EXPECT_EQ(+warrior.weapons, c.weapons) << char(c.key);
        EXPECT_EQ(+warrior.fights, c.fights) << char(c.key);
        EXPECT_EQ(+warrior.pfight, c.pfight) << char(c.key);
        EXPECT_EQ(+warrior.luck, c.luck) << char(c.key);
        EXPECT_EQ(+warrior.artifact, c.artifact) << char(c.key);
    }

    // Sums are clamped, not wrapped. INT32_MAX-5 plus 12 stops at INT32_MAX, hit points are set to
    // that maximum, and three artifacts leave one. The D trade then takes armours from INT16_MAX-1
    // only to INT16_MAX.
    play rich{};
    rich.artifact = 3;
    rich.maxhitpoints = std::numeric_limits<int32_t>::max() - 5;
    rich.armours = std::numeric_limits<int16_t>::max() - 1;
    EXPECT_TRUE(GypsyTrade(rich, offers, 'H'));
    EXPECT_EQ(+rich.maxhitpoints, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(+rich.hitpoints, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(+rich.artifact, 1);
    rich.artifact = 2;
    EXPECT_TRUE(GypsyTrade(rich, offers, 'D'));
    EXPECT_EQ(+rich.armours, std::numeric_limits<int16_t>::max());

    // One artifact is too few, so the trade is refused and neither artifact nor armours move.
    play poor{};
    poor.artifact = 1;
    poor.armours = 4;
    EXPECT_FALSE(GypsyTrade(poor, offers, 'D'));
    EXPECT_EQ(+poor.artifact, 1);
    EXPECT_EQ(+poor.armours, 4);
}

// A draw of 6 or 14 brings him, and 7 or 0 do not. With FLAG_GYPSY already set he never comes and
// the scripted roll stays unused, so the flag is checked before any draw.
TEST(Gypsy, ComesOnSixOrFourteenUntilMetToday) {
    struct Case {
        int16_t met;
        int draw;
        bool comes;
        size_t draws_left;
    } cases[] = {
        {0, 6, true, 0}, {0, 14, true, 0}, {0, 7, false, 0}, {0, 0, false, 0}, {1, 6, false, 1}};
    for (const Case& c : cases) {
        // Clearing before each case, and again after the loop, keeps the roll the met case leaves
        // unused out of the next case and out of other tests.
        dice::ClearRolls();
        play warrior{};
        warrior.flags[FLAG_GYPSY] = c.met;
        dice::ScriptRolls({c.draw});
        EXPECT_EQ(GypsyComes(warrior), c.comes) << c.met << " " << c.draw;
        EXPECT_EQ(dice::ScriptedRollsLeft(), c.draws_left) << "a gypsy met today draws nothing";
    }
    dice::ClearRolls();
}

// "n" sends him away before any offer is drawn and leaves FLAG_GYPSY at 0, while every path past
// "Y" sets it to 1, trade or not. With one artifact the offers are still shown but the caller
// stays at the Gypsy Wagon, and "X" keeps both artifacts.
TEST_F(GamesTest, EveryPathOfTheGypsy) {
    struct Case {
        const char* what;
        int16_t artifact;
        std::vector<int> rolls;  // the six offers, when he is asked for them
        const char* keys;
        const char* where;
        int16_t met, artifact_after, luck;
        int32_t maxhitpoints, hitpoints;
        std::vector<const char*> shown;
    } cases[] = {
        {"sent away",
         2,
         {},
         "n ",
         "Town Proper",
         0,
         2,
         5,
         50,
         20,
         {"FINE then forget you even seen us."}},
        {"without two artifacts",
         1,
         {12, 1, 2, 3, 4, 0},
         "Y ",
         "Gypsy Wagon",
         1,
         1,
         5,
         50,
         20,
         {"[H] Hitpoints by....... 12.", "[D] Defense by......... d1.",
          "[L] or Luck by......... 0.", "Wait I see you do not have two artifacts. Forget it."}},
        {"no way",
         2,
         {12, 1, 2, 3, 4, 0},
         "YN ",
         "Town Proper",
         1,
         2,
         5,
         50,
         20,
         {"[N] NO WAY!!!", "I will LEAVE then, and pray I do not see you", "AGAIN today!",
          "Thanks for dealing, see ya around..."}},
        {"luck of 0",
         2,
         {12, 1, 2, 3, 4, 0},
         "YL ",
         "Town Proper",
         1,
         0,
         5,
         50,
         20,
         {"Thanks for dealing"}},
        {"hit points",
         2,
         {12, 1, 2, 3, 4, 0},
         "Yh ",
         "Town Proper",
         1,
         0,
         5,
         62,
         62,
         {"Thanks for dealing"}},
        {"nothing wanted",
         2,
         {12, 1, 2, 3, 4, 0},
         "YX ",
         "Town Proper",
         1,
         2,
         5,
         50,
         20,
         {"You do not want anything? Fine see ya..."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp runs again so that each case starts from the fixture's starting state, not from
        // the previous case's changes.
        SetUp();
        DMK.artifact = c.artifact;
        Run(gypsy, c.rolls, c.keys);
        EXPECT_STREQ(DMK.where, c.where);
        EXPECT_EQ(+DMK.flags[FLAG_GYPSY], c.met);
        EXPECT_EQ(+DMK.artifact, c.artifact_after);
        EXPECT_EQ(+DMK.luck, c.luck);
        EXPECT_EQ(+DMK.maxhitpoints, c.maxhitpoints);
        EXPECT_EQ(+DMK.hitpoints, c.hitpoints);
        for (const char* text : c.shown)
            EXPECT_TRUE(ScreenHas(text)) << text << "\n" << ScreenText();
    }
}

}  // namespace
