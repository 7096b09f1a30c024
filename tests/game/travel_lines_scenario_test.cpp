// A warrior travels between two boards over a real Z-modem: the caller's terminal runs
// lrzsz's rz to take his warrior home at the end of a play on one board, and its sz to
// bring him to the other board at the welcome menu, on every kind of line a board hands
// over (on the door's own telnet through the door's relay). Two nodes downloading at the
// same moment each send their own warrior.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "game/store/records.h"
#include "game/store/roster.h"
#include "game/store/transfer.h"
#include "tests/game/steps.h"
#include "tests/game/travel_fixture.h"
#include "tests/harness/gamedir.h"
#include "tests/harness/session.h"

namespace {

using harness::GameDir;
using harness::Link;
using harness::Session;
using travel::Board;

constexpr const char* kDownloadNow = "please start your Z-modem Download now...";
constexpr const char* kUploadNow = "Please start your Z-modem upload of DMK2.PLY now...";

// The world's own transfer scripts, lrzsz's sz and rz, for ports 0 and 1.
void WithSampleScripts(const Board& board) {
    for (const char* name : {"EXPORT0.BAT", "EXPORT1.BAT", "IMPORT0.BAT", "IMPORT1.BAT"})
        board.sample_script(name);
}

// A seasoned warrior who last played yesterday: what travels must be more than a
// newcomer's.
void Seasoned(play& warrior) {
    warrior.level = 7;
    warrior.experience = 23456;
    warrior.coins = 4321;
    warrior.coinbank = 98765;
    warrior.maxhitpoints = 140;
    warrior.hitpoints = 120;
}

std::unique_ptr<Session> Call(Board& board, Link link) {
    harness::Options options = Dmk2Options(board.dir);
    options.link = link;
    return std::make_unique<Session>(board.dir, options);
}

// From the town menu through the quit dialogue to the download, taken by the caller's
// terminal in `home`; the call then ends.
void Download(Session& door, const GameDir& home) {
    STEP(door, "Cobbled streets", "Q");
    STEP(door, "what is your decision? (Y/N)", "Y");
    STEP(door, "Do you wish to download your player? [Y/N]", "Y");
    ASSERT_TRUE(door.wait_for(kDownloadNow)) << door.describe();
    EXPECT_EQ(door.exchange({"rz", "-q", "-y"}, home.path(), kDownloadNow), 0) << door.describe();
    STEP(door, "you alone control your destiny!", " ");
    EXPECT_EQ(door.wait_exit(), 0) << door.describe();
}

class TravelLines : public testing::TestWithParam<Link> {};

TEST_P(TravelLines, AWarriorGoesHomeAndArrivesOnAnotherBoard) {
    Board from("Brannoc", 0, Seasoned), to("Brannoc", 2);
    GameDir home;  // the caller's own machine
    WithSampleScripts(from);
    WithSampleScripts(to);

    auto leaving = Call(from, GetParam());
    ENTER_TOWN(*leaving);
    Download(*leaving, home);
    play left = from.stored();
    transfer papers = TransferFrom(left);
    std::string expected(reinterpret_cast<const char*>(&papers), sizeof papers);
    EXPECT_TRUE(home.read("DMK2.PLY") == expected) << "the papers differ from the warrior";
    EXPECT_FALSE(from.dir.exists("NODE1/DMK2.PLY"));

    auto arriving = Call(to, GetParam());
    STEP(*arriving, "<move along>", " ");
    STEP(*arriving, "[Q]uit back to BBS.", "U");
    STEP(*arriving, "Do you have the file DMK2.PLY?", "Y");
    ASSERT_TRUE(arriving->wait_for(kUploadNow)) << arriving->describe();
    EXPECT_EQ(arriving->exchange({"sz", "-q", "DMK2.PLY"}, home.path(), kUploadNow), 0)
        << arriving->describe();
    // He played today on the board he came from: he goes on with that day here.
    STEP(*arriving, "you have already been here today", " ");
    STEP(*arriving, "Fellgard happenings", " ");
    ASSERT_TRUE(arriving->wait_for("Cobbled streets")) << arriving->describe();
    play arrived = to.stored();
    EXPECT_EQ(+arrived.record, to.record);
    EXPECT_STREQ(arrived.name, "Brannoc");
    EXPECT_EQ(+arrived.level, 7);
    EXPECT_EQ(+arrived.experience, 23456u);
    EXPECT_EQ(+arrived.coinbank, 98765u);
    arriving->hangup();
    EXPECT_EQ(arriving->wait_exit(), 0) << arriving->describe();
}

INSTANTIATE_TEST_SUITE_P(EveryLine, TravelLines,
                         testing::Values(Link::Stdio, Link::Socket, Link::Telnet, Link::Tty),
                         LinkTestName);

// Two callers on two nodes of one board take their warriors home at the same moment: each
// terminal receives its own warrior, and neither node leaves a file behind.
TEST(TravelNodes, TwoDownloadsAtOnceEachSendTheirOwn) {
    Board board("Brannoc", 1);  // resident 5 is "Filler5", whose caller is "Caller Filler5"
    GameDir home1, home2;
    WithSampleScripts(board);
    auto first = CallOnNode(board.dir, 1, travel::kCaller);
    auto other = CallOnNode(board.dir, 2, "Caller Filler5");
    for (Session* door : {first.get(), other.get()}) {
        ENTER_TOWN(*door);
        STEP(*door, "Cobbled streets", "Q");
        STEP(*door, "what is your decision? (Y/N)", "Y");
        ASSERT_TRUE(door->wait_for("Do you wish to download your player? [Y/N]"))
            << door->describe();
    }
    first->type("Y");
    other->type("Y");
    for (Session* door : {first.get(), other.get()})
        ASSERT_TRUE(door->wait_for(kDownloadNow)) << door->describe();
    int results[2] = {-1, -1};
    std::thread one([&] {
        results[0] = first->exchange({"rz", "-q", "-y"}, home1.path(), kDownloadNow);
    });
    std::thread two([&] {
        results[1] = other->exchange({"rz", "-q", "-y"}, home2.path(), kDownloadNow);
    });
    one.join();
    two.join();
    EXPECT_EQ(results[0], 0) << first->describe();
    EXPECT_EQ(results[1], 0) << other->describe();
    transfer mine{}, theirs{};
    ASSERT_EQ(home1.read("DMK2.PLY").size(), sizeof mine);
    ASSERT_EQ(home2.read("DMK2.PLY").size(), sizeof theirs);
    memcpy(&mine, home1.read("DMK2.PLY").data(), sizeof mine);
    memcpy(&theirs, home2.read("DMK2.PLY").data(), sizeof theirs);
    EXPECT_STREQ(mine.name, "Brannoc");
    EXPECT_STREQ(theirs.name, "Filler5");
    for (Session* door : {first.get(), other.get()}) {
        STEP(*door, "you alone control your destiny!", " ");
        EXPECT_EQ(door->wait_exit(), 0) << door->describe();
    }
    EXPECT_FALSE(board.dir.exists("NODE1/DMK2.PLY"));
    EXPECT_FALSE(board.dir.exists("NODE2/DMK2.PLY"));
}

}  // namespace
