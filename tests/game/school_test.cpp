// The training school: the list of what each level asks and gives, the level gain and the
// closing for the day, and the school's screens with the trial fought on forced dice.
#include "game/town/school.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/combat/battle.h"
#include "game/store/random.h"
#include "game/store/roster.h"
#include "menus_fixture.h"

namespace {

// Twenty entries of "experience moves" with DOS line ends; after a win, the entry for the new
// level gives the next target and the moves.
constexpr const char* kSchoolList =
    "100 2\r\n265 2\r\n571 2\r\n1096 3\r\n2008 3\r\n3547 3\r\n6097 4\r\n10321 4\r\n17233 4\r\n"
    "28465 5\r\n46609 5\r\n75814 5\r\n122518 6\r\n196978 6\r\n315184 6\r\n502372 7\r\n"
    "797932 7\r\n1263439 7\r\n1994983 8\r\n3142177 9\r\n";

TEST(SchoolList, EntriesInFileOrderAndWhatIsMissingReadsAsNothing) {
    SchoolList full = SchoolParse(kSchoolList);
    EXPECT_EQ(+full.experience[0], 100u);
    EXPECT_EQ(+full.experience[19], 3142177u);
    EXPECT_EQ(full.moves[3], 3);
    EXPECT_EQ(full.moves[19], 9);

    // entry is the index into the parsed list; an entry the text does not hold reads as zero in
    // both fields.
    struct Case {
        const char* text;
        int entry;
        uint32_t experience;
        int16_t moves;
    } cases[] = {
        {"100 2\n265 3", 1, 265, 3},                    // the last line without its newline
        {"100 2\n265 3", 2, 0, 0},                      // entries the file does not hold
        {"100 2\n265", 1, 265, 0},                      // an entry cut short
        {"100\t2 265\n\n 4", 1, 265, 4},                // items, not lines
        {"100 2\n+40xyz 7", 1, 40, 7},                  // sign and digits, the rest ignored
        {"100 2\nlots 7", 1, 0, 7},                     // not a number
        {"100 2\n-1 70000", 1, UINT32_MAX, INT16_MAX},  // kept in 32 bits; moves stop at 16
        {"100 2\n99999999999 -70000", 1, INT32_MAX, INT16_MIN},
        {"100 2\x1a"
         "265 3",
         1, 0, 0},  // a Ctrl-Z ends the file
    };
    for (const Case& c : cases) {
        SchoolList list = SchoolParse(c.text);
        EXPECT_EQ(+list.experience[c.entry], c.experience) << c.text;
        EXPECT_EQ(list.moves[c.entry], c.moves) << c.text;
    }
}

// ReadyForTrial compares experience against nextlevel as unsigned numbers, and ExperienceMissing
// gives the gap or 0: 99 of 100 is short by 1.
TEST(SchoolTrial, ReadyOnceTheExperienceHasReachedTheNextLevel) {
    struct Case {
        uint32_t experience, nextlevel;
        bool ready;
        uint32_t missing;
    } cases[] = {
        {99, 100, false, 1},
        {100, 100, true, 0},
        {4000000000u, 100, true, 0},  // compared unsigned
        {0, 4000000000u, false, 4000000000u},
    };
    for (const Case& c : cases) {
        play warrior{};
        warrior.experience = c.experience;
        warrior.nextlevel = c.nextlevel;
        EXPECT_EQ(ReadyForTrial(warrior), c.ready) << c.experience << " of " << c.nextlevel;
        EXPECT_EQ(ExperienceMissing(warrior), c.missing) << c.experience << " of " << c.nextlevel;
    }
}

// GainLevel takes the entry of the new level: from level 0 it reads entry 1, so nextlevel is 265
// and moves are 2, and max hit points go from 20 to 30.
TEST(SchoolTrial, AWinRaisesTheLevelWithTheNewLevelsEntry) {
    SchoolList list = SchoolParse(kSchoolList);
    struct Case {
        int16_t level;
        int32_t maxhitpoints;
        int16_t new_level;
        uint32_t nextlevel;
        int32_t new_maxhitpoints;
        int16_t moves;
    } cases[] = {
        {0, 20, 1, 265, 30, 2},
        {5, 200, 6, 6097, 235, 4},
        {18, 900, 19, 3142177, 1000, 9},
        {3, INT32_MAX - 1, 4, 2008, INT32_MAX, 3},  // hit points stop at what they hold
    };
    for (const Case& c : cases) {
        play warrior{};
        warrior.level = c.level;
        warrior.maxhitpoints = c.maxhitpoints;
        // Low hit points and an expelled state are set so the test shows that a win heals to full
        // and lets him back in.
        warrior.hitpoints = 1;
        warrior.experience = 777;
        warrior.alive = ALIVE_EXPELLED;
        GainLevel(warrior, list);
        EXPECT_EQ(+warrior.level, c.new_level);
        EXPECT_EQ(+warrior.nextlevel, c.nextlevel) << c.level;
        EXPECT_EQ(+warrior.maxhitpoints, c.new_maxhitpoints) << c.level;
        EXPECT_EQ(+warrior.hitpoints, c.new_maxhitpoints) << c.level;
        EXPECT_EQ(+warrior.flags[FLAG_MOVES], c.moves) << c.level;
        EXPECT_EQ(+warrior.alive, ALIVE_YES);
        EXPECT_EQ(+warrior.experience, 777u) << "experience is kept";
    }
}

// Every failure expels him and keeps his level; only a loss in battle heals him, and only magic
// costs him his bank.
TEST(SchoolTrial, AFailureClosesTheSchoolForTheDay) {
    struct Case {
        int16_t result;
        int32_t hitpoints;
        uint32_t coinbank;
    } cases[] = {
        {BATTLE_LOST, 80, 500},        // healed, the bank untouched
        {BATTLE_SCHOOL_MAGIC, 12, 0},  // not healed, the bank emptied
        {BATTLE_SCHOOL_RUN, 12, 500},  // not healed
    };
    for (const Case& c : cases) {
        play warrior{};
        warrior.level = 4;
        warrior.alive = ALIVE_YES;
        warrior.hitpoints = 12;
        warrior.maxhitpoints = 80;
        warrior.coinbank = 500;
        FailTrial(warrior, c.result);
        EXPECT_EQ(+warrior.alive, ALIVE_EXPELLED) << c.result;
        EXPECT_EQ(+warrior.hitpoints, c.hitpoints) << c.result;
        EXPECT_EQ(+warrior.coinbank, c.coinbank) << c.result;
        EXPECT_EQ(+warrior.level, 4);
    }
}

// ---- The school on a captured line ----

class SchoolTest : public menus_test::CallerTest {
   protected:
    // The overlord's name is set here because the farewell at the top level shows it.
    void SetUp() override {
        CallerTest::SetUp();
        WriteFile("SCHOOL.LST", kSchoolList);
        std::strcpy(OVR.name, "Morvath");
        Prepare();
    }

    // Brannoc at level 0 with just the experience his trial asks, and his master.
    void Prepare() {
        // One zeroed record gives RosterRead(0) in Stored() something to read and gives the game a
        // slot to write the pupil into.
        WriteFile("PEOPLE.DAT", std::string(sizeof(play), '\0'));
        DMK = play{};
        std::strcpy(DMK.name, "Brannoc");
        SetWhere(Place::TOWN);
        DMK.record = 0;
        DMK.alive = ALIVE_YES;
        DMK.level = 0;
        // Experience equal to nextlevel makes him just ready; 40 of 100 hit points shows whether
        // he was healed.
        DMK.experience = 100;
        DMK.nextlevel = 100;
        DMK.hitpoints = 40;
        DMK.maxhitpoints = 100;
        DMK.coinbank = 300;
        DMK.weapond = 1, DMK.weapons = 10;
        DMK.flags[FLAG_MOVES] = 2;
        enemy master{};
        std::strcpy(master.name, "Old Garrick");
        std::strcpy(master.weapon, "Staff");
        // Nine hit points, so one forced roll of 9 kills the master in a single blow.
        master.hitpoint = 9;
        master.weapond = 1, master.weapons = 20;
        std::string enemies(static_cast<size_t>(ENEMY_COUNT) * sizeof(enemy), '\0');
        std::memcpy(&enemies[ENEMY_TRAINER * sizeof(enemy)], &master, sizeof master);
        WriteFile("ENEMY.LST", enemies);
    }

    // Runs the school with `keys` waiting and `rolls` forced; what the caller saw.
    std::string Run(const std::string& keys, const std::vector<int>& rolls = {}) {
        // Drains what was sent earlier, so the return value holds only this run's output.
        Sent();
        Type(keys);
        // Rolls are queued in order and taken one per dice call; the check after school() makes
        // sure every forced roll was used.
        for (int roll : rolls) dice::ScriptRolls({roll});
        school();
        EXPECT_EQ(dice::ScriptedRollsLeft(), 0u) << keys;
        return Sent();
    }

    play Stored() {
        play stored{};
        RosterRead(0, stored);
        return stored;
    }
};

// Plain substring search on everything the caller was sent.
bool Shows(const std::string& sent, const std::string& text) {
    return sent.find(text) != std::string::npos;
}

// Rolls come in pairs, the pupil's blow and then the master's, where 0 is a miss. The trial starts
// at full hit points, so one bite of 7 leaves 100 - 7 = 93. Six bites of 19 add up to 114, which
// is more than 100, so he is beaten and then healed to 100.
TEST_F(SchoolTest, TheTrialsFourEnds) {
    struct Case {
        const char* keys;
        std::vector<int> rolls;
        int16_t level;
        int16_t alive;
        int32_t hitpoints;
        uint32_t coinbank;
        const char* said;
    } cases[] = {
        // A blow of 9 on the master's 9 hit points, the reward's key, the pause.
        {"Aa  ", {9}, 1, ALIVE_YES, 110, 300, "You have beaten your trainer!!!          \n\r"},
        // A miss and a bite of 7, then a spell: the wound stays, the bank is emptied.
        {"AaM ", {0, 7}, 0, ALIVE_EXPELLED, 93, 0, "How dare you try to use MAGIC on me!!!"},
        {"AaR ", {0, 7}, 0, ALIVE_EXPELLED, 93, 300, "Why are you running? Are you YELLOW?"},
        // Beaten to the ground, then healed to full.
        {"Aaaaaaa ",
         {0, 19, 0, 19, 0, 19, 0, 19, 0, 19, 0, 19},
         0,
         ALIVE_EXPELLED,
         100,
         300,
         "You have been beaten by your trainer!!!"},
    };
    for (const Case& c : cases) {
        // Prepare resets DMK and the files, so every case starts from the same pupil.
        Prepare();
        std::string sent = Run(c.keys, c.rolls);
        EXPECT_TRUE(Shows(sent, c.said)) << c.keys << sent;
        EXPECT_EQ(+DMK.level, c.level) << c.keys;
        EXPECT_EQ(+DMK.alive, c.alive) << c.keys;
        EXPECT_EQ(+DMK.hitpoints, c.hitpoints) << c.keys;
        EXPECT_EQ(+DMK.coinbank, c.coinbank) << c.keys;
        EXPECT_STREQ(DMK.where, "School");
        // Expulsions are checked on disk as well as in memory, since the game writes them during
        // the trial.
        if (c.alive == ALIVE_EXPELLED) {
            EXPECT_EQ(+Stored().alive, ALIVE_EXPELLED) << "written at once: " << c.keys;
            EXPECT_EQ(+Stored().coinbank, c.coinbank) << c.keys;
        }
    }
}

// Row 15, column 1, in light green; the blanks wipe the battle screen's lines.
TEST_F(SchoolTest, AWinShowsTheNewStatsOverTheBattleScreen) {
    // A blow of 9 kills the master. His max goes from 100 to 110, and the next level asks 265,
    // from entry 1.
    std::string sent = Run("Aa  ", {9});
    EXPECT_TRUE(Shows(sent,
                      "\x1b[15;1H\x1b[0;1;32;40m"
                      "You have beaten your trainer!!!          \n\r"
                      "Your new stats :                         \n\r\n\r"
                      "Level.......................Title 1           \n\r"
                      "Hitpoints...................110          \n\r"
                      "Online battle moves.........2           \n\r"
                      "Current experience..........100          \n\r"
                      "Experience for next level...265          \n\r\n\r"))
        << sent;
    EXPECT_EQ(+DMK.nextlevel, 265u);
    EXPECT_EQ(+DMK.maxhitpoints, 110);
}

TEST_F(SchoolTest, TooLittleExperienceIsSentAwayAndNothingChanges) {
    // One short of nextlevel; he is turned away before any fight, so no roll is queued.
    DMK.experience = 99;
    std::string sent = Run("A ");
    EXPECT_TRUE(Shows(sent,
                      "\x1b[0;1;33;40m\n\r\n\rYour Master sizes you up...\n\r"
                      "Cuffs you along side the head...\n\r"))
        << sent;
    EXPECT_TRUE(Shows(sent, "'Get more experience, you insolent little...\n\r\n\r")) << sent;
    EXPECT_EQ(+DMK.alive, ALIVE_YES);
    EXPECT_EQ(+DMK.hitpoints, 40) << "not healed";
    EXPECT_EQ(+DMK.level, 0);
}

// DMK is not reset between these cases, so nextlevel stays at 100 from Prepare: 60 leaves 40
// missing, and 4000000000 counts as ready because the compare is unsigned.
TEST_F(SchoolTest, TheQuestionMaster) {
    struct Case {
        int16_t level;
        uint32_t experience;
        const char* welcome;
        const char* verdict;
    } cases[] = {
        {0, 60, "Welcome back Brannoc, I see you are gettin better.\n\r",
         "It looks like you'll be needin 40 more experience\n\r"},
        {1, 100, "Welcome Brannoc, come in, come in...\n\r",
         "Now then we have been busy. Looks like you are ready\n\r"},
        {2, 4000000000u, "Welcome back Brannoc", "Are you PREPARED for BATTLE?"},
    };
    for (const Case& c : cases) {
        DMK.level = c.level;
        DMK.experience = c.experience;
        std::string sent = Run("Q R");
        EXPECT_TRUE(Shows(sent, c.welcome)) << sent;
        EXPECT_TRUE(Shows(sent, c.verdict)) << sent;
        EXPECT_TRUE(Shows(sent, "The weapons master takes a swipe at you. . . . . . .")) << sent;
        EXPECT_EQ(+DMK.level, c.level) << "questions change nothing";
    }
}

// An expelled pupil never enters, so where keeps the Town Proper set by Prepare.
TEST_F(SchoolTest, ClosedForTheDayAndNothingLeftToLearn) {
    DMK.alive = ALIVE_EXPELLED;
    std::string sent = Run(" ");
    EXPECT_TRUE(
        Shows(sent, "There is a sign on the door.\n\r\n\r          \x1b[0;1;37;41m CLOSED "))
        << sent;
    EXPECT_TRUE(Shows(sent, "Brannoc, you'll have to try another day.")) << sent;
    EXPECT_STREQ(DMK.where, "Town Proper") << "the school is not entered";

    // Expert mode passes over the sign, and over the farewell of the top level.
    EXPERT = 1;
    sent = Run(" ");
    EXPECT_FALSE(Shows(sent, "There is a sign on the door.")) << sent;
    EXPECT_TRUE(Shows(sent, "Brannoc, you'll have to try another day.")) << sent;
    // Level 19 is the last; the pupil is not expelled, so the school opens and shows the top-level
    // farewell.
    DMK.alive = ALIVE_YES;
    DMK.level = 19;
    sent = Run(" ");
    EXPECT_FALSE(Shows(sent, "no need to come back")) << sent;
    // EXPERT is reset here so the last check sees the farewell and later tests run in normal mode.
    EXPERT = 0;
    sent = Run(" ");
    EXPECT_TRUE(Shows(sent,
                      "Welcome back Brannoc, no need to come back\n\r"
                      "here. We have taught you all we know!!\n\r"))
        << sent;
    EXPECT_TRUE(Shows(sent, "Kill the Overlord Morvath, and become the best.")) << sent;
}

TEST_F(SchoolTest, AMissingListEndsTheGame) {
    // Without its list the school ends the whole program with code 3; EXPECT_EXIT runs it in a
    // child process.
    std::remove("SCHOOL.LST");
    EXPECT_EXIT(school(), ::testing::ExitedWithCode(3), "");
}

}  // namespace
