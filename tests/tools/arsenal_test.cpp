// The weapon and armour list editor on a pseudo-terminal: an edit, and the whole list in
// pages of eleven.
#include <cstdio>
#include <string>

#include "tests/tools/editor_support.h"

namespace {

using namespace editors;

// Drives the arsenal editor on a pseudo-terminal, then checks both its screen and the list file it
// leaves. Each test calls Start, which answers the weapons-or-armours question and waits for the
// edit screen. The test then types keys and waits for a prompt or a screen row before typing more.
// Quit ends the editor and expects exit code 0, after which the file's records are compared with
// byte layouts built by Device.
constexpr size_t kSize = kDeviceSize;

class Arsenal : public testing::Test {
   protected:
    void Start(const char* choice) {
        editor = StartEditor(dir, "arsenal");
        ASSERT_TRUE(editor->wait_for_console("Load [W]eapons or [A]rmours ?"));
        editor->console_type(choice);
        // The cost label shows that the edit screen is drawn; the session's description is
        // streamed into the failure message.
        ASSERT_TRUE(editor->wait_for_console("Cost of     :")) << editor->describe();
    }
    void Quit() {
        editor->console_type("q");
        EXPECT_EQ(editor->wait_exit(), 0) << editor->describe();
    }

    harness::GameDir dir;
    std::unique_ptr<harness::Session> editor;
};

TEST_F(Arsenal, AnEditReplacesWhatIsTypedAndKeepsTheRest) {
    Start("a");
    editor->console_type("665");
    ASSERT_TRUE(editor->wait_for_console("Enter new Armour name ()->"));
    // 28 characters are typed, and the name field keeps only the first 19, "Chain Shirt of the ",
    // as both row 13 and the record compared below show.
    editor->console_type("Chain Shirt of the Old Kings\r");
    ASSERT_TRUE(editor->wait_for_console("Enter Armour # of dice (0)->"));
    editor->console_type("3\r");
    ASSERT_TRUE(editor->wait_for_console("Enter Armour # of sides (0)->"));
    // An empty answer keeps the default shown in brackets, so the sides stay 0 and the rating
    // reads 3D0.
    editor->console_type("\r");
    ASSERT_TRUE(editor->wait_for_console("Enter Armour bonus (0)->"));
    editor->console_type("-2\r");
    ASSERT_TRUE(editor->wait_for_console("Enter Armour cost (0)->"));
    editor->console_type("-5\r");
    // A negative cost is refused with its range and the question is asked again; 1500.75 is then
    // taken as 1500, its fraction dropped.
    ASSERT_TRUE(editor->wait_for_console("-5 does not fit: 0 to 2147483647; asked again."));
    editor->console_type("1500.75\r");
    ASSERT_TRUE(WaitRow(*editor, 16, " Cost of     : 1500")) << editor->describe();
    EXPECT_TRUE(WaitRows(
        *editor, {{13, " Armour name : Chain Shirt of the"}, {15, " Rating      : 3D0 +-2"}}))
        << editor->describe();
    // A second edit with empty answers keeps every value.
    editor->console_type("5\r\r\r\r\r");
    ASSERT_TRUE(WaitRow(*editor, 16, " Cost of     : 1500"));
    Quit();
    std::string file = dir.read("ARMOUR.LST");
    // The keys 665 put the edit on file record 3; record 0 still holds its default values, so the
    // other records were left alone.
    EXPECT_EQ(RecordOf(file, kSize, 3), Device("Chain Shirt of the ", 3, 0, -2, 1500));
    EXPECT_EQ(RecordOf(file, kSize, 0), Device("Shirt", 1, 3, 0, 25));
}

// A line of the list, as the list's own format lays it out (trailing blanks aside).
std::string ListLine(int n, const char* name, int dice, int sides, int bonus, int cost) {
    // Number left-aligned in 3 after '#', name in 24, dice right-aligned in 2, 'D', sides in 2, "
    // +", bonus in 16, then the cost.
    char line[100];
    std::snprintf(line, sizeof line, "#%-3d%-24s%2dD%-2d +%-16d%d", n, name, dice, sides, bonus,
                  cost);
    return line;
}

TEST_F(Arsenal, TheListShowsEveryRecordInPagesOfEleven) {
    Start("w");
    editor->console_type("l");
    const std::string heading = "    Weapon                  Rating                 Cost";
    // The first page holds records 0 to 10 on rows 12 to 22, under the heading on row 10, with the
    // prompt on row 24.
    ASSERT_TRUE(WaitRows(*editor, {{10, heading},
                                   {12, ListLine(0, "Stick", 1, 5, 0, 25)},
                                   {13, ListLine(1, "", 0, 0, 0, 0)},
                                   {22, ListLine(10, "", 0, 0, 0, 0)},
                                   {24, "Hit any key to continue"}}))
        << editor->describe();
    // A literal row checks ListLine's own format string, so a wrong format cannot agree with
    // itself.
    EXPECT_EQ(editor->console().row(12), "#0  Stick                    1D5  +0               25");
    // Each space turns one page: records 11 to 21, then 22 to 32, then 33 to 43.
    for (int first : {11, 22, 33}) {
        editor->console_type(" ");
        ASSERT_TRUE(WaitRows(*editor, {{10, heading},
                                       {12, ListLine(first, "", 0, 0, 0, 0)},
                                       {22, ListLine(first + 10, "", 0, 0, 0, 0)},
                                       {24, "Hit any key to continue"}}))
            << editor->describe();
    }
    // The last page: records 44 to 50, seven lines, then the prompt.
    editor->console_type(" ");
    // Records 44 to 50 fill rows 12 to 18. The prompt moves up to row 20 and the rows below it are
    // cleared, which makes 51 records in all.
    ASSERT_TRUE(WaitRows(*editor, {{10, heading},
                                   {12, ListLine(44, "", 0, 0, 0, 0)},
                                   {18, ListLine(50, "", 0, 0, 0, 0)},
                                   {19, ""},
                                   {20, "Hit any key to continue"},
                                   {24, ""}}))
        << editor->describe();
    editor->console_type(" ");
    // The key after the last page returns to the edit screen.
    ASSERT_TRUE(WaitRow(*editor, 11, DeviceHeading("Weapon", 1, "Regular")));
    Quit();
}

}  // namespace
