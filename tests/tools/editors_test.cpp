// The four list editors on a pseudo-terminal, case by case from one table: each creates
// its missing list and shows its first record, moves wrap around at both ends of its
// range, and an edit of a list that is shorter than it should be (empty, or cut within a
// record) is saved whole, the list filled out with the editor's empty records.
#include <map>
#include <string>
#include <vector>

#include "tests/tools/editor_support.h"

namespace {

using namespace editors;

using Rows = std::vector<std::pair<int, std::string>>;

struct Colour {
    int row, column, fg;
};

// Keys typed at once, and the heading row they lead to.
struct Move {
    std::string keys;
    std::string heading;
};

struct EditorCase {
    const char* program = "";
    const char* choice = "";  // the key that picks arsenal's list; "" for the others
    const char* file = "";
    size_t size = 0;  // bytes of a record
    int count = 0;
    const char* ready = "";  // the display's last label: the record is shown
    int heading_row = 0;
    Rows screen = {};  // the first screen
    std::vector<Colour> colours = {};
    std::map<int, std::string> records = {};  // a new list's records that are not empty ones
    std::string blank = {};                   // the editor's empty record
    std::vector<Move> moves = {};
    // [4] from the first record shows the last one; these keys edit it.
    std::string edit = {};
    Rows edited_screen = {};
    std::string edited = {};  // the last record afterwards
};

// The shop editor on the list of `kind`, chosen with the key `choice`.
EditorCase Arsenal(const char* choice, const std::string& kind, const char* file,
                   const std::string& first, std::vector<Move> moves, std::string edit,
                   Rows edited_screen, std::string edited) {
    return {.program = "arsenal",
            .choice = choice,
            .file = file,
            .size = kDeviceSize,
            .count = 51,
            .ready = "Cost of     :",
            .heading_row = 11,
            .screen = {{1, "Fellgard v2.x " + kind + " editor v1.0."},
                       {6, " [L] List " + kind + "s."},
                       {11, DeviceHeading(kind, 1, "Regular")},
                       {13, " " + kind + " name :"},
                       {15, " Rating      : 0D0 +0"},
                       {16, " Cost of     : 0"}},
            .records = {{0, first}},
            .blank = Device("", 0, 0, 0, 0),
            .moves = std::move(moves),
            .edit = std::move(edit),
            .edited_screen = std::move(edited_screen),
            .edited = std::move(edited)};
}

std::vector<EditorCase> Cases() {
    const std::string north1 = EnemyHeading(0, "North, level 1 list");
    const std::string blank_magic = Magic("", 0, 0, ' ');
    const char* const house_lines[4] = {"Stone walls.", " ", " ", "Old."};
    return {
        {.program = "bestiary",
         .choice = "",
         .file = "ENEMY.LST",
         .size = kEnemySize,
         .count = 5021,
         .ready = "Enemy hitpoints :",
         .heading_row = 14,
         .screen = {{1, "Fellgard Enemy editor V.01"},
                    {4, " [4] to move back a Enemy.        [A] Copy to all levels."},
                    {12, " [Q] to Quit."},
                    {14, north1},
                    {16, " Enemy name : Slug"},
                    {17, " Enemy weapon : Slime"},
                    {18, " Magic's effect : A"},
                    {20, " Experience given : 1"},
                    {21, " Coins given : 10"},
                    {22, " Weapon : 1d3"},
                    {23, " Armour : 1d2"},
                    {24, " Enemy hitpoints : 5"}},
         .colours = {{14, 2, 3}, {14, 20, 2}, {16, 2, 11}},
         .records = {{0, kSlug}},
         .blank = kBlankEnemy,
         .moves = {{"4", EnemyHeading(5020, "Overlord")},  // back from the first to the last
                   {"6", north1},
                   {"6", EnemyHeading(1, "North, level 1 list")},
                   {"4", north1},
                   {"1", EnemyHeading(950, "North, level 20 list")},  // the level wraps to 19
                   {"7", north1},
                   {"9", EnemyHeading(1000, "East, level 1 list")},
                   {"7", EnemyHeading(1050, "East, level 2 list")},
                   {"9", EnemyHeading(2050, "West, level 2 list")},
                   {"9", EnemyHeading(3050, "South, level 2 list")},
                   {"9", EnemyHeading(4050, "Underground list")},
                   // Area 5, level 1: 5050 is past the file's end.
                   {"9", EnemyHeading(5020, "Overlord")},
                   {"6", north1},
                   {"1", EnemyHeading(5000, "Trainer for level 1")},  // level 0 of area 5
                   {"4", EnemyHeading(4999, "Underground list")},
                   {"9", north1},  // the counters did not move with 4 and 6
                   {"3", EnemyHeading(5000, "Trainer for level 1")},
                   {"x", EnemyHeading(5000, "Trainer for level 1")}},
         // The effect key 7 is no letter: the empty record's A stays.
         .edit = "5Lich\rScythe\r7\r\r\r\r\r\r500\r",
         .edited_screen = {{16, " Enemy name : Lich"},
                           {18, " Magic's effect : A"},
                           {24, " Enemy hitpoints : 500"}},
         .edited = Enemy("Lich", "Scythe", 'A', 0, 0, 0, 0, 0, 0, 500)},
        Arsenal("a", "Armour", "ARMOUR.LST", Device("Shirt", 1, 3, 0, 25),
                {{"4", DeviceHeading("Armour", 50, "Backroom")},
                 {"6", DeviceHeading("Armour", 1, "Regular")}},
                "5Plate\r4\r\r-1\r700\r",
                {{15, " Rating      : 4D0 +-1"}, {16, " Cost of     : 700"}},
                Device("Plate", 4, 0, -1, 700)),
        Arsenal("w", "Weapon", "WEAPON.LST", Device("Stick", 1, 5, 0, 25),
                {{"4", DeviceHeading("Weapon", 50, "Backroom")},
                 {"6", DeviceHeading("Weapon", 1, "Regular")},
                 {"4", DeviceHeading("Weapon", 50, "Backroom")},
                 {"4", DeviceHeading("Weapon", 49, "Backroom")},
                 {"6", DeviceHeading("Weapon", 50, "Backroom")},
                 {"6", DeviceHeading("Weapon", 1, "Regular")},
                 {std::string(30, '6'), DeviceHeading("Weapon", 31, "Backroom")},
                 {"4", DeviceHeading("Weapon", 30, "Bribed")},
                 {std::string(9, '4'), DeviceHeading("Weapon", 21, "Bribed")},
                 {"4", DeviceHeading("Weapon", 20, "Regular")}},
                "5Great Axe\r2\r6\r\r900\r",
                {{13, " Weapon name : Great Axe"}, {16, " Cost of     : 900"}},
                Device("Great Axe", 2, 6, 0, 900)),
        // Any other key than A chooses the weapons.
        Arsenal("x", "Weapon", "WEAPON.LST", Device("Stick", 1, 5, 0, 25), {}, "", {}, ""),
        {.program = "grimoire",
         .choice = "",
         .file = "MAGIC.LST",
         .size = kMagicSize,
         .count = 19,
         .ready = "Effect     :",
         .heading_row = 10,
         .screen = {{1, "Fellgard v2.x Magic editor v1.0."},
                    {7, " [Q] to Quit."},
                    {10, " Magic #1     Magic Item list"},
                    {12, " Magic name :"},
                    {14, " Damage     : 0"},
                    {15, " Cost of    : 0"}},
         .records = {{0, Magic("Spark", 10, 1000, 'A')}},
         .blank = blank_magic,
         .moves = {{"4", " Magic #18    Magic Item list"},
                   {"6", " Magic #1     Magic Item list"},
                   {"6", " Magic #2     Magic Item list"},
                   {"4", " Magic #1     Magic Item list"}},
         .edit = "5Fire Ball\r40\r\rf",
         .edited_screen = {{12, " Magic name : Fire Ball"}, {16, " Effect     : F"}},
         .edited = Magic("Fire Ball", 40, 0, 'F')},
        {.program = "lodgings",
         .choice = "",
         .file = "HOUSE.LST",
         .size = kHouseSize,
         .count = 15,
         .ready = "Base Dogs  :",
         .heading_row = 10,
         .screen = {{1, "Fellgard v2.x House editor v1.0."},
                    {6, " [Q] to Quit."},
                    {10, " House #0     House Item list"},
                    {12, " House type :"}},
         .blank = kBlankHouse,
         .moves = {{"4", " House #14    House Item list"},
                   {"6", " House #0     House Item list"},
                   {"6", " House #1     House Item list"}},
         // The empty answers keep the empty record's blank description lines.
         .edit = "5Castle\r9\r\r4\rStone walls.\r\r\rOld.\r",
         .edited_screen = {{12, " House type : Castle"},
                           {16, " Base Dogs  : 4"},
                           {18, " Stone walls."},
                           {21, " Old."}},
         .edited = House("Castle", house_lines, 0, 4, 9)},
    };
}

std::string Describe(const EditorCase& c) {
    return std::string(c.program) + " " + c.file;
}

// The bytes of a list the editor creates.
std::string NewList(const EditorCase& c) {
    std::string list;
    for (int n = 0; n < c.count; ++n) {
        auto record = c.records.find(n);
        list += record == c.records.end() ? c.blank : record->second;
    }
    return list;
}

class Editors : public testing::Test {
   protected:
    void Start(const EditorCase& c) {
        editor = StartEditor(dir, c.program);
        if (*c.choice) {
            ASSERT_TRUE(editor->wait_for_console("Load [W]eapons or [A]rmours ?"));
            editor->console_type(c.choice);
        }
        ASSERT_TRUE(editor->wait_for_console(c.ready)) << Describe(c) << editor->describe();
    }
    void Quit(const EditorCase& c) {
        editor->console_type("Q");
        EXPECT_EQ(editor->wait_exit(), 0) << Describe(c) << editor->describe();
    }

    harness::GameDir dir;
    std::unique_ptr<harness::Session> editor;
};

TEST_F(Editors, EachCreatesItsMissingListShowsTheFirstRecordAndWrapsAround) {
    for (const EditorCase& c : Cases()) {
        SCOPED_TRACE(Describe(c) + " chosen with \"" + c.choice + "\"");
        dir.remove(c.file);
        Start(c);
        ASSERT_TRUE(WaitRows(*editor, c.screen)) << editor->describe();
        for (const Colour& colour : c.colours) {
            EXPECT_EQ(editor->console().cell(colour.row, colour.column).fg, colour.fg)
                << "row " << colour.row << ", column " << colour.column;
        }
        for (const Move& move : c.moves) {
            editor->console_type(move.keys);
            ASSERT_TRUE(WaitRow(*editor, c.heading_row, move.heading))
                << "after " << move.keys << "\n"
                << editor->describe();
        }
        Quit(c);
        std::string file = dir.read(c.file);
        ASSERT_EQ(file.size(), c.size * static_cast<size_t>(c.count));
        for (int n = 0; n < c.count; ++n) {
            ASSERT_EQ(RecordOf(file, c.size, n), RecordOf(NewList(c), c.size, n)) << "record " << n;
        }
    }
}

// A list cut short: nothing, or the new list cut in the middle of a record. The record
// cut through counts as missing: it shows as the empty record and is written whole.
TEST_F(Editors, AnEditPastTheEndOfAShortListIsSavedAndTheListFilledOutWhole) {
    for (const EditorCase& c : Cases()) {
        if (c.edit.empty()) continue;
        const std::string whole = NewList(c);
        const size_t cut_records = static_cast<size_t>(c.count) / 2;
        for (size_t cut : {size_t{0}, cut_records * c.size + c.size / 2}) {
            SCOPED_TRACE(Describe(c) + " cut to " + std::to_string(cut) + " bytes");
            dir.write(c.file, whole.substr(0, cut));
            Start(c);
            editor->console_type("4");
            ASSERT_TRUE(WaitRow(*editor, c.heading_row, c.moves[0].heading)) << editor->describe();
            editor->console_type(c.edit);
            ASSERT_TRUE(WaitRows(*editor, c.edited_screen)) << editor->describe();
            Quit(c);
            std::string file = dir.read(c.file);
            ASSERT_EQ(file.size(), c.size * static_cast<size_t>(c.count));
            EXPECT_EQ(RecordOf(file, c.size, c.count - 1), c.edited);
            for (int n = 0; n + 1 < c.count; ++n) {
                bool kept = static_cast<size_t>(n) < cut / c.size;
                ASSERT_EQ(RecordOf(file, c.size, n), kept ? RecordOf(whole, c.size, n) : c.blank)
                    << "record " << n;
            }
        }
    }
}

}  // namespace
