// The weapon and armour list editor on a pseudo-terminal: the choice of list, the new
// file, moving with wrap-around, an edit, and the whole list in pages of eleven.
#include <cstdio>
#include <string>

#include "tests/tools/editor_support.h"

namespace {

using editors::Bytes;
using editors::RecordOf;
using editors::StartEditor;
using editors::WaitRow;
using editors::WaitRows;

constexpr size_t kSize = 30;

std::string Device(const char* name, int16_t dice, int16_t sides, int16_t bonus, int32_t cost) {
    return Bytes(kSize)
        .Text(0, name)
        .Int16(20, dice)
        .Int16(22, sides)
        .Int16(24, bonus)
        .Int32(26, cost)
        .bytes;
}

// The window's first row: the number at column 2, the list at column 20.
std::string Heading(const std::string& kind, int n, const std::string& list) {
    std::string row = " " + kind + " #" + std::to_string(n);
    row.resize(19, ' ');
    return row + list + " " + kind + "s list";
}

class Arsenal : public testing::Test {
   protected:
    void Start(const char* choice) {
        editor = StartEditor(dir, "arsenal");
        ASSERT_TRUE(editor->wait_for_console("Load [W]eapons or [A]rmours ?"));
        editor->console_type(choice);
        ASSERT_TRUE(editor->wait_for_console("Cost of     :")) << editor->describe();
    }
    void Quit() {
        editor->console_type("q");
        EXPECT_EQ(editor->wait_exit(), 0) << editor->describe();
    }

    harness::GameDir dir;
    std::unique_ptr<harness::Session> editor;
};

TEST_F(Arsenal, CreatesTheChosenListAndShowsRecordOne) {
    struct Case {
        const char* key;
        const char* kind;
        const char* file;
        std::string first;
    };
    const Case cases[] = {{"a", "Armour", "ARMOUR.LST", Device("Shirt", 1, 3, 0, 25)},
                          {"w", "Weapon", "WEAPON.LST", Device("Stick", 1, 5, 0, 25)},
                          {"x", "Weapon", "WEAPON.LST", Device("Stick", 1, 5, 0, 25)}};
    for (const Case& c : cases) {
        dir.remove(c.file);
        Start(c.key);
        const harness::Screen& screen = editor->console();
        std::string kind = c.kind;
        EXPECT_EQ(screen.row(1), "Fellgard v2.x " + kind + " editor v1.0.");
        EXPECT_EQ(screen.row(6), " [L] List " + kind + "s.");
        EXPECT_EQ(screen.row(11), Heading(kind, 1, "Regular"));
        EXPECT_EQ(screen.row(13), " " + kind + " name :");
        EXPECT_EQ(screen.row(15), " Rating      : 0D0 +0");
        EXPECT_EQ(screen.row(16), " Cost of     : 0");
        Quit();
        std::string file = dir.read(c.file);
        ASSERT_EQ(file.size(), 51 * kSize);
        EXPECT_EQ(RecordOf(file, kSize, 0), c.first) << c.kind;
        EXPECT_EQ(file.substr(kSize), std::string(50 * kSize, '\0'));
    }
}

TEST_F(Arsenal, MovesWrapBetweenOneAndFifty) {
    Start("w");
    struct Step {
        const char* key;
        std::string row;
    };
    const Step steps[] = {
        {"4", Heading("Weapon", 50, "Backroom")}, {"6", Heading("Weapon", 1, "Regular")},
        {"4", Heading("Weapon", 50, "Backroom")}, {"4", Heading("Weapon", 49, "Backroom")},
        {"6", Heading("Weapon", 50, "Backroom")}, {"6", Heading("Weapon", 1, "Regular")}};
    for (const Step& step : steps) {
        editor->console_type(step.key);
        ASSERT_TRUE(WaitRow(*editor, 11, step.row)) << editor->describe();
    }
    for (int n = 2; n <= 31; ++n) editor->console_type("6");
    ASSERT_TRUE(WaitRow(*editor, 11, Heading("Weapon", 31, "Backroom")));
    editor->console_type("4");
    ASSERT_TRUE(WaitRow(*editor, 11, Heading("Weapon", 30, "Bribed")));
    for (int n = 30; n > 21; --n) editor->console_type("4");
    ASSERT_TRUE(WaitRow(*editor, 11, Heading("Weapon", 21, "Bribed")));
    editor->console_type("4");
    ASSERT_TRUE(WaitRow(*editor, 11, Heading("Weapon", 20, "Regular")));
    Quit();
}

TEST_F(Arsenal, AnEditReplacesWhatIsTypedAndKeepsTheRest) {
    Start("a");
    editor->console_type("665");
    ASSERT_TRUE(editor->wait_for_console("Enter new Armour name ()->"));
    editor->console_type("Chain Shirt of the Old Kings\r");
    ASSERT_TRUE(editor->wait_for_console("Enter Armour # of dice (0)->"));
    editor->console_type("3\r");
    ASSERT_TRUE(editor->wait_for_console("Enter Armour # of sides (0)->"));
    editor->console_type("\r");
    ASSERT_TRUE(editor->wait_for_console("Enter Armour bonus (0)->"));
    editor->console_type("-2\r");
    ASSERT_TRUE(editor->wait_for_console("Enter Armour cost (0)->"));
    editor->console_type("-5\r");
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
    EXPECT_EQ(RecordOf(file, kSize, 3), Device("Chain Shirt of the ", 3, 0, -2, 1500));
    EXPECT_EQ(RecordOf(file, kSize, 0), Device("Shirt", 1, 3, 0, 25));
}

// A line of the list, as the list's own format lays it out (trailing blanks aside).
std::string ListLine(int n, const char* name, int dice, int sides, int bonus, int cost) {
    char line[100];
    std::snprintf(line, sizeof line, "#%-3d%-24s%2dD%-2d +%-16d%d", n, name, dice, sides, bonus,
                  cost);
    return line;
}

TEST_F(Arsenal, TheListShowsEveryRecordInPagesOfEleven) {
    Start("w");
    editor->console_type("l");
    const std::string heading = "    Weapon                  Rating                 Cost";
    ASSERT_TRUE(WaitRows(*editor, {{10, heading},
                                   {12, ListLine(0, "Stick", 1, 5, 0, 25)},
                                   {13, ListLine(1, "", 0, 0, 0, 0)},
                                   {22, ListLine(10, "", 0, 0, 0, 0)},
                                   {24, "Hit any key to continue"}}))
        << editor->describe();
    EXPECT_EQ(editor->console().row(12), "#0  Stick                    1D5  +0               25");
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
    ASSERT_TRUE(WaitRows(*editor, {{10, heading},
                                   {12, ListLine(44, "", 0, 0, 0, 0)},
                                   {18, ListLine(50, "", 0, 0, 0, 0)},
                                   {19, ""},
                                   {20, "Hit any key to continue"},
                                   {24, ""}}))
        << editor->describe();
    editor->console_type(" ");
    ASSERT_TRUE(WaitRow(*editor, 11, Heading("Weapon", 1, "Regular")));
    Quit();
}

}  // namespace
