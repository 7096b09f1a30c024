// The hunting grounds inside the test process: the deep hunt's level, the quick heal, the
// keys of the areas with the dice forced (which fights are spent, which monster block is
// met, what is ignored where), and the camping prompt.
#include "game/hunt/hunt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "door/terminal.h"
#include "game/hunt/areas.h"
#include "game/keep/keep.h"
#include "game/store/globals.h"
#include "game/store/lists.h"
#include "game/store/random.h"
#include "game/store/roster.h"
#include "game/town/town.h"
#include "tests/game/menus_fixture.h"

namespace {

// DeepHuntLevel is the level plus 3 while the level is 16 or less. From level 17 it is empty, and
// the deep hunt is not offered.
TEST(HuntArithmetic, DeepHuntMeetsTheMonstersOfThreeLevelsHigherUpToLevelSixteen) {
    struct Case {
        int16_t level;
        std::optional<int16_t> deeper;
    } cases[] = {{0, 3}, {10, 13}, {16, 19}, {17, std::nullopt}, {19, std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(DeepHuntLevel(c.level), c.deeper) << c.level;
}

// Monsters that fall to one blow and cannot hurt; the experience each gives tells which
// block of "ENEMY.LST" it came from.
struct Block {
    // The first slot of this block in the enemy file. Each block fills ENEMY_SLOTS slots from
    // here.
    int base;
    // Each block's value differs, so the experience gained after a fight shows which block the
    // monster came from.
    int32_t experience;
};
// The forest's block for level L starts at 1000 + L * 50. So the deep hunt at level 0 meets the
// level 3 block at 1150, and at level 16 the level 19 block at 1950. Death Island at level 11 uses
// 3000 + 11 * 50 = 3550.
constexpr Block kBlocks[] = {
    {1000, 1},              // BlackWater Forest, level 0
    {1000 + 3 * 50, 3},     // level 3
    {1000 + 19 * 50, 19},   // level 19
    {3000 + 11 * 50, 311},  // Death Island, level 11
    {4000, 4000},           // the UnderWorld
};

class HuntTest : public menus_test::CallerTest {
   protected:
    // This runs again at the start of each table case, so every case starts with the same files
    // and the same warrior.
    void SetUp() override {
        CallerTest::SetUp();
        // Every record starts zeroed. Only the slots in kBlocks are filled with monsters.
        std::string enemies(static_cast<size_t>(ENEMY_COUNT) * sizeof(enemy), '\0');
        for (const Block& block : kBlocks) {
            enemy monster{};
            std::snprintf(monster.name, sizeof monster.name, "Beast %d", block.base);
            monster.experience = block.experience;
            // One hit point makes the first blow that lands end the fight.
            monster.hitpoint = 1;
            for (int slot = block.base; slot < block.base + ENEMY_SLOTS; slot++)
                std::memcpy(&enemies[static_cast<size_t>(slot) * sizeof(enemy)], &monster,
                            sizeof monster);
        }
        WriteFile(ENEMY_FILE, enemies);
        // Gives the hint encounter a line to show in the "a hint, then the fight" case.
        WriteFile("HINTS.LST", "Carry little.\r\n");
        play warrior{};
        // The warrior is roster slot 0, which the tests read back with RosterRead(0, ...).
        NewWarrior(warrior, 0, "Test Caller", "Brannoc", "Lantern Hill");
        warrior.weapond = 1, warrior.weapons = 5, warrior.weaponb = 0;  // one die: the blow
        warrior.experience = 0;
        warrior.hitpoints = 5, warrior.maxhitpoints = 10;
        warrior.coins = 100;
        warrior.luck = 0;
        WriteFile(ROSTER_FILE,
                  std::string(reinterpret_cast<const char*>(&warrior), sizeof warrior));
        SetPlayer(warrior);
    }

    // Types `keys`, forces the dice and runs `place`; every key is read.
    void Run(void (*place)(), std::initializer_list<int> rolls, const std::string& keys) {
        // The keys and the forced draws are queued before the place runs, because the place reads
        // them as it goes.
        Type(keys);
        dice::ScriptRolls(rolls);
        place();
        // A key left unread means the menus stopped before the case expected.
        EXPECT_FALSE(TDKeyPressed()) << "every key is read";
    }
};

// Five draws of the hunt's chance encounters that all miss.
#define NO_ENCOUNTER 0, 0, 0, 0, 0

// E enters the forest from the gate, and D on an area menu is the deep hunt. Each R steps back out
// once. A space answers a "<move along>" pause. The deep hunt spends no encounter draws, only the
// slot and the blow. In "an artifact in place of the fight" the second draw, 7, gives an artifact
// and no fight, so no area fight is spent. With 0 fights, H and D print the tired message and draw
// nothing.
TEST_F(HuntTest, AreaKeys) {
    struct Case {
        const char* what;
        void (*place)();
        int16_t level, fights;
        std::initializer_list<int> rolls;  // the encounters, the monster's slot, the blow
        const char* keys;
        int16_t fights_after;
        uint32_t experience_after;
        int16_t artifact_after;
        int32_t hitpoints_after;
        // With nullptr, the case also requires that nothing paused for a key.
        const char* shown;
    } cases[] = {
        {"a hunt in the forest",
         gate,
         0,
         15,
         {NO_ENCOUNTER, 0, 4},
         "EHA RR",
         14,
         1,
         0,
         5,
         "You have beaten Beast 1000!!!"},
        {"a hint, then the fight",
         gate,
         0,
         15,
         {10, 0, 0, 4},
         "EH A RR",
         14,
         1,
         0,
         5,
         "You have beaten Beast 1000!!!"},
        {"an artifact in place of the fight",
         gate,
         0,
         15,
         {0, 7},
         "EH RR",
         15,
         0,
         1,
         5,
         "You now have 1 Artifacts."},
        {"too tired to hunt",
         gate,
         0,
         0,
         {},
         "EH RR",
         0,
         0,
         0,
         5,
         "Brannoc, you are too tired to hunt maybe tomorrow."},
        {"too tired for the deep hunt",
         gate,
         0,
         0,
         {},
         "ED RR",
         0,
         0,
         0,
         5,
         "Brannoc, you are too tired to hunt maybe tomorrow."},
        {"the deep hunt at level 0",
         gate,
         0,
         15,
         {0, 4},
         "EDA RR",
         14,
         3,
         0,
         5,
         "You have beaten Beast 1150!!!"},
        {"the deep hunt at level 16",
         gate,
         16,
         15,
         {0, 4},
         "EDA RR",
         14,
         19,
         0,
         5,
         "You have beaten Beast 1950!!!"},
        {"no deep hunt at level 17", gate, 17, 15, {}, "EDRR", 15, 0, 0, 5, nullptr},
        {"a hunt on Death Island",
         dback,
         11,
         15,
         {NO_ENCOUNTER, 0, 4},
         "HA R",
         14,
         311,
         0,
         5,
         "You have beaten Beast 3550!!!"},
        {"neither deep hunt nor quick heal on Death Island",
         dback,
         11,
         15,
         {},
         "DQR",
         15,
         0,
         0,
         5,
         nullptr},
        {"a hunt in the UnderWorld",
         under,
         20,
         15,
         {NO_ENCOUNTER, 0, 4},
         "HA R",
         14,
         4000,
         0,
         5,
         "You have beaten Beast 4000!!!"},
        {"no healer, deep hunt or quick heal in the UnderWorld",
         under,
         20,
         15,
         {},
         "VDQR",
         15,
         0,
         0,
         5,
         nullptr},
    };
    // SCOPED_TRACE labels every failure below with the case's text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        DMK.level = c.level;
        DMK.fights = c.fights;
        Run(c.place, c.rolls, c.keys);
        // The listed draws are exactly the ones the place made, no more and no fewer.
        EXPECT_EQ(dice::ScriptedRollsLeft(), 0u) << "every forced draw is made";
        EXPECT_EQ(+DMK.fights, c.fights_after);
        EXPECT_EQ(+DMK.experience, c.experience_after);
        EXPECT_EQ(+DMK.artifact, c.artifact_after);
        EXPECT_EQ(+DMK.hitpoints, c.hitpoints_after);
        EXPECT_EQ(+DMK.level, c.level) << "the deep hunt leaves the level as it was";
        std::string sent = Sent();
        if (c.shown)
            EXPECT_NE(sent.find(c.shown), std::string::npos) << sent;
        else
            EXPECT_EQ(sent.find("<move along>"), std::string::npos) << "nothing asked a key";
        play stored{};
        ASSERT_TRUE(RosterRead(0, stored));
        // The fight count reaches the roster, so a fight spent in memory is also spent on file.
        EXPECT_EQ(+stored.fights, c.fights_after) << "saved at the next pass of the area";
        TearDown();
    }
}

// The menu items are matched from their second letter on. The totals line is matched with its
// colour codes: 0;1;37;40 is bright white on black for each number, and 0;37;40 is plain white for
// the text between.
TEST_F(HuntTest, AreaMenusShowTheFightsAndArtifactsLeft) {
    DMK.fights = 12;
    DMK.artifact = 3;
    Run(gate, {}, "ERR");
    std::string sent = Sent();
    for (const char* item :
         {"unt in forest.", "isit Healers.", "amp in forest.", "our Stats.", "eturn to gate."})
        EXPECT_NE(sent.find(item), std::string::npos) << item;
    EXPECT_NE(
        sent.find(
            "\n\rArea fights : \x1b[0;1;37;40m12\x1b[0;37;40m     Artifacts : \x1b[0;1;37;40m3\n"),
        std::string::npos)
        << sent;
}

// The quick heal buys the missing points, or as many as the coins pay for. At 9 a point, 30 coins
// buy 3 points and leave 3. Eight coins buy none, but the message still shows. Level 10 costs 99 a
// point: 1000 coins buy 10 and leave 10. Level 19 pays 72000 for 400 points, which is 180 a point.
// At full hit points or with no coins, nothing is sent at all.
TEST_F(HuntTest, QuickHeal) {
    struct Case {
        int16_t level;
        int32_t hitpoints, maxhitpoints;
        uint32_t coins;
        const char* healed;  // the message, or nullptr for none at all
        int32_t hitpoints_after;
        uint32_t coins_after;
    } cases[] = {
        {0, 5, 10, 100, "You are healed for 5 hit points...", 10, 55},     // 9 a point
        {0, 5, 10, 30, "You are healed for 3 hit points...", 8, 3},        // what the coins pay
        {0, 5, 10, 8, "You are healed for 0 hit points...", 5, 8},         // not one point
        {10, 1, 50, 1000, "You are healed for 10 hit points...", 11, 10},  // 99 a point
        {19, 0, 400, 4000000000u, "You are healed for 400 hit points...", 400, 3999928000u},
        {0, 10, 10, 100, nullptr, 10, 100},  // at full hit points
        {0, 5, 10, 0, nullptr, 5, 0},        // without coins
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " " + std::to_string(c.hitpoints));
        SetUp();
        DMK.level = c.level;
        DMK.hitpoints = c.hitpoints, DMK.maxhitpoints = c.maxhitpoints;
        DMK.coins = c.coins;
        // A space is typed only when a message is expected, because the message waits for a key
        // and Run requires every key to be read.
        Run(quick, {}, c.healed ? " " : "");
        EXPECT_EQ(+DMK.hitpoints, c.hitpoints_after);
        EXPECT_EQ(+DMK.coins, c.coins_after);
        std::string sent = Sent();
        if (c.healed)
            EXPECT_NE(sent.find(c.healed), std::string::npos) << sent;
        else
            EXPECT_EQ(sent, "");
        TearDown();
    }
}

// DONE is 1 only when a night is spent, and a tent night uses up one tent. Any cabin value serves;
// here CABIN_TUNDRA works in the forest. C without a cabin and T without a tent leave the camp
// menu up. Every case that reaches the menu leaves the warrior at the camp, even after R. Only
// "nothing to camp in" leaves him in the forest.
TEST_F(HuntTest, Camping) {
    struct Case {
        const char* what;
        int16_t tents, cabin;
        const char* keys;
        int16_t done, tents_after;
        Place where_after;  // in memory once camp() returns
        const char* shown;
    } cases[] = {
        {"nothing to camp in", 0, 0, " ", 0, 0, Place::FOREST, "You need something to camp in."},
        {"a night in a tent", 2, 0, "T ", 1, 1, Place::CAMP, "your tent and crawl inside"},
        {"a night in the cabin", 0, CABIN_TUNDRA, "C ", 1, 0, Place::CAMP,
         "bed to sleep until tomorrow."},
        {"no cabin to sleep in", 1, 0, "C ", 0, 1, Place::CAMP, "[T] Stay in tent."},
        {"no tent to sleep in", 0, CABIN_DESERT, "T ", 0, 0, Place::CAMP, "[C] Stay in cabin."},
        {"back to the area", 1, CABIN_FOREST, "R", 0, 1, Place::CAMP, "[R] Return to area."},
        {"stats, then back", 1, 0, "Y  ", 0, 1, Place::CAMP, "Brannoc, your command ? "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // Camping starts from the forest, so a where that stays FOREST shows the camp menu was
        // never reached.
        SetWhere(Place::FOREST);
        DMK.equipment[EQUIP_TENTS] = c.tents;
        DMK.equipment[EQUIP_CABIN] = c.cabin;
        Run(camp, {}, c.keys);
        EXPECT_EQ(+DONE, c.done);
        EXPECT_EQ(+DMK.equipment[EQUIP_TENTS], c.tents_after);
        EXPECT_STREQ(DMK.where, PlaceText(c.where_after));
        std::string sent = Sent();
        EXPECT_NE(sent.find(c.shown), std::string::npos) << sent;
        play stored{};
        ASSERT_TRUE(RosterRead(0, stored));
        // The roster is checked for the camp only in cases that reached the camp menu.
        if (c.where_after == Place::CAMP) {
            EXPECT_STREQ(stored.where, PlaceText(Place::CAMP))
                << "the camp is saved before the night";
        }
        TearDown();
    }
}

// The cabin serves wherever the warrior camps, the UnderWorld too, and the day ends.
TEST_F(HuntTest, TheCabinServesInTheUnderWorld) {
    DMK.level = 20;
    DMK.equipment[EQUIP_CABIN] = CABIN_FOREST;
    // The first C opens the camp from the UnderWorld's menu, the second picks the cabin, and the
    // space answers the night's message.
    Run(under, {}, "CC ");
    EXPECT_EQ(+DONE, 1);
    EXPECT_STREQ(DMK.where, PlaceText(Place::CAMP));
    std::string sent = Sent();
    // 32 in the escape code is green text on the black background.
    EXPECT_NE(sent.find("\x1b[0;32;40m\n\rArea fights : "), std::string::npos)
        << "the UnderWorld's labels are green";
}

// EntranceOf maps a menu and a key to the function that runs the area, so the comparisons are
// against function addresses.
TEST(HuntEntrances, TheTownLeadsToTheGateAndDeathIslandTheKeepToTheUnderWorld) {
    EXPECT_EQ(EntranceOf(TOWN, 'G'), &gate);
    EXPECT_EQ(EntranceOf(TOWN, 'D'), &dback);
    EXPECT_EQ(EntranceOf(KEEP, 'E'), &under);
}

}  // namespace
