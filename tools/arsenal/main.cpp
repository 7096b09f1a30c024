// arsenal: the sysop's editor of the two shop lists, "WEAPON.LST" and "ARMOUR.LST". Both
// hold the same record (a device: name, dice, sides, bonus, cost); one run edits one of
// them. Run in the game directory; with --export or --import and the list's name it moves
// that list to or from a CSV file instead.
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

// WEAPON and ARMOUR share one layout; the editor works on it as a weapon.
using Device = WEAPON;
static_assert(sizeof(Device) == sizeof(ARMOUR));
static_assert(offsetof(WEAPON, cost) == offsetof(ARMOUR, cost));

constexpr int kFirst = 1, kLast = 50;
constexpr int kLinesAPage = 11;

const CsvField kFields[] = {
    {"name", offsetof(Device, weapon), CsvKind::TEXT, sizeof(Device::weapon), {}},
    {"dice", offsetof(Device, weapond), CsvKind::INT16, 2, COUNT16},
    {"sides", offsetof(Device, weapons), CsvKind::INT16, 2, COUNT16},
    {"bonus", offsetof(Device, weaponb), CsvKind::INT16, 2, SIGNED16},
    {"cost", offsetof(Device, cost), CsvKind::INT32, 4, AMOUNT32},
};

struct Kind {
    const char* name;  // "Weapon" or "Armour", in every text
    const char* file;
    const char* first_item;  // record 0 of a new file: what a new warrior starts with
    int16_t first_sides;
};
constexpr Kind kWeapon{"Weapon", WEAPON_FILE, "Stick", 5};
constexpr Kind kArmour{"Armour", ARMOUR_FILE, "Shirt", 3};

// A new file's first record: what a new warrior starts with; empty records follow it.
Device FirstItem(const Kind& kind) {
    Device first{};
    std::strcpy(first.weapon, kind.first_item);
    first.weapond = 1;
    first.weapons = kind.first_sides;
    first.cost = 25;
    return first;
}

// The kind's list; an empty record is all zeros.
ListFile ListOf(const Kind& kind) {
    return ListFile(kind.file, sizeof(Device), kLast + 1, "");
}

// Writes a record's text left-aligned in `columns` columns, as "%-Ns" would.
void PutPadded(const char* field, size_t width, size_t columns) {
    PutField(field, width);
    for (size_t used = strnlen(field, width); used < columns; ++used) Put(" ");
}

struct Editor {
    const Kind& kind;
    ListFile file = ListOf(kind);
    Device shown{};
    int number = kFirst;

    void Instructions() const {
        ClearScreen();
        PutF("Fellgard v2.x %s editor v1.0.\n\n", kind.name);
        PutF(" [6] to move up one %s.\n", kind.name);
        PutF(" [4] to move back a %s.\n", kind.name);
        PutF(" [5] to edit %s.\n", kind.name);
        PutF(" [L] List %ss.\n", kind.name);
        Put(" [Q] to Quit.\n");
        SetWindow(10, 25);
    }

    static const char* ListLabel(int n) {
        if (n <= 20) return "Regular";
        if (n <= 30) return "Bribed";
        return "Backroom";
    }

    void Show() const {
        ClearWindow();
        GotoXY(2, 2);
        PutF("%s #%d", kind.name, number);
        GotoXY(20, 2);
        PutF("%s %ss list", ListLabel(number), kind.name);
        GotoXY(2, 4);
        PutF("%s name : ", kind.name);
        PutField(shown.weapon, sizeof shown.weapon);
        GotoXY(2, 6);
        PutF("Rating      : %dD%d +%d", shown.weapond, shown.weapons, shown.weaponb);
        GotoXY(2, 7);
        PutF("Cost of     : %d", shown.cost);
    }

    void MoveTo(int n) {
        number = n;
        file.Read(number, &shown);
        Show();
    }

    int16_t Ask16(int row, const char* what, int16_t value, Bounds bounds) const {
        std::string prompt = Format("Enter %s %s (%d)->", kind.name, what, value);
        return static_cast<int16_t>(AskNumber(2, row, prompt, value, bounds, false));
    }

    void Edit() {
        AskText(2, 9, Format("Enter new %s name (", kind.name), shown.weapon, sizeof shown.weapon,
                ")->", 0);
        shown.weapond = Ask16(10, "# of dice", shown.weapond, COUNT16);
        shown.weapons = Ask16(11, "# of sides", shown.weapons, COUNT16);
        shown.weaponb = Ask16(12, "bonus", shown.weaponb, SIGNED16);
        std::string prompt = Format("Enter %s cost (%d)->", kind.name, shown.cost);
        shown.cost = static_cast<int32_t>(AskNumber(2, 13, prompt, shown.cost, AMOUNT32, true));
        SaveAndShow(*this, number, shown);
    }

    void Heading() const {
        ClearWindow();
        PutF("    %-24sRating                 Cost\n\r\n\r", kind.name);
    }

    void PauseForKey() const {
        Put("\n\rHit any key to continue\n\r");
        GetKey();
    }

    // Every record from the starting item on, eleven to a page.
    void List() {
        Heading();
        for (int n = 0; n <= kLast; ++n) {
            Device item{};
            file.Read(n, &item);
            PutF("#%-3d", n);
            PutPadded(item.weapon, sizeof item.weapon, 24);
            PutF("%2dD%-2d +%-16d%-20d\n\r", item.weapond, item.weapons, item.weaponb, item.cost);
            if ((n + 1) % kLinesAPage == 0 && n < kLast) {
                PauseForKey();
                Heading();
            }
        }
        PauseForKey();
        ClearWindow();
        MoveTo(number);
    }

    void Run() { BrowseRecords(*this, number, kFirst, kLast, GetUpperKey); }
};

const Kind& AskKind() {
    ClearScreen();
    Put("Fellgard v2.x device editor v1.0.\n");
    Put("Load [W]eapons or [A]rmours ?");
    int key = GetUpperKey();
    char typed = static_cast<char>(key);
    if (key >= 32) PutField(&typed, 1);
    Put("\n");
    return key == 'A' ? kArmour : kWeapon;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        const ListFile lists[] = {ListOf(kWeapon), ListOf(kArmour)};
        return CsvCommand(argc, argv, "arsenal", lists, kFields);
    }
    ConsoleStart();
    Editor editor{AskKind()};
    return RunOnScreen(editor, RecordBytes(FirstItem(editor.kind)));
}
