// A warrior on line while another program changes his stored record under the roster's
// lock, as another node's bank transfer, fight or upkeep does: the real dmk2 keeps those
// changes through its own writes, shows them, and a warrior killed meanwhile learns it.
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "game/store/records.h"
#include "game/store/roster.h"
#include "game/store/share.h"
#include "tests/game/steps.h"
#include "tests/harness/gamedir.h"
#include "tests/harness/session.h"

namespace {

using harness::GameDir;
using harness::Session;

constexpr int kCaller = 1;  // the record of the warrior on line

void ExitNow(int code) {
    _exit(code);
}
void NoNotice(const char*) {}
// A node holds the roster for microseconds: try again soon.
void ShortPause(int) {
    usleep(2000);
}

// A town of two residents; the caller's warrior last played yesterday, with 2 area
// fights left and 4 days played.
struct Town {
    GameDir dir;
    ShareHooks saved = share_hooks;
    std::string before;

    Town() {
        share_hooks = {NoNotice, ShortPause, ExitNow};
        WriteBareLists(dir);
        play residents[2];
        NewWarrior(residents[0], 0, "Computer1", "Quint", "Lantern Hill");
        NewWarrior(residents[1], kCaller, "Test Caller", "Brakka", "Lantern Hill");
        play& mine = residents[kCaller];
        mine.fights = 2;
        mine.flags[FLAG_DAYS] = 4;
        DateDaysAgo(mine, 1);
        dir.write("PEOPLE.DAT", residents, sizeof residents);
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd)) before = cwd;
        // The roster is reached as the nodes reach it, from the game directory.
        EXPECT_EQ(chdir(dir.path().c_str()), 0);
    }
    ~Town() {
        EXPECT_EQ(chdir(before.c_str()), 0);
        share_hooks = saved;
    }

    std::unique_ptr<Session> call() {
        harness::Caller caller;
        caller.name = "Test Caller";
        dir.write_door_sys(caller);
        harness::Options options;
        options.program = harness::dmk2_program();
        options.args = {dir.write_config()};
        // A node that finds the roster held tries again after 10 ms instead of a second.
        options.env = {{"FELLGARD_DELAY_SCALE", "0.01"}};
        return std::make_unique<Session>(dir, options);
    }

    play stored(int n = kCaller) const {
        std::string bytes = dir.read("PEOPLE.DAT");
        play p{};
        if (bytes.size() >= (n + 1) * sizeof p) std::memcpy(&p, &bytes[n * sizeof p], sizeof p);
        return p;
    }
};

// Another node's payment into the caller's record.
void Pay(uint32_t coins, uint32_t banked, uint32_t experience) {
    RosterUpdate(kCaller, [=](play& p) {
        p.coins += coins;
        p.coinbank += banked;
        p.experience += experience;
        return true;
    });
}

TEST(RecordMerge, ChangesOfAnotherNodeSurviveTheOwnersPasses) {
    Town town;
    auto door = town.call();
    ENTER_TOWN(*door);
    ASSERT_TRUE(door->wait_for("[Q]uit to BBS.")) << door->describe();
    Pay(1000, 500, 70);
    STEP(*door, "[Q]uit to BBS.", "P");
    ASSERT_TRUE(door->wait_for("[R]eturn to town.")) << door->describe();
    play stored = town.stored();
    EXPECT_EQ(+stored.coins, 1100u);
    EXPECT_EQ(+stored.coinbank, 500u);
    EXPECT_EQ(+stored.experience, 80u);
    EXPECT_STREQ(stored.where, "Post Office");
    // The node's screens show the merged record.
    door->type("Y");
    ASSERT_TRUE(door->wait_for("Artifacts")) << door->describe();
    for (const char* line : {"Experience : 80", "Coins      : 1100", "Banked     : 500"})
        EXPECT_TRUE(door->screen().contains(line)) << line << door->describe();
    door->type(" ");
    // Another payment after the first was merged: each counts once.
    Pay(5, 0, 0);
    STEP(*door, "[R]eturn to town.", "R");
    QUIT(*door);

    stored = town.stored();
    EXPECT_EQ(+stored.coins, 1105u);
    EXPECT_EQ(+stored.coinbank, 500u);
    EXPECT_EQ(+stored.experience, 80u);
    // The node's own changes: the new day's allowances and where he went.
    EXPECT_EQ(+stored.fights, 15);
    EXPECT_EQ(+stored.flags[FLAG_DAYS], 5);
    EXPECT_STREQ(stored.where, "Town Proper");
    EXPECT_EQ(+stored.alive, ALIVE_YES);
    EXPECT_EQ(+town.stored(0).coins, 100u);
}

// Payments from another process race the owner's passes through the town and the post
// office, which go on for as long as the payments do; each of his passes also follows
// one payment made between them.
TEST(RecordMerge, RacingPaymentsAllAddUp) {
    Town town;
    auto door = town.call();
    ENTER_TOWN(*door);
    ASSERT_TRUE(door->wait_for("[Q]uit to BBS.")) << door->describe();

    constexpr int kPayments = 300;
    pid_t payer = fork();
    if (payer == 0) {
        for (int i = 0; i < kPayments; ++i) {
            Pay(1, 2, 3);
            usleep(500);  // a payment now and then, not a flood
        }
        _exit(0);
    }
    int status = -1;
    int rounds = 0;
    for (bool paying = true; (paying || rounds < 5) && rounds < 2000; ++rounds) {
        STEP(*door, "[Q]uit to BBS.", "P");
        Pay(1, 2, 3);
        STEP(*door, "[R]eturn to town.", "R");
        if (paying && waitpid(payer, &status, WNOHANG) == payer) paying = false;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    QUIT(*door);

    uint32_t paid = kPayments + static_cast<uint32_t>(rounds);
    play stored = town.stored();
    EXPECT_EQ(+stored.coins, 100u + paid);
    EXPECT_EQ(+stored.coinbank, 2u * paid);
    EXPECT_EQ(+stored.experience, 10u + 3u * paid);
    EXPECT_EQ(+stored.fights, 15);
    EXPECT_EQ(+stored.flags[FLAG_DAYS], 5);
}

TEST(RecordMerge, AWarriorKilledElsewhereLearnsItAtHisNextPass) {
    Town town;
    auto door = town.call();
    ENTER_TOWN(*door);
    ASSERT_TRUE(door->wait_for("[Q]uit to BBS.")) << door->describe();
    // He lost a fight against a resident on another node.
    RosterUpdate(kCaller, [](play& p) {
        p.alive = ALIVE_DEAD;
        p.coins = 0;
        p.experience -= 2;
        CopyText(p.where, sizeof p.where, "Town Proper");
        return true;
    });
    STEP(*door, "[Q]uit to BBS.", "P");
    ASSERT_TRUE(door->wait_for("Try again tomorrow.")) << door->describe();
    EXPECT_TRUE(door->screen().contains("Brakka....but wait. You are dead.")) << door->describe();
    door->type(" ");
    EXPECT_EQ(door->wait_exit(), 0) << door->describe();
    EXPECT_EQ(door->raw().find("eturn to town."), std::string::npos);  // no post office
    play stored = town.stored();
    EXPECT_EQ(+stored.alive, ALIVE_DEAD);
    EXPECT_EQ(+stored.coins, 0u);
    EXPECT_EQ(+stored.experience, 8u);
    EXPECT_EQ(+stored.fights, 15);
    EXPECT_FALSE(town.dir.exists("1.MUL"));
}

}  // namespace
