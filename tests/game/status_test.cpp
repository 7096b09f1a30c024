// The stats screen as the sysop's screen shows it, the news file and the ranking file
// byte for byte.
#include "game/core/status.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>

#include "menus_fixture.h"

namespace {

using menus_test::CallerTest;
using NewsTest = menus_test::CallerTest;

// Builds a roster record with every field zero but name, home, experience, alive and level;
// snprintf cuts a name or home too long for its field.
play Resident(const char* name, uint32_t experience, int16_t alive = 1, int16_t lvl = 0,
              const char* from = "Lantern Hall") {
    play p{};
    snprintf(p.name, sizeof p.name, "%s", name);
    snprintf(p.from, sizeof p.from, "%s", from);
    p.experience = experience;
    p.alive = alive;
    p.level = lvl;
    return p;
}

// Replaces PEOPLE.DAT in the working directory with the records in order, each with its record
// field set to its place (0, 1, 2...), then `extra_bytes` bytes of 'z' that make a torn last
// record.
void WriteRoster(const std::vector<play>& roster, size_t extra_bytes = 0) {
    FILE* f = fopen("PEOPLE.DAT", "wb");
    ASSERT_NE(f, nullptr);
    for (size_t n = 0; n < roster.size(); n++) {
        play p = roster[n];
        p.record = static_cast<int32_t>(n);
        fwrite(&p, sizeof p, 1, f);
    }
    std::string tail(extra_bytes, 'z');
    fwrite(tail.data(), 1, tail.size(), f);
    fclose(f);
}

// The ranking file's fixed opening, naming the Overlord from OVR.name, which RankTest's SetUp sets
// to Morwen.
const char* kRankHeader =
    "\x1b[34mFellgard's residents.      \x1b[0;1m*  \x1b[31mOverLord Morwen  \x1b[0;1m*\n"
    "\x1b[36m-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-\n"
    "\x1b[0m\x1b[36mName                 Level          Experience          From\n\n";

class RankTest : public CallerTest {
   protected:
    void SetUp() override {
        CallerTest::SetUp();
        strcpy(OVR.name, "Morwen");
    }
};

// Sixty residents where every third (W100, W103 ... W157) has 50 experience and the rest 20.
// `previous` carries over from the 50 pass into the 20 pass, so every 50 must come before every 20
// and each group must keep roster order. The trailing blank in the search keeps one name from
// matching inside a longer one.
TEST_F(RankTest, EqualExperienceKeepsRosterOrder) {
    std::vector<play> roster;
    for (int n = 0; n < 60; n++) {
        std::string name = "W" + std::to_string(100 + n);
        roster.push_back(Resident(name.c_str(), n % 3 == 0 ? 50 : 20));
    }
    std::string text = RankText(roster);
    size_t last_high = 0, first_low = std::string::npos, previous = 0;
    for (int pass : {50, 20}) {
        for (int n = 0; n < 60; n++) {
            if ((n % 3 == 0 ? 50 : 20) != pass) continue;
            size_t at = text.find("W" + std::to_string(100 + n) + " ");
            ASSERT_NE(at, std::string::npos);
            EXPECT_GT(at, previous) << "W" << 100 + n;
            previous = at;
            if (pass == 50) last_high = at;
            if (pass == 20 && first_low == std::string::npos) first_low = at;
        }
    }
    EXPECT_LT(last_high, first_low);
}

TEST_F(RankTest, RankingFileIsByteExact) {
    // Mab (700) leads; Ysolde and Corvin tie at 500 and keep roster order; "DELETED" and "Q" are
    // left out though they hold the most experience, while lowercase "deleted" is listed. Alive 3
    // shows '+' and alive 0 shows '-'. Level -4 shows Title 0 and level 300 shows Title 19. ESC
    // and BEL in a name or home show as blanks, so "Mab\x1b[5m" becomes "Mab [5m".
    std::vector<play> roster = {
        Resident("Ysolde", 500, 1, 2, "Harbor"),
        Resident("DELETED", 9999),
        Resident("Q", 9999),
        Resident("Corvin", 500, 0, 300),
        Resident("Mab\x1b[5m", 700, 3, -4, "Far\aHills"),
        Resident("deleted", 1),
    };
    // A torn record at the end is passed over; control characters read from the roster
    // show as blanks.
    WriteRoster(roster, 100);
    rank();
    EXPECT_EQ(Sent(), "");  // the progress note is the sysop's alone
    EXPECT_EQ(std::string(kRankHeader) +
                  "\x1b[1m\x1b[33mMab [5m             \x1b[32m+\x1b[36mTitle 0        "
                  "\x1b[33m700                 \x1b[30mFar Hills\n"
                  "\x1b[1m\x1b[33mYsolde              \x1b[32m+\x1b[36mTitle 2        "
                  "\x1b[33m500                 \x1b[30mHarbor\n"
                  "\x1b[1m\x1b[33mCorvin              \x1b[32m-\x1b[36mTitle 19       "
                  "\x1b[33m500                 \x1b[30mLantern Hall\n"
                  "\x1b[1m\x1b[33mdeleted             \x1b[32m+\x1b[36mTitle 0        "
                  "\x1b[33m1                   \x1b[30mLantern Hall\n",
              ReadFile("RANK.ANS"));

    // A shorter roster replaces the whole file.
    WriteRoster({});
    // With an empty roster, only the header is left, so the earlier, longer contents are gone.
    rank();
    EXPECT_EQ(ReadFile("RANK.ANS"), kRankHeader);
}

// The fixture writes no PEOPLE.DAT here, so rank() ends the process with code 3; EXPECT_EXIT runs
// it in a child so the test itself goes on.
TEST_F(RankTest, MissingRosterEndsWithExitCodeThree) {
    EXPECT_EXIT(rank(), ::testing::ExitedWithCode(3), "");
}

TEST_F(NewsTest, NewsEntriesAreAppendedWithoutControlCharacters) {
    // Each entry is stored as a blue "+==+" line, the cyan text, and a blank line. ESC and CR are
    // dropped while an embedded line feed is kept, which is why the second entry ends in three
    // line feeds.
    happen("Brannoc has bean killed by Slug.");
    happen("The OverLord Morwen announces: \x1b[2Jhear\r me\n");
    EXPECT_EQ(ReadFile("HAPPEN.DAT"),
              "\x1b[34m+==+\n\x1b[36mBrannoc has bean killed by Slug.\n\n"
              "\x1b[34m+==+\n\x1b[36mThe OverLord Morwen announces: [2Jhear me\n\n\n");
}

TEST_F(NewsTest, NewsShowsTheTitleThenTheDaysNews) {
    strcpy(OVR.name, "Morwen");
    // The screen is cleared, then the title is shown; every line feed reaches the caller as LF CR.
    // `wipe` blanks the key-wait prompt once the key comes.
    const std::string title =
        ClearBytes() + "\x1b[0;1;37;40mFellgard happenings from the Overlord Morwen :\n\r\n\r";
    const std::string wipe = "\r            \r";
    // One key for the key-wait after the title, since the fixture's news file shows nothing here.
    Type("x");
    news();
    EXPECT_EQ(Sent().substr(0, title.size() + wipe.size()), title + wipe);

    happen("Corvin won.");
    // The news may be stopped by a key: one key waits for every character shown (none of
    // them a blank, so the news runs to its end), and one for the key-wait after it.
    Type(std::string(ReadFile("HAPPEN.DAT").size() + 1, 'x'));
    news();
    const std::string shown = "\x1b[34m+==+\n\r\x1b[36mCorvin won.\n\r\n\r";
    EXPECT_EQ(Sent().substr(0, title.size() + shown.size() + wipe.size()), title + shown + wipe);
}

// News that another program wrote reach the caller with their colours and line feeds,
// and with nothing that clears his screen or moves his cursor; news that cannot be read
// are no news, and the sysop's log says why.
TEST_F(NewsTest, StoredNewsAreShownSafelyOrLoggedWhenUnreadable) {
    strcpy(OVR.name, "Morwen");
    const std::string title =
        ClearBytes() + "\x1b[0;1;37;40mFellgard happenings from the Overlord Morwen :\n\r\n\r";
    const std::string wipe = "\r            \r";
    FILE* f = fopen("HAPPEN.DAT", "wb");
    ASSERT_NE(f, nullptr);
    // A bare "\x1b[" at the end checks that an unfinished sequence is not carried onto the
    // caller's screen.
    fputs("\x1b[34m+==+\n\x1b[36mA\x1b[2J\x1b[H\fB\bC\x1b[1;31mD\x1b[5A\x07\x1b[\n", f);
    fclose(f);
    // Colour sequences (ending in 'm') survive. Clear screen, cursor home, form feed, backspace,
    // cursor up and BEL are dropped; the last line's unfinished ESC is dropped, leaving its '['.
    const std::string shown = "\x1b[34m+==+\n\r\x1b[36mABC\x1b[1;31mD[\n\r";
    Type(std::string(100, 'x'));  // more than one for each character shown, and one to go on
    news();
    EXPECT_EQ(Sent().substr(0, title.size() + shown.size() + wipe.size()), title + shown + wipe);

    std::remove("HAPPEN.DAT");
    // A directory named HAPPEN.DAT opens but cannot be read, so the news show only the title and
    // the wipe, and the error text is logged.
    ASSERT_EQ(mkdir("HAPPEN.DAT", 0755), 0);
    Type("x");
    news();
    EXPECT_EQ(Sent().substr(0, title.size() + wipe.size()), title + wipe);
    EXPECT_NE(ReadFile("FELLGARD.LOG").find(": news not read: HAPPEN.DAT: Is a directory"),
              std::string::npos)
        << ReadFile("FELLGARD.LOG");
}

class StatsTest : public CallerTest {
   protected:
    // The space answers the key-wait the stats screen ends with, so you() returns.
    void Show() {
        Type(" ");
        you();
    }
};

TEST_F(StatsTest, LinesColoursAndLevelTitle) {
    strcpy(DMK.from, "Harbor");
    strcpy(DMK.weapon, "Stick");
    // Level 300 shows the last title, Title 19. The experience checks that 4000000000 is printed
    // unsigned, and negative hitpoints are printed as they stand.
    DMK.level = 300;  // out of the table: the highest title, never past it
    DMK.flags[FLAG_DAYS] = 3;
    DMK.experience = 4000000000u;
    DMK.hitpoints = -4;
    DMK.maxhitpoints = 10;
    // weapond 1 and weapons 5 are shown as dice, "1d5+0".
    DMK.weapond = 1;
    DMK.weapons = 5;
    Show();
    EXPECT_EQ(ScreenText(1, 1, 49), "Brannoc, from Harbor BBS your current stat's :   ");
    EXPECT_EQ(Foreground(1, 1), 15);
    EXPECT_EQ(ScreenText(1, 2, 44), "   Location, Town Proper.     Days played 3 ");
    EXPECT_EQ(Foreground(4, 2), 11);
    EXPECT_EQ(Foreground(31, 2), 3);
    EXPECT_EQ(ScreenText(1, 4, 26), "   Level      : Title 19  ");
    EXPECT_EQ(Foreground(4, 4), 2);
    EXPECT_EQ(Foreground(17, 4), 10);
    EXPECT_EQ(ScreenText(1, 5, 27), "   Experience : 4000000000 ");
    EXPECT_EQ(ScreenText(1, 6, 29), "   Hitpoints  : -4 out of 10 ");
    EXPECT_EQ(ScreenText(1, 10, 22), "   Weapon     : Stick ");
    EXPECT_EQ(ScreenText(1, 11, 31), "   Offensive strength  : 1d5+0 ");
    EXPECT_EQ(ScreenText(1, 19, 19), "   Artifacts  : 0  ");
    EXPECT_EQ(ScreenText(1, 20, 41), "['!' From any Menu toggles Expert Mode]  ");
    EXPECT_EQ(Foreground(1, 20), 7);
}

TEST_F(StatsTest, MagicShowsOnlyWhileUsesAreLeft) {
    strcpy(DMK.magic, "Fire Orb");
    DMK.damage = 25;
    DMK.effect = 'A';
    Show();
    // With no uses left, the magic heading is still drawn but its two lines are blank.
    EXPECT_EQ(ScreenText(46, 3, 9), "< Magic >");
    EXPECT_EQ(Foreground(46, 3), 2);
    EXPECT_EQ(ScreenText(41, 5, 30), std::string(30, ' '));
    EXPECT_EQ(ScreenText(41, 6, 30), std::string(30, ' '));

    // Once uses are left, the item's name with its uses, and its power and class, fill those two
    // lines.
    DMK.flags[FLAG_MAGIC_USES] = 3;
    Show();
    EXPECT_EQ(ScreenText(44, 5, 20), "Fire Orb   Uses : 3 ");
    EXPECT_EQ(Foreground(44, 5), 10);
    EXPECT_EQ(ScreenText(41, 6, 23), "Power : 25   Class : A ");
}

TEST_F(StatsTest, EquipmentEachOnItsRow) {
    DMK.equipment[EQUIP_TENTS] = 2;
    DMK.equipment[EQUIP_CABIN] = CABIN_FOREST;
    DMK.equipment[EQUIP_LOCKPICKS] = 4;
    DMK.equipment[EQUIP_PARKA] = 1;
    DMK.equipment[EQUIP_WATERSKIN] = 1;
    DMK.equipment[EQUIP_SKIFF] = 1;
    DMK.equipment[EQUIP_COMPASS] = 1;
    DMK.equipment[EQUIP_ENEMYCALLER] = 1;
    Show();
    EXPECT_EQ(ScreenText(45, 8, 13), "< Equipment >");
    EXPECT_EQ(Foreground(45, 8), 2);
    const char* rows[] = {"Tents on hand  : 2",     "Cabin in BlackWater Forest",
                          "Lock picks     : 4",     "Parka for Tundra",
                          "Water Skin for Desert",  "Skiff for Death Island",
                          "Compass to find people", "Enemy caller"};
    // The equipment held fills rows 10 to 17 in this order, each in colour 10, with at least one
    // blank after the text.
    for (int n = 0; n < 8; n++) {
        std::string text = rows[n];
        EXPECT_EQ(ScreenText(45, 10 + n, text.size() + 1), text + " ") << "row " << 10 + n;
        EXPECT_EQ(Foreground(45, 10 + n), 10) << "row " << 10 + n;
    }
}

TEST_F(StatsTest, NothingHeldShowsNoEquipmentLines) {
    // A cabin value that matches no cabin and the held-up mark both count as nothing shown, so
    // rows 9 to 17 stay blank from column 45 across 36 columns.
    DMK.equipment[EQUIP_CABIN] = 7;   // no such cabin
    DMK.equipment[EQUIP_HELDUP] = 1;  // not equipment one carries
    Show();
    for (int row = 9; row <= 17; row++)
        EXPECT_EQ(ScreenText(45, row, 36), std::string(36, ' ')) << "row " << row;
}

}  // namespace
