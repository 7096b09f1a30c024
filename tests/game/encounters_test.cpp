// Chance encounters: the 16-bit sums of the pouch and the Jewel, the list files as they
// are read, the chance opponents, and every draw of the hunt's events and the street
// search on the local screen with the dice and keys forced.
#include "game/encounters/encounters.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "door/console.h"
#include "door/screen.h"
#include "game/core/play.h"
#include "game/store/globals.h"
#include "game/store/random.h"
#include "game/store/roster.h"
#include "tests/game/roster_support.h"

namespace {

// The pouch rows fit draw × luck × level kept in 16 bits: 250 × 20 × 10 = 50,000 becomes -15,536,
// 500 × 32767 × 1 wraps to -500, 163 × 200 = 32,600 still fits and 164 × 200 = 32,800 turns into
// -32,736.
TEST(Encounters, SixteenBitSums) {
    struct Pouch {
        int draw;
        int16_t luck, level, limit;
    } pouches[] = {
        {250, 20, 10, -15536},  // 50,000 wraps below 0: an empty pouch
        {100, 3, 2, 600},      {0, 20, 10, 0},        {500, 32767, 1, -500},
        {163, 20, 10, 32600},  {164, 20, 10, -32736},  // the edge of 16 bits
    };
    for (const Pouch& c : pouches)
        EXPECT_EQ(PouchLimit(c.draw, c.luck, c.level), c.limit) << c.draw << " " << c.luck;

    // The jewel rows fit (level + 1) × draw × 100 kept to 16 bits and read unsigned, with 0
    // replaced by 1000: 2 × 200 × 100 = 40,000 stays 40,000, and 16 × 1024 × 100 = 1,638,400 is
    // exactly 25 × 65,536, so it comes out as 1000.
    struct Jewel {
        int16_t level;
        int draw;
        uint32_t reward;
    } jewels[] = {
        {0, 5, 500},     {10, 0, 1000},     // nothing becomes 1000
        {1, 200, 40000},                    // negative in 16 bits: the amount it announces
        {0, 655, 65500}, {15, 1024, 1000},  // 1,638,400 wraps to exactly 0
    };
    for (const Jewel& c : jewels)
        EXPECT_EQ(JewelReward(c.level, c.draw), c.reward) << c.level << " " << c.draw;

    // Each row pairs a roll against the warrior's luck with whether the Jewel spares him; these
    // rows are the ones the hunt cases below rely on, roll 1 of luck 2 and roll 9 of luck 10.
    struct Spare {
        int roll;
        int16_t luck;
        bool spared;
    } spares[] = {{0, 2, false}, {1, 2, false}, {2, 5, false}, {3, 5, true}, {9, 10, true}};
    for (const Spare& c : spares)
        EXPECT_EQ(JewelSpares(c.roll, c.luck), c.spared) << c.roll << " of " << c.luck;

    // Coins add up to TOWN_CEILING at most, yet a total already above it is left as it is rather
    // than cut down or wrapped.
    EXPECT_EQ(CoinsWith(10, 5), 15u);
    EXPECT_EQ(CoinsWith(TOWN_CEILING - 1, 65535), TOWN_CEILING);
    EXPECT_EQ(CoinsWith(4294967295u, 1), 4294967295u) << "more than the ceiling stays, no wrap";
    EXPECT_EQ(Raised16(INT16_MAX, 9), INT16_MAX);
    EXPECT_EQ(Raised16(3, 4), 7);
    // Only these two prices, for levels 1 and 19, are pinned.
    EXPECT_EQ(HayPrice(1), 200);
    EXPECT_EQ(HayPrice(19), 2000);
}

// Lines are cut to 75 characters for hints and 24 for finds, a one-character line counts as empty,
// and slots past the file's end are empty strings: six hints are kept, so "Seven" is dropped, and
// a find slot at index 19 still exists.
TEST(Encounters, ListsAreCutAndShortLinesAreEmpty) {
    std::string long_line(90, 'h');
    auto hints = HintsFrom({"Rest.", "x", long_line, "", "Four", "Five", "Seven"});
    EXPECT_EQ(hints[0], "Rest.");
    EXPECT_EQ(hints[1], "") << "one character is an empty hint";
    EXPECT_EQ(hints[2], std::string(75, 'h'));
    EXPECT_EQ(hints[3], "");
    EXPECT_EQ(hints[5], "Five") << "only six are told";
    EXPECT_EQ(HintsFrom({"Only"})[4], "") << "a missing line is empty";

    auto finds = FindsFrom({"Old Boot", "c", "A very long name of junk found here"});
    EXPECT_EQ(finds[0], "Old Boot");
    EXPECT_EQ(finds[1], "");
    EXPECT_EQ(finds[2], "A very long name of junk");
    EXPECT_EQ(finds[19], "");
}

// Coins of four billion come out as INT32_MAX on every opponent. Big Daddy and the dog have 450
// experience, half of 901 rounded down, and double weapon dice of 4. Each doubled hit total of
// three billion is held at INT32_MAX, as are weapon sides of 40,000 at INT16_MAX; the druid keeps
// the warrior's own name, weapon and hit points.
TEST(Encounters, ChanceOpponentsAreBuiltFromTheWarrior) {
    play warrior{};
    std::strcpy(warrior.name, "Brannoc");
    std::strcpy(warrior.weapon, "Dagger");
    warrior.experience = 901;
    warrior.coins = 4000000000u;
    warrior.weapond = 2, warrior.weapons = 20000, warrior.armourd = 3, warrior.armours = 7;
    warrior.hitpoints = 1500000000;

    // Each is a monster of every magic class ('+') with the warrior's coins as its reward,
    // kept positive; the dice and hit points are doubled where the opponent is stronger,
    // kept inside their fields.
    struct Case {
        // Each row names the builder it tests, so one loop checks all three opponents.
        enemy (*build)(const play&);
        const char* name;
        const char* weapon;
        int32_t experience;
        int16_t weapond, weapons, armourd, armours;
        int32_t hitpoint;
    } cases[] = {
        {DruidDouble, "Brannoc", "Dagger", 901, 2, INT16_MAX, 3, 7, 1500000000},
        {BigDaddy, "Big Daddy", "Billy Club", 450, 4, INT16_MAX, 6, 14, INT32_MAX},
        {RabidDog, "Rabid Dog", "Foaming teeth", 450, 4, INT16_MAX, 3, 7, INT32_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enemy foe = c.build(warrior);
        EXPECT_STREQ(foe.name, c.name);
        EXPECT_STREQ(foe.weapon, c.weapon);
        EXPECT_EQ(foe.effect, '+');
        EXPECT_EQ(+foe.experience, c.experience);
        EXPECT_EQ(+foe.coins, INT32_MAX);
        EXPECT_EQ(+foe.weapond, c.weapond);
        EXPECT_EQ(+foe.weapons, c.weapons);
        EXPECT_EQ(+foe.armourd, c.armourd);
        EXPECT_EQ(+foe.armours, c.armours);
        EXPECT_EQ(+foe.hitpoint, c.hitpoint);
    }
}

// A game directory with three hints, three finds (the second a coin) and Brannoc, the
// warrior on line, stored as record 0.
class EncounterTest : public ::testing::Test {
   protected:
    TempGameDir dir;

    // The game state is reset before the files are written and the player is set, so SetPlayer
    // leaves DMK equal to record 0 on disk. FIND.LST uses bare newlines while HINTS.LST uses CR
    // LF, so both line endings are read.
    void SetUp() override {
        setenv("FELLGARD_DELAY_SCALE", "0", 1);
        ResetGameState();
        WriteBytes("HINTS.LST", "Carry little.\r\nHeal often.\r\nTrain daily.\r\n");
        WriteBytes("FIND.LST", "Old Boot\nc\nBent Nail\n");
        play warrior{};
        NewWarrior(warrior, 0, "Test Caller", "Brannoc", "Lantern Hill");
        std::strcpy(warrior.weapon, "Dagger");
        std::strcpy(warrior.armour, "Hide Armour");
        warrior.level = 1;
        warrior.weapond = 1, warrior.weapons = 16, warrior.weaponb = 2;
        warrior.armourd = 1, warrior.armours = 9, warrior.armourb = 0;
        warrior.coins = 200;
        warrior.experience = 50;
        warrior.hitpoints = 5;
        warrior.luck = 0;
        warrior.artifact = 1;
        warrior.alive = ALIVE_YES;
        WriteBytes(ROSTER_FILE,
                   std::string(reinterpret_cast<const char*>(&warrior), sizeof warrior));
        SetPlayer(warrior);
    }
    void TearDown() override { ResetGameState(); }

    // Forces the dice and the keys, then checks that each was used.
    template <typename Call>
    auto Run(Call call, std::initializer_list<int> rolls, const std::string& keys) {
        // Keys and rolls are both queued before the call, because the code under test reads them
        // while it runs.
        for (char key : keys) ConsolePushKey(static_cast<unsigned char>(key));
        dice::ScriptRolls(rolls);
        auto result = call();
        // A leftover roll or key means the case took a different path from the one its table row
        // traces.
        EXPECT_EQ(dice::ScriptedRollsLeft(), 0u) << "every forced draw is made";
        EXPECT_FALSE(ConsoleKeyWaiting()) << "every key is read";
        return result;
    }

    // Text is matched within a single row of the screen only, so a message that wraps across two
    // rows is not found.
    static bool ScreenHas(const std::string& text) {
        for (int row = 1; row <= UI_ROWS; row++) {
            std::string line;
            for (int col = 1; col <= UI_COLS; col++)
                line += static_cast<char>(UICellAt(row, col).ch);
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }

    // Reads record 0 from disk, which lets a case tell a change saved at once apart from one held
    // only in DMK.
    static play Stored() {
        play stored{};
        EXPECT_TRUE(RosterRead(0, stored));
        return stored;
    }
};

// Each case's rolls, traced: "a pouch" has luck 3 and level 2, so draw 100 gives a limit of 600,
// and the next roll of 123 coins takes 200 to 323. "the jewel wins" has luck 10, spared on roll 9,
// and draw 200 at level 1 gives 40,000, so 200 becomes 40,200.
TEST_F(EncounterTest, EveryDrawOfTheHunt) {
    struct Case {
        const char* what;
        int16_t luck, level;
        std::initializer_list<int> rolls;
        const char* keys;
        int result;
        uint32_t coins;
        int16_t artifact, alive, done;
        const char* shown;  // "" for an empty screen
    } cases[] = {
        {"a hint", 0, 1, {10, 1}, " ", 0, 200, 1, 1, 0, "Heal often."},
        {"a hint past the file's three lines", 0, 1, {10, 4}, "", 0, 200, 1, 1, 0, ""},
        {"an artifact", 0, 1, {0, 14}, " ", 1, 200, 2, 1, 0, "You now have 2 Artifacts."},
        {"a pouch without luck", 0, 1, {0, 0, 7}, "", 0, 200, 1, 1, 0, ""},
        {"a pouch wrapped below 0", 20, 10, {0, 0, 7, 250}, "", 0, 200, 1, 1, 0, ""},
        {"a pouch", 3, 2, {0, 0, 7, 100, 123}, " ", 1, 323, 1, 1, 0, "a pouch with 123 coins"},
        {"the druid bowed to",
         0,
         1,
         {0, 0, 0, 15, 4},
         "y ",
         1,
         200,
         5,
         1,
         0,
         "give you 4 Artifacts"},
        {"the druid gives nothing",
         0,
         1,
         {0, 0, 0, 15, 0},
         "Y ",
         1,
         200,
         1,
         1,
         0,
         "Be off with you."},
        {"the jewel without luck", 1, 1, {0, 0, 0, 0, 12}, "", 0, 200, 1, 1, 0, ""},
        {"the jewel left alone", 2, 1, {0, 0, 0, 0, 12}, "N ", 1, 200, 1, 1, 0, "Jewel of Jaffi"},
        {"the jewel with luck 2", 2, 1, {0, 0, 0, 0, 12, 1}, "Y ", 1, 0, 0, 0, 1, "You are DEAD!!"},
        {"the jewel wins",
         10,
         1,
         {0, 0, 0, 0, 12, 9, 200},
         "Y ",
         1,
         40200,
         1,
         1,
         0,
         "you receive 40000 coins!!"},
        {"nothing", 5, 1, {0, 0, 0, 0, 0}, "", 0, 200, 1, 1, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case runs inside one test, so SetUp is called again to rewrite the files and the
        // stored warrior before the luck and level are changed.
        SetUp();
        DMK.luck = c.luck;
        DMK.level = c.level;
        EXPECT_EQ(Run(event, c.rolls, c.keys), c.result);
        EXPECT_EQ(+DMK.coins, c.coins);
        EXPECT_EQ(+DMK.artifact, c.artifact);
        EXPECT_EQ(+DMK.alive, c.alive);
        EXPECT_EQ(+DONE, c.done);
        // A row with no expected text instead requires that "*-" appears nowhere on the screen.
        if (*c.shown)
            EXPECT_TRUE(ScreenHas(c.shown));
        else
            EXPECT_FALSE(ScreenHas("*-")) << "nothing is shown";
    }
}

// Traced rows: with 150 coins the slap costs 2 of the 5 hit points, leaving 3. A roll in the hay
// with roll 199 raises experience from 50 to 249. Find index 1 is the "c" line, a coin, and so is
// index 19 past the file's three lines, each adding 1 coin.
TEST_F(EncounterTest, EveryDrawOfTheStreetsThatNeedsNoFight) {
    struct Case {
        const char* what;
        int16_t luck;
        uint32_t coins;
        std::initializer_list<int> rolls;
        const char* keys;
        uint32_t coins_after, experience;
        int32_t hitpoints;
        int16_t armours, weapons;
        const char* shown;
        bool saved;  // the record on disk has the change at once
    } cases[] = {
        {"no roll in the hay", 0, 200, {17}, "N", 200, 50, 5, 9, 16, "roll in the hay?", false},
        {"too few coins: a slap",
         0,
         150,
         {17},
         "Y ",
         150,
         50,
         3,
         9,
         16,
         "you loose 2 hitpoints!",
         true},
        {"a roll in the hay",
         0,
         200,
         {17, 0, 199},
         "y ",
         200,
         249,
         5,
         9,
         16,
         "receive 199 experience",
         false},
        {"a pouch without luck", 0, 200, {0, 7}, "", 200, 50, 5, 9, 16, "", false},
        {"a pouch", 5, 200, {0, 7, 300}, " ", 500, 50, 5, 9, 16, "You now have 500 coins.", false},
        {"a pouch too big to keep", 400, 200, {0, 7, 32001}, "", 200, 50, 5, 9, 16, "", false},
        {"an armour enhancer",
         0,
         200,
         {0, 0, 7},
         " ",
         200,
         50,
         5,
         10,
         16,
         "Your Hide Armour has a new rating of 1D10+0.",
         false},
        {"a weapon enhancer",
         0,
         200,
         {0, 0, 4},
         " ",
         200,
         50,
         5,
         9,
         17,
         "Your Dagger has a new rating of 1D17+2.",
         false},
        {"junk",
         0,
         200,
         {0, 0, 0, 0, 0, 2},
         " ",
         200,
         50,
         5,
         9,
         16,
         "You found a Bent Nail. Not much use so you discard it.",
         false},
        {"a coin", 0, 200, {0, 0, 0, 0, 0, 1}, " ", 201, 50, 5, 9, 16, "You found a Coin.", false},
        {"a coin past the file's end",
         0,
         200,
         {0, 0, 0, 0, 0, 19},
         " ",
         201,
         50,
         5,
         9,
         16,
         "You found a Coin.",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        DMK.luck = c.luck;
        DMK.coins = c.coins;
        // search returns nothing, so the lambda gives Run a value to pass back.
        Run(
            [] {
                search();
                return 0;
            },
            c.rolls, c.keys);
        EXPECT_EQ(+DMK.coins, c.coins_after);
        EXPECT_EQ(+DMK.experience, c.experience);
        EXPECT_EQ(+DMK.hitpoints, c.hitpoints);
        EXPECT_EQ(+DMK.armours, c.armours);
        EXPECT_EQ(+DMK.weapons, c.weapons);
        if (*c.shown)
            EXPECT_TRUE(ScreenHas(c.shown));
        else
            EXPECT_FALSE(ScreenHas("You")) << "nothing is shown";
        // Only the slap writes the record at once; every other case leaves the stored hit points
        // at SetUp's 5.
        EXPECT_EQ(+Stored().hitpoints, c.saved ? c.hitpoints : 5);
    }
}

// Roll 5 after three zeros brings the dog, and roll 15 is the blow. The dog's reward equals the
// warrior's 200 coins, so he ends with 400, and half of his 50 experience, 25, takes him to 75.
TEST_F(EncounterTest, TheRabidDogFightsWithTheWarriorsOwnCoinsAsItsReward) {
    DMK.weaponb = 0;
    DMK.armourd = 0;  // a dog of no armour dice: one weapon die decides the blow
    // Dog, then a blow of 15 on the dog's 10 hit points (twice the warrior's 5).
    Run(
        [] {
            search();
            return 0;
        },
        {0, 0, 0, 5, 15}, " A ");
    EXPECT_TRUE(ScreenHas("Rabid Dog"));
    EXPECT_EQ(+DMK.coins, 400u) << "the dog carries as much as the warrior";
    EXPECT_EQ(+DMK.experience, 75u) << "and half his experience";
}

TEST_F(EncounterTest, PickpocketsTakeCoinsAndWeaponAndTheRecordIsSaved) {
    DMK.coins = 777;
    Run(
        [] {
            search();
            return 0;
        },
        {0, 0, 0, 0, 23}, " ");
    EXPECT_TRUE(ScreenHas("Your COINS and WEAPON are GONE!"));
    // Both the live DMK and record 0 on disk must show the loss, so the theft is saved as well as
    // applied.
    for (const play& warrior : {DMK, Stored()}) {
        EXPECT_EQ(+warrior.coins, 0u);
        EXPECT_STREQ(warrior.weapon, "Hands");
        EXPECT_EQ(+warrior.weapond, 0);
        EXPECT_EQ(+warrior.weapons, 0);
        EXPECT_EQ(+warrior.weaponb, 0);
    }
}

// Each EXPECT_EXIT runs its call in a child process. FIND.LST is still present while event is
// checked, so that check only covers a missing HINTS.LST.
TEST_F(EncounterTest, AMissingListEndsThePlay) {
    std::remove("HINTS.LST");
    EXPECT_EXIT(event(), ::testing::ExitedWithCode(3), "");
    std::remove("FIND.LST");
    EXPECT_EXIT(search(), ::testing::ExitedWithCode(3), "");
}

}  // namespace
