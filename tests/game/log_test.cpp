// The sysop's log, and the shared-file seam under the presence files, the existence
// checks, the deletions and the pages: every system call there can be made to fail, and a
// failure either ends the game with exit code 3 and a line in the log, or is handled and
// logged, never silent.
#include "game/store/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "door/caller.h"
#include "game/core/menu.h"
#include "game/core/play.h"
#include "game/multinode/presence.h"
#include "game/store/globals.h"
#include "game/store/share.h"
#include "tests/game/menus_fixture.h"
#include "tests/game/roster_support.h"

namespace {

std::vector<std::string> LogLines() {
    std::vector<std::string> lines;
    std::string text = ReadBytes(LOG_FILE);
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// A line without its date and time; "" when it does not begin with them.
std::string Untimed(const std::string& line) {
    static const std::regex stamp("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d (.*)$");
    std::smatch match;
    return std::regex_match(line, match, stamp) ? match[1].str() : "";
}

// Runs `work` in a child process, as a node of its own: its exit code, 0 when it returns.
int ExitCodeOf(const std::function<void()>& work) {
    pid_t child = fork();
    if (child == 0) {
        work();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void NoNotice(const char*) {}
// The waits' pauses pass at once on a clock of the test's own, so a give-up after 41
// seconds costs no real time.
long long fake_now_ms = 0;
long long FakeNow() {
    return fake_now_ms;
}
void NoPause(int ms) {
    fake_now_ms += ms > 0 ? ms : 1;
}
void ExitNow(int code) {
    _exit(code);
}

// A game directory as the current directory, the waits without pauses, and the log's
// node and place as a fresh program has them.
class LogTest : public ::testing::Test {
   protected:
    TempGameDir dir;
    ShareHooks saved = share_hooks;

    void SetUp() override {
        share_hooks = {NoNotice, NoPause, ExitNow};
        ShareSetClock(FakeNow);
        LogSetNode(-1);
        LogDoing("");
        RIP = 0;
        EXPERT = 0;
    }
    void TearDown() override {
        share_hooks = saved;
        ShareSetClock(nullptr);
        ShareFailAfter(0);
        LogSetNode(-1);
        LogDoing("");
    }
};

TEST_F(LogTest, OneShortLinePerEventAppended) {
    LogEvent("exit 2", "", "the caller quit");
    LogSetNode(3);
    LogDoing("Post Office");
    errno = ENOSPC;
    LogEvent("exit 3", "M12.DAT", LogReason(errno));
    EXPECT_EQ(errno, ENOSPC);
    // Control characters never reach the sysop's terminal, and long parts are cut: a file
    // keeps the end of its name.
    LogDoing("Town\x1b[2J Proper");
    LogEvent("cannot\tdelete", "/bbs/" + std::string(100, 'd') + "/5.MUL", std::string(200, 'r'));

    std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 3u) << ReadBytes(LOG_FILE);
    EXPECT_EQ(Untimed(lines[0]), "node -: exit 2: the caller quit");
    EXPECT_EQ(Untimed(lines[1]), "node 3 Post Office: exit 3: M12.DAT: No space left on device");
    EXPECT_EQ(Untimed(lines[2]), "node 3 Town[2J Proper: cannotdelete: ..." + std::string(51, 'd') +
                                     "/5.MUL: " + std::string(77, 'r') + "...")
        << lines[2];
    EXPECT_LT(lines[2].size(), 220u);
}

TEST_F(LogTest, ALogThatCannotBeWrittenIsPassedOver) {
    ASSERT_EQ(mkdir(LOG_FILE, 0755), 0);
    errno = EIO;
    LogEvent("exit 3", "PEOPLE.DAT", "Input/output error");
    EXPECT_EQ(errno, EIO);
    struct stat info {};
    ASSERT_EQ(stat(LOG_FILE, &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
}

// Another node holding a file exclusively until this process ends it.
pid_t HoldElsewhere(const char* name) {
    int ready[2];
    EXPECT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(name, O_RDWR);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        char byte = fd >= 0 && fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 'y' : 'n';
        (void)!write(ready[1], &byte, 1);
        pause();
        _exit(0);
    }
    close(ready[1]);
    char byte = 0;
    EXPECT_EQ(read(ready[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'y');
    close(ready[0]);
    return pid;
}

TEST_F(LogTest, EveryGiveUpLeavesALine) {
    WriteBytes("T.DAT", "contents");
    pid_t holder = HoldElsewhere("T.DAT");
    LogDoing("Bank");
    EXPECT_EQ(WA("T.DAT"), -1);
    EXPECT_FALSE(ShareTryOpen("T.DAT", OPEN_UPDATE, SHARE_EXCLUSIVE));
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 2u) << ReadBytes(LOG_FILE);
    for (const std::string& line : lines)
        EXPECT_EQ(Untimed(line),
                  "node - Bank: gave up after 41 tries: T.DAT: held by another node");
}

// Writes tried with two system calls in a row failing from each call on: a write that
// fails is undone, and where the undoing fails too the log says so; a file is never left
// torn without a line.
TEST_F(LogTest, AWriteThatCannotBeUndoneIsLogged) {
    const std::string old_file = std::string(30, 'a') + std::string(30, 'b');
    const std::string record(20, 'N');
    struct Case {
        const char* what;
        bool (*write)(SharedFile&, const std::string&);
    };
    const Case cases[] = {
        {"record in place",
         [](SharedFile& f, const std::string& r) { return ShareWriteAt(f, 30, r.data(), 20); }},
        {"record across the end",
         [](SharedFile& f, const std::string& r) { return ShareWriteAt(f, 50, r.data(), 20); }},
        {"replace shorter", [](SharedFile& f, const std::string& r) { return ShareReplace(f, r); }},
    };
    for (const Case& c : cases) {
        int logged_count = 0;
        for (int n = 1;; ++n) {
            WriteBytes("R.DAT", old_file);
            ::unlink(LOG_FILE);
            SharedFile file = ShareOpen("R.DAT", OPEN_UPDATE, SHARE_EXCLUSIVE);
            long before = ShareCallCount();
            ShareFailAfter(n, 2);
            bool ok = c.write(file, record);
            ShareFailAfter(0);
            bool logged =
                ReadBytes(LOG_FILE).find(": write not undone: R.DAT: ") != std::string::npos;
            if (logged) ++logged_count;
            if (!ok) {
                EXPECT_TRUE(logged || ReadBytes("R.DAT") == old_file)
                    << c.what << ", failing calls " << n << " and " << n + 1;
            }
            if (ShareCallCount() - before < n) break;  // the fault was never reached
        }
        EXPECT_GE(logged_count, 1) << c.what;
    }
}

TEST_F(LogTest, ExistenceAndTextThroughTheSeam) {
    WriteBytes("NORIP.FLG", "");
    ASSERT_EQ(mkdir("RESID.ANS", 0755), 0);
    EXPECT_TRUE(ShareExists("NORIP.FLG"));
    EXPECT_TRUE(ShareIsFile("NORIP.FLG"));
    EXPECT_TRUE(ShareExists("RESID.ANS"));
    EXPECT_FALSE(ShareIsFile("RESID.ANS"));
    EXPECT_FALSE(ShareExists("M5.DAT"));
    EXPECT_FALSE(ShareExists("NORIP.FLG/M5.DAT"));
    WriteBytes("T.BBS", "one\r\ntwo\r\n\x1a after the end");
    {
        SharedFile file = ShareOpen("T.BBS", OPEN_READ, SHARE_DENYWRITE);
        std::string text;
        EXPECT_TRUE(ShareReadText(file, text));
        EXPECT_EQ(text, "one\ntwo\n");
    }
    // The menus look for the sysop's files through the same seam: when the system cannot
    // tell whether a menu file is there, the game ends.
    LogDoing("Town Proper");
    EXPECT_EQ(ExitCodeOf([] {
                  ShareFailAfter(1);
                  menusys("main1");
              }),
              3);
    std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 1u) << ReadBytes(LOG_FILE);
    EXPECT_EQ(Untimed(lines[0]), "node - Town Proper: exit 3: main1.ANS: Input/output error");
}

TEST_F(LogTest, PresenceFileFailuresEndTheGameWithAReason) {
    DMK = play{};
    DMK.record = 7;
    strcpy(DMK.name, "Brakka");
    TDNode = 4;
    const std::string marker = "Brakka\n4\n";  // the name and the node, a line each
    long before = ShareCallCount();
    multi();
    long calls = ShareCallCount() - before;
    EXPECT_EQ(ReadBytes("7.MUL"), marker);
    EXPECT_EQ(online(7), 1);
    EXPECT_EQ(online(8), 0);
    WriteBytes("9.MUL", "Stale");  // left by a node that died: nobody holds it
    EXPECT_EQ(online(9), 0);
    // Whichever call fails, the game either ends with its reason logged or the presence
    // file is written whole.
    size_t ended = 0;
    for (int n = 1; n <= calls; ++n) {
        int code = ExitCodeOf([n] {
            ShareFailAfter(n);
            multi();
        });
        EXPECT_TRUE(code == 0 || code == 3) << "failing call " << n << ": exit code " << code;
        if (code == 3) ++ended;
        if (code == 0) {
            EXPECT_EQ(ReadBytes("7.MUL"), marker) << "failing call " << n;
        }
    }
    EXPECT_GE(ended + 1, static_cast<size_t>(calls));
    std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), ended) << ReadBytes(LOG_FILE);
    for (const std::string& line : lines)
        EXPECT_NE(Untimed(line).find("node -: exit 3: 7.MUL: "), std::string::npos) << line;
    // A presence file that cannot be looked at is taken as held, never as off line.
    ShareFailAfter(1);
    EXPECT_EQ(online(9), 1);
}

TEST_F(LogTest, NodeFilesThatCannotBeDeletedAreLoggedAndTheOthersGo) {
    const std::vector<std::string> extensions = {".MUL", ".OAT", ".BTL", ".PGE", ".CHT", ".ICH"};
    for (size_t failing = 0; failing < extensions.size(); ++failing) {
        ::unlink(LOG_FILE);
        for (const std::string& extension : extensions) WriteBytes("4" + extension, "x");
        WriteBytes("14.MUL", "another warrior");
        ShareFailAfter(static_cast<int>(failing) + 1);
        RemoveNodeFiles(4);
        ShareFailAfter(0);
        for (size_t i = 0; i < extensions.size(); ++i)
            EXPECT_EQ(access(("4" + extensions[i]).c_str(), F_OK) == 0, i == failing)
                << extensions[i] << " with call " << failing + 1 << " failing";
        EXPECT_EQ(ReadBytes("14.MUL"), "another warrior");
        std::vector<std::string> lines = LogLines();
        ASSERT_EQ(lines.size(), 1u) << ReadBytes(LOG_FILE);
        EXPECT_EQ(Untimed(lines[0]),
                  "node -: cannot delete: 4" + extensions[failing] + ": Input/output error");
    }
    RemoveNodeFiles(4);  // nothing left but missing files: no error, no line
    EXPECT_EQ(LogLines().size(), 1u);
}

// Pages through the seam: whichever system call fails, the page is either shown once and
// taken away (deleted, or emptied when it cannot be deleted, with a line in the log) or
// the game ends with exit code 3 and a line in the log. Never shown twice, never silent.
class PagesTest : public menus_test::CallerTest {
   protected:
    ShareHooks saved = share_hooks;
    void SetUp() override {
        CallerTest::SetUp();
        share_hooks = {NoNotice, NoPause, ExitNow};
        ShareSetClock(FakeNow);
        LogSetNode(-1);
        LogDoing("");
        PlayerLoaded = true;
        DMK.record = 5;
    }
    void TearDown() override {
        PlayerLoaded = false;
        share_hooks = saved;
        ShareFailAfter(0);
        CallerTest::TearDown();
    }
};

TEST_F(PagesTest, APageIsTakenOnceWhateverFails) {
    const std::string page =
        "\x1b[32mQuint sent you this page:\x1b[37m\r\n\r\nMeet me\r\n\x1a junk";
    int emptied = 0, ended = 0;
    for (int n = 0;; ++n) {
        WriteFile("5.PGE", page);
        ::unlink(LOG_FILE);
        int report[2];
        ASSERT_EQ(pipe(report), 0);
        long before = ShareCallCount();
        pid_t child = fork();
        if (child == 0) {
            Type(" ");
            ShareFailAfter(n);
            paged();
            paged();
            std::string sent = Sent();
            char shown = '0';
            for (size_t at = 0; (at = sent.find("Meet me", at)) != std::string::npos; ++at) ++shown;
            if (sent.find("junk") != std::string::npos) shown = 'x';  // read past the Ctrl-Z
            char calls = static_cast<char>(ShareCallCount() - before);
            (void)!write(report[1], &shown, 1);
            (void)!write(report[1], &calls, 1);
            _exit(0);
        }
        close(report[1]);
        char shown = 0, calls = 0;
        bool reported = read(report[0], &shown, 1) == 1 && read(report[0], &calls, 1) == 1;
        close(report[0]);
        int status = 0;
        waitpid(child, &status, 0);
        std::string log = ReadBytes(LOG_FILE);
        if (reported) {
            EXPECT_EQ(WEXITSTATUS(status), 0);
            EXPECT_EQ(shown, '1') << "failing call " << n;
            bool gone = access("5.PGE", F_OK) != 0;
            if (!gone) {
                ++emptied;
                EXPECT_EQ(ReadBytes("5.PGE"), "") << "failing call " << n;
                EXPECT_NE(log.find(": cannot delete: 5.PGE: Input/output error"), std::string::npos)
                    << log;
            }
            if (n > calls) break;  // the fault was never reached
        } else {
            ++ended;
            EXPECT_EQ(WEXITSTATUS(status), 3) << "failing call " << n;
            EXPECT_NE(log.find(": exit 3: 5.PGE: Input/output error"), std::string::npos) << log;
        }
    }
    EXPECT_EQ(emptied, 1);
    EXPECT_GE(ended, 3);
}

}  // namespace
