// The roster "PEOPLE.DAT": the record layout against bytes written out from the layout,
// slots for new warriors, damaged records, lookups by name, and several nodes writing.
#include "game/store/roster.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "game/store/share.h"
#include "platform/clock.h"
#include "tests/game/roster_support.h"

namespace {

// Ends the process with _exit, which skips atexit handlers and stdio flushing, so a forked child
// or an EXPECT_EXIT death test ends at once with the game's exit code.
void ExitNow(int code) {
    _exit(code);
}
// Notices are dropped and pauses return at once, so a test that makes the roster wait never
// actually sleeps.
void NoNotice(const char*) {}
void NoPause(int) {}

// Each test runs in its own throw-away game directory with quiet share hooks. The hooks in force
// before the test are kept in saved and put back in TearDown, so later tests see them unchanged.
class RosterTest : public ::testing::Test {
   protected:
    TempGameDir dir;
    ShareHooks saved = share_hooks;
    void SetUp() override { share_hooks = {NoNotice, NoPause, ExitNow}; }
    void TearDown() override { share_hooks = saved; }
};

// A roster of `count` residents named "Res0", "Res1" ..., played by "Caller0" ...
std::string Roster(int count) {
    // Resident n is stored in slot n with record number n, each record 309 bytes. For example,
    // Roster(5) is 1545 bytes, and slot 3 starts at byte 927.
    std::string bytes;
    for (int n = 0; n < count; ++n) {
        std::string id = std::to_string(n);
        bytes += GoldenNewWarrior(n, ("Caller" + id).c_str(), ("Res" + id).c_str(), "Home").bytes;
    }
    return bytes;
}

// If the roster is shorter than n * 309 + 309 bytes, this returns only what is left. If n * 309 is
// past the end, it throws.
std::string Slot(const std::string& roster, int n) {
    return roster.substr(n * 309, 309);
}

TEST_F(RosterTest, NewWarriorIsByteForByteTheLayout) {
    play warrior;
    // 0x5A fills every byte, padding included. Any byte NewWarrior leaves unset then differs from
    // the zeros of the golden record.
    std::memset(&warrior, 0x5A, sizeof warrior);  // nothing of an old record may show
    NewWarrior(warrior, 7, "Ann Caller", "Brisk", "A Board Whose Name Is Much Too Long");
    std::string bytes(reinterpret_cast<const char*>(&warrior), sizeof warrior);
    // The home field is 20 bytes wide (126 to 145), so only 19 characters and a terminator fit: "A
    // Board Whose Name " ends at the 19th character, a space.
    EXPECT_EQ(bytes, GoldenNewWarrior(7, "Ann Caller", "Brisk", "A Board Whose Name ").bytes);
}

TEST_F(RosterTest, TextFieldsAreCutAndCarryNoControls) {
    struct Case {
        const char* text;
        const char* stored;
    };
    // Control bytes are dropped, not replaced: ESC goes but "[2J" stays. Text is cut to one less
    // than the field size, so "Exactly nine" keeps 9 of its 12 characters.
    const Case cases[] = {
        {"Brisk", "Brisk"},
        {"Br\x1b[2Jisk", "Br[2Jisk"},
        {"\a\b\r\n", ""},
        {"Exactly nine", "Exactly n"},
    };
    for (const Case& c : cases) {
        char field[10];
        std::memset(field, 'Z', sizeof field);
        CopyText(field, sizeof field, c.text);
        EXPECT_STREQ(field, c.stored) << c.text;
        // The field was prefilled with 'Z', so any byte past the stored text that is not zeroed
        // shows up here.
        for (size_t i = std::strlen(c.stored); i < sizeof field; ++i)
            EXPECT_EQ(field[i], '\0') << c.text;
    }
}

TEST_F(RosterTest, PwriteStampsTodayAndWritesOnlyItsSlot) {
    const std::string before = Roster(5);
    WriteBytes(ROSTER_FILE, before);
    play resident;
    ASSERT_TRUE(RosterRead(3, resident));
    // 0x01020304 has four different bytes, so a wrong byte order at offset 235 would not match.
    resident.coins = 0x01020304;
    EXPECT_EQ(roster::pwrite(resident), 1);

    struct tm today = ClockLocalTime();
    GoldenRecord expected = GoldenNewWarrior(3, "Caller3", "Res3", "Home");
    expected.Int32(235, 0x01020304);
    // tm_mon counts from 0 and tm_year from 1900, so the stored date is month 1–12 and the full
    // year.
    expected.Int16(303, today.tm_mon + 1).Int16(305, today.tm_mday);
    expected.Int16(307, today.tm_year + 1900);
    const std::string after = ReadBytes(ROSTER_FILE);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(Slot(after, 3), expected.bytes);
    EXPECT_EQ(after.substr(0, 3 * 309), before.substr(0, 3 * 309));
    EXPECT_EQ(Slot(after, 4), Slot(before, 4));
}

TEST_F(RosterTest, PwriteOfANumberOutsideTheTownEndsTheGame) {
    WriteBytes(ROSTER_FILE, Roster(2));
    // -1, ROSTER_MAX and 100000 all fall outside slots 0 to ROSTER_MAX - 1. Exit code 3 comes
    // through the ExitNow hook inside the death-test child.
    for (int number : {-1, ROSTER_MAX, 100000}) {
        play resident;
        NewWarrior(resident, number, "X", "Y", "Z");
        EXPECT_EXIT(roster::pwrite(resident), ::testing::ExitedWithCode(3), "") << number;
    }
    EXPECT_EQ(ReadBytes(ROSTER_FILE), Roster(2));
}

TEST_F(RosterTest, NewcomerTakesTheFirstPurgedSlotOrTheEnd) {
    // Slot 2 purged, its stored number damaged: the slot's place in the file decides.
    std::string roster = Roster(6);
    // The stored number 77 is ignored: the claim below reports and writes number 2, taken from the
    // slot's place in the file.
    GoldenRecord purged = GoldenNewWarrior(77, "DELETED", "DELETED", "Home");
    roster.replace(2 * 309, 309, purged.bytes);
    roster.replace(4 * 309, 309, GoldenNewWarrior(4, "DELETED", "DELETED", "Home").bytes);
    WriteBytes(ROSTER_FILE, roster);

    play warrior;
    EXPECT_EQ(RosterClaim(warrior, "Brisk", "Ann", "Board", "Grimwald"), 2);
    std::string after = ReadBytes(ROSTER_FILE);
    EXPECT_EQ(after.size(), roster.size());
    EXPECT_EQ(Slot(after, 2), GoldenNewWarrior(2, "Ann", "Brisk", "Board").bytes);
    // Unary plus hands EXPECT_EQ a copy of the field rather than a reference to it.
    EXPECT_EQ(+warrior.record, 2);
    EXPECT_EQ(RosterClaim(warrior, "Crane", "Bob", "Board", "Grimwald"), 4);
    // With no purged slot left, the third newcomer is appended as slot 6, so the file grows from
    // six records to seven.
    EXPECT_EQ(RosterClaim(warrior, "Dunn", "Cid", "Board", "Grimwald"), 6);
    EXPECT_EQ(ReadBytes(ROSTER_FILE).size(), 7u * 309);
}

TEST_F(RosterTest, ClaimRefusesTakenNamesAndAFullTown) {
    struct Case {
        const char* what;
        std::string roster;
        const char* name;
        int result;
    };
    std::string full_with_purged = Roster(ROSTER_MAX);
    full_with_purged.replace(9 * 309, 309, GoldenNewWarrior(9, "DELETED", "DELETED", "H").bytes);
    std::string torn_tail = Roster(5) + std::string(100, '\x7f');
    // The name check ignores case, and it also refuses the purge mark and the Overlord's name
    // passed as the last argument. A full town stays full even with a purged slot in it. The 100
    // torn bytes after five records do not count as a record: the newcomer takes slot 5 and
    // overwrites them.
    const Case cases[] = {
        {"149 residents", Roster(149), "Brisk", 149},
        {"150 residents", Roster(ROSTER_MAX), "Brisk", CLAIM_FULL},
        {"150 with a purged slot", full_with_purged, "Brisk", CLAIM_FULL},
        {"a name in another case", Roster(5), "rES3", CLAIM_TAKEN},
        {"the purge mark", Roster(5), "Deleted", CLAIM_TAKEN},
        {"the Overlord's name", Roster(5), "GRIMWALD", CLAIM_TAKEN},
        {"a torn last record", torn_tail, "Brisk", 5},
    };
    for (const Case& c : cases) {
        WriteBytes(ROSTER_FILE, c.roster);
        play warrior;
        EXPECT_EQ(RosterClaim(warrior, c.name, "Ann", "Board", "Grimwald"), c.result) << c.what;
        std::string after = ReadBytes(ROSTER_FILE);
        // A negative result is a refusal, and the file must then be byte for byte as it was.
        if (c.result < 0) {
            EXPECT_EQ(after, c.roster) << c.what;
        } else {
            EXPECT_EQ(after.size(), (c.result + 1u) * 309) << c.what;
            EXPECT_EQ(Slot(after, c.result),
                      GoldenNewWarrior(c.result, "Ann", c.name, "Board").bytes)
                << c.what;
        }
    }
}

TEST_F(RosterTest, DamagedRecordsAreReadSafely) {
    std::string roster = Roster(3);
    GoldenRecord bad;
    // The Int16 of 300 at offset 188 is expected to clamp to the last level. Record number -7 is
    // expected to be replaced by the slot's place, 1.
    std::memset(&bad.bytes[0], 'X', 309);  // no text field ends inside its width
    bad.Text(85, "Bad\x1b[31mName").Int32(0, static_cast<uint32_t>(-7)).Int16(188, 300);
    roster.replace(1 * 309, 309, bad.bytes);
    // These five bytes make no whole record, so RosterLoad stops at three residents and
    // RosterRead(3) fails.
    roster += "short";  // a record cut off at the end of the file
    WriteBytes(ROSTER_FILE, roster);

    std::vector<play> residents = RosterLoad();
    ASSERT_EQ(residents.size(), 3u);
    const play& damaged = residents[1];
    EXPECT_EQ(+damaged.record, 1);
    EXPECT_EQ(LevelIndex(damaged), LEVEL_COUNT - 1);
    EXPECT_EQ(std::strlen(damaged.player), sizeof damaged.player - 1);
    EXPECT_EQ(std::strlen(damaged.name), sizeof damaged.name - 1);
    EXPECT_EQ(std::strchr(damaged.name, '\x1b'), nullptr);
    EXPECT_EQ(std::strlen(damaged.magic), sizeof damaged.magic - 1);

    play out;
    EXPECT_TRUE(RosterRead(1, out));
    EXPECT_EQ(+out.record, 1);
    EXPECT_FALSE(RosterRead(3, out));  // the cut-off record
    EXPECT_FALSE(RosterRead(-1, out));
    EXPECT_FALSE(RosterRead(ROSTER_MAX, out));

    play negative = residents[0];
    negative.level = -300;
    EXPECT_EQ(LevelIndex(negative), 0);
}

TEST_F(RosterTest, ResidentsAreFoundByTypedPrefixAndCallersByExactName) {
    std::vector<play> roster(4);
    NewWarrior(roster[0], 0, "Computer1", "Retry", "H");
    NewWarrior(roster[1], 1, "DELETED", "DELETED", "H");
    NewWarrior(roster[2], 2, "Ann Caller", "Brisk", "H");
    NewWarrior(roster[3], 3, "ann caller", "Bramble", "H");
    struct Case {
        const char* typed;
        int found;
    };
    // FindResident matches a prefix without regard to case and takes the first match: "br" finds
    // Brisk before Bramble, "" finds slot 0, and the purged slot 1 is found by "del". FindPlayer
    // needs the exact case and never matches the purge mark or an empty name.
    for (const Case& c : {Case{"br", 2}, Case{"BRAM", 3}, Case{"", 0}, Case{"del", 1},
                          Case{"Brisket", -1}, Case{"x", -1}})
        EXPECT_EQ(FindResident(roster, c.typed), c.found) << c.typed;
    for (const Case& c : {Case{"Ann Caller", 2}, Case{"ann caller", 3}, Case{"ANN CALLER", -1},
                          Case{"DELETED", -1}, Case{"Computer1", 0}, Case{"", -1}})
        EXPECT_EQ(FindPlayer(roster, c.typed), c.found) << c.typed;
}

// Several nodes write their warriors while another node holds the roster: each waits with
// its countdown and goes on once the roster is free; none ends the game.
TEST_F(RosterTest, NodesWaitForEachOtherAndNoneFails) {
    const std::string before = Roster(5);
    WriteBytes(ROSTER_FILE, before);
    // waiting carries one byte from each writer at its first notice. held tells the test that the
    // holder has the lock. Closing the last write end of letgo or released gives end-of-file,
    // which frees the holder or wakes the writers.
    int waiting[2], released[2], held[2], letgo[2];
    ASSERT_EQ(pipe(waiting), 0);
    ASSERT_EQ(pipe(released), 0);
    ASSERT_EQ(pipe(held), 0);
    ASSERT_EQ(pipe(letgo), 0);

    pid_t holder = fork();
    if (holder == 0) {
        SharedFile roster = ShareOpen(ROSTER_FILE, OPEN_UPDATE, SHARE_EXCLUSIVE);
        (void)!write(held[1], "h", 1);
        char byte;
        // The holder drops its own copy of the letgo write end; otherwise its read could never see
        // end-of-file.
        close(letgo[1]);
        (void)!read(letgo[0], &byte, 1);  // until the test lets go
        _exit(0);
    }
    char byte;
    ASSERT_EQ(read(held[0], &byte, 1), 1);

    // The hooks are capture-less lambdas converted to function pointers, so they can only reach
    // these descriptors through statics.
    static int waiting_fd, released_fd;
    waiting_fd = waiting[1];
    released_fd = released[0];
    std::vector<pid_t> writers;
    for (int n = 1; n <= 3; ++n) {
        pid_t pid = fork();
        if (pid == 0) {
            // Each writer closes its inherited write ends, or the test's close would never produce
            // end-of-file for the poll or for the holder.
            close(released[1]);
            close(letgo[1]);
            share_hooks.notice = [](const char*) {
                static bool told = false;
                if (!told) (void)!write(waiting_fd, "w", 1);
                told = true;
            };
            share_hooks.sleep = [](int ms) {
                // Once the holder is gone the writers still pause between tries, a
                // twentieth of the game's pause, so they can take turns.
                struct pollfd wake = {released_fd, POLLIN, 0};
                // poll waits the full ms while released is open. After the test closes it, poll
                // returns at once and usleep takes over: ms = 1000 gives 50000 µs, that is 50 ms.
                if (poll(&wake, 1, ms) > 0) usleep(ms * 50);
            };
            play resident;
            // Exit code 1 shows up as a failed writer in the status check below.
            if (!RosterRead(n, resident)) _exit(1);
            resident.coins = 1000u * n;
            roster::pwrite(resident);
            _exit(0);
        }
        writers.push_back(pid);
    }
    for (int n = 0; n < 3; ++n) ASSERT_EQ(read(waiting[0], &byte, 1), 1);  // all are waiting
    close(letgo[1]);  // the holder lets go of the roster ...
    // Waiting for the holder to end makes sure the lock is gone before any writer is woken.
    waitpid(holder, nullptr, 0);
    close(released[1]);  // ... and then the writers wake from their pause
    for (pid_t pid : writers) {
        int status = -1;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::vector<play> after = RosterLoad();
    ASSERT_EQ(after.size(), 5u);
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(+after[n].coins, 1000u * n);
    // Slots 0 and 4 keep the 100 coins of a new warrior, so no writer wrote outside its own slot.
    EXPECT_EQ(+after[0].coins, 100u);
    EXPECT_EQ(+after[4].coins, 100u);
}

// pwrite with each of its system calls failing in turn: the game ends with exit code 3
// and the roster holds the old record or the new one, whole.
TEST_F(RosterTest, AFailingPwriteEndsTheGameAndLeavesNoTornRecord) {
    const std::string before = Roster(3);
    int failures = 0;
    for (int n = 1;; ++n) {
        WriteBytes(ROSTER_FILE, before);
        pid_t pid = fork();
        if (pid == 0) {
            play resident;
            NewWarrior(resident, 1, "Caller1", "Renamed", "Home");
            long start = ShareCallCount();
            // ShareFailAfter arms the failure for this n, and ShareCallCount counts the share
            // calls pwrite makes.
            ShareFailAfter(n);
            roster::pwrite(resident);
            // If pwrite made fewer than n calls, call n was never reached. Exit code 10 then means
            // every call has been failed once, and the loop stops.
            _exit(ShareCallCount() - start < n ? 10 : 0);
        }
        int status = -1;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        int code = WEXITSTATUS(status);
        std::string after = ReadBytes(ROSTER_FILE);
        ASSERT_EQ(after.size(), before.size()) << "call " << n;
        if (code == 3) {
            ++failures;
            EXPECT_EQ(after, before) << "failing call " << n;
        } else {
            // Slot 1 starts at 309 and the name at 85 within it, so a completed write shows
            // "Renamed" and its terminator there.
            EXPECT_EQ(after.substr(309 + 85, 8), std::string("Renamed\0", 8)) << "call " << n;
        }
        if (code == 10) break;
        // Any other code, such as 1 or a signal, stops the test for this n.
        ASSERT_TRUE(code == 0 || code == 3) << "call " << n;
    }
    // At least three of pwrite's share calls must have been made to fail and end the game.
    EXPECT_GE(failures, 3);
}

}  // namespace
