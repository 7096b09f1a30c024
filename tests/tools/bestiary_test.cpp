// The monster list editor on a pseudo-terminal: editing, copying to a number and the copy
// to all levels, a list it cannot open or write, and the file's bytes.
#include <filesystem>
#include <string>

#include "game/store/share.h"
#include "tests/tools/editor_support.h"

namespace {

using namespace editors;

// Drives the monster editor on a pseudo-terminal, then reads ENEMY.LST back record by record and
// compares it with layouts built by Enemy, kSlug and kBlankEnemy. A new list holds kCount records
// of kSize bytes: record 0 is the slug and the others are blank. Start waits for the edit screen,
// and Quit types Q and expects code 0. Record reads the file again on each call, so it sees what
// the editor last wrote. Digit keys move between records and open edits, and each step waits for a
// prompt or a row before typing more.
constexpr size_t kSize = kEnemySize;
constexpr int kCount = 5021;
const std::string& kBlank = kBlankEnemy;

class Bestiary : public testing::Test {
   protected:
    void Start() {
        editor = StartEditor(dir, "bestiary");
        ASSERT_TRUE(editor->wait_for_console("Enemy hitpoints :")) << editor->describe();
    }
    void Quit() {
        editor->console_type("Q");
        EXPECT_EQ(editor->wait_exit(), 0) << editor->describe();
    }
    std::string Record(int n) const { return RecordOf(dir.read("ENEMY.LST"), kSize, n); }
    // [A], already typed or typed here, answered with `answer`, until the question is gone.
    void AnswerCopyToAllLevels(const char* keys, const char* answer) {
        editor->console_type(keys);
        ASSERT_TRUE(editor->wait_for_console("Copy to all area levels ?"));
        editor->console_type(answer);
        // Waiting until the question leaves the screen proves the answer was taken before the test
        // types more keys or quits.
        ASSERT_TRUE(editor->wait_until(
            [&] { return !editor->console().contains("Copy to all area levels"); }, "the answer"));
    }

    harness::GameDir dir;
    std::unique_ptr<harness::Session> editor;
};

TEST_F(Bestiary, AListThatIsThereButCannotBeOpenedIsNeverCutOrReplaced) {
    // A directory at the list's path can be neither opened nor created as a file; the editor
    // reports both, exits with code 1, and leaves the directory in place.
    std::filesystem::create_directory(dir.file("ENEMY.LST"));
    editor = StartEditor(dir, "bestiary");
    ASSERT_TRUE(editor->wait_for_console("Cannot create ENEMY.LST.")) << editor->describe();
    EXPECT_TRUE(editor->console().contains("Cannot open ENEMY.LST creating..."));
    EXPECT_EQ(editor->wait_exit(), 1);
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("ENEMY.LST")));
}

TEST_F(Bestiary, AnEditKeepsEmptyAndShortAnswersAndRefusesNumbersThatDoNotFit) {
    Start();
    editor->console_type("5");
    ASSERT_TRUE(editor->wait_for_console("Enter new Enemy name (Slug)->"));
    editor->console_type("Ab\r");  // two characters: the name stays
    ASSERT_TRUE(editor->wait_for_console("Enter new weapon (Slime)->"));
    // Of the 31 characters typed, the weapon field keeps 19, "A Very Long Slimy T".
    editor->console_type("A Very Long Slimy Tentacle Whip\r");
    ASSERT_TRUE(editor->wait_for_console("Enter magic effect (A)->"));
    // The effect takes a single key with no Enter, and the lower-case r is stored as R.
    editor->console_type("r");
    ASSERT_TRUE(editor->wait_for_console("Enter experience to give (1)->"));
    editor->console_type("\r");
    ASSERT_TRUE(editor->wait_for_console("Enter coins to give (10)->"));
    // 12.9 is taken as 12, its fraction dropped.
    editor->console_type("12.9\r");
    ASSERT_TRUE(editor->wait_for_console("Enter enemy weapon dice (1)->"));
    // 70000 is above 32767, the top of a 16-bit field, so the question comes again.
    editor->console_type("70000\r");
    ASSERT_TRUE(editor->wait_for_console("70000 does not fit: 0 to 32767; asked again."))
        << editor->describe();
    editor->console_type("4\r");
    ASSERT_TRUE(editor->wait_for_console("Enter enemy weapon dice sides (3)->"));
    editor->console_type("\r");
    ASSERT_TRUE(editor->wait_for_console("Enter enemy armour dice (1)->"));
    editor->console_type("-2\r");
    ASSERT_TRUE(editor->wait_for_console("-2 does not fit: 0 to 32767; asked again."));
    editor->console_type("lots\r");
    ASSERT_TRUE(editor->wait_for_console("\"lots\" is not a number; asked again."));
    editor->console_type("2\r");
    ASSERT_TRUE(editor->wait_for_console("Enter enemy armour dice sides (2)->"));
    editor->console_type("6\r");
    ASSERT_TRUE(editor->wait_for_console("Enter enemy hitpoints (5)->"));
    // 3000000000 is above 2147483647, the top of a 32-bit field.
    editor->console_type("3000000000\r");
    ASSERT_TRUE(editor->wait_for_console("3000000000 does not fit: 0 to 2147483647"));
    editor->console_type("40\r");
    ASSERT_TRUE(WaitRow(*editor, 24, " Enemy hitpoints : 40")) << editor->describe();
    EXPECT_TRUE(WaitRows(
        *editor, {{17, " Enemy weapon : A Very Long Slimy T"}, {18, " Magic's effect : R"}}))
        << editor->describe();
    Quit();
    // Experience stays 1 from the empty answer, and the name stays Slug from the two-character
    // one.
    EXPECT_EQ(Record(0), Enemy("Slug", "A Very Long Slimy T", 'R', 1, 12, 4, 3, 2, 6, 40));
}

TEST_F(Bestiary, AnEffectThatIsNoLetterIsKept) {
    Start();
    // 5 opens the edit, and two empty answers keep the name and the weapon; the record still
    // equals kSlug at the end, so the digit typed for the effect changed nothing.
    editor->console_type("5\r\r");
    ASSERT_TRUE(editor->wait_for_console("Enter magic effect (A)->"));
    editor->console_type("7\r\r\r\r\r\r\r");
    ASSERT_TRUE(editor->wait_for_console("Enemy hitpoints : 5"));
    Quit();
    EXPECT_EQ(Record(0), kSlug);
}

TEST_F(Bestiary, CopiesToANumberFromOneTo4999Only) {
    Start();
    // 0 and 5000 lie outside 1 to 4999, and an empty answer copies nothing; only 77 and 4999
    // receive the slug.
    for (const char* answer : {"0\r", "5000\r", "\r", "77\r", "4999\r"}) {
        editor->console_type("C");
        ASSERT_TRUE(editor->wait_for_console("Copy to what number [1-4999] ?"));
        editor->console_type(answer);
        ASSERT_TRUE(editor->wait_until(
            [&] { return !editor->console().contains("Copy to what number"); }, "the copy"));
    }
    ASSERT_TRUE(WaitRow(*editor, 14, EnemyHeading(0, "North, level 1 list")));
    Quit();
    std::string file = dir.read("ENEMY.LST");
    // Copying to a number neither grows nor shrinks the list: it stays at 5021 records.
    ASSERT_EQ(file.size(), kSize * kCount);
    for (int n = 1; n < kCount; ++n) {
        EXPECT_EQ(RecordOf(file, kSize, n), n == 77 || n == 4999 ? kSlug : kBlank) << n;
    }
}

// From the new list, and from a list cut in the middle of record 30: the cut list is
// filled out with empty records up to the block's last level, the record cut through
// written whole, so the block lands whole.
TEST_F(Bestiary, CopyToAllLevelsGrowsTheSlugThroughItsBlock) {
    // The slug, then blank records 1 to 29, then 30 bytes of a blank record, so the file ends
    // inside record 30.
    std::string cut = kSlug;
    for (int n = 1; n < 30; ++n) cut += kBlank;
    cut += kBlank.substr(0, kSize / 2);
    for (bool cut_short : {false, true}) {
        SCOPED_TRACE(cut_short ? "a list cut within record 30" : "a new list");
        // The second pass writes the cut list over whatever the first pass left.
        if (cut_short) dir.write("ENEMY.LST", cut);
        Start();
        AnswerCopyToAllLevels("A", "y");
        Quit();
        std::string file = dir.read("ENEMY.LST");
        // The cut list grows to 951 records, 0 to 950; the new list keeps all 5021.
        ASSERT_EQ(file.size(), kSize * (cut_short ? 951 : kCount));
        EXPECT_EQ(Record(0), kSlug);
        // The copies at records 50, 100 and 950 carry rising values, with coins ten times the
        // experience in each.
        EXPECT_EQ(Record(50), Enemy("Slug", "Slime", 'A', 6, 60, 1, 3, 1, 2, 11));
        EXPECT_EQ(Record(100), Enemy("Slug", "Slime", 'A', 22, 220, 2, 4, 2, 3, 27));
        EXPECT_EQ(Record(950), Enemy("Slug", "Slime", 'A', 1824, 18240, 19, 21, 19, 20, 1829));
        // Record 30, which the file ended inside, now reads as a whole blank record.
        for (int n : {1, 30, 31, 949}) EXPECT_EQ(Record(n), kBlank) << n;
        if (!cut_short) {
            EXPECT_EQ(Record(1000), kBlank);
        }
    }
}

// A write the file system refuses (here a file-size limit of 512 bytes, eight records):
// the edit is not taken, the screen says why and shows the record as the list holds it,
// and the editor goes on.
TEST_F(Bestiary, AnEditThatCannotBeSavedIsRefusedOnTheScreenAndTheEditorGoesOn) {
    dir.write("ENEMY.LST", "");
    harness::Options options;
    options.program = "/bin/sh";
    // ulimit -f 1 caps files at one block of 512 bytes. trap '' XFSZ ignores the signal, so a
    // write past the limit fails with "File too large" instead of killing the editor.
    options.args = {"-c", "trap '' XFSZ; ulimit -f 1; exec " + EditorProgram("bestiary")};
    options.link = harness::Link::Local;
    editor = std::make_unique<harness::Session>(dir, options);
    ASSERT_TRUE(editor->wait_for_console("Enemy hitpoints :")) << editor->describe();
    // From record 0, 4 wraps back to record 5020, and 5 edits it with the name Lich and 500 hit
    // points; that record lies far past the 512 bytes allowed.
    editor->console_type("45Lich\r\r\r\r\r\r\r\r\r500\r");
    ASSERT_TRUE(editor->wait_for_console("ERROR writing ENEMY.LST: File too large"))
        << editor->describe();
    EXPECT_TRUE(WaitRows(*editor, {{14, EnemyHeading(5020, "Overlord")},
                                   {16, " Enemy name :"},
                                   {24, " Enemy hitpoints : 0"}}))
        << editor->describe();
    // The refused write left the empty list as it was.
    EXPECT_EQ(dir.read("ENEMY.LST"), "");
    // Record 0 fits under the limit.
    editor->console_type("65Rat\r\r\r\r\r\r\r\r\r7\r");
    ASSERT_TRUE(WaitRows(*editor, {{14, EnemyHeading(0, "North, level 1 list")},
                                   {16, " Enemy name : Rat"},
                                   {24, " Enemy hitpoints : 7"}}))
        << editor->describe();
    EXPECT_FALSE(editor->console().contains("ERROR writing"));
    Quit();
    // The list now holds record 0 and nothing else.
    EXPECT_EQ(dir.read("ENEMY.LST"), Enemy("Rat", " ", 'A', 0, 0, 0, 0, 0, 0, 7));
}

TEST_F(Bestiary, CopyToAllLevelsIsOnlyOfferedFromAnAreasFirstLevel) {
    Start();
    // Level counter 1: the key is ignored, so the 4 after it moves back a record.
    editor->console_type("7A4");
    // 7 jumps to record 50, the A is passed over, and 4 steps back to 49.
    ASSERT_TRUE(WaitRow(*editor, 14, EnemyHeading(49, "North, level 1 list")));
    // Level counter 0 but in the UnderWorld: no levels to fill.
    editor->console_type("19");
    ASSERT_TRUE(WaitRow(*editor, 14, EnemyHeading(1000, "East, level 1 list")));
    editor->console_type("999A6");
    // From 1000, three 9s reach 4000, the A is passed over again, and 6 steps on to 4001.
    ASSERT_TRUE(WaitRow(*editor, 14, EnemyHeading(4001, "Underground list")));
    // Any answer but Y writes nothing.
    AnswerCopyToAllLevels("99A", "n");
    Quit();
    std::string file = dir.read("ENEMY.LST");
    // No record after 0 was written; each is still blank.
    for (int n = 1; n < kCount; ++n) ASSERT_EQ(RecordOf(file, kSize, n), kBlank) << n;
}

TEST_F(Bestiary, AWriteWaitsForANodeReadingTheList) {
    Start();
    std::string path = dir.file("ENEMY.LST");
    // The test opens the list for reading and denies others write access.
    SharedFile reader = ShareOpen(path, OPEN_READ, SHARE_DENYWRITE);
    editor->console_type("5\r\r\r\r\r\r\r\r\r777\r");
    // The editor waits instead of writing, and record 0 stays unchanged while it waits.
    ASSERT_TRUE(editor->wait_for_console("Waiting for Write access to ENEMY.LST"))
        << editor->describe();
    EXPECT_EQ(Record(0), kSlug);
    // Closing the share lets the waiting write go through.
    ShareClose(reader);
    ASSERT_TRUE(WaitRow(*editor, 24, " Enemy hitpoints : 777")) << editor->describe();
    Quit();
    EXPECT_EQ(Record(0), Enemy("Slug", "Slime", 'A', 1, 10, 1, 3, 1, 2, 777));
}

TEST_F(Bestiary, CtrlCAndAHangUpEndTheEditorAndLeaveTheFileWhole) {
    Start();
    // Ctrl-C ends the editor with code 130, which is 128 plus SIGINT, and record 0 is still whole.
    editor->console_type("\x03");
    EXPECT_EQ(editor->wait_exit(), 130);
    EXPECT_EQ(Record(0), kSlug);
    Start();
    // A hang-up ends the editor with 128 plus the signal's number.
    editor->send_signal(SIGHUP);
    EXPECT_EQ(editor->wait_exit(), 128 + SIGHUP);
}

}  // namespace
