// The monster list editor on a pseudo-terminal: the new file, the display, moving and
// jumping, editing, copying to a number and the copy to all levels, and the file's bytes.
#include <filesystem>
#include <string>

#include "game/store/share.h"
#include "tests/tools/editor_support.h"

namespace {

using editors::Bytes;
using editors::RecordOf;
using editors::StartEditor;
using editors::WaitRow;
using editors::WaitRows;

constexpr size_t kSize = 61;
constexpr int kCount = 5021;

// An enemy record from the layout: name, weapon, effect, experience, coins, dice, hit points.
std::string Enemy(const char* name, const char* weapon, char effect, int32_t experience,
                  int32_t coins, int16_t wd, int16_t ws, int16_t ad, int16_t as, int32_t hp) {
    return Bytes(kSize)
        .Text(0, name)
        .Text(20, weapon)
        .Char(40, effect)
        .Int32(41, experience)
        .Int32(45, coins)
        .Int16(49, wd)
        .Int16(51, ws)
        .Int16(53, ad)
        .Int16(55, as)
        .Int32(57, hp)
        .bytes;
}

const std::string kSlug = Enemy("Slug", "Slime", 'A', 1, 10, 1, 3, 1, 2, 5);
const std::string kBlank = Enemy(" ", " ", 'A', 0, 0, 0, 0, 0, 0, 0);

// The heading row of the lower window: the number at column 2, the block at column 20.
std::string Heading(int position, const std::string& label) {
    std::string row = " Enemy #" + std::to_string(position);
    row.resize(19, ' ');
    return row + label;
}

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

    harness::GameDir dir;
    std::unique_ptr<harness::Session> editor;
};

TEST_F(Bestiary, CreatesAMissingFileAndShowsTheSlugInItsColours) {
    Start();
    const harness::Screen& screen = editor->console();
    EXPECT_EQ(screen.row(1), "Fellgard Enemy editor V.01");
    EXPECT_EQ(screen.row(4), " [4] to move back a Enemy.        [A] Copy to all levels.");
    EXPECT_EQ(screen.row(12), " [Q] to Quit.");
    EXPECT_EQ(screen.row(14), Heading(0, "North, level 1 list"));
    EXPECT_EQ(screen.row(16), " Enemy name : Slug");
    EXPECT_EQ(screen.row(17), " Enemy weapon : Slime");
    EXPECT_EQ(screen.row(18), " Magic's effect : A");
    EXPECT_EQ(screen.row(20), " Experience given : 1");
    EXPECT_EQ(screen.row(21), " Coins given : 10");
    EXPECT_EQ(screen.row(22), " Weapon : 1d3");
    EXPECT_EQ(screen.row(23), " Armour : 1d2");
    EXPECT_EQ(screen.row(24), " Enemy hitpoints : 5");
    EXPECT_EQ(screen.cell(14, 2).fg, 3);
    EXPECT_EQ(screen.cell(14, 20).fg, 2);
    EXPECT_EQ(screen.cell(16, 2).fg, 11);
    Quit();

    std::string file = dir.read("ENEMY.LST");
    ASSERT_EQ(file.size(), kSize * kCount);
    EXPECT_EQ(RecordOf(file, kSize, 0), kSlug);
    for (int n : {1, 2500, 5020}) EXPECT_EQ(RecordOf(file, kSize, n), kBlank) << n;
}

TEST_F(Bestiary, AListThatIsThereButCannotBeOpenedIsNeverCutOrReplaced) {
    std::filesystem::create_directory(dir.file("ENEMY.LST"));
    editor = StartEditor(dir, "bestiary");
    ASSERT_TRUE(editor->wait_for_console("Cannot create ENEMY.LST.")) << editor->describe();
    EXPECT_TRUE(editor->console().contains("Cannot open ENEMY.LST creating..."));
    EXPECT_EQ(editor->wait_exit(), 1);
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("ENEMY.LST")));
}

TEST_F(Bestiary, MovesWrapAroundAndJumpsLandInsideTheFile) {
    Start();
    struct Step {
        const char* key;
        int position;
        const char* label;
    };
    const Step steps[] = {
        {"4", 5020, "Overlord"},  // back from the first record to the last
        {"6", 0, "North, level 1 list"},
        {"6", 1, "North, level 1 list"},
        {"4", 0, "North, level 1 list"},
        {"1", 950, "North, level 20 list"},  // the level counter wraps to 19
        {"7", 0, "North, level 1 list"},
        {"9", 1000, "East, level 1 list"},
        {"7", 1050, "East, level 2 list"},
        {"9", 2050, "West, level 2 list"},
        {"9", 3050, "South, level 2 list"},
        {"9", 4050, "Underground list"},
        {"9", 5020, "Overlord"},  // area 5, level 1: 5050 is past the file's end
        {"6", 0, "North, level 1 list"},
        {"1", 5000, "Trainer for level 1"},  // level 0 of area 5
        {"4", 4999, "Underground list"},
        {"9", 0, "North, level 1 list"},  // the counters did not move with 4 and 6
        {"3", 5000, "Trainer for level 1"},
        {"x", 5000, "Trainer for level 1"},
    };
    for (const Step& step : steps) {
        editor->console_type(step.key);
        ASSERT_TRUE(WaitRow(*editor, 14, Heading(step.position, step.label)))
            << "after " << step.key << "\n"
            << editor->describe();
    }
    Quit();
}

TEST_F(Bestiary, AnEditKeepsEmptyAndShortAnswersAndRefusesNumbersThatDoNotFit) {
    Start();
    editor->console_type("5");
    ASSERT_TRUE(editor->wait_for_console("Enter new Enemy name (Slug)->"));
    editor->console_type("Ab\r");  // two characters: the name stays
    ASSERT_TRUE(editor->wait_for_console("Enter new weapon (Slime)->"));
    editor->console_type("A Very Long Slimy Tentacle Whip\r");
    ASSERT_TRUE(editor->wait_for_console("Enter magic effect (A)->"));
    editor->console_type("r");
    ASSERT_TRUE(editor->wait_for_console("Enter experience to give (1)->"));
    editor->console_type("\r");
    ASSERT_TRUE(editor->wait_for_console("Enter coins to give (10)->"));
    editor->console_type("12.9\r");
    ASSERT_TRUE(editor->wait_for_console("Enter enemy weapon dice (1)->"));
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
    editor->console_type("3000000000\r");
    ASSERT_TRUE(editor->wait_for_console("3000000000 does not fit: 0 to 2147483647"));
    editor->console_type("40\r");
    ASSERT_TRUE(WaitRow(*editor, 24, " Enemy hitpoints : 40")) << editor->describe();
    EXPECT_TRUE(WaitRows(
        *editor, {{17, " Enemy weapon : A Very Long Slimy T"}, {18, " Magic's effect : R"}}))
        << editor->describe();
    Quit();
    EXPECT_EQ(Record(0), Enemy("Slug", "A Very Long Slimy T", 'R', 1, 12, 4, 3, 2, 6, 40));
}

TEST_F(Bestiary, AnEffectThatIsNoLetterIsKept) {
    Start();
    editor->console_type("5\r\r");
    ASSERT_TRUE(editor->wait_for_console("Enter magic effect (A)->"));
    editor->console_type("7\r\r\r\r\r\r\r");
    ASSERT_TRUE(editor->wait_for_console("Enemy hitpoints : 5"));
    Quit();
    EXPECT_EQ(Record(0), kSlug);
}

TEST_F(Bestiary, CopiesToANumberFromOneTo4999Only) {
    Start();
    for (const char* answer : {"0\r", "5000\r", "\r", "77\r", "4999\r"}) {
        editor->console_type("C");
        ASSERT_TRUE(editor->wait_for_console("Copy to what number [1-4999] ?"));
        editor->console_type(answer);
        ASSERT_TRUE(editor->wait_until(
            [&] { return !editor->console().contains("Copy to what number"); }, "the copy"));
    }
    ASSERT_TRUE(WaitRow(*editor, 14, Heading(0, "North, level 1 list")));
    Quit();
    std::string file = dir.read("ENEMY.LST");
    ASSERT_EQ(file.size(), kSize * kCount);
    for (int n = 1; n < kCount; ++n) {
        EXPECT_EQ(RecordOf(file, kSize, n), n == 77 || n == 4999 ? kSlug : kBlank) << n;
    }
}

TEST_F(Bestiary, CopyToAllLevelsGrowsTheSlugThroughItsBlock) {
    Start();
    editor->console_type("A");
    ASSERT_TRUE(editor->wait_for_console("Copy to all area levels ?"));
    editor->console_type("y");
    ASSERT_TRUE(editor->wait_until(
        [&] { return !editor->console().contains("Copy to all area levels"); }, "the copy"));
    Quit();
    EXPECT_EQ(Record(0), kSlug);
    EXPECT_EQ(Record(50), Enemy("Slug", "Slime", 'A', 6, 60, 1, 3, 1, 2, 11));
    EXPECT_EQ(Record(100), Enemy("Slug", "Slime", 'A', 22, 220, 2, 4, 2, 3, 27));
    EXPECT_EQ(Record(950), Enemy("Slug", "Slime", 'A', 1824, 18240, 19, 21, 19, 20, 1829));
    EXPECT_EQ(Record(1), kBlank);
    EXPECT_EQ(Record(1000), kBlank);
}

TEST_F(Bestiary, CopyToAllLevelsIsOnlyOfferedFromAnAreasFirstLevel) {
    Start();
    // Level counter 1: the key is ignored, so the 4 after it moves back a record.
    editor->console_type("7A4");
    ASSERT_TRUE(WaitRow(*editor, 14, Heading(49, "North, level 1 list")));
    // Level counter 0 but in the UnderWorld: no levels to fill.
    editor->console_type("19");
    ASSERT_TRUE(WaitRow(*editor, 14, Heading(1000, "East, level 1 list")));
    editor->console_type("999A6");
    ASSERT_TRUE(WaitRow(*editor, 14, Heading(4001, "Underground list")));
    // Any answer but Y writes nothing.
    editor->console_type("99A");
    ASSERT_TRUE(editor->wait_for_console("Copy to all area levels ?"));
    editor->console_type("n");
    ASSERT_TRUE(editor->wait_until(
        [&] { return !editor->console().contains("Copy to all area levels"); }, "the answer"));
    Quit();
    std::string file = dir.read("ENEMY.LST");
    for (int n = 1; n < kCount; ++n) ASSERT_EQ(RecordOf(file, kSize, n), kBlank) << n;
}

TEST_F(Bestiary, AWriteWaitsForANodeReadingTheList) {
    Start();
    std::string path = dir.file("ENEMY.LST");
    SharedFile reader = ShareOpen(path, OPEN_READ, SHARE_DENYWRITE);
    editor->console_type("5\r\r\r\r\r\r\r\r\r777\r");
    ASSERT_TRUE(editor->wait_for_console("Waiting for Write access to ENEMY.LST"))
        << editor->describe();
    EXPECT_EQ(Record(0), kSlug);
    ShareClose(reader);
    ASSERT_TRUE(WaitRow(*editor, 24, " Enemy hitpoints : 777")) << editor->describe();
    Quit();
    EXPECT_EQ(Record(0), Enemy("Slug", "Slime", 'A', 1, 10, 1, 3, 1, 2, 777));
}

TEST_F(Bestiary, CtrlCAndAHangUpEndTheEditorAndLeaveTheFileWhole) {
    Start();
    editor->console_type("\x03");
    EXPECT_EQ(editor->wait_exit(), 130);
    EXPECT_EQ(Record(0), kSlug);
    Start();
    editor->send_signal(SIGHUP);
    EXPECT_EQ(editor->wait_exit(), 128 + SIGHUP);
}

}  // namespace
