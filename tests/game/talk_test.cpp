// Tavern talk: the file's places and remarks, the talk on the local screen, and several
// processes adding remarks at once.
#include "game/games/talk.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "tests/game/games_fixture.h"

namespace {

TEST(Talk, ANewRemarkTakesTheFirstFreePlaceOrPushesTheOldestOut) {
    auto lines = [](int from, int count) {
        std::string text;
        for (int i = from; i < from + count; i++) text += "line " + std::to_string(i) + "\n";
        return text;
    };
    const std::string remark = "new\n";
    struct Case {
        const char* what;
        std::string before, after;
    } cases[] = {
        {"a full file keeps fifteen", lines(1, 15), lines(2, 14) + remark},
        {"a longer file keeps fifteen", lines(1, 20), lines(2, 14) + remark},
        {"fourteen lines grow to fifteen", lines(1, 14), lines(1, 14) + remark},
        {"three lines grow to four", lines(1, 3), lines(1, 3) + remark},
        {"an empty file", "", remark},
        {"one line", "only\n", "only\n" + remark},
        {"a last line without its line end", "a\nb", "a\nb\n" + remark},
        {"an empty line is a line", "a\n\nb\n", "a\n\nb\n" + remark},
        {"a line too long fills two places", "x\n" + std::string(150, 'y') + "\n",
         "x\n" + std::string(109, 'y') + "\n" + std::string(41, 'y') + "\n" + remark},
    };
    for (const Case& c : cases) EXPECT_EQ(TalkWith(c.before, remark), c.after) << c.what;
}

TEST(Talk, ARemarkCarriesNoControlCharacters) {
    EXPECT_EQ(TalkRemark("Brannoc", "Hello all"), "\x1b[34mBrannoc\x1b[0;1m: \x1b[36mHello all\n");
    EXPECT_EQ(TalkRemark("Bran\x1b[2Jnoc", "hi\x1b[5;1H\x07 there\x7f"),
              "\x1b[34mBran[2Jnoc\x1b[0;1m: \x1b[36mhi[5;1H there\n");
    EXPECT_EQ(TalkRemark("Brannoc", ""), "\x1b[34mBrannoc\x1b[0;1m: \x1b[36m\n");
    std::string said = TalkRemark("B", std::string(70, 'z'));
    EXPECT_EQ(said, "\x1b[34mB\x1b[0;1m: \x1b[36m" + std::string(60, 'z') + "\n");
}

TEST_F(GamesTest, TalkAddsTheWarriorsRemarkOrLeavesTheFileAlone) {
    Run(talk, {}, "AHello all\r ");
    EXPECT_EQ(ReadBytes(TALK_FILE),
              "one\ntwo\nthree\n\x1b[34mBrannoc\x1b[0;1m: \x1b[36mHello all\n");
    EXPECT_TRUE(ScreenHas("Talk at Tavern:")) << ScreenText();

    SetUp();
    Run(talk, {}, "c");
    EXPECT_EQ(ReadBytes(TALK_FILE), "one\ntwo\nthree\n");
    EXPECT_TRUE(ScreenHas("[A]dd to Conversation   [C]ontinue without talking")) << ScreenText();
}

// A talk file written by another program is shown with its colours, but nothing in it
// clears the screen or moves the cursor: every remark stands on its own line in order.
TEST_F(GamesTest, ADamagedTalkFileNeverMovesTheCallersCursor) {
    WriteBytes(TALK_FILE, "\x1b[34mone\n\x1b[2Jtwo\f\n\x1b[1;1Hthree\b\b\x1b[5A\n");
    Run(talk, {}, "c");
    std::string screen = ScreenText();
    EXPECT_EQ(screen.find("Talk at Tavern:"), 0u) << screen;
    EXPECT_NE(
        screen.find("one" + std::string(77, ' ') + "\ntwo" + std::string(77, ' ') + "\nthree"),
        std::string::npos)
        << screen;
    EXPECT_EQ(UICellAt(3, 1).attr & 0x0F, 9) << "the stored colour stays";
}

TEST_F(GamesTest, AMissingTalkFileEndsThePlay) {
    std::remove(TALK_FILE);
    EXPECT_EXIT(talk(), ::testing::ExitedWithCode(3), "");
}

// The remark node `node` adds as its `i`-th.
std::string NodeRemark(int node, int i) {
    return TalkRemark(("Node" + std::to_string(node)).c_str(), "remark " + std::to_string(i));
}

// Forks `nodes` processes that wait for one signal to start together, then each adds
// `each` remarks. False when a process failed.
bool AddAtOnce(int nodes, int each) {
    int start[2];
    if (pipe(start) != 0) return false;
    std::vector<pid_t> pids;
    for (int node = 0; node < nodes; node++) {
        pid_t pid = fork();
        if (pid == 0) {
            close(start[1]);
            char go;
            if (read(start[0], &go, 1) != 0) _exit(2);  // all start when the pipe closes
            for (int i = 0; i < each; i++) TalkAdd(NodeRemark(node, i));
            _exit(0);
        }
        if (pid > 0) pids.push_back(pid);
    }
    close(start[0]);
    close(start[1]);
    bool all_done = static_cast<int>(pids.size()) == nodes;
    for (pid_t pid : pids) {
        int status = 0;
        all_done &=
            waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return all_done;
}

TEST_F(GamesTest, RemarksAddedByManyNodesAtOnceAreAllKept) {
    // Fifteen remarks into a file of fifteen old lines: each pushes one old line out, so
    // the file ends with all fifteen remarks and nothing old. A lost remark shows only when
    // two nodes meet at the file, so the race is run a few times.
    constexpr int kNodes = 3, kEach = 5, kRounds = 20;
    std::string old;
    for (int i = 0; i < TALK_PLACES; i++) old += "old " + std::to_string(i) + "\n";
    for (int round = 0; round < kRounds; round++) {
        SCOPED_TRACE(round);
        WriteBytes(TALK_FILE, old);
        ASSERT_TRUE(AddAtOnce(kNodes, kEach));
        std::string text = ReadBytes(TALK_FILE);
        std::vector<std::string> places = TalkPlaces(text);
        ASSERT_EQ(text.find("old"), std::string::npos) << text;
        for (int node = 0; node < kNodes; node++)
            for (int i = 0; i < kEach; i++)
                ASSERT_EQ(std::count(places.begin(), places.end(), NodeRemark(node, i)), 1) << text;
    }
}

}  // namespace
