// The hunting grounds as a caller of the real dmk2 sees them, on the default world: the
// gate's gear checks, a hunt in the forest, the quick heal, and a night in a tent that
// ends the day, with the wake-up at the camp on the next call.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "game/store/records.h"
#include "game/store/roster.h"
#include "tests/game/steps.h"
#include "tests/harness/gamedir.h"
#include "tests/harness/session.h"

namespace {

using harness::GameDir;
using harness::Session;

constexpr int kWarrior = 5;  // after the initializer's five residents
constexpr const char* kTownMenu = "Cobbled streets";
constexpr const char* kGateMenu = "Three roads lead into the wilds.";

// Quits from the default world's town menu.
#define LEAVE(door)                                            \
    do {                                                       \
        STEP(door, kTownMenu, "Q");                            \
        STEP(door, "what is your decision? (Y/N)", "Y");       \
        STEP(door, "you alone control your destiny!", " ");    \
        EXPECT_EQ((door).wait_exit(), 0) << (door).describe(); \
    } while (0)

// From the played-today screen and the news into the town menu.
#define ENTER_AGAIN(door)                            \
    do {                                             \
        STEP(door, "<move along>", " ");             \
        STEP(door, "[Q]uit back to BBS.", "E");      \
        STEP(door, "have come to your senses", " "); \
        STEP(door, "Fellgard happenings", " ");      \
    } while (0)

// The default world, its forest at level 0 held by a rat that cannot bite and falls to the
// first blow that lands, and Brannoc, who has already played today: 4 of his 10 hit
// points left, 100 coins, a canteen and one tent, and no parka.
struct HuntTown {
    GameDir dir;

    explicit HuntTown(int16_t level = 0) {
        EXPECT_TRUE(harness::MakeDefaultTown(dir));
        std::string enemies = dir.read("ENEMY.LST");
        enemy rat{};
        std::strcpy(rat.name, "Marsh Rat");
        std::strcpy(rat.weapon, "Gums");
        rat.hitpoint = 1;
        rat.coins = 5, rat.experience = 7;
        for (int slot = 1000; slot < 1000 + ENEMY_SLOTS; slot++)
            std::memcpy(&enemies[static_cast<size_t>(slot) * sizeof rat], &rat, sizeof rat);
        dir.write("ENEMY.LST", enemies);

        play warrior{};
        NewWarrior(warrior, kWarrior, "Test Caller", "Brannoc", "Lantern Hill");
        warrior.level = level;
        warrior.hitpoints = 4, warrior.maxhitpoints = 10;
        warrior.coins = 100;
        warrior.fights = 15;
        warrior.flags[0] = 1;  // the gypsy has been met today
        warrior.equipment[EQUIP_WATERSKIN] = 1;
        warrior.equipment[EQUIP_TENTS] = 1;
        DateDaysAgo(warrior, 0);
        std::string roster = dir.read("PEOPLE.DAT");
        EXPECT_EQ(roster.size(), kWarrior * sizeof(play));
        roster.append(reinterpret_cast<const char*>(&warrior), sizeof warrior);
        dir.write("PEOPLE.DAT", roster);
    }

    std::unique_ptr<Session> call() {
        harness::Options options = Dmk2Options(dir);
        options.seed = 5;
        return std::make_unique<Session>(dir, options);
    }

    play stored() const {
        play record{};
        std::string roster = dir.read("PEOPLE.DAT");
        if (roster.size() >= (kWarrior + 1) * sizeof(play))
            memcpy(&record, roster.data() + kWarrior * sizeof(play), sizeof record);
        return record;
    }
    void store(const play& record) const {
        std::string roster = dir.read("PEOPLE.DAT");
        roster.replace(kWarrior * sizeof(play), sizeof record,
                       reinterpret_cast<const char*>(&record), sizeof record);
        dir.write("PEOPLE.DAT", roster);
    }
};

TEST(HuntScenario, GearAHuntAndTheQuickHeal) {
    HuntTown town;
    auto door = town.call();
    ENTER_AGAIN(*door);

    // No parka: the tundra stays shut, and the gate's menu comes back.
    STEP(*door, kTownMenu, "G");
    STEP(*door, kGateMenu, "N");
    ASSERT_TRUE(door->wait_for("to hunt in IceWind Tundra.")) << door->describe();
    EXPECT_TRUE(door->screen().contains("Sorry you need to purchase a Parka"));
    EXPECT_STREQ(town.stored().where, "Front Gate");
    door->type(" ");

    // The canteen opens the desert.
    STEP(*door, kGateMenu, "W");
    ASSERT_TRUE(door->wait_for("[C]amp in desert.")) << door->describe();
    EXPECT_STREQ(town.stored().where, "RedSands Desert");
    door->type("R");

    // A hunt in the forest spends one area fight on the rat.
    STEP(*door, kGateMenu, "E");
    STEP(*door, "Area fights : 15     Artifacts : 0", "H");
    STEP(*door, "Your command Brannoc ?", "T");
    STEP(*door, "You receive 5 coins and 7 experience.", " ");
    ASSERT_TRUE(door->wait_for("Area fights : 14     Artifacts : 0")) << door->describe();
    play hunted = town.stored();
    EXPECT_EQ(+hunted.fights, 14);
    EXPECT_EQ(+hunted.coins, 105u);
    EXPECT_EQ(+hunted.experience, 17u);
    EXPECT_STREQ(hunted.where, "BlackWater Forest");

    // The quick heal: six points at 9 coins each.
    door->type("Q");
    STEP(*door, "You are healed for 6 hit points...", " ");
    // The message stands under the forest's menu; the record is written as it comes back.
    ASSERT_TRUE(door->wait_until([&] { return town.stored().hitpoints == 10; }, "the heal saved"))
        << door->describe();
    play healed = town.stored();
    EXPECT_EQ(+healed.hitpoints, 10);
    EXPECT_EQ(+healed.coins, 51u);

    // At full hit points the quick heal says nothing; the menu's key is read next.
    door->type("QR");
    STEP(*door, kGateMenu, "R");
    LEAVE(*door);
    EXPECT_EQ(+town.stored().coins, 51u);
}

TEST(HuntScenario, TheDoorToDeathIslandOpensAboveLevelTen) {
    for (int16_t level : {10, 11}) {
        SCOPED_TRACE(level);
        HuntTown town(level);
        auto door = town.call();
        ENTER_AGAIN(*door);
        // D, then the stats: from the island's menu, or straight from the town's.
        STEP(*door, kTownMenu, "DY");
        ASSERT_TRUE(door->wait_for("<move along>")) << door->describe();
        EXPECT_EQ(door->raw().find("unt on island.") != std::string::npos, level > 10);
        EXPECT_STREQ(town.stored().where, level > 10 ? "Death Island" : "Town Proper");
        door->type(level > 10 ? " R" : " ");
        LEAVE(*door);
        EXPECT_STREQ(town.stored().where, "Town Proper");
    }
}

TEST(HuntScenario, ANightInATentEndsTheDayAndHeWakesAtTheCamp) {
    HuntTown town;
    {
        auto door = town.call();
        ENTER_AGAIN(*door);
        STEP(*door, kTownMenu, "G");
        STEP(*door, kGateMenu, "E");
        STEP(*door, "[C]amp in forest.", "C");
        ASSERT_TRUE(door->wait_for("Brannoc, your command ?")) << door->describe();
        EXPECT_TRUE(door->screen().contains("[T] Stay in tent."));
        EXPECT_FALSE(door->screen().contains("[C] Stay in cabin."));
        EXPECT_STREQ(town.stored().where, "Camp");
        door->type("T");
        STEP(*door, "tomorrow.", " ");
        EXPECT_EQ(door->wait_exit(), 0) << door->describe();
    }
    play camped = town.stored();
    EXPECT_STREQ(camped.where, "Camp");
    EXPECT_EQ(+camped.equipment[EQUIP_TENTS], 0);

    // The next day he wakes where he slept and heads for town.
    DateDaysAgo(camped, 1);
    town.store(camped);
    auto door = town.call();
    ENTER_TOWN(*door);
    ASSERT_TRUE(door->wait_for("gather your things and head for town.")) << door->describe();
    EXPECT_TRUE(door->screen().contains("Brannoc, you wake up the Camp,"));
    door->type(" ");
    LEAVE(*door);
    play woke = town.stored();
    EXPECT_STREQ(woke.where, "Town Proper");
    EXPECT_EQ(+woke.fights, 15);
}

}  // namespace
