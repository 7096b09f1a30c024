// Three callers of the real dmk2 in the Visitor Center's chat on three nodes: each hears
// the others' lines as they are typed, never his own, short lines are dropped, and a
// caller who hangs up mid-chat ends his node, which no other node lists or writes to
// afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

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

constexpr const char* kChatPrompt = "Type /? for help, and /q to quit chatting.";

// From the town menu into the chat, past the list of who is in it.
#define TO_CHAT(door)                                                   \
    do {                                                                \
        STEP(door, "[Q]uit to BBS.", "R");                              \
        STEP(door, "[R]eturn to Town proper.", "V");                    \
        STEP(door, "[R]eturn to town.", "C");                           \
        ASSERT_TRUE((door).wait_for(kChatPrompt)) << (door).describe(); \
    } while (0)

struct ChatTown {
    GameDir dir;
    ChatTown() {
        WriteBareLists(dir);
        play residents[4];
        NewWarrior(residents[0], 0, "Computer1", "Quint", "Lantern Hill");
        NewWarrior(residents[1], 1, "Test Caller", "Brakka", "Lantern Hill");
        NewWarrior(residents[2], 2, "Second Caller", "Bramwell", "Lantern Hill");
        NewWarrior(residents[3], 3, "Third Caller", "Cedric", "Lantern Hill");
        for (play& resident : residents) DateDaysAgo(resident, 1);
        dir.write("PEOPLE.DAT", residents, sizeof residents);
    }
    bool exists(const char* name) const { return access(dir.file(name).c_str(), F_OK) == 0; }
};

}  // namespace

TEST(ChatScenario, ThreeNodesTalkAndOneHangsUpMidChat) {
    ChatTown town;
    auto brakka = CallOnNode(town.dir, 1, "Test Caller");
    auto bramwell = CallOnNode(town.dir, 2, "Second Caller");
    auto cedric = CallOnNode(town.dir, 3, "Third Caller");
    for (Session* door : {brakka.get(), bramwell.get(), cedric.get()}) ENTER_TOWN(*door);

    TO_CHAT(*brakka);
    STEP(*brakka, "<move along>", " ");
    TO_CHAT(*bramwell);
    ASSERT_TRUE(bramwell->wait_for("Bramwell.")) << bramwell->describe();
    EXPECT_TRUE(bramwell->screen().contains("Brakka.")) << bramwell->describe();
    bramwell->type(" ");
    ASSERT_TRUE(brakka->wait_for("Bramwell : Has entered chat.")) << brakka->describe();

    // A line of two characters is dropped; the next one arrives, and not on its typist's.
    brakka->type("hi\r");
    brakka->type("hello there\r");
    ASSERT_TRUE(bramwell->wait_for("Brakka : hello there")) << bramwell->describe();
    EXPECT_FALSE(bramwell->screen().contains("Brakka : hi\n")) << bramwell->describe();
    EXPECT_EQ(bramwell->raw().find("Brakka : hi\x1b"), std::string::npos);
    EXPECT_EQ(brakka->raw().find("Brakka : hello"), std::string::npos);

    TO_CHAT(*cedric);
    ASSERT_TRUE(cedric->wait_for("Cedric.")) << cedric->describe();
    ASSERT_TRUE(bramwell->wait_for("Cedric : Has entered chat.")) << bramwell->describe();
    ASSERT_TRUE(town.exists("3.ICH"));
    cedric->hangup();
    cedric->wait_exit();
    EXPECT_FALSE(town.exists("3.ICH"));
    EXPECT_FALSE(town.exists("3.MUL"));

    bramwell->type("anyone still here?\r");
    ASSERT_TRUE(brakka->wait_for("Bramwell : anyone still here?")) << brakka->describe();
    EXPECT_FALSE(town.exists("3.CHT")) << "nobody writes to the node that ended";

    bramwell->type("/Q\r");
    ASSERT_TRUE(brakka->wait_for("Bramwell : Has left chat.")) << brakka->describe();
    EXPECT_FALSE(town.exists("2.ICH"));
    EXPECT_FALSE(town.exists("2.CHT"));
    brakka->type("/q\r");
    for (Session* door : {brakka.get(), bramwell.get()}) {
        STEP(*door, "[R]eturn to town.", "R");
        STEP(*door, "[R]eturn to Town proper.", "R");
        QUIT(*door);
    }
}
