// The gypsy and the casino as a caller of the real dmk2 meets them: the gypsy comes on the
// town's menu by chance and trades two artifacts, the casino is reached from the wharf and
// its games change the warrior's coins and the day's count in the roster.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "game/store/random.h"
#include "game/store/records.h"
#include "game/store/roster.h"
#include "tests/game/steps.h"
#include "tests/harness/gamedir.h"
#include "tests/harness/session.h"

namespace {

using harness::GameDir;
using harness::Session;

constexpr int kWarrior = 5;  // after the initializer's five residents
constexpr unsigned kSeed = 7;

// A town made by the initializer, with Brannoc of level 4 added, last seen yesterday.
void MakeTown(GameDir& dir, int16_t artifacts) {
    ASSERT_TRUE(harness::MakeDefaultTown(dir));
    play warrior{};
    NewWarrior(warrior, kWarrior, "Test Caller", "Brannoc", "Lantern Hill");
    warrior.level = 4;
    warrior.coins = 1000;
    warrior.luck = 5;
    warrior.artifact = artifacts;
    DateDaysAgo(warrior, 1);
    std::string roster = dir.read("PEOPLE.DAT");
    ASSERT_EQ(roster.size(), kWarrior * sizeof(play));
    roster.append(reinterpret_cast<const char*>(&warrior), sizeof warrior);
    dir.write("PEOPLE.DAT", roster);
}

play Stored(GameDir& dir) {
    play stored{};
    std::string after = dir.read("PEOPLE.DAT");
    if (after.size() >= (kWarrior + 1) * sizeof(play))
        std::memcpy(&stored, after.data() + kWarrior * sizeof(play), sizeof stored);
    return stored;
}

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        count++;
    return count;
}

// From the town's menu of the world's own menu file back to the board.
void LeaveTown(Session& door) {
    STEP(door, "Cobbled streets", "Q");
    STEP(door, "what is your decision? (Y/N)", "Y");
    STEP(door, "you alone control your destiny!", " ");
    EXPECT_EQ(door.wait_exit(), 0) << door.describe();
}

// The digit a slot machine's wheel shows at column `col` of row 7.
int Wheel(const Session& door, int col) {
    return door.screen().cell(7, col).ch - '0';
}

TEST(GamesScenario, TheCasinoOnTheWharf) {
    GameDir dir;
    MakeTown(dir, 0);
    // The casino seeds its dice again on entry: from the fixed seed, the pickpockets'
    // draw after N misses, and Number Guess thinks of this number.
    dice::RandomSeed(kSeed);
    ASSERT_NE(dice::random(50), 13);
    int number = dice::random(100);
    ASSERT_NE(dice::random(50), 13) << "the pickpockets' draw after S";

    harness::Options options = Dmk2Options(dir);
    options.seed = kSeed;
    Session door(dir, options);
    ENTER_TOWN(door);
    STEP(door, "Cobbled streets", "W");
    STEP(door, "Gulls, tar", "C");
    STEP(door, "[R]eturn to the Wharf.", "N");
    STEP(door, "How much you want to wager?", "100\r");
    STEP(door, "You get 5 guesses", std::to_string(number) + "\r");
    STEP(door, "You are correct! The number was " + std::to_string(number) + ".", " ");
    STEP(door, "[R]eturn to the Wharf.", "S");
    ASSERT_TRUE(door.wait_for(" SPACE TO PULL ")) << door.describe();
    ASSERT_TRUE(door.wait_for("Coins=1100")) << door.describe();
    EXPECT_TRUE(door.screen().row(3).starts_with("The Slot Machine costs 25 per pull."));
    EXPECT_EQ(door.screen().cell(7, 10).ch, '0');
    EXPECT_EQ(door.screen().cell(7, 20).ch, '0');
    EXPECT_EQ(door.screen().cell(7, 30).ch, '0');
    door.type(" ");
    ASSERT_TRUE(door.wait_until(
        [&] {
            std::string result = door.screen().row(9);
            return result.find("winner.") != std::string::npos ||
                   result.find("coins!") != std::string::npos;
        },
        "the pull's result"))
        << door.describe();
    bool won = Wheel(door, 10) == Wheel(door, 20) && Wheel(door, 20) == Wheel(door, 30);
    uint32_t coins = 1100 - 25 + (won ? 5000 : 0);
    ASSERT_TRUE(door.wait_for("Coins=" + std::to_string(coins))) << door.describe();
    door.type("x");
    STEP(door, "[R]eturn to the Wharf.", "R");
    STEP(door, "Gulls, tar", "R");
    LeaveTown(door);

    play stored = Stored(dir);
    EXPECT_EQ(+stored.coins, coins);
    EXPECT_EQ(+stored.flags[FLAG_CASINO], 2) << "one game and one pull";
}

TEST(GamesScenario, TheGypsyComesOnTheTownsMenu) {
    GameDir dir;
    MakeTown(dir, 2);
    harness::Options options = Dmk2Options(dir);
    options.gypsy = true;
    Session door(dir, options);
    ENTER_TOWN(door);
    // A key the town does not use shows its menu again: the gypsy comes on about one menu
    // in fifteen, so a few hundred menus bring him all but surely.
    const std::string kMenu = "Cobbled streets";
    ASSERT_TRUE(door.wait_until(
        [&] {
            return Count(door.raw(), kMenu) > 0 || door.screen().contains("Gypsy chance meeting");
        },
        "the town's menu"))
        << door.describe();
    for (int pass = 0; pass < 400 && !door.screen().contains("Gypsy chance meeting"); pass++) {
        size_t menus = Count(door.raw(), kMenu);
        door.type("1");
        ASSERT_TRUE(door.wait_until(
            [&] {
                return Count(door.raw(), kMenu) > menus ||
                       door.screen().contains("Gypsy chance meeting");
            },
            "the next menu"))
            << door.describe();
    }
    STEP(door, "have any artifacts to do some dealing ?", "Y");
    STEP(door, "[N] NO WAY!!!", "L");
    std::string offer = door.screen().text();
    size_t at = offer.find("[L] or Luck by......... ");
    ASSERT_NE(at, std::string::npos) << door.describe();
    int luck = std::atoi(offer.c_str() + at + std::strlen("[L] or Luck by......... "));
    STEP(door, "Thanks for dealing, see ya around...", " ");
    LeaveTown(door);

    play stored = Stored(dir);
    EXPECT_EQ(+stored.artifact, 0);
    EXPECT_EQ(+stored.luck, 5 + luck);
    EXPECT_EQ(+stored.flags[FLAG_GYPSY], 1) << "no more gypsy today";
}

}  // namespace
