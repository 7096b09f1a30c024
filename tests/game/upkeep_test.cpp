// The daily upkeep and the arena's files: the day's arithmetic for one resident, the date
// kept in "MAINT.DAT", a whole upkeep on a small town with its letters, houses, purged
// slots and the challenge's day, and the payout of the wagers.
#include "game/store/upkeep.h"

#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "game/store/challenge.h"
#include "game/store/random.h"
#include "game/store/roster.h"
#include "game/store/share.h"
#include "tests/game/roster_support.h"

namespace {

// The exit hook these tests install: _exit ends the process at once, without running atexit
// handlers or flushing stdio buffers.
void ExitNow(int code) {
    _exit(code);
}
// Notice and pause hooks that do nothing, so nothing the upkeep routes through them prints or
// waits.
void NoNotice(const char*) {}
void NoPause(int) {}

// A fixture for tests that touch the shared files and the global hooks; it installs quiet hooks
// around each test and puts the old ones back afterwards.
class UpkeepTest : public ::testing::Test {
   protected:
    TempGameDir dir;
    // Initialized from the global hooks when the fixture is built, before SetUp overwrites them,
    // so TearDown restores whatever was there before the test.
    ShareHooks saved = share_hooks;
    void SetUp() override {
        share_hooks = {NoNotice, NoPause, ExitNow};
        // Clearing the scripted rolls at both ends keeps a roll one test scripted but never used
        // from reaching the next.
        dice::ClearRolls();
    }
    void TearDown() override {
        share_hooks = saved;
        dice::ClearRolls();
    }
};

// Only the date fields are set, the rest zero from the value-initialization; tm_year counts from
// 1900 and tm_mon from 0, so Date(2026, 3, 14) gives 126, 2 and 14.
struct tm Date(int year, int month, int day) {
    struct tm date {};
    date.tm_year = year - 1900;
    date.tm_mon = month - 1;
    date.tm_mday = day;
    return date;
}

// A warrior whose caller's name is "Caller" with the record's number, e.g. "Caller3" for record 3;
// the fixed last-played date lets tests check that day stays 1, showing the upkeep or payout
// counted as no play of his.
play Resident(int record, const char* name, uint32_t experience) {
    play p;
    NewWarrior(p, record, ("Caller" + std::to_string(record)).c_str(), name, "Home");
    p.experience = experience;
    p.month = 3;  // last played on 3/1/2026
    p.day = 1;
    p.year = 2026;
    return p;
}

// Records go back to back as raw bytes, record n at offset n * sizeof(play), the layout Stored
// reads.
void WriteRoster(const std::vector<play>& roster) {
    WriteBytes("PEOPLE.DAT", std::string(reinterpret_cast<const char*>(roster.data()),
                                         roster.size() * sizeof(play)));
}

// Reads the whole file on each call, so it sees what the code under test wrote last.
play Stored(int n) {
    play p{};
    std::string bytes = ReadBytes("PEOPLE.DAT");
    std::memcpy(&p, &bytes[static_cast<size_t>(n) * sizeof p], sizeof p);
    return p;
}

// The loan grows by 5 % with the fraction dropped, negative loans alike: 100 becomes 105, -100
// becomes -105, 10 stays 10 since its 0.5 is dropped, and 32000, whose 33600 would overflow an
// int16_t, stops at 32767.
TEST(UpkeepArithmetic, LoanInterestIsTheWholePartWithinItsField) {
    struct Loan {
        int16_t loan;
        int16_t after;
    };
    const Loan loans[] = {{0, 0}, {10, 10}, {100, 105}, {-100, -105}, {32000, 32767}};
    for (const Loan& c : loans) EXPECT_EQ(LoanInterest(c.loan), c.after) << c.loan;
}

// One resident's day, each case a warrior as the upkeep finds him and what it leaves.
TEST(UpkeepArithmetic, OneResidentsDay) {
    // One resident's state before the upkeep and what it must leave; a non-zero rent_step also
    // means he owns a house.
    struct Case {
        const char* what;
        int record;
        uint32_t experience;
        int level;
        uint32_t bank;
        int16_t loan;
        int16_t rent_step;  // with a house when not 0
        uint32_t bank_after;
        bool warned, foreclosed, purged, easy;
    };
    // Interest comes before rent, and rent is (level + 1) x rent_step: at level 2 the rent is 90,
    // a bank of 90 grows to 91 and keeps 1, while 89 grows to 90, equal to the rent, which
    // forecloses and empties the bank. At 4 points the bank earns nothing; record 0 keeps his
    // name, record 7 is purged. Below 50 points he is an easy target.
    const Case cases[] = {
        {"interest on both", 3, 500, 2, 100, 100, 0, 102, false, false, false, false},
        {"a loan above level x 1000", 3, 500, 1, 0, 1000, 0, 0, true, false, false, false},
        {"rent paid", 3, 500, 2, 90, 0, 30, 1, false, false, false, false},
        {"rent equal to the balance", 3, 500, 2, 89, 0, 30, 0, false, true, false, false},
        {"rent above the balance", 3, 500, 2, 10, 0, 30, 0, false, true, false, false},
        {"4 points, record 0: untouched", 0, 4, 0, 100, 0, 0, 100, false, false, false, false},
        {"4 points, record 7: purged", 7, 4, 0, 100, 0, 0, 100, false, false, true, false},
        {"49 points: an easy target", 7, 49, 0, 100, 0, 0, 102, false, false, false, true},
        {"50 points: none", 7, 50, 0, 100, 0, 0, 102, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        play p = Resident(c.record, "Brakka", c.experience);
        p.level = static_cast<int16_t>(c.level);
        p.coinbank = c.bank;
        p.flags[FLAG_LOAN] = c.loan;
        p.flags[FLAG_RENT] = c.rent_step;
        p.hitpoints = 1;
        p.alive = ALIVE_DEAD;
        std::strcpy(p.where, "Tavern");
        // The one roll the upkeep may take becomes an easy target's bounty, 123 here; it is
        // cleared after each case so an unused roll does not carry over.
        dice::ScriptRolls({123});
        // The second argument tells the upkeep whether he has a house, and so whether rent is
        // charged.
        ResidentUpkeep what = UpkeepResident(p, c.rent_step != 0);
        dice::ClearRolls();
        EXPECT_EQ(+p.coinbank, c.bank_after);
        EXPECT_EQ(what.loan_warning, c.warned);
        EXPECT_EQ(what.foreclosed, c.foreclosed);
        EXPECT_EQ(what.purged, c.purged);
        EXPECT_EQ(what.easy_target, c.easy);
        // A purge overwrites both the warrior's name and his caller's name with "DELETED".
        EXPECT_STREQ(p.name, c.purged ? "DELETED" : "Brakka");
        std::string caller = "Caller" + std::to_string(c.record);
        EXPECT_STREQ(p.player, c.purged ? "DELETED" : caller.c_str());
        EXPECT_EQ(+p.flags[FLAG_BOUNTY], c.easy ? 123 : 0);
        // An easy target is brought back to life at full hitpoints and moved to Town Proper;
        // anyone else keeps the death, the 1 hitpoint and the Tavern.
        EXPECT_EQ(+p.alive, c.easy ? ALIVE_YES : ALIVE_DEAD);
        EXPECT_EQ(+p.hitpoints, c.easy ? p.maxhitpoints : 1);
        EXPECT_STREQ(p.where, c.easy ? "Town Proper" : "Tavern");
    }
}

// With 20 points each would be under 50, yet a one-letter name, an empty name or "DELETED" never
// draws a bounty.
TEST(UpkeepArithmetic, NamesTooShortOrPurgedAreNoTargets) {
    for (const char* name : {"X", "", "DELETED"}) {
        play p = Resident(3, name, 20);
        EXPECT_FALSE(UpkeepResident(p, false).easy_target) << name;
        EXPECT_EQ(+p.flags[FLAG_BOUNTY], 0);
    }
}

// A stamp is due when it is empty or earlier than today; one later than today, as another node
// with a clock ahead might write, is not. A stamp of one byte is compared by the day of the month
// alone: 0x0e is 14, the day of today's date.
TEST(UpkeepDate, TheStampTellsANewDay) {
    struct tm today = Date(2026, 3, 14);
    struct Case {
        const char* what;
        std::string stamp;
        bool due;
    };
    const Case cases[] = {
        {"never (empty)", "", true},
        {"today", UpkeepStamp(today), false},
        {"yesterday", UpkeepStamp(Date(2026, 3, 13)), true},
        {"a month ago to the day", UpkeepStamp(Date(2026, 2, 14)), true},
        {"a year ago to the day", UpkeepStamp(Date(2025, 3, 14)), true},
        {"tomorrow: another node's clock is ahead", UpkeepStamp(Date(2026, 3, 15)), false},
        {"the first of next month", UpkeepStamp(Date(2026, 4, 1)), false},
        {"the day byte alone, today's day", std::string(1, '\x0e'), false},
        {"the day byte alone, another day", std::string(1, '\x0d'), true},
    };
    for (const Case& c : cases) EXPECT_EQ(UpkeepDue(c.stamp, today), c.due) << c.what;
    // The stamp is the day, the month, then the year in two bytes low first: 14, 3, and 0x07ea for
    // 2026.
    EXPECT_EQ(UpkeepStamp(today), std::string("\x0e\x03\xea\x07", 4));  // day first
}

// Parsing takes the fields in order and stops at the first one missing or not a number, leaving it
// and the rest zero: "3 14\n" keeps 3 and 14, and the "x" in the fifth field zeroes everything
// from there on, the -1 fields included.
TEST(ArenaFiles, ChallengeAndWagersReadAsTheirReadersDo) {
    struct Case {
        const char* text;
        Challenge expected;
    };
    const Case cases[] = {
        {"", {}},
        {"3 14 2026\n1\n2\n4\n7\n9\n", {3, 14, 2026, 1, 2, 4, 7, 9}},
        {"0 0 0\n0\n0\n0\n-1\n-1\n", {0, 0, 0, 0, 0, 0, -1, -1}},
        {"3 14\n", {3, 14, 0, 0, 0, 0, 0, 0}},
        {"3 14 2026\n1\nx\n4\n7\n9\n", {3, 14, 2026, 1, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Challenge got = ChallengeParse(c.text);
        // Challenges are compared through their text, which also checks that parse and text agree.
        EXPECT_EQ(ChallengeText(got), ChallengeText(c.expected)) << c.text;
    }
    EXPECT_EQ(ChallengeText({3, 14, 2026, 1, 2, 4, 7, 9}), "3 14 2026\n1\n2\n4\n7\n9\n");

    // A wager is three lines, record, stake and side; the trailing "5\n" lacks its stake and side
    // and is dropped, so two remain.
    std::vector<Wager> wagers = WagersParse("3\n100\nD\n4\n50\nC\n5\n");  // the last is cut
    ASSERT_EQ(wagers.size(), 2u);
    EXPECT_EQ(wagers[0].record, 3);
    EXPECT_EQ(wagers[0].stake, 100);
    EXPECT_EQ(wagers[0].side, 'D');
    EXPECT_EQ(wagers[1].side, 'C');
    EXPECT_EQ(WagerText(wagers[1]), "4\n50\nC\n");
}

// The day the fight comes: the play that ran the day's upkeep takes the stored count as it
// stands, every other play one day on.
TEST(ArenaFiles, TheFightIsDueOnceThePlaysDayCountHasPassedFour) {
    // The sixth field is the day count; the play that ran the upkeep compares it as stored, any
    // later play adds one, and the fight is due once that passes 4: a count of 4 is due only for a
    // later play, 5 for both, 3 for neither. A fifth field of 1 or a zero date is never due, and
    // INT_MAX must still count as due.
    struct Case {
        const char* what;
        Challenge challenge;
        bool upkeep_ran;
        bool due;
    };
    const Case cases[] = {
        {"fourth day, the play that ran its upkeep", {3, 8, 2026, 1, 2, 4, 0, 1}, true, false},
        {"fourth day, a later play", {3, 8, 2026, 1, 2, 4, 0, 1}, false, true},
        {"fifth day, the play that ran its upkeep", {3, 8, 2026, 1, 2, 5, 0, 1}, true, true},
        {"fifth day, a later play", {3, 8, 2026, 1, 2, 5, 0, 1}, false, true},
        {"third day, a later play", {3, 8, 2026, 1, 2, 3, 0, 1}, false, false},
        {"never accepted", {3, 8, 2026, 1, 1, 5, 0, 1}, false, false},
        {"no challenge", {0, 0, 0, 0, 2, 5, 0, 1}, false, false},
        {"a count at the end of its field", {3, 8, 2026, 1, 2, INT_MAX, 0, 1}, false, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChallengeFightDue(c.challenge, c.upkeep_ran), c.due) << c.what;
}

// Side D wins: record 1 is paid twice, 200 and then 6,000,000,000, which stop at TOWN_CEILING;
// record 2 loses his stake and keeps his 5; record 99 is not among the three residents, so it is
// skipped and logged. Three wagers settled, two paid, and every bet is cleared.
TEST_F(UpkeepTest, PayoutPaysTheWinnersClearsEveryStakeAndSkipsStrangers) {
    std::vector<play> roster = {Resident(0, "Ann", 500), Resident(1, "Bob", 500),
                                Resident(2, "Cid", 500)};
    roster[1].bet = 100;
    roster[1].coinbank = 5;
    roster[2].bet = 50;
    roster[2].coinbank = 5;
    WriteRoster(roster);
    WriteBytes("BETS.DAT", "1\n100\nD\n2\n50\nC\n99\n10\nD\n1\n3000000000\nD\n");
    Payout payout = BetsPay('D');
    EXPECT_EQ(payout.paid, 2);
    EXPECT_EQ(payout.settled, 3);
    EXPECT_EQ(payout.skipped, std::vector<long>{99});
    EXPECT_EQ(+Stored(1).coinbank, TOWN_CEILING);  // 5 + 200 + 6,000,000,000 stops there
    EXPECT_EQ(+Stored(1).bet, 0);
    EXPECT_EQ(+Stored(2).coinbank, 5u);
    EXPECT_EQ(+Stored(2).bet, 0);
    EXPECT_EQ(+Stored(1).day, 1);  // the payout is no play of theirs
    EXPECT_FALSE(ShareExists("BETS.DAT"));
    EXPECT_NE(ReadBytes("FELLGARD.LOG").find("BETS.DAT: record 99 is not in the roster"),
              std::string::npos);
}

// A town of five on the day after its last upkeep: a saver asleep at the inn, a debtor
// who rents a house he cannot pay, a weakling who is purged with his house, a newcomer asleep at
// the inn who becomes an easy target and is moved to town, and record 0 with nothing. A challenge
// stands on its fifth day.
TEST_F(UpkeepTest, ANewDaysUpkeepRunsOnceOverTheWholeTown) {
    // Worked through the day: the saver's 1000 earns 2 % to 1020; the debtor's loan of 2000 grows
    // 5 % to 2100, his bank of 50 cannot cover the rent, so his house goes and he gets both
    // letters; the weakling's 2 points purge him with his letters, house and 3.MUL; the newcomer's
    // 10 points make him the one easy target, with the scripted 42 as bounty.
    std::vector<play> roster = {Resident(0, "Zero", 3), Resident(1, "Saver", 500),
                                Resident(2, "Debtor", 500), Resident(3, "Weakling", 2),
                                Resident(4, "Newcomer", 10)};
    roster[1].coinbank = 1000;
    roster[2].flags[FLAG_LOAN] = 2000;
    roster[2].flags[FLAG_RENT] = 100;
    roster[2].coinbank = 50;
    for (int asleep : {1, 4})
        CopyText(roster[asleep].where, sizeof roster[asleep].where, "GrayBar Inn");
    WriteRoster(roster);
    WriteBytes("MAINT.DAT", UpkeepStamp(Date(2026, 3, 13)));
    WriteBytes("HS2.DAT", std::string(sizeof(HOUSE), '\0'));
    WriteBytes("HS3.DAT", std::string(sizeof(HOUSE), '\0'));
    WriteBytes("M3.DAT", "old letter");
    WriteBytes("3.MUL", "Weakling");
    // The inn's rooms hold record numbers; the rewritten file has ten rooms, those of records 3
    // and 4 and any missing set to -1.
    WriteBytes("INN.DAT", "3\n1\n3\n4\n");
    WriteBytes("HAPPEN.DAT", "yesterday's news");
    // The sixth field holds 5, so this day's upkeep finds the challenge past its last day.
    WriteBytes("CHLLNG.DAT", "3 8 2026\n1\n1\n5\n1\n4\n");
    WriteBytes("BETS.DAT", "1\n10\nC\n");
    dice::ScriptRolls({42});

    UpkeepReport report = UpkeepRun(Date(2026, 3, 14));
    ASSERT_TRUE(report.ran);
    ASSERT_EQ(report.easy_targets.size(), 1u);
    EXPECT_EQ(report.easy_targets[0].name, "Newcomer");
    EXPECT_EQ(report.easy_targets[0].bounty, 42);
    EXPECT_EQ(+Stored(1).coinbank, 1020u);
    EXPECT_EQ(+Stored(2).flags[FLAG_LOAN], 2100);
    EXPECT_EQ(+Stored(2).coinbank, 0u);
    EXPECT_FALSE(ShareExists("HS2.DAT"));
    std::string mail = ReadBytes("M2.DAT");
    EXPECT_NE(mail.find("You need to repay your loan!"), std::string::npos);
    EXPECT_NE(mail.find("Your house has been foreclosed upon for lack of funds!"),
              std::string::npos);
    EXPECT_STREQ(Stored(3).name, "DELETED");
    EXPECT_STREQ(Stored(0).name, "Zero");
    EXPECT_FALSE(ShareExists("M3.DAT"));
    EXPECT_FALSE(ShareExists("HS3.DAT"));
    EXPECT_FALSE(ShareExists("3.MUL"));
    // The purged and the one moved to town give up their rooms; the saver sleeps on.
    EXPECT_EQ(ReadBytes("INN.DAT"), "-1\n1\n-1\n-1\n-1\n-1\n-1\n-1\n-1\n-1\n");
    EXPECT_STREQ(Stored(4).where, "Town Proper");
    EXPECT_STREQ(Stored(1).where, "GrayBar Inn");
    for (int n = 0; n < 5; n++) EXPECT_EQ(+Stored(n).day, 1) << n;  // nobody played
    // The challenge passed its last day: gone, its wagers kept for the next.
    EXPECT_EQ(ReadBytes("CHLLNG.DAT"), "0 0 0\n0\n0\n0\n-1\n-1\n");
    EXPECT_EQ(ReadBytes("BETS.DAT"), "1\n10\nC\n");
    std::string news = ReadBytes("HAPPEN.DAT");
    EXPECT_EQ(news.find("yesterday"), std::string::npos);
    EXPECT_LT(news.find("News to follow"), news.find("Saver failed to take the challenge. "
                                                     "Bets will be rolled over."));

    // The same day again: nothing more.
    EXPECT_FALSE(UpkeepRun(Date(2026, 3, 14)).ran);
    EXPECT_EQ(+Stored(1).coinbank, 1020u);
    EXPECT_EQ(ReadBytes("MAINT.DAT"), UpkeepStamp(Date(2026, 3, 14)));
}

// The challenger of a challenge that runs out is purged by the same upkeep: the news names
// him as he was before the resident pass.
TEST_F(UpkeepTest, AChallengeRunningOutNamesAChallengerPurgedTheSameDay) {
    // Record 1, the challenger named in the challenge's seventh field, has 2 points and is purged
    // in the same run that reports him.
    WriteRoster({Resident(0, "Zero", 500), Resident(1, "Weakling", 2), Resident(2, "Brave", 500)});
    WriteBytes("MAINT.DAT", UpkeepStamp(Date(2026, 3, 13)));
    WriteBytes("CHLLNG.DAT", "3 8 2026\n1\n1\n5\n1\n2\n");
    WriteBytes("INN.DAT", "");
    ASSERT_TRUE(UpkeepRun(Date(2026, 3, 14)).ran);
    EXPECT_STREQ(Stored(1).name, "DELETED");
    EXPECT_NE(ReadBytes("HAPPEN.DAT")
                  .find("Weakling failed to take the challenge. Bets will be rolled over."),
              std::string::npos)
        << ReadBytes("HAPPEN.DAT");
}

// Each upkeep adds one to the day count below the last day: 0 goes to 1 and 4 to 5; an empty file
// is written with zero fields throughout.
TEST_F(UpkeepTest, TheChallengeCountsItsDaysUntilTheLast) {
    WriteRoster({Resident(0, "Zero", 500)});
    struct Case {
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {"", "0 0 0\n0\n0\n0\n0\n0\n"},
        {"3 8 2026\n1\n2\n0\n1\n4\n", "3 8 2026\n1\n2\n1\n1\n4\n"},
        {"3 8 2026\n1\n2\n4\n1\n4\n", "3 8 2026\n1\n2\n5\n1\n4\n"},
    };
    // Each run uses the next day of April, later than the stamp the previous run left, so every
    // run finds a new day and runs.
    int day = 1;
    for (const Case& c : cases) {
        WriteBytes("CHLLNG.DAT", c.before);
        ASSERT_TRUE(UpkeepRun(Date(2026, 4, day++)).ran);
        EXPECT_EQ(ReadBytes("CHLLNG.DAT"), c.after) << c.before;
    }
}

}  // namespace
