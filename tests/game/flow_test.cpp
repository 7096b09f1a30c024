// A call from the board to the end: start-up, the welcome menu, new and returning
// warriors, the day's check, waking up, the town menu, quitting, and the post office,
// with a caller on the line of the real dmk2.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "game/mail/mail.h"
#include "game/store/records.h"
#include "game/store/roster.h"
#include "tests/game/steps.h"
#include "tests/harness/gamedir.h"
#include "tests/harness/session.h"

namespace {

using harness::GameDir;
using harness::Session;

// Written into the Overlord's slot of ENEMY.LST, and expected back in the happenings banner and on
// the most-wanted screen.
constexpr const char* kOverlord = "Grimbold";

// Calendar fields as the warrior record keeps them: month 1 to 12 and the full year.
struct Today {
    int16_t month, day, year;
};

// localtime_r counts tm_mon from 0 and tm_year from 1900, so both are shifted; a tm_mon of 0 gives
// month 1.
Today Now() {
    time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    return {static_cast<int16_t>(local.tm_mon + 1), static_cast<int16_t>(local.tm_mday),
            static_cast<int16_t>(local.tm_year + 1900)};
}

// A small game directory: the Overlord's record, twenty level names, the inn's register
// and a roster of the five computer players.
struct Town {
    GameDir dir;

    // Builds the files dmk2 needs to start: ENEMY_COUNT zeroed enemy records with only the
    // ENEMY_OVERLORD slot named, the level list, an inn register of ten -1 lines and a newcomer
    // text. The five computer players are records 0 to 4, so the first warrior a caller creates
    // becomes record 5.
    Town() {
        std::string enemies(static_cast<size_t>(ENEMY_COUNT) * sizeof(enemy), '\0');
        enemy overlord{};
        strcpy(overlord.name, kOverlord);
        memcpy(&enemies[static_cast<size_t>(ENEMY_OVERLORD) * sizeof(enemy)], &overlord,
               sizeof overlord);
        dir.write("ENEMY.LST", enemies);
        std::string levels;
        // Line i reads "Rank" followed by i; the most-wanted test expects a level-3 warrior to be
        // titled Rank3.
        for (int i = 0; i < LEVEL_COUNT; i++) levels += "Rank" + std::to_string(i) + "\n";
        dir.write_dos("LEVEL.LST", levels);
        // -1 is what a freed room reads as in the inn-waking test.
        dir.write("INN.DAT", "-1\n-1\n-1\n-1\n-1\n-1\n-1\n-1\n-1\n-1\n");
        dir.write("NEWUSER.TXT", "Welcome, newcomer, to the town.\n");
        const char* names[] = {"Retry", "Quint", "Wental", "Entry", "Cord"};
        for (int i = 0; i < 5; i++)
            add(Warrior(i, ("Computer" + std::to_string(i + 1)).c_str(), names[i]));
    }

    // Every warrior made here lives in Lantern Hill; the record number, user name and warrior name
    // come from the caller.
    static play Warrior(int record, const char* player, const char* name) {
        play warrior{};
        NewWarrior(warrior, record, player, name, "Lantern Hill");
        return warrior;
    }

    // Appends one raw record, starting PEOPLE.DAT when it is absent. The record lands at the next
    // index whatever number it carries, so callers must add records in order.
    void add(const play& warrior) {
        std::string bytes = dir.exists("PEOPLE.DAT") ? dir.read("PEOPLE.DAT") : "";
        bytes.append(reinterpret_cast<const char*>(&warrior), sizeof warrior);
        dir.write("PEOPLE.DAT", bytes);
    }

    // Reads record n from disk on each call, so it sees what the running program wrote. A record
    // past the end comes back zeroed instead of failing.
    play record(int n) const {
        std::string bytes = dir.read("PEOPLE.DAT");
        play warrior{};
        size_t at = static_cast<size_t>(n) * sizeof(play);
        if (bytes.size() >= at + sizeof warrior) memcpy(&warrior, &bytes[at], sizeof warrior);
        return warrior;
    }

    // Counts whole records only; integer division drops any trailing bytes short of a record.
    size_t size() const { return dir.read("PEOPLE.DAT").size() / sizeof(play); }

    // Starts dmk2 for the caller of this user name.
    std::unique_ptr<Session> call(const char* user, bool ansi = true) {
        // Writes this caller into DOOR.SYS and a fresh config before starting the program, so the
        // session sees this user name and ANSI setting. StartUpFailures passes ansi false to be
        // refused.
        harness::Caller caller;
        caller.name = user;
        caller.ansi = ansi;
        dir.write_door_sys(caller);
        harness::Options options;
        options.program = harness::dmk2_program();
        options.args = {dir.write_config()};
        options.ansi = ansi;
        return std::make_unique<Session>(dir, options);
    }
};

// A warrior of the town who last played yesterday (or today, when `today` is set).
play Resident(int record, const char* player, const char* name, bool today = false) {
    // Keeps today's month and year. The day is yesterday, or day 2 on the first of the month so it
    // stays in the month; either way it differs from today unless `today` is set.
    play warrior = Town::Warrior(record, player, name);
    Today now = Now();
    warrior.month = now.month;
    warrior.day = today ? now.day : static_cast<int16_t>(now.day == 1 ? 2 : now.day - 1);
    warrior.year = now.year;
    return warrior;
}

// A newcomer on a fresh town: the name check ignores case, the stale HS5.DAT is removed, and the
// new record 5 starts with 15 fights, 3 player fights and today's date.
TEST(GameFlow, NewCallerCreatesAWarrior) {
    Town town;
    // A house left in the slot the newcomer takes belonged to somebody else.
    town.dir.write("HS5.DAT", std::string(sizeof(HOUSE), '\0'));
    auto door = town.call("Test Caller");
    STEP(*door, "<move along>", " ");
    STEP(*door, "[Q]uit back to BBS.", "E");
    // A name taken already, in another case, is refused.
    STEP(*door, "What would you like to be called ->", "retry\r");
    STEP(*door, "Sorry we have a warrior by that name already", " ");
    ASSERT_TRUE(door->wait_for("<Hit a key to try again>"));
    STEP(*door, "What would you like to be called ->", "Brakka\r");
    STEP(*door, "You want to be known as", "Y");
    STEP(*door, "Welcome, newcomer, to the town.", " ");
    STEP(*door, "Fellgard happenings from the Overlord Grimbold", " ");
    ASSERT_TRUE(door->wait_for("[Q]uit to BBS.")) << door->describe();
    // While he plays, 5.MUL begins with his warrior name; it is gone once he quits.
    EXPECT_TRUE(town.dir.read("5.MUL").starts_with("Brakka\n")) << town.dir.read("5.MUL");
    EXPECT_FALSE(town.dir.exists("HS5.DAT"));
    // A new warrior does not see the Death Island door, which ExpertModeAndTheDeathIslandDoor
    // shows only from level 11.
    EXPECT_FALSE(door->screen().contains("[D]oor to Death Island."));
    QUIT(*door);

    // Five computer players plus the newcomer make six records.
    ASSERT_EQ(town.size(), 6u);
    play brakka = town.record(5);
    Today now = Now();
    EXPECT_STREQ(brakka.name, "Brakka");
    EXPECT_STREQ(brakka.player, "Test Caller");
    EXPECT_STREQ(brakka.where, "Town Proper");
    EXPECT_EQ(+brakka.fights, 15);
    EXPECT_EQ(+brakka.pfight, 3);
    EXPECT_EQ(+brakka.flags[FLAG_DAYS], 1);
    EXPECT_EQ(+brakka.flags[FLAG_MOVES], 2);
    EXPECT_EQ(+brakka.month, now.month);
    EXPECT_EQ(+brakka.day, now.day);
    EXPECT_EQ(+brakka.year, now.year);
    // The exit handler ranked the town and took the warrior off line.
    EXPECT_FALSE(town.dir.exists("5.MUL"));
    EXPECT_NE(town.dir.read("RANK.ANS").find("Brakka"), std::string::npos);
}

// The roster is filled to ROSTER_MAX with record 9 marked deleted. The newcomer is refused anyway,
// the program exits with code 1, and PEOPLE.DAT stays unchanged byte for byte.
TEST(GameFlow, TownFullSendsTheNewcomerAway) {
    Town town;
    // Full even when a slot is free for reuse.
    for (int i = 5; i < ROSTER_MAX; i++) {
        std::string name = i == 9 ? DELETED_NAME : "W" + std::to_string(i);
        town.add(Town::Warrior(i, name.c_str(), name.c_str()));
    }
    std::string before = town.dir.read("PEOPLE.DAT");
    auto door = town.call("Test Caller");
    STEP(*door, "<move along>", " ");
    STEP(*door, "[Q]uit back to BBS.", "E");
    STEP(*door, "What would you like to be called ->", "Latecomer\r");
    STEP(*door, "Sorry the town is full. You will have to wait for an opening.", " ");
    EXPECT_EQ(door->wait_exit(), 1) << door->describe();
    EXPECT_EQ(town.dir.read("PEOPLE.DAT"), before);
}

// A warrior dated today is told he has played already, and his fights stay 7 instead of being
// reset. The record of "test caller" is not taken as his, and no new record is added, so seven
// remain.
TEST(GameFlow, ReturningCallerPlaysASecondTimeToday) {
    Town town;
    play warrior = Resident(5, "Test Caller", "Brakka", true);
    warrior.fights = 7;
    town.add(warrior);
    town.add(Resident(6, "test caller", "Other"));  // a user name in another case is not his
    auto door = town.call("Test Caller");
    STEP(*door, "<move along>", " ");
    STEP(*door, "[Q]uit back to BBS.", "E");
    ASSERT_TRUE(door->wait_for("Played today")) << door->describe();
    STEP(*door, "Brakka, you have already been here today.", " ");
    STEP(*door, "Fellgard happenings", " ");
    QUIT(*door);
    EXPECT_EQ(+town.record(5).fights, 7);  // no second daily reset
    EXPECT_EQ(town.size(), 7u);
}

// A warrior beaten today, left at Fighting with alive 0, sees the death message and exits with
// code 0 before the town menu. His place is set back to Town Proper, but he stays dead.
TEST(GameFlow, WarriorBeatenTodayIsDead) {
    Town town;
    play warrior = Resident(5, "Test Caller", "Brakka", true);
    warrior.alive = 0;
    strcpy(warrior.where, "Fighting");
    town.add(warrior);
    auto door = town.call("Test Caller");
    STEP(*door, "<move along>", " ");
    STEP(*door, "[Q]uit back to BBS.", "E");
    STEP(*door, "....but wait. You are dead.", " ");
    STEP(*door, "Fellgard happenings", " ");
    EXPECT_EQ(door->wait_exit(), 0) << door->describe();
    EXPECT_FALSE(door->screen().contains("[Q]uit to BBS."));
    play after = town.record(5);
    EXPECT_EQ(+after.alive, 0);
    EXPECT_STREQ(after.where, "Town Proper");
}

// Quitting before entering the game exits with code 2 and writes nothing to PEOPLE.DAT.
TEST(GameFlow, QuitAtTheWelcomeMenuChangesNothing) {
    Town town;
    town.add(Resident(5, "Test Caller", "Brakka"));
    std::string before = town.dir.read("PEOPLE.DAT");
    auto door = town.call("Test Caller");
    STEP(*door, "<move along>", " ");
    STEP(*door, "[Q]uit back to BBS.", "Q");
    EXPECT_EQ(door->wait_exit(), 2) << door->describe();
    EXPECT_EQ(town.dir.read("PEOPLE.DAT"), before);
}

// Each block is its own town. Without PEOPLE.DAT the program ends with code 5 before the exit
// handler writes RANK.ANS; a caller without ANSI is refused with code 2; without LEVEL.LST it ends
// with code 3.
TEST(GameFlow, StartUpFailures) {
    {
        Town town;
        town.dir.remove("PEOPLE.DAT");
        auto door = town.call("Test Caller");
        EXPECT_EQ(door->wait_exit(), 5) << door->describe();
        EXPECT_FALSE(town.dir.exists("RANK.ANS"));  // the exit handler did not run
    }
    {
        Town town;
        auto door = town.call("Test Caller", false);
        STEP(*door, "Sorry this game requires ANSI.", " ");
        EXPECT_EQ(door->wait_exit(), 2) << door->describe();
    }
    {
        Town town;
        town.dir.remove("LEVEL.LST");
        auto door = town.call("Test Caller");
        EXPECT_EQ(door->wait_exit(), 3) << door->describe();
    }
}

// Level 10 hides the Death Island door and level 11 shows it. In both, "!" swaps the menu for the
// short prompt, a second "!" brings it back, and Enter leaves the residential district.
TEST(GameFlow, ExpertModeAndTheDeathIslandDoor) {
    struct Case {
        int level;
        bool island;
    };
    for (Case c : {Case{10, false}, Case{11, true}}) {
        Town town;
        play warrior = Resident(5, "Test Caller", "Brakka");
        warrior.level = static_cast<int16_t>(c.level);
        town.add(warrior);
        auto door = town.call("Test Caller");
        ENTER_TOWN(*door);
        ASSERT_TRUE(door->wait_for("[Q]uit to BBS.")) << door->describe();
        EXPECT_EQ(door->screen().contains("[D]oor to Death Island."), c.island) << c.level;
        door->type("!");
        ASSERT_TRUE(door->wait_for("[Town Proper]?")) << door->describe();
        door->type("!");
        // The residential district and back with Enter.
        STEP(*door, "[Q]uit to BBS.", "R");
        STEP(*door, "[R]eturn to Town proper.", "\r");
        QUIT(*door);
    }
}

// Other nodes see the warrior in the town and at the post office; the residential district
// is only a way through and leaves the town in his record.
TEST(GameFlow, WhereOtherNodesSeeTheWarrior) {
    // The record's place follows the warrior: Post Office while he is there, Town Proper on his
    // return, and still Town Proper inside the residential district.
    Town town;
    town.add(Resident(5, "Test Caller", "Brakka"));
    auto door = town.call("Test Caller");
    ENTER_TOWN(*door);
    STEP(*door, "[Q]uit to BBS.", "P");
    ASSERT_TRUE(door->wait_for("[R]eturn to town.")) << door->describe();
    EXPECT_STREQ(town.record(5).where, "Post Office");
    door->type("\r");
    STEP(*door, "[Q]uit to BBS.", "R");
    ASSERT_TRUE(door->wait_for("[R]eturn to Town proper.")) << door->describe();
    EXPECT_STREQ(town.record(5).where, "Town Proper");
    door->type("!");
    ASSERT_TRUE(door->wait_for("[Residential]?")) << door->describe();
    EXPECT_STREQ(town.record(5).where, "Town Proper");
    door->type("!R");
    QUIT(*door);
}

TEST(GameFlow, PagesWaitForTheirOwnWarrior) {
    Town town;
    town.add(Resident(5, "Test Caller", "Brakka"));
    const std::string other = "A page for record zero\n";
    // Page files are named by record number; 0.PGE belongs to another warrior and must stay unread
    // and whole.
    town.dir.write("0.PGE", other);
    town.dir.write("5.PGE",
                   "\x1b[32mQuint sent you this page:\x1b[37m\n\nMeet me at the gate\n"
                   "\x1b[34m+==+==+==+==+\n\n");
    auto door = town.call("Test Caller");
    // The key-wait before any warrior is loaded shows nobody's pages.
    STEP(*door, "<move along>", " ");
    STEP(*door, "[Q]uit back to BBS.", "E");
    STEP(*door, "Fellgard happenings", " ");
    // His own page comes at the first key-wait after he is known, and is gone after it.
    STEP(*door, "Meet me at the gate", " ");
    ASSERT_TRUE(door->wait_for("[Q]uit to BBS.")) << door->describe();
    // After showing, his page file is removed; the other file is left as it was and never sent to
    // this caller.
    EXPECT_FALSE(town.dir.exists("5.PGE"));
    EXPECT_EQ(town.dir.read("0.PGE"), other);
    EXPECT_EQ(door->raw().find("record zero"), std::string::npos);
    QUIT(*door);
}

TEST(GameFlow, TownMenuFilesOfTheSysop) {
    // Each case writes one town menu file under a different letter case. The first two are shown;
    // the third makes the program end with code 2 right after entering the town.
    struct Case {
        const char* file;
        const char* text;
        const char* shown;  // empty: the program ends with exit code 2
    };
    const Case cases[] = {
        {"main1.ans", "\x1b[1;33mThe sysop's town\r\n", "The sysop's town"},
        {"Main1.BBS", "@X1FCoded@1E@ town\r\n", "Coded town"},
        {"MAIN1.BBS", "Broken @12x\r\n", ""},
    };
    for (const Case& c : cases) {
        Town town;
        town.add(Resident(5, "Test Caller", "Brakka"));
        town.dir.write(c.file, c.text);
        auto door = town.call("Test Caller");
        ENTER_TOWN(*door);
        if (!*c.shown) {
            EXPECT_EQ(door->wait_exit(), 2) << c.file << door->describe();
            continue;
        }
        ASSERT_TRUE(door->wait_for(c.shown)) << c.file << door->describe();
        ASSERT_TRUE(door->wait_for("Your command Brakka?")) << c.file << door->describe();
        // With the sysop's file in place, the Keep entry is not on screen.
        EXPECT_FALSE(door->screen().contains("[K]eep of the OverLord.")) << c.file;
        door->type("Q");
        STEP(*door, "what is your decision? (Y/N)", "Y");
        STEP(*door, "you alone control your destiny!", " ");
        EXPECT_EQ(door->wait_exit(), 0) << door->describe();
    }
}

// Waking in the inn frees every room holding his record number. The short register 5, 3, 5, -1
// becomes -1, 3, -1, -1, padded with -1 to ten lines, and he starts in the inn's menu.
TEST(GameFlow, WakingAtTheInnFreesHisRoomsAndEntersTheInn) {
    Town town;
    play warrior = Resident(5, "Test Caller", "Brakka");
    strcpy(warrior.where, "GrayBar Inn");
    town.add(warrior);
    town.dir.write("INN.DAT", "5\n3\n5\n-1\n");  // a short register
    auto door = town.call("Test Caller");
    ENTER_TOWN(*door);
    STEP(*door, "Brakka, you wake up in your room at GreyBar Inn,", " ");
    EXPECT_EQ(town.dir.read("INN.DAT"), "-1\n3\n-1\n-1\n-1\n-1\n-1\n-1\n-1\n-1\n");
    STEP(*door, "[H]istorian.", "R");  // he wakes in the inn
    QUIT(*door);
}

// Waking at home opens his house menu. It clears the house's first flag on disk and keeps the 77
// coins.
TEST(GameFlow, WakingAtHomeOpensTheHouseNoLongerMarkedAtHome) {
    Town town;
    play warrior = Resident(5, "Test Caller", "Brakka");
    strcpy(warrior.where, "Home");
    town.add(warrior);
    HOUSE house{};
    house.owner = 5;
    house.flags[0] = 1;
    house.coins = 77;
    town.dir.write("HS5.DAT", &house, sizeof house);
    auto door = town.call("Test Caller");
    ENTER_TOWN(*door);
    ASSERT_TRUE(door->wait_for("[C]hange combination.")) << door->describe();
    std::string bytes = town.dir.read("HS5.DAT");
    ASSERT_EQ(bytes.size(), sizeof(HOUSE));
    HOUSE after{};
    memcpy(&after, bytes.data(), sizeof after);
    EXPECT_EQ(+after.flags[0], 0);
    EXPECT_EQ(+after.coins, 77u);
    STEP(*door, "[C]hange combination.", "R");
    QUIT(*door);
}

// A warrior who wakes at home after losing his house is told so, and heads for town.
TEST(GameFlow, WakingAtHomeWithoutAHouseHeadsForTown) {
    Town town;
    play warrior = Resident(5, "Test Caller", "Brakka");
    strcpy(warrior.where, "Home");
    town.add(warrior);
    auto door = town.call("Test Caller");
    ENTER_TOWN(*door);
    // With no HS5.DAT, the missing-house message comes before the wake-up line, which still names
    // Home as where he wakes.
    STEP(*door, "You do not have a house. Go to the Housing Authority.", " ");
    STEP(*door, "Brakka, you wake up the Home,", " ");
    QUIT(*door);
}

TEST(PostOffice, MostWanted) {
    // A most-wanted file that is a directory cannot be read: the Overlord names nobody and
    // FELLGARD.LOG records why. Once it is a file again, the second visit shows the new contents.
    Town town;
    town.add(Resident(5, "Test Caller", "Brakka"));
    play wanted = Resident(6, "Bob Caller", "Bobble");
    wanted.level = 3;
    town.add(wanted);
    // A most-wanted list that cannot be read names nobody, and the sysop's log says why.
    ASSERT_EQ(mkdir(town.dir.file("WANTED.DAT").c_str(), 0755), 0);
    auto door = town.call("Test Caller");
    ENTER_TOWN(*door);
    STEP(*door, "[Q]uit to BBS.", "P");
    STEP(*door, "[R]eturn to town.", "M");
    STEP(*door, "OverLord Grimbold does not have a", " ");
    EXPECT_NE(town.dir.read("FELLGARD.LOG").find(": most wanted not read: WANTED.DAT: "),
              std::string::npos);
    ASSERT_EQ(rmdir(town.dir.file("WANTED.DAT").c_str()), 0);
    // The line holds a record number and a reward. Record 6 is Bobble at level 3, so the screen
    // titles him Rank3 and offers 2500.
    town.dir.write("WANTED.DAT", "6 2500\n");
    STEP(*door, "[R]eturn to town.", "M");
    ASSERT_TRUE(door->wait_for("OverLord Grimbold's MOST wanted resident!!")) << door->describe();
    for (const char* line : {"          The Rank3, Bobble", "        Reward offered : 2500"})
        EXPECT_TRUE(door->screen().contains(line)) << line << door->describe();
    door->type(" ");
    STEP(*door, "[R]eturn to town.", "R");
    QUIT(*door);
}

// In Alice's session an unknown name is refused, and "bO" finds Bobble case-insensitively. Her
// letter is typed across an Esc, a Continue and a second Esc, so its third line reads "meet me at
// dawn".
TEST(PostOffice, LetterAndReplyBetweenTwoWarriors) {
    Town town;
    town.add(Resident(5, "Alice Caller", "Alicia"));
    town.add(Resident(6, "Bob Caller", "Bobble"));
    {
        auto alice = town.call("Alice Caller");
        ENTER_TOWN(*alice);
        STEP(*alice, "[Q]uit to BBS.", "P");
        STEP(*alice, "[R]eturn to town.", "G");
        STEP(*alice, "Sorry you have no mail today.", " ");
        STEP(*alice, "[R]eturn to town.", "S");
        STEP(*alice, "Who do you wish to send mail to ?", "zzz\r");
        STEP(*alice, "zzz does not seem to be around here.", " ");
        STEP(*alice, "[R]eturn to town.", "S");
        STEP(*alice, "Who do you wish to send mail to ?", "bO\r");
        STEP(*alice, "You want to mail Bobble ?", "Y");
        STEP(*alice,
             "Enter your message upto 20 lines (Esc to Send) :", "Hello Bobble\r\rmeet me at\x1b");
        // Continue wipes the options and typing goes on where it stopped.
        STEP(*alice, "[C]ontinue.", "C");
        ASSERT_TRUE(alice->wait_until([&] { return !alice->screen().contains("[S]ave."); },
                                      "the options wiped"))
            << alice->describe();
        alice->type(" dawn\x1b");
        STEP(*alice, "[C]ontinue.", "S");
        ASSERT_TRUE(alice->wait_for("Mail sent to Bobble")) << alice->describe();
        EXPECT_TRUE(alice->screen().contains("3: meet me at dawn")) << alice->describe();
        STEP(*alice, "Mail sent to Bobble", " ");
        STEP(*alice, "[R]eturn to town.", "R");
        QUIT(*alice);
    }
    // The stored letter holds the sender's name and record number, then the lines, between the two
    // marker bytes shown; the blank typed line is kept.
    const std::string letter =
        "\x10"
        "Alicia\n5\nHello Bobble\n\nmeet me at dawn\n\x11\n";
    ASSERT_EQ(town.dir.read("M6.DAT"), letter);
    // A notice of the town follows the letter; it cannot be answered.
    town.dir.write("M6.DAT", letter + NoticeBytes("The Bank", -1, "Your loan is due."));
    {
        // Bob reads both messages. Replying to Alicia writes M5.DAT, the notice with record -1
        // offers no Reply, and reading to the end removes M6.DAT.
        auto bob = town.call("Bob Caller");
        ENTER_TOWN(*bob);
        STEP(*bob, "You have mail at the Post office.", "R");
        ASSERT_TRUE(bob->wait_for("#1 From: Alicia")) << bob->describe();
        ASSERT_TRUE(bob->wait_for("meet me at dawn")) << bob->describe();
        STEP(*bob, "[R]eply.", "R");
        STEP(*bob, "Enter your message upto 20 lines (Esc to Send) :", "Thanks\r\x1b");
        STEP(*bob, "[C]ontinue.", "S");
        STEP(*bob, "Mail sent to Alicia", " ");
        ASSERT_TRUE(bob->wait_for("#2 From: The Bank")) << bob->describe();
        ASSERT_TRUE(bob->wait_for("[C]ontinue.")) << bob->describe();
        EXPECT_FALSE(bob->screen().contains("[R]eply."));
        bob->type("C");
        STEP(*bob, "End of Messages.", " ");
        QUIT(*bob);
    }
    EXPECT_FALSE(town.dir.exists("M6.DAT"));
    EXPECT_EQ(town.dir.read("M5.DAT"),
              "\x10"
              "Bobble\n6\nThanks\n\n\x11\n");
}

}  // namespace
