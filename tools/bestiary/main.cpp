// bestiary: the sysop's editor of "ENEMY.LST", the monsters of the four hunting areas, the
// UnderWorld, the school's trainers and the Overlord. Run in the game directory; with
// --export or --import it moves the whole list to or from a CSV file instead.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "game/store/lists.h"
#include "game/store/records.h"
#include "tools/listedit/console.h"
#include "tools/listedit/csv.h"
#include "tools/listedit/listfile.h"
#include "tools/listedit/program.h"
#include "tools/listedit/prompts.h"

using namespace listedit;

namespace {

// The highest record index; MoveTo clamps to it, and the 6 and 4 keys step within 0 to it.
constexpr int kLastRecord = ENEMY_COUNT - 1;
constexpr int kLevels = 20;
// Six area counts, though BlockLabel names only four areas of 1000 records: areas 4 and 5 jump to
// records 4000 and 5000 onward, and any jump past the list is clamped by MoveTo.
constexpr int kAreas = 6;
// Copy targets run from 1 to 4999, so record 0 and every record above 4999 can never be
// overwritten by the C key.
constexpr int kCopyLow = 1, kCopyHigh = 4999;

// The columns of the CSV file, one per field of the record.
const CsvField kFields[] = {
    {"name", offsetof(enemy, name), CsvKind::TEXT, sizeof(enemy::name), {}},
    {"weapon", offsetof(enemy, weapon), CsvKind::TEXT, sizeof(enemy::weapon), {}},
    {"effect", offsetof(enemy, effect), CsvKind::CLASS, 1, {}},
    {"experience", offsetof(enemy, experience), CsvKind::INT32, 4, AMOUNT32},
    {"coins", offsetof(enemy, coins), CsvKind::INT32, 4, AMOUNT32},
    {"weapond", offsetof(enemy, weapond), CsvKind::INT16, 2, COUNT16},
    {"weapons", offsetof(enemy, weapons), CsvKind::INT16, 2, COUNT16},
    {"armourd", offsetof(enemy, armourd), CsvKind::INT16, 2, COUNT16},
    {"armours", offsetof(enemy, armours), CsvKind::INT16, 2, COUNT16},
    {"hitpoint", offsetof(enemy, hitpoint), CsvKind::INT32, 4, AMOUNT32},
};

// The record used to fill the empty slots, passed as bytes to the ListFile: a single blank for the
// name and the weapon, effect 'A', and zero in every number.
enemy Blank() {
    enemy record{};
    std::strcpy(record.name, " ");
    std::strcpy(record.weapon, " ");
    record.effect = 'A';
    return record;
}

// A new file's first record: the slug; empty slots follow it.
enemy Slug() {
    enemy slug{};
    std::strcpy(slug.name, "Slug");
    std::strcpy(slug.weapon, "Slime");
    slug.effect = 'A';
    slug.experience = 1;
    slug.coins = 10;
    slug.weapond = 1;
    slug.weapons = 3;
    slug.armourd = 1;
    slug.armours = 2;
    slug.hitpoint = 5;
    return slug;
}

// Holds the open list and a working copy of one record; the level and area counters change only
// with the jump keys, so stepping with 6 and 4 leaves them as they were.
struct Editor {
    ListFile file{ENEMY_FILE, sizeof(enemy), ENEMY_COUNT, RecordBytes(Blank())};
    enemy shown{};
    int position = 0;
    int level = 0;  // the level counter, 0 to 19
    int area = 0;   // the area counter, 0 to 5

    void Instructions() const {
        ClearScreen();
        SetColour(7);
        Put("Fellgard Enemy editor V.01\r\n\r\n");
        Put(" [6] to move up one Enemy.\r\n");
        Put(" [4] to move back a Enemy.        [A] Copy to all levels.\r\n");
        Put(" [5] to edit Enemy.               [C] Copy to enemy numbner.\r\n\r\n");
        Put(" [7] Jump up one level.\r\n");
        Put(" [1] Jump down one level.\r\n");
        Put(" [9] Jump up one area.\r\n");
        Put(" [3] Jump down one area.\r\n\r\n");
        Put(" [Q] to Quit.\r\n");
        SetWindow(14, 25);
    }

    // For example, record 2150 gives area 2150 / 1000 = 2, "West", and level (2150 - 2000) / 50 +
    // 1 = 4; trainer records are numbered from 4999, so record 5000 reads "Trainer for level 1".
    void BlockLabel() const {
        if (position < 4000) {
            static const char* const kAreaNames[] = {"North", "East", "West", "South"};
            int area_of = position / 1000;
            PutF("%s, level %d list", kAreaNames[area_of], (position - area_of * 1000) / 50 + 1);
        } else if (position < ENEMY_TRAINER) {
            Put("Underground list");
        } else if (position < ENEMY_OVERLORD) {
            PutF("Trainer for level %d", position - 4999);
        } else {
            Put("Overlord");
        }
    }

    void Show() const {
        ClearWindow();
        SetColour(3);
        GotoXY(2, 1);
        PutF("Enemy #%d", position);
        SetColour(2);
        GotoXY(20, 1);
        BlockLabel();
        SetColour(11);
        GotoXY(2, 3);
        Put("Enemy name : ");
        // The name and weapon are printed with their field sizes and the effect as a one-byte
        // field, since the effect is a single char rather than a string.
        PutField(shown.name, sizeof shown.name);
        GotoXY(2, 4);
        Put("Enemy weapon : ");
        PutField(shown.weapon, sizeof shown.weapon);
        GotoXY(2, 5);
        Put("Magic's effect : ");
        PutField(&shown.effect, 1);
        GotoXY(2, 7);
        PutF("Experience given : %d", shown.experience);
        GotoXY(2, 8);
        PutF("Coins given : %d", shown.coins);
        GotoXY(2, 9);
        PutF("Weapon : %dd%d", shown.weapond, shown.weapons);
        GotoXY(2, 10);
        PutF("Armour : %dd%d", shown.armourd, shown.armours);
        GotoXY(2, 11);
        PutF("Enemy hitpoints : %d", shown.hitpoint);
    }

    // Only the top is clamped; callers never pass a negative number. Reading replaces the working
    // copy, so anything not saved by Edit is dropped.
    void MoveTo(int n) {
        position = std::min(n, kLastRecord);
        file.Read(position, &shown);
        Show();
    }

    // For example, level counter 3 and area counter 2 give 3 * 50 + 2 * 1000 = 2150.
    void Jump() { MoveTo(level * 50 + area * 1000); }

    void Edit() {
        SetColour(10);
        AskText(30, 2, "Enter new Enemy name (", shown.name, sizeof shown.name, ")->", 2);
        AskText(30, 3, "Enter new weapon (", shown.weapon, sizeof shown.weapon, ")->", 2);
        GotoXY(30, 4);
        Put("Enter magic effect (");
        PutField(&shown.effect, 1);
        Put(")->");
        // The effect takes one key: printable keys are echoed, but the effect changes only when
        // ClassLetter accepts the key, so any other key keeps the old letter.
        int key = GetUpperKey();
        char typed = static_cast<char>(key);
        if (key >= 32) PutField(&typed, 1);
        if (std::optional<char> letter = ClassLetter(key)) shown.effect = *letter;
        shown.experience = Ask32(5, "Enter experience to give (%d)->", shown.experience);
        shown.coins = Ask32(6, "Enter coins to give (%d)->", shown.coins);
        shown.weapond = Ask16(7, "Enter enemy weapon dice (%d)->", shown.weapond);
        shown.weapons = Ask16(8, "Enter enemy weapon dice sides (%d)->", shown.weapons);
        shown.armourd = Ask16(9, "Enter enemy armour dice (%d)->", shown.armourd);
        shown.armours = Ask16(10, "Enter enemy armour dice sides (%d)->", shown.armours);
        shown.hitpoint = Ask32(11, "Enter enemy hitpoints (%d)->", shown.hitpoint);
        // Every field is asked again even if unchanged, and the whole record is then written back
        // at the shown position.
        SaveAndShow(*this, position, shown);
    }

    static int32_t Ask32(int row, const char* format, int32_t value) {
        return static_cast<int32_t>(
            AskNumber(30, row, Format(format, value), value, AMOUNT32, true));
    }
    static int16_t Ask16(int row, const char* format, int16_t value) {
        return static_cast<int16_t>(
            AskNumber(30, row, Format(format, value), value, COUNT16, false));
    }

    void CopyToNumber() {
        SetColour(14);
        GotoXY(30, 3);
        Put("Copy to what number [1-4999] ? ");
        std::optional<long long> number = ParseNumber(GetLine(10), true);
        // An empty or unreadable answer, or a number outside 1 to 4999, counts as saved, so
        // nothing is written and no failure is shown; only a failed write reports.
        bool saved = !number || *number < kCopyLow || *number > kCopyHigh ||
                     file.Write(static_cast<int>(*number), &shown);
        ClearWindow();
        Show();
        if (!saved) file.ShowFailure();
    }

    // The records of the shown record's block from level 1 to 20, each stronger than the
    // one before: level k + 1 gets F = k(5k + 1) times the experience and coins, F more
    // hit points and k more dice of k more sides. Values stop at their field's largest.
    void CopyToAllLevels() {
        // The copy is refused unless the level counter is 0 and the shown record lies in the first
        // 50 of an area below the UnderWorld.
        if (level != 0 || !InLevelOneOfAnArea(position)) return;
        SetColour(14);
        GotoXY(30, 3);
        Put("Copy to all area levels ? ");
        bool saved = true;
        if (GetUpperKey() == 'Y') {
            std::string block;
            for (int k = 0; k < kLevels; ++k) {
                // The first record is the shown one unchanged; the block holds twenty records in
                // level order and is handed to WriteEvery with a step of 50 from the shown
                // position.
                block += RecordBytes(k == 0 ? shown : Strengthened(shown, k));
            }
            saved = file.WriteEvery(position, 50, block);
        }
        // Rereads the shown record so the screen shows what the file now holds, whether or not the
        // write succeeded.
        MoveTo(position);
        if (!saved) file.ShowFailure();
    }

    // For example, 2030 is in level one of West, while 2050 is level two and anything from the
    // UnderWorld onward is excluded.
    static bool InLevelOneOfAnArea(int n) { return n < ENEMY_UNDERWORLD && n % 1000 < 50; }

    static enemy Strengthened(const enemy& base, int k) {
        // Worked on the slug, with k = 1 the factor is 6, giving 6 experience, 60 coins, 11 hit
        // points and 1d3 unchanged; with k = 2 it is 22, giving 22 experience, 220 coins, 27 hit
        // points and a 2d4 weapon.
        long long factor = static_cast<long long>(k) * (5 * k + 1);
        enemy copy = base;
        // The products are worked in long long, since k reaches 19 and the factor 1824, and only
        // then clamped to the field.
        copy.experience = Cap32(base.experience * factor);
        copy.coins = Cap32(base.coins * factor);
        copy.hitpoint = Cap32(base.hitpoint + factor);
        copy.weapond = Cap16(base.weapond + k - 1);
        copy.weapons = Cap16(base.weapons + k - 1);
        copy.armourd = Cap16(base.armourd + k - 1);
        copy.armours = Cap16(base.armours + k - 1);
        return copy;
    }
    // Both ends are clamped, so a negative base value that grows is held at the type's lowest
    // rather than wrapping.
    static int32_t Cap32(long long v) {
        return static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
    }
    static int16_t Cap16(long long v) {
        return static_cast<int16_t>(std::clamp<long long>(v, INT16_MIN, INT16_MAX));
    }

    // Keys other than those listed are ignored, and the loop ends only on Q.
    void Run() {
        MoveTo(0);
        for (;;) {
            switch (GetUpperKey()) {
                case '6':
                    MoveTo(NextRecord(position, 0, kLastRecord));
                    break;
                case '4':
                    MoveTo(PreviousRecord(position, 0, kLastRecord));
                    break;
                case '7':
                    // The counters wrap: 7 from level 19 goes to level 0, and 1 from level 0 goes
                    // to level 19; the area keys wrap the same way between 0 and 5.
                    level = (level + 1) % kLevels;
                    Jump();
                    break;
                case '1':
                    level = (level + kLevels - 1) % kLevels;
                    Jump();
                    break;
                case '9':
                    area = (area + 1) % kAreas;
                    Jump();
                    break;
                case '3':
                    area = (area + kAreas - 1) % kAreas;
                    Jump();
                    break;
                case '5':
                    Edit();
                    break;
                case 'C':
                    CopyToNumber();
                    break;
                case 'A':
                    CopyToAllLevels();
                    break;
                case 'Q':
                    SetColour(7);
                    Put("\n\n");
                    return;
            }
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    Editor editor;
    // The exit status is whatever EditorMain returns; the slug's bytes are its first record for a
    // new file.
    return EditorMain(argc, argv, "bestiary", editor, kFields, RecordBytes(Slug()));
}
