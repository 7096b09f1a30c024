// Several nodes on one game directory made from the default world: while another program
// holds the roster, the nodes count down on the sysop's screen and go on once it is free.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>

#include "game/multinode/presence.h"
#include "game/store/roster.h"
#include "game/store/share.h"
#include "tests/harness/gamedir.h"
#include "tests/harness/session.h"

namespace {

using harness::GameDir;
using harness::Session;

// A caller on node `node`, whose board writes its drop file in a folder of its own.
std::unique_ptr<Session> Call(const GameDir& dir, int node, const char* name) {
    std::string drop = "node" + std::to_string(node);
    harness::Caller caller;
    caller.name = name;
    caller.node = node;
    dir.write(drop + "/BOARD.TXT", "node " + std::to_string(node) + "\n");
    dir.write_door_sys(caller, dir.file(drop));
    harness::DoorConfig config;
    config.drop_dir = dir.file(drop);
    harness::Options options;
    options.program = harness::dmk2_program();
    options.args = {dir.write_config(config, "NODE" + std::to_string(node) + ".CFG")};
    options.link = harness::Link::Socket;
    options.console = true;
    // Cosmetic delays a tenth of their length; the wait for a shared file stays real.
    options.env = {{"FELLGARD_DELAY_SCALE", "0.1"}};
    return std::make_unique<Session>(dir, options);
}

// Runs a block with the game directory as the working directory, as a node does.
struct InDir {
    std::string before;
    explicit InDir(const std::string& path) {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd)) before = cwd;
        EXPECT_EQ(chdir(path.c_str()), 0);
    }
    ~InDir() { EXPECT_EQ(chdir(before.c_str()), 0); }
};

}  // namespace

TEST(Nodes, WaitForTheRosterHeldElsewhereAndGoOn) {
    GameDir dir;
    ASSERT_TRUE(harness::MakeDefaultTown(dir));
    // Another program holds the roster exclusively, as a node writing it does.
    int held = open(dir.file("PEOPLE.DAT").c_str(), O_RDWR);
    ASSERT_GE(held, 0);
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(fcntl(held, F_OFD_SETLK, &lock), 0);

    auto first = Call(dir, 1, "Ada Stone");
    auto second = Call(dir, 2, "Bo Reed");
    for (Session* door : {first.get(), second.get()}) {
        ASSERT_TRUE(door->wait_for("<move along>")) << door->describe();
        door->type(" ");
        ASSERT_TRUE(door->wait_for("[Q]uit back to BBS.")) << door->describe();
        door->type("E");
    }
    for (Session* door : {first.get(), second.get()}) {
        ASSERT_TRUE(door->wait_for_console("Waiting for Read access to PEOPLE.DAT..."))
            << door->describe();
        // The countdown is the sysop's alone: the caller never sees it.
        EXPECT_EQ(door->raw().find("Waiting for"), std::string::npos);
    }
    close(held);

    // The second caller types an over-long name with an escape sequence in it: the line
    // keeps 15 characters and the roster keeps none of the control characters.
    const std::string names[] = {"Ashwin", "Brannoc\x1b[31m" + std::string(200, 'X')};
    int n = 0;
    for (Session* door : {first.get(), second.get()}) {
        ASSERT_TRUE(door->wait_for("What would you like to be called ->")) << door->describe();
        door->type(names[n++] + "\r");
        ASSERT_TRUE(door->wait_for("You want to be known as")) << door->describe();
        door->type("y");
    }
    for (Session* door : {first.get(), second.get()}) {
        for (const char* text : {"Good hunting.", "Fellgard happenings"}) {
            ASSERT_TRUE(door->wait_for(text)) << door->describe();
            door->type(" ");
        }
        ASSERT_TRUE(door->wait_for("Your command")) << door->describe();
    }
    // Both are on line. The second node dies without its exit handler: its presence file
    // stays behind, but nobody holds it any more, so its warrior is off line.
    {
        InDir here(dir.path());
        EXPECT_EQ(online(5), 1);
        EXPECT_EQ(online(6), 1);
        second->send_signal(SIGKILL);
        EXPECT_EQ(second->wait_exit(), 128 + SIGKILL);
        int dead = dir.read("5.MUL").starts_with("Ashwin\n") ? 6 : 5;
        EXPECT_TRUE(dir.exists(std::to_string(dead) + ".MUL"));
        EXPECT_EQ(online(dead), 0);
        EXPECT_EQ(online(11 - dead), 1);
    }
    first->hangup();
    EXPECT_EQ(first->wait_exit(), 0) << first->describe();
    // Both warriors joined the town, each in a slot of his own.
    std::string roster = dir.read("PEOPLE.DAT");
    EXPECT_EQ(roster.size(), 7u * 309u);
    EXPECT_NE(roster.find("Ashwin"), std::string::npos);
    EXPECT_NE(roster.find(std::string("Brannoc[31mXXX") + '\0'), std::string::npos);
    EXPECT_EQ(roster.find('\x1b'), std::string::npos);
}

// A page is left only for the warrior still on line under the name it was meant for: not
// for one who left (his presence file stale or gone), nor for a newcomer who took his
// record number meanwhile; pages already waiting stay as they are.
TEST(Nodes, APageIsLeftOnlyForTheWarriorItWasMeantFor) {
    struct Case {
        const char* what;
        bool held;                // a running node holds 1.MUL
        const char* roster_name;  // record 1's name in the roster now
        const char* waiting;      // 1.PGE before the page, nullptr: none
        bool left;                // the page was left
        const char* after;        // 1.PGE afterwards, nullptr: none
    };
    const std::string page = "a page\n";
    const Case cases[] = {
        {"on line", true, "Bramwell", "old\n", true, "old\na page\n"},
        {"a newcomer on his number", true, "Newcomer", nullptr, false, nullptr},
        {"his node died", false, "Bramwell", nullptr, false, nullptr},
        {"left, pages waiting", false, "Bramwell", "old\n", false, "old\n"},
    };
    for (const Case& c : cases) {
        GameDir dir;
        play residents[2];
        NewWarrior(residents[0], 0, "Test Caller", "Brakka", "Lantern Hill");
        NewWarrior(residents[1], 1, "Second Caller", c.roster_name, "Lantern Hill");
        dir.write("PEOPLE.DAT", residents, sizeof residents);
        dir.write("1.MUL", "Bramwell");
        if (c.waiting) dir.write("1.PGE", c.waiting);
        InDir in(dir.path());
        SharedFile presence;
        if (c.held) presence = ShareOpen("1.MUL", OPEN_READ, SHARE_DENYWRITE);
        EXPECT_EQ(LeavePage(1, "Bramwell", page), c.left) << c.what;
        if (c.after)
            EXPECT_EQ(dir.read("1.PGE"), c.after) << c.what;
        else
            EXPECT_FALSE(dir.exists("1.PGE")) << c.what;
    }
}
