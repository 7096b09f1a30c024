// The shared files between nodes: locks held while open, the one-step wait and open with
// its countdown, nested opens of one node, and writes that fail part of the way.
#include "game/core/share.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/game/roster_support.h"

namespace {

// Another node: a process that opens the file and holds it until released.
struct OtherNode {
    pid_t pid = -1;
    int release_fd = -1;

    OtherNode(const char* name, ShareOpenHow how, ShareMode mode) {
        int ready[2], release[2];
        EXPECT_EQ(pipe(ready), 0);
        EXPECT_EQ(pipe(release), 0);
        pid = fork();
        if (pid == 0) {
            close(ready[0]);
            close(release[1]);
            SharedFile file = ShareTryOpen(name, how, mode);
            char byte = file ? 'y' : 'n';
            (void)!write(ready[1], &byte, 1);
            (void)!read(release[0], &byte, 1);
            _exit(0);
        }
        close(ready[1]);
        close(release[0]);
        release_fd = release[1];
        char byte = 0;
        EXPECT_EQ(read(ready[0], &byte, 1), 1);
        EXPECT_EQ(byte, 'y');
        close(ready[0]);
    }
    void Release() {
        if (pid < 0) return;
        close(release_fd);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
    ~OtherNode() { Release(); }
};

// What the waits showed, and the node to release after a number of pauses.
std::vector<std::string> notices;
int pauses = 0;
int release_after = 0;
OtherNode* holder = nullptr;

void RecordNotice(const char* line) {
    notices.push_back(line);
}
void CountPause(int) {
    if (++pauses == release_after && holder != nullptr) holder->Release();
}
void ExitNow(int code) {
    _exit(code);
}

class ShareTest : public ::testing::Test {
   protected:
    TempGameDir dir;
    ShareHooks saved = share_hooks;

    void SetUp() override {
        share_hooks = {RecordNotice, CountPause, ExitNow};
        notices.clear();
        pauses = 0;
        release_after = 0;
        holder = nullptr;
        WriteBytes("T.DAT", "contents");
    }
    void TearDown() override {
        share_hooks = saved;
        ShareFailAfter(0);
    }
    // Lets the other node go after `n` one-second pauses of ours.
    void ReleaseAfter(OtherNode& node, int n) {
        holder = &node;
        release_after = n;
    }
};

std::vector<std::string> Countdown(const char* access, int count) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i)
        lines.push_back("Waiting for " + std::string(access) + " access to T.DAT..." +
                        std::to_string(i));
    return lines;
}

TEST_F(ShareTest, FreeFileOpensAtOnceInEveryMode) {
    for (ShareMode mode : {SHARE_COMPAT, SHARE_DENYWRITE, SHARE_EXCLUSIVE}) {
        SharedFile file = ShareTryOpen("T.DAT", OPEN_READ, mode);
        EXPECT_TRUE(file) << "mode " << mode;
    }
    EXPECT_EQ(RA("T.DAT"), 1);
    EXPECT_EQ(WA("T.DAT"), 1);
    EXPECT_EQ(RA("MISSING.DAT"), 1);
    EXPECT_EQ(WA("MISSING.DAT"), 1);
    EXPECT_TRUE(notices.empty());
}

TEST_F(ShareTest, OpenWaitsForAnExclusiveHolderWithCountdown) {
    OtherNode node("T.DAT", OPEN_UPDATE, SHARE_EXCLUSIVE);
    ReleaseAfter(node, 3);
    SharedFile file = ShareTryOpen("T.DAT", OPEN_READ, SHARE_DENYWRITE);
    EXPECT_TRUE(file);
    EXPECT_EQ(notices, Countdown("Read", 3));
}

TEST_F(ShareTest, ReadersShareAndKeepWritersOut) {
    OtherNode node("T.DAT", OPEN_READ, SHARE_DENYWRITE);
    {
        SharedFile reader = ShareTryOpen("T.DAT", OPEN_READ, SHARE_DENYWRITE);
        EXPECT_TRUE(reader);
        EXPECT_EQ(RA("T.DAT"), 1);
        SharedFile compat = ShareTryOpen("T.DAT", OPEN_UPDATE, SHARE_COMPAT);
        EXPECT_TRUE(compat);
    }
    EXPECT_TRUE(notices.empty());
    ReleaseAfter(node, 2);
    SharedFile writer = ShareTryOpen("T.DAT", OPEN_UPDATE, SHARE_EXCLUSIVE);
    EXPECT_TRUE(writer);
    EXPECT_EQ(notices, Countdown("Write", 2));
}

TEST_F(ShareTest, WaitsReportWhatTheyWaitedFor) {
    struct Case {
        ShareMode held;
        int (*wait)(const char*);
        const char* access;
        int countdown;
    };
    const Case cases[] = {
        {SHARE_DENYWRITE, RA, "Read", 0},
        {SHARE_DENYWRITE, WA, "Write", 2},
        {SHARE_EXCLUSIVE, RA, "Read", 2},
        {SHARE_EXCLUSIVE, WA, "Write", 2},
    };
    for (const Case& c : cases) {
        notices.clear();
        pauses = 0;
        OtherNode node("T.DAT", c.held == SHARE_EXCLUSIVE ? OPEN_UPDATE : OPEN_READ, c.held);
        ReleaseAfter(node, 2);
        EXPECT_EQ(c.wait("T.DAT"), 1);
        EXPECT_EQ(notices, Countdown(c.access, c.countdown)) << c.access << " held " << c.held;
    }
}

TEST_F(ShareTest, GivesUpAfterFortyOneTriesWithoutCuttingTheFile) {
    OtherNode node("T.DAT", OPEN_UPDATE, SHARE_EXCLUSIVE);
    SharedFile file = ShareTryOpen("T.DAT", OPEN_CREATE, SHARE_EXCLUSIVE);
    EXPECT_FALSE(file);
    EXPECT_EQ(errno, EAGAIN);
    EXPECT_EQ(notices, Countdown("Write", 41));
    EXPECT_EQ(ReadBytes("T.DAT"), "contents");

    notices.clear();
    EXPECT_EQ(RA("T.DAT"), -1);
    EXPECT_EQ(notices.size(), 41u);
    EXPECT_EXIT(ShareOpen("T.DAT", OPEN_READ, SHARE_DENYWRITE), ::testing::ExitedWithCode(3), "");
}

TEST_F(ShareTest, MissingFileFailsAtOnceAndCreateMakesIt) {
    EXPECT_FALSE(ShareTryOpen("NONE.DAT", OPEN_READ, SHARE_DENYWRITE));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_TRUE(notices.empty());
    EXPECT_EXIT(ShareOpen("NONE.DAT", OPEN_UPDATE, SHARE_EXCLUSIVE), ::testing::ExitedWithCode(3),
                "");
    {
        SharedFile file = ShareOpen("NEW.DAT", OPEN_APPEND, SHARE_EXCLUSIVE);
        EXPECT_TRUE(ShareAppend(file, "one\n", 4));
    }
    {
        SharedFile file = ShareOpen("NEW.DAT", OPEN_APPEND, SHARE_EXCLUSIVE);
        EXPECT_TRUE(ShareAppend(file, "two\n", 4));
    }
    EXPECT_EQ(ReadBytes("NEW.DAT"), "one\ntwo\n");
    { SharedFile cut = ShareOpen("NEW.DAT", OPEN_CREATE, SHARE_EXCLUSIVE); }
    EXPECT_EQ(ReadBytes("NEW.DAT"), "");
}

// A node that reads a file and, inside that, writes it (a scan of the roster around a
// write of one record) must not wait for its own lock; the outer lock still keeps other
// nodes out once the inner handle is closed.
TEST_F(ShareTest, NestedOpensOfOneNodeNeverWaitOnThemselves) {
    // The other node starts before this one opens anything, as a node of its own would.
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    pid_t other = fork();
    if (other == 0) {
        close(go[1]);
        char byte;
        (void)!read(go[0], &byte, 1);
        share_hooks.notice = [](const char*) {};
        share_hooks.sleep = [](int) {};
        _exit(ShareTryOpen("T.DAT", OPEN_UPDATE, SHARE_EXCLUSIVE) ? 0 : 1);
    }
    close(go[0]);

    SharedFile reader = ShareOpen("T.DAT", OPEN_READ, SHARE_DENYWRITE);
    {
        SharedFile writer = ShareOpen("T.DAT", OPEN_UPDATE, SHARE_EXCLUSIVE);
        EXPECT_TRUE(ShareWriteAt(writer, 0, "C", 1));
        EXPECT_EQ(WA("T.DAT"), 1);
    }
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(ReadBytes("T.DAT"), "Contents");

    close(go[1]);
    int status = 0;
    waitpid(other, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 1) << "another node got in past the reader's lock";
}

TEST_F(ShareTest, ReadsAtAnOffsetStopAtTheEnd) {
    SharedFile file = ShareOpen("T.DAT", OPEN_READ, SHARE_DENYWRITE);
    char buffer[16] = {};
    EXPECT_EQ(ShareReadAt(file, 4, buffer, sizeof buffer), 4);
    EXPECT_STREQ(buffer, "ents");
    EXPECT_EQ(ShareReadAt(file, 100, buffer, sizeof buffer), 0);
    EXPECT_EQ(ShareReadAt(file, -1, buffer, sizeof buffer), -1);
    std::string all;
    EXPECT_TRUE(ShareReadAll(file, all));
    EXPECT_EQ(all, "contents");
}

// Every write is tried with each of its system calls failing in turn (a failing write
// puts half its bytes down first): the file holds either all of the old bytes or all of
// the new ones, never a mix.
TEST_F(ShareTest, AFailedWriteNeverLeavesATornRecord) {
    const std::string old_file = std::string(30, 'a') + std::string(30, 'b');
    const std::string record(30, 'N');
    struct Case {
        const char* what;
        bool (*write)(SharedFile&, const std::string&);
        std::string expected;
    };
    const Case cases[] = {
        {"record in place",
         [](SharedFile& f, const std::string& r) { return ShareWriteAt(f, 30, r.data(), 30); },
         std::string(30, 'a') + record},
        {"record past the end",
         [](SharedFile& f, const std::string& r) { return ShareWriteAt(f, 60, r.data(), 30); },
         old_file + record},
        {"record across the end",
         [](SharedFile& f, const std::string& r) { return ShareWriteAt(f, 45, r.data(), 30); },
         old_file.substr(0, 45) + record},
        {"append", [](SharedFile& f, const std::string& r) { return ShareAppend(f, r.data(), 30); },
         old_file + record},
        {"replace shorter", [](SharedFile& f, const std::string& r) { return ShareReplace(f, r); },
         record},
    };
    for (const Case& c : cases) {
        int failures = 0;
        for (int n = 1;; ++n) {
            WriteBytes("R.DAT", old_file);
            SharedFile file = ShareOpen("R.DAT", OPEN_UPDATE, SHARE_EXCLUSIVE);
            long before = ShareCallCount();
            ShareFailAfter(n);
            bool ok = c.write(file, record);
            ShareFailAfter(0);
            std::string now = ReadBytes("R.DAT");
            if (ok) {
                EXPECT_EQ(now, c.expected) << c.what << ", call " << n;
            } else {
                ++failures;
                EXPECT_EQ(now, old_file) << c.what << ", failing call " << n;
            }
            if (ShareCallCount() - before < n) break;  // the fault was never reached
        }
        EXPECT_GE(failures, 2) << c.what;
    }
}

}  // namespace
