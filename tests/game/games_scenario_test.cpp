// The gypsy as a caller of the real dmk2 meets him: he comes on the town's menu by chance
// and trades two artifacts for one improvement, kept in the roster.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "game/core/records.h"
#include "game/core/roster.h"
#include "tests/game/steps.h"
#include "tests/harness/gamedir.h"
#include "tests/harness/session.h"

namespace {

using harness::GameDir;
using harness::Session;

constexpr int kWarrior = 5;  // after the initializer's five residents

// A town made by the initializer, with Brannoc of level 4 added, last seen yesterday.
void MakeTown(GameDir& dir, int16_t artifacts) {
    std::string setup = "cp " FELLGARD_BUILD_DIR "/world/* '" + dir.path() + "' && cd '" +
                        dir.path() + "' && " FELLGARD_BUILD_DIR "/tools/dmkinit/dmkinit >/dev/null";
    ASSERT_EQ(system(setup.c_str()), 0);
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
    EXPECT_EQ(stored.flags[FLAG_GYPSY], 1) << "no more gypsy today";
}

}  // namespace
