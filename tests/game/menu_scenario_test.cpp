// The sysop's menu files and the stats screen as a caller of the real dmk2 sees them.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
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

// A game directory with the Overlord, the level names and one warrior who last played
// yesterday, so his call runs the day's reset and goes straight into town.
struct MenuTown {
    GameDir dir;

    // ENEMY.LST is all zero records except the Overlord's name. LEVEL.LST names level n "Title"
    // plus n, which the stats screen shows as Title0.
    MenuTown() {
        std::string enemies(static_cast<size_t>(ENEMY_COUNT) * sizeof(enemy), '\0');
        enemy overlord{};
        strcpy(overlord.name, "Morwen");
        memcpy(&enemies[static_cast<size_t>(ENEMY_OVERLORD) * sizeof(enemy)], &overlord,
               sizeof overlord);
        dir.write("ENEMY.LST", enemies);
        std::string levels;
        for (int n = 0; n < LEVEL_COUNT; n++) levels += "Title" + std::to_string(n) + "\n";
        dir.write_dos("LEVEL.LST", levels);

        play warrior{};
        NewWarrior(warrior, 0, "Test Caller", "Brannoc", "Lantern Hill");
        // Two tents and a forest cabin give the stats screen its equipment lines checked below.
        warrior.equipment[EQUIP_TENTS] = 2;
        warrior.equipment[EQUIP_CABIN] = CABIN_FOREST;
        DateDaysAgo(warrior, 1);
        dir.write("PEOPLE.DAT", &warrior, sizeof warrior);
    }

    // door.sys is written again for each call, and the program gets the config path as its only
    // argument.
    std::unique_ptr<Session> call() {
        dir.write_door_sys();
        harness::Options options;
        options.program = harness::dmk2_program();
        options.args = {dir.write_config()};
        return std::make_unique<Session>(dir, options);
    }
};

TEST(MenuScenario, AnsiTownMenuAndTheStatsScreen) {
    MenuTown town;
    // The mixed-case name must still be found. Its bold magenta text shows on the screen grid as
    // foreground 13.
    town.dir.write_dos("Main1.Ans", "\x1b[1;35mThe sysop's own town menu\n");
    auto door = town.call();
    ENTER_TOWN(*door);
    ASSERT_TRUE(door->wait_for("Your command Brannoc?")) << door->describe();
    EXPECT_EQ(door->screen().row(1).rfind("The sysop's own town menu", 0), 0u);
    EXPECT_EQ(door->screen().cell(1, 1).fg, 13);

    // Y opens the stats screen, and a space returns to the town prompt.
    door->type("Y");
    ASSERT_TRUE(door->wait_for("Cabin in BlackWater Forest")) << door->describe();
    const harness::Screen& screen = door->screen();
    EXPECT_EQ(screen.row(1).rfind("Brannoc, from Lantern Hill BBS your current stat's :", 0), 0u);
    EXPECT_EQ(screen.row(4).rfind("   Level      : Title0", 0), 0u);
    EXPECT_EQ(screen.cell(4, 4).fg, 2);
    EXPECT_EQ(screen.cell(4, 17).fg, 10);
    EXPECT_EQ(screen.row(3).substr(45, 9), "< Magic >");
    EXPECT_EQ(screen.row(10).substr(44, 18), "Tents on hand  : 2");
    EXPECT_EQ(screen.row(11).substr(44, 26), "Cabin in BlackWater Forest");
    door->type(" ");
    ASSERT_TRUE(door->wait_for("Your command Brannoc?")) << door->describe();
    // Quitting needs a Y confirmation and a key on the farewell before the program exits with 0.
    door->type("Q");
    STEP(*door, "what is your decision? (Y/N)", "Y");
    STEP(*door, "you alone control your destiny!", " ");
    EXPECT_EQ(door->wait_exit(), 0) << door->describe();
}

TEST(MenuScenario, CodedTownMenuAndItsMalformedCode) {
    MenuTown town;
    // "@X1F" gives white on blue (15 on 1), and "@0E@" gives yellow on black. "@Ez!" lacks its
    // closing at-sign, so the text stops there and the program exits with 2.
    town.dir.write_dos("MAIN1.BBS", "@X1FBlue banner@0E@ and yellow @Ez! broken\n");
    auto door = town.call();
    ENTER_TOWN(*door);
    ASSERT_TRUE(door->wait_for("Blue banner and yellow")) << door->describe();
    EXPECT_EQ(door->wait_exit(), 2) << door->describe();
    const harness::Screen& screen = door->screen();
    EXPECT_FALSE(screen.contains("broken"));
    // Column 13 is the 'a' of "and", the first cell after the second code.
    harness::Cell banner = screen.cell(1, 1), yellow = screen.cell(1, 13);
    EXPECT_EQ(banner.fg, 15);
    EXPECT_EQ(banner.bg, 1);
    EXPECT_EQ(yellow.fg, 14);
    EXPECT_EQ(yellow.bg, 0);
    // The exit handler ran: the ranking was rebuilt and the warrior saved in town.
    EXPECT_NE(town.dir.read("RANK.ANS").find("Brannoc"), std::string::npos);
    play saved{};
    memcpy(&saved, town.dir.read("PEOPLE.DAT").data(), sizeof saved);
    EXPECT_STREQ(saved.where, "Town Proper");
}

}  // namespace
