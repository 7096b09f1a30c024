// The magic and house list editors on a pseudo-terminal: edits with kept and replaced
// values, and the magic list's two pages.
#include <cstdio>
#include <string>

#include "tests/tools/editor_support.h"

namespace {

using namespace editors;

// A line of the magic list as its format lays it out, trailing blanks aside.
std::string MagicLine(int n, const char* name, int damage, int cost, char effect) {
    // Lays out one line the way the list screen prints it: '#', the number padded to 4 columns,
    // the name to 19, damage to 16, cost to 17, then the effect character. For example,
    // MagicLine(1, "", 0, 0, ' ') pads every field out, ends in the blank effect, and so needs the
    // trim below.
    char line[100];
    std::snprintf(line, sizeof line, "#%-4d%-19s%-16d%-17d%c", n, name, damage, cost, effect);
    std::string text = line;
    // find_last_not_of gives the index of the last non-blank, so +1 is the kept length; the
    // leading '#' means a non-blank is always found.
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Each test gets a fresh game directory and one editor session; Start must come before any typing
// and Quit ends the session.
class Editor : public testing::Test {
   protected:
    void Start(const char* program, const char* ready) {
        editor = StartEditor(dir, program);
        // The ready label is the last label the editor draws, so keys are not typed before the
        // record is on screen.
        ASSERT_TRUE(editor->wait_for_console(ready)) << editor->describe();
    }
    void Quit() {
        editor->console_type("Q");
        // The editor must leave with exit status 0 after Q.
        EXPECT_EQ(editor->wait_exit(), 0) << editor->describe();
    }

    harness::GameDir dir;
    std::unique_ptr<harness::Session> editor;
};

// The editor opens on record 1 (heading "#1"), so this edit lands in the file's record 1. A damage
// of 2.5 is refused and asked again, while the cost 2500.9 is accepted and stored as 2500. The
// lower-case effect c is shown as C.
TEST_F(Editor, GrimoireTakesAnyKeyAsTheEffectEnterIncluded) {
    Start("grimoire", "Effect     :");
    editor->console_type("5");
    ASSERT_TRUE(editor->wait_for_console("Enter new Magic name ()->"));
    editor->console_type("Frost Lance\r");
    ASSERT_TRUE(editor->wait_for_console("Enter Magic damage (0)->"));
    editor->console_type("2.5\r");  // a damage is a whole number
    ASSERT_TRUE(editor->wait_for_console("\"2.5\" is not a number; asked again."));
    editor->console_type("45\r");
    ASSERT_TRUE(editor->wait_for_console("Enter Magic cost (0)->"));
    editor->console_type("2500.9\r");
    ASSERT_TRUE(editor->wait_for_console("Enter Magic effect ( )->"));
    editor->console_type("c");
    ASSERT_TRUE(WaitRow(*editor, 16, " Effect     : C"));
    EXPECT_TRUE(WaitRows(*editor, {{12, " Magic name : Frost Lance"}})) << editor->describe();
    // The three Enters keep the name, damage and cost just entered; the fourth Enter is not a
    // default but the effect key itself, stored as '\r'.
    editor->console_type("5\r\r\r\r");  // the names and numbers kept, Enter as the class
    ASSERT_TRUE(WaitRow(*editor, 16, " Effect     : \r")) << editor->describe();
    Quit();
    EXPECT_EQ(RecordOf(dir.read("MAGIC.LST"), kMagicSize, 1), Magic("Frost Lance", 45, 2500, '\r'));
}

// The first page shows items #0 to #12 on rows 11 to 23, 13 lines. The second page shows the
// remaining six, #13 to #18, on rows 11 to 16, puts its pause at row 18 and leaves row 23 of the
// first page cleared.
TEST_F(Editor, GrimoireListsEveryItemInPagesOfThirteen) {
    Start("grimoire", "Effect     :");
    editor->console_type("L");
    const std::string heading = "     Name              Damage          Cost            Effect";
    ASSERT_TRUE(WaitRows(*editor, {{9, heading},
                                   {11, MagicLine(0, "Spark", 10, 1000, 'A')},
                                   {12, MagicLine(1, "", 0, 0, ' ')},
                                   {23, MagicLine(12, "", 0, 0, ' ')},
                                   {25, "<Pause>"}}))
        << editor->describe();
    editor->console_type("x");
    ASSERT_TRUE(WaitRows(*editor, {{9, heading},
                                   {11, MagicLine(13, "", 0, 0, ' ')},
                                   {16, MagicLine(18, "", 0, 0, ' ')},
                                   {17, ""},
                                   {18, "<Pause>"},
                                   {23, ""}}))
        << editor->describe();
    editor->console_type("x");
    // A key after the last pause returns to the edit screen on the record it left.
    ASSERT_TRUE(WaitRow(*editor, 10, " Magic #1     Magic Item list"));
    Quit();
}

// Record 1 is edited. The house type is cut to 23 characters. Enter keeps the rent at 0. A dog
// count of 40000 is refused, because it must lie between 0 and 32767. Each of the four description
// lines is asked in turn.
TEST_F(Editor, LodgingsEditsARecordKeepingWhatIsLeftEmpty) {
    Start("lodgings", "Base Dogs  :");
    editor->console_type("6");
    ASSERT_TRUE(WaitRow(*editor, 10, " House #1     House Item list")) << editor->describe();
    editor->console_type("5");
    ASSERT_TRUE(editor->wait_for_console("Enter new House type ( )->"));
    editor->console_type("A Very Grand Riverside Villa\r");
    ASSERT_TRUE(editor->wait_for_console("Enter base defense (0)->"));
    editor->console_type("12\r");
    ASSERT_TRUE(editor->wait_for_console("Enter House rent (0)->"));
    editor->console_type("\r");
    ASSERT_TRUE(editor->wait_for_console("Enter base dogs (0)->"));
    editor->console_type("40000\r");
    ASSERT_TRUE(editor->wait_for_console("40000 does not fit: 0 to 32767; asked again."));
    editor->console_type("3\r");
    ASSERT_TRUE(editor->wait_for_console("Enter description (1of4)."));
    EXPECT_TRUE(WaitRows(*editor, {{13, " Enter description (1of4)."}})) << editor->describe();
    editor->console_type("A hall of pale stone by the river.\r\r\r");
    ASSERT_TRUE(editor->wait_for_console("Enter description (4of4)."));
    editor->console_type("Guests are rare.\r");
    ASSERT_TRUE(WaitRow(*editor, 16, " Base Dogs  : 3")) << editor->describe();
    EXPECT_TRUE(WaitRows(*editor, {{12, " House type : A Very Grand Riverside"},
                                   {14, " Defense    : 12"},
                                   {18, " A hall of pale stone by the river."},
                                   {21, " Guests are rare."}}))
        << editor->describe();
    Quit();
    std::string file = dir.read("HOUSE.LST");
    // The list keeps its 15 records, and records 0, 2 and 14 stay empty ones, since only record 1
    // was edited.
    ASSERT_EQ(file.size(), 15 * kHouseSize);
    const char* const written[4] = {"A hall of pale stone by the river.", " ", " ",
                                    "Guests are rare."};
    // The name as written: "A Very Grand Riverside Villa" cut to its first 23 characters, trailing
    // blank included.
    EXPECT_EQ(RecordOf(file, kHouseSize, 1), House("A Very Grand Riverside ", written, 0, 3, 12));
    for (int n : {0, 2, 14}) EXPECT_EQ(RecordOf(file, kHouseSize, n), kBlankHouse);
}

}  // namespace
