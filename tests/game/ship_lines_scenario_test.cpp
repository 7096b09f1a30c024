// The dock's ships on every kind of line a board hands over: the ship's program reads the
// caller's key and answers on the caller's own line (on the door's own telnet, through the
// door's relay), and the game has the line back afterwards. A program that never ends is
// stopped when the caller's time runs out or he hangs up.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <memory>
#include <string>

#include "game/store/records.h"
#include "game/store/roster.h"
#include "tests/game/steps.h"
#include "tests/game/travel_fixture.h"
#include "tests/harness/gamedir.h"
#include "tests/harness/session.h"

namespace {

using harness::Link;
using harness::Session;

constexpr const char* kShipQuestion = "Which ship do you wish to board?";

// Brannoc with 5000 coins, who last played yesterday.
void WithPurse(play& warrior) {
    warrior.level = 1;
    warrior.coins = 5000;
}

// The default world, Brannoc in it, and two ships.
struct ShipTown : travel::Board {
    ShipTown() : travel::Board("Brannoc", 0, WithPurse) {
        dir.write("SHIP.LST", "Key Reader\nLong Voyage\n");
        dir.write("DOOR1.BAT",
                  "printf 'Press a key: '\n"
                  "key=$(dd bs=1 count=1 2>/dev/null)\n"
                  "printf '\\r\\nHeard %s.\\r\\n' \"$key\"\n");
        dir.write("DOOR2.BAT", "printf 'Setting sail...'\nsleep 3600\n");
    }

    std::unique_ptr<Session> call(Link link) {
        harness::Options options = Dmk2Options(dir);
        options.link = link;
        return std::make_unique<Session>(dir, options);
    }
};

// From the welcome menu down to the dock's question.
void ToTheDock(Session& door) {
    ENTER_TOWN(door);
    STEP(door, "Cobbled streets", "W");
    STEP(door, "Gulls, tar", "D");
    ASSERT_TRUE(door.wait_for(kShipQuestion)) << door.describe();
}

// Waits until the dock asks again after `mark` bytes of the line.
testing::AssertionResult BackAtDock(Session& door, size_t mark) {
    return door.wait_until(
        [&] { return door.raw().find(kShipQuestion, mark) != std::string::npos; }, kShipQuestion);
}

class ShipLines : public testing::TestWithParam<Link> {};

TEST_P(ShipLines, AKeyAndBackAtTheDock) {
    ShipTown town;
    auto door = town.call(GetParam());
    ToTheDock(*door);

    door->type("1\r");
    STEP(*door, "Press a key:", "k");
    size_t mark = door->raw().size();
    ASSERT_TRUE(door->wait_until([&] { return door->raw().find("Heard k.") != std::string::npos; },
                                 "the ship's answer"))
        << door->describe();
    ASSERT_TRUE(BackAtDock(*door, mark)) << door->describe();

    // The game's own keys work again: back to the wharf and into the town.
    door->type("0\r");
    STEP(*door, "Gulls, tar", "R");
    ASSERT_TRUE(door->wait_for("Cobbled streets")) << door->describe();
    play record = town.stored();
    EXPECT_STREQ(record.where, "Town Proper");
    EXPECT_EQ(+record.coins, 5000u);
    door->hangup();
    EXPECT_EQ(door->wait_exit(), 0) << door->describe();
}

// A voyage that never ends while the caller hangs up: the door stops the program and the
// call ends, whether or not the program reads the line.
TEST_P(ShipLines, AHangUpDuringALongVoyageEndsIt) {
    ShipTown town;
    auto door = town.call(GetParam());
    ToTheDock(*door);
    door->type("2\r");
    ASSERT_TRUE(door->wait_for("Setting sail...")) << door->describe();
    door->hangup();
    EXPECT_EQ(door->wait_exit(), 0) << door->describe();
    EXPECT_STREQ(town.stored().where, "Dock");
}

INSTANTIATE_TEST_SUITE_P(EveryLine, ShipLines,
                         testing::Values(Link::Stdio, Link::Socket, Link::Telnet, Link::Tty),
                         LinkTestName);

// The caller's time runs out while the voyage goes on: the program is stopped, and the
// call ends as any call whose time is up.
TEST(ShipVoyage, EndsWithTheCallersTime) {
    ShipTown town;
    auto door = town.call(Link::Telnet);
    ToTheDock(*door);
    door->type("2\r");
    ASSERT_TRUE(door->wait_for("Setting sail...")) << door->describe();
    door->advance_clock(61 * 60);
    ASSERT_TRUE(door->wait_for("Sorry, your time has expired!")) << door->describe();
    EXPECT_EQ(door->wait_exit(), 0) << door->describe();
}

}  // namespace
