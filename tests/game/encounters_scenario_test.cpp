// The street search of the wharf as a caller of the real dmk2 meets it: S, which the
// wharf's menu does not show, turns up a find from the town's FIND.LST, and the warrior
// goes on from the wharf's menu with his record as it was.
#include <gtest/gtest.h>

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
// A seed whose first street search misses the street women, the pouch, both enhancers,
// the dog and the pickpockets, and so turns up a find.
constexpr const char* kFindSeed = "1";

TEST(EncountersScenario, TheWharfsStreetsAreSearchedWithS) {
    GameDir dir;
    ASSERT_TRUE(harness::MakeDefaultTown(dir));
    std::string finds;
    for (int n = 0; n < 20; n++) finds += "Rusty Spoon\r\n";
    dir.write("FIND.LST", finds);
    play warrior{};
    NewWarrior(warrior, kWarrior, "Test Caller", "Brannoc", "Lantern Hill");
    warrior.level = 1;
    warrior.coins = 300;
    warrior.luck = 0;
    DateDaysAgo(warrior, 1);
    std::string roster = dir.read("PEOPLE.DAT");
    ASSERT_EQ(roster.size(), kWarrior * sizeof(play));
    roster.append(reinterpret_cast<const char*>(&warrior), sizeof warrior);
    dir.write("PEOPLE.DAT", roster);

    harness::Options options = Dmk2Options(dir);
    options.env.push_back({"FELLGARD_SEED", kFindSeed});
    Session door(dir, options);
    ENTER_TOWN(door);
    STEP(door, "Cobbled streets", "W");
    STEP(door, "Gulls, tar", "S");
    ASSERT_TRUE(door.wait_for("You found a Rusty Spoon. Not much use so you discard it."))
        << door.describe();
    door.type(" ");
    ASSERT_TRUE(door.wait_for("Gulls, tar")) << door.describe();
    STEP(door, "Gulls, tar", "R");
    STEP(door, "Cobbled streets", "Q");
    STEP(door, "what is your decision? (Y/N)", "Y");
    STEP(door, "you alone control your destiny!", " ");
    EXPECT_EQ(door.wait_exit(), 0) << door.describe();

    play stored{};
    std::string after = dir.read("PEOPLE.DAT");
    ASSERT_GE(after.size(), (kWarrior + 1) * sizeof(play));
    std::memcpy(&stored, after.data() + kWarrior * sizeof(play), sizeof stored);
    EXPECT_EQ(+stored.coins, 300u);
    EXPECT_STREQ(stored.weapon, warrior.weapon);
}

}  // namespace
