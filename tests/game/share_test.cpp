// The shared files between nodes: locks held while open, the one-step wait and open with
// its countdown in real seconds, holds on a span of bytes, nested opens of one node, and
// writes that fail part of the way.
#include "game/store/share.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "door/screen.h"
#include "game/core/sharedoor.h"
#include "game/store/roster.h"
#include "tests/game/roster_support.h"

namespace {

// Another node: a process that opens the file and holds it until released.
struct OtherNode {
    pid_t pid = -1;
    int release_fd = -1;

    OtherNode(const char* name, ShareOpenHow how, ShareMode mode, ShareSpan span = {}) {
        int ready[2], release[2];
        EXPECT_EQ(pipe(ready), 0);
        EXPECT_EQ(pipe(release), 0);
        pid = fork();
        if (pid == 0) {
            close(ready[0]);
            close(release[1]);
            SharedFile file = ShareTryOpen(name, how, mode, span);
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

// The waits run on a clock of the test's own: each pause moves it on by the pause asked
// for, and the other node lets go once it reaches `release_at_ms`.
long long test_now = 0;
std::vector<std::string> notices;
std::vector<int> pauses;
long long release_at_ms = 0;
OtherNode* holder = nullptr;

long long TestNow() {
    return test_now;
}
void RecordNotice(const char* line) {
    notices.push_back(line);
}
void MoveClock(int ms) {
    pauses.push_back(ms);
    test_now += ms;
    if (holder != nullptr && test_now >= release_at_ms) holder->Release();
}
void ExitNow(int code) {
    _exit(code);
}

// Whether a node of its own, which gives up at its first refusal, gets the bytes now.
bool AnotherNodeGets(const char* name, ShareOpenHow how, ShareMode mode, ShareSpan span = {}) {
    pid_t pid = fork();
    if (pid == 0) {
        share_hooks = {[](const char*) {}, [](int) {}, ExitNow};
        ShareSetClock([] {
            static long long now = 0;
            return now += 41000;
        });
        _exit(ShareTryOpen(name, how, mode, span) ? 0 : 1);
    }
    int status = -1;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class ShareTest : public ::testing::Test {
   protected:
    TempGameDir dir;
    ShareHooks saved = share_hooks;

    void SetUp() override {
        share_hooks = {RecordNotice, MoveClock, ExitNow};
        ShareSetClock(TestNow);
        test_now = 1000000;
        notices.clear();
        pauses.clear();
        holder = nullptr;
        WriteBytes("T.DAT", "contents");
    }
    void TearDown() override {
        share_hooks = saved;
        ShareSetClock(nullptr);
        ShareFailAfter(0);
    }
    // Lets the other node go once our waits have spent `ms` milliseconds.
    void ReleaseAfter(OtherNode& node, int ms) {
        holder = &node;
        release_at_ms = test_now + ms;
    }
};

std::vector<std::string> Countdown(const char* access, int count,
                                   const std::string& name = "T.DAT") {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i)
        lines.push_back("Waiting for " + std::string(access) + " access to " + name + "..." +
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
    EXPECT_TRUE(pauses.empty());
}

// A countdown line for each second of the wait, and tries close together all the while:
// the file is taken within a short pause of the moment its holder lets go.
TEST_F(ShareTest, OpenWaitsForAnExclusiveHolderWithCountdown) {
    OtherNode node("T.DAT", OPEN_UPDATE, SHARE_EXCLUSIVE);
    ReleaseAfter(node, 3000);
    SharedFile file = ShareTryOpen("T.DAT", OPEN_READ, SHARE_DENYWRITE);
    EXPECT_TRUE(file);
    EXPECT_EQ(notices, Countdown("Read", 3));
    ASSERT_FALSE(pauses.empty());
    EXPECT_EQ(pauses.front(), 1);
    EXPECT_LE(*std::max_element(pauses.begin(), pauses.end()), 50);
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
    ReleaseAfter(node, 2000);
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
        OtherNode node("T.DAT", c.held == SHARE_EXCLUSIVE ? OPEN_UPDATE : OPEN_READ, c.held);
        ReleaseAfter(node, 2000);
        EXPECT_EQ(c.wait("T.DAT"), 1);
        EXPECT_EQ(notices, Countdown(c.access, c.countdown)) << c.access << " held " << c.held;
    }
}

TEST_F(ShareTest, GivesUpAfterFortyOneSecondsWithoutCuttingTheFile) {
    OtherNode node("T.DAT", OPEN_UPDATE, SHARE_EXCLUSIVE);
    SharedFile file = ShareTryOpen("T.DAT", OPEN_CREATE, SHARE_EXCLUSIVE);
    EXPECT_FALSE(file);
    EXPECT_EQ(errno, EAGAIN);
    EXPECT_EQ(notices, Countdown("Write", 41));
    EXPECT_EQ(ReadBytes("T.DAT"), "contents");

    notices.clear();
    EXPECT_EQ(RA("T.DAT"), -1);
    EXPECT_EQ(notices, Countdown("Read", 41));
    EXPECT_EXIT(ShareOpen("T.DAT", OPEN_READ, SHARE_DENYWRITE), ::testing::ExitedWithCode(3), "");
}

// The game's own hooks at delay scale 0, on the real clock: a holder who lets go after
// more than a second is still waited for, and the countdown stands on the local screen.
TEST_F(ShareTest, TheDoorsWaitAtScaleZeroOutlastsTheHolder) {
    const char* scale = getenv("FELLGARD_DELAY_SCALE");
    std::string saved_scale = scale ? scale : "";
    setenv("FELLGARD_DELAY_SCALE", "0", 1);
    ShareSetClock(nullptr);
    ShareUseDoor();
    static ShareHooks door;
    door = share_hooks;
    static OtherNode* other;
    OtherNode node("T.DAT", OPEN_UPDATE, SHARE_EXCLUSIVE);
    other = &node;
    share_hooks.notice = [](const char* line) {
        door.notice(line);
        RecordNotice(line);
        if (std::string(line).ends_with("...1")) other->Release();
    };
    SharedFile file = ShareTryOpen("T.DAT", OPEN_READ, SHARE_DENYWRITE);
    EXPECT_TRUE(file) << "gave up";
    EXPECT_EQ(notices, Countdown("Read", 2));
    std::string row;
    for (int col = 1; col <= 29; ++col) row += static_cast<char>(UICellAt(23, col).ch);
    EXPECT_EQ(row, "Waiting for Read access to T.");
    if (scale)
        setenv("FELLGARD_DELAY_SCALE", saved_scale.c_str(), 1);
    else
        unsetenv("FELLGARD_DELAY_SCALE");
}

// Holds on a span of bytes, as a record write holds its record: holders of other spans
// go on at once, a hold over the whole file (a scan, a slot claim) waits for them all.
TEST_F(ShareTest, SpansKeepOutOnlyWhatOverlaps) {
    WriteBytes("T.DAT", std::string(30, 'x'));
    const ShareSpan first = {0, 10}, second = {10, 10}, whole = {};
    struct Case {
        const char* what;
        ShareOpenHow held_how;
        ShareMode held_mode;
        ShareSpan held;
        ShareOpenHow how;
        ShareMode mode;
        ShareSpan span;
        bool waits;
    };
    const Case cases[] = {
        {"writers of two records", OPEN_UPDATE, SHARE_EXCLUSIVE, first, OPEN_UPDATE,
         SHARE_EXCLUSIVE, second, false},
        {"reader of another record", OPEN_UPDATE, SHARE_EXCLUSIVE, first, OPEN_READ,
         SHARE_DENYWRITE, second, false},
        {"writers of one record", OPEN_UPDATE, SHARE_EXCLUSIVE, first, OPEN_UPDATE, SHARE_EXCLUSIVE,
         first, true},
        {"reader of a record being written", OPEN_UPDATE, SHARE_EXCLUSIVE, first, OPEN_READ,
         SHARE_DENYWRITE, first, true},
        {"scan while a record is written", OPEN_UPDATE, SHARE_EXCLUSIVE, second, OPEN_READ,
         SHARE_DENYWRITE, whole, true},
        {"record write during a scan", OPEN_READ, SHARE_DENYWRITE, whole, OPEN_UPDATE,
         SHARE_EXCLUSIVE, second, true},
        {"record read during a scan", OPEN_READ, SHARE_DENYWRITE, whole, OPEN_READ, SHARE_DENYWRITE,
         second, false},
        {"record read during a slot claim", OPEN_UPDATE, SHARE_EXCLUSIVE, whole, OPEN_READ,
         SHARE_DENYWRITE, first, true},
    };
    for (const Case& c : cases) {
        notices.clear();
        OtherNode node("T.DAT", c.held_how, c.held_mode, c.held);
        ReleaseAfter(node, 1000);
        SharedFile file = ShareTryOpen("T.DAT", c.how, c.mode, c.span);
        EXPECT_TRUE(file) << c.what;
        EXPECT_EQ(notices.size(), c.waits ? 1u : 0u) << c.what;
    }
}

// The roster as the game holds it: a record's read or write holds that record alone,
// a scan holds all of it and so waits for a writer of any record.
TEST_F(ShareTest, TheRosterHoldsOneRecordForAWriteAndAllOfItForAScan) {
    std::string town;
    for (uint32_t n = 0; n < 4; ++n) town += GoldenNewWarrior(n, "Caller", "Res", "Board").bytes;
    WriteBytes(ROSTER_FILE, town);
    OtherNode writer(ROSTER_FILE, OPEN_UPDATE, SHARE_EXCLUSIVE, {2 * 309, 309});
    play resident;
    ASSERT_TRUE(RosterRead(3, resident));
    resident.coins = 777;
    roster::pwrite(resident);
    EXPECT_TRUE(notices.empty());
    ReleaseAfter(writer, 1000);
    std::vector<play> all = RosterLoad();
    EXPECT_EQ(notices, Countdown("Read", 1, ROSTER_FILE));
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(+all[3].coins, 777u);
}

// A handle stays inside its span: it neither reads bytes another node may be writing nor
// makes the file longer or shorter, which would move bytes that others hold.
TEST_F(ShareTest, AHoldOnASpanReadsAndWritesOnlyInsideIt) {
    WriteBytes("T.DAT", std::string(20, 'a'));
    SharedFile file = ShareOpen("T.DAT", OPEN_UPDATE, SHARE_EXCLUSIVE, {10, 10});
    char buffer[10] = {};
    EXPECT_EQ(ShareReadAt(file, 10, buffer, 10), 10);
    EXPECT_TRUE(ShareWriteAt(file, 12, "BB", 2));
    EXPECT_EQ(ShareReadAt(file, 5, buffer, 10), -1);
    EXPECT_FALSE(ShareWriteAt(file, 15, "CCCCCCCCCC", 10));
    EXPECT_FALSE(ShareWriteAt(file, 20, "D", 1));
    EXPECT_FALSE(ShareAppend(file, "E", 1));
    EXPECT_FALSE(ShareReplace(file, "F"));
    std::string all;
    EXPECT_FALSE(ShareReadAll(file, all));
    EXPECT_EQ(ReadBytes("T.DAT"), std::string(12, 'a') + "BB" + std::string(6, 'a'));

    SharedFile reader = ShareOpen("T.DAT", OPEN_READ, SHARE_DENYWRITE, {0, 5});
    EXPECT_FALSE(ShareWriteAt(reader, 0, "G", 1));
    EXPECT_EQ(errno, EBADF);
    EXPECT_FALSE(ShareTryOpen("T.DAT", OPEN_CREATE, SHARE_EXCLUSIVE, {0, 5}));
    EXPECT_EQ(errno, EINVAL);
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

// An exclusive open with creation nested under our own read hold, while another node
// reads: it waits for that reader like any writer, and only then cuts the file. While
// the inner handle is open nobody else gets in; once it closes, the outer hold is a
// read hold again: other readers come in, writers still do not.
TEST_F(ShareTest, ANestedExclusiveOpenWaitsForOtherReadersBeforeCutting) {
    static bool cut_under_a_reader;
    cut_under_a_reader = false;
    share_hooks.sleep = [](int ms) {
        if (holder != nullptr && holder->pid > 0 && ReadBytes("T.DAT") != "contents")
            cut_under_a_reader = true;
        MoveClock(ms);
    };
    OtherNode reader("T.DAT", OPEN_READ, SHARE_DENYWRITE);
    SharedFile outer = ShareOpen("T.DAT", OPEN_READ, SHARE_DENYWRITE);
    ReleaseAfter(reader, 2000);
    {
        SharedFile inner = ShareTryOpen("T.DAT", OPEN_CREATE, SHARE_EXCLUSIVE);
        ASSERT_TRUE(inner);
        EXPECT_FALSE(cut_under_a_reader);
        EXPECT_EQ(notices, Countdown("Write", 2));
        EXPECT_EQ(ReadBytes("T.DAT"), "");
        EXPECT_TRUE(ShareAppend(inner, "new", 3));
        EXPECT_FALSE(AnotherNodeGets("T.DAT", OPEN_READ, SHARE_DENYWRITE));
        // Within the inner hold, our own further opens go ahead under it.
        EXPECT_TRUE(ShareTryOpen("T.DAT", OPEN_READ, SHARE_DENYWRITE));
        EXPECT_EQ(WA("T.DAT"), 1);
    }
    EXPECT_TRUE(AnotherNodeGets("T.DAT", OPEN_READ, SHARE_DENYWRITE));
    EXPECT_FALSE(AnotherNodeGets("T.DAT", OPEN_UPDATE, SHARE_EXCLUSIVE));
    EXPECT_FALSE(AnotherNodeGets("T.DAT", OPEN_UPDATE, SHARE_EXCLUSIVE, {0, 1}));
    ShareClose(outer);
    EXPECT_TRUE(AnotherNodeGets("T.DAT", OPEN_UPDATE, SHARE_EXCLUSIVE));
    EXPECT_EQ(ReadBytes("T.DAT"), "new");
}

// A nested open that our own hold would block and that no change of that hold can serve
// is refused outright; it never goes ahead without a lock.
TEST_F(ShareTest, ANestedOpenOurHoldCannotServeIsRefused) {
    WriteBytes("T.DAT", std::string(20, 'a'));
    SharedFile record = ShareOpen("T.DAT", OPEN_UPDATE, SHARE_EXCLUSIVE, {0, 10});
    EXPECT_FALSE(ShareTryOpen("T.DAT", OPEN_READ, SHARE_DENYWRITE));
    EXPECT_EQ(errno, EDEADLK);
    SharedFile reader = ShareOpen("T.DAT", OPEN_READ, SHARE_DENYWRITE, {10, 10});
    EXPECT_FALSE(ShareTryOpen("T.DAT", OPEN_UPDATE, SHARE_EXCLUSIVE, {5, 10}));
    EXPECT_EQ(errno, EDEADLK);
    EXPECT_TRUE(notices.empty());
    EXPECT_EXIT(ShareOpen("T.DAT", OPEN_UPDATE, SHARE_EXCLUSIVE), ::testing::ExitedWithCode(3), "");
    // Inside what our exclusive hold covers, a nested open goes ahead under it.
    EXPECT_TRUE(ShareTryOpen("T.DAT", OPEN_UPDATE, SHARE_EXCLUSIVE, {2, 4}));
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
