// The dice: the generator's sequence for a seed, random(N) from it, the scripted results
// that tests force, and the reset of the game's state.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>

#include "door/screen.h"
#include "door/startup.h"
#include "door/terminal.h"
#include "game/core/play.h"
#include "game/store/globals.h"
#include "game/store/random.h"

namespace {

class DiceTest : public ::testing::Test {
   protected:
    void SetUp() override { ResetGameState(); }
    void TearDown() override { ResetGameState(); }
};

// One seed plays the same game on every machine: the sequence is pinned.
TEST_F(DiceTest, SeedGivesTheSameSequenceEverywhere) {
    dice::RandomSeed(1);
    for (int expected : {16838, 5758, 10113, 17515, 31051}) EXPECT_EQ(dice::Random15(), expected);

    // random(N) is N * r / 32768 on the same values.
    dice::RandomSeed(1);
    EXPECT_EQ(dice::random(6), 6 * 16838 / 32768);
    EXPECT_EQ(dice::random(100), 100 * 5758 / 32768);
    EXPECT_EQ(dice::random(32768), 10113);
    // No sides: 0, and no value is drawn.
    EXPECT_EQ(dice::random(0), 0);
    EXPECT_EQ(dice::random(-4), 0);
    EXPECT_EQ(dice::Random15(), 17515);

    setenv("FELLGARD_SEED", "12345", 1);
    dice::Randomize();
    unsetenv("FELLGARD_SEED");
    for (int expected : {21468, 9988, 22117}) EXPECT_EQ(dice::Random15(), expected);
}

TEST_F(DiceTest, ScriptedResultsComeFirstThenTheGeneratorWhereItStood) {
    dice::RandomSeed(1);
    dice::ScriptRolls({12, 0});
    dice::ScriptRolls({3});
    EXPECT_EQ(dice::ScriptedRollsLeft(), 3u);
    EXPECT_EQ(dice::random(20), 12);
    EXPECT_EQ(dice::random(0), 0) << "a draw without sides takes nothing from the script";
    EXPECT_EQ(dice::random(2), 0);
    EXPECT_EQ(dice::random(4), 3);
    EXPECT_EQ(dice::ScriptedRollsLeft(), 0u);
    EXPECT_EQ(dice::random(32768), 16838) << "scripted draws leave the generator alone";

    dice::ScriptRolls({1, 1});
    dice::ClearRolls();
    EXPECT_EQ(dice::random(32768), 5758);
}

TEST_F(DiceTest, ScriptedResultOutsideTheDrawStopsTheTest) {
    dice::ScriptRolls({7});
    EXPECT_DEATH(dice::random(5), "scripted roll 7 is outside random\\(5\\)");
    dice::ClearRolls();
    dice::ScriptRolls({-1});
    EXPECT_DEATH(dice::random(5), "scripted roll -1 is outside random\\(5\\)");
}

// A test that left the game and the door in any state hands the next a fresh start.
TEST_F(DiceTest, ResetGivesAFreshStart) {
    std::strcpy(DMK.name, "Brannoc");
    std::strcpy(level[3], "Squire");
    DONE = EXPERT = RIP = 1;
    PlayerLoaded = true;
    dice::ScriptRolls({2});
    std::strcpy(TDUserName, "Brandt Halloway");
    TDBaudRate = 2400;
    TDAnsiColor = 0;
    TDLocalPutch(27);  // the interpreter is inside an escape sequence
    TDLocalPutch('[');
    dice::Random15();

    ResetGameState();
    EXPECT_EQ(DMK.name[0], '\0');
    EXPECT_EQ(level[3][0], '\0');
    EXPECT_EQ(DONE + EXPERT + RIP, 0);
    EXPECT_FALSE(PlayerLoaded);
    EXPECT_EQ(dice::ScriptedRollsLeft(), 0u);
    EXPECT_EQ(dice::Random15(), 16838) << "seeded as at program start";
    EXPECT_EQ(TDUserName[0], '\0');
    EXPECT_EQ(TDBaudRate, 0);
    EXPECT_EQ(TDAnsiColor, 1);
    TDLocalPutch('A');
    EXPECT_EQ(UICellAt(1, 1).ch, 'A') << "plain text again, at the top left";
    EXPECT_EQ(UICursorColumn(), 2);
}

}  // namespace
