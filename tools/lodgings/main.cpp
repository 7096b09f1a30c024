// lodgings: the sysop's editor of "HOUSE.LST", the house types the housing authority
// rents out. Run in the game directory; with --export or --import it moves the list to
// or from a CSV file instead.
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

// The browse wraps at both ends between record 0 and this number.
constexpr int kLast = HOUSE_TYPE_COUNT - 1;
// This is the byte size of one description line. It is both each line's CSV width and the step
// between the four desc columns: desc3, for example, starts at offsetof(H, desc) + 2 * kLine.
constexpr size_t kLine = sizeof(H::desc[0]);

// The reserved flags are not columns: they are always written as 0.
const CsvField kFields[] = {
    {"type", offsetof(H, type), CsvKind::TEXT, sizeof(H::type), {}},
    {"rent", offsetof(H, rent), CsvKind::INT16, 2, COUNT16},
    {"dogs", offsetof(H, dogs), CsvKind::INT16, 2, COUNT16},
    {"basedef", offsetof(H, basedef), CsvKind::INT16, 2, COUNT16},
    {"desc1", offsetof(H, desc) + 0 * kLine, CsvKind::TEXT, kLine, {}},
    {"desc2", offsetof(H, desc) + 1 * kLine, CsvKind::TEXT, kLine, {}},
    {"desc3", offsetof(H, desc) + 2 * kLine, CsvKind::TEXT, kLine, {}},
    {"desc4", offsetof(H, desc) + 3 * kLine, CsvKind::TEXT, kLine, {}},
};

// An empty house type; a new file holds nothing else.
H Blank() {
    // The record starts zeroed, so its number fields are 0. The type and each description line
    // then hold a single space.
    H blank{};
    std::strcpy(blank.type, " ");
    for (char* line : blank.desc) std::strcpy(line, " ");
    return blank;
}

struct Editor {
    // The list's empty record is the bytes of Blank(), so a missing record reads as that house
    // type.
    ListFile file{HOUSE_FILE, sizeof(H), HOUSE_TYPE_COUNT, RecordBytes(Blank())};
    H shown{};
    int number = 0;

    static void Instructions() {
        ClearScreen();
        Put("Fellgard v2.x House editor v1.0.\n\n");
        Put(" [6] to move up one item.\n");
        Put(" [4] to move back a item.\n");
        Put(" [5] to edit item.\n");
        Put(" [Q] to Quit.\n");
        SetWindow(9, 25);
    }

    void Show() const {
        ClearWindow();
        GotoXY(2, 2);
        PutF("House #%d", number);
        GotoXY(15, 2);
        Put("House Item list");
        GotoXY(2, 4);
        Put("House type : ");
        PutField(shown.type, sizeof shown.type);
        GotoXY(2, 6);
        PutF("Defense    : %d", shown.basedef);
        GotoXY(2, 7);
        PutF("Rent For   : %d", shown.rent);
        GotoXY(2, 8);
        PutF("Base Dogs  : %d", shown.dogs);
        // The four description lines go on rows 10 to 13.
        for (int line = 0; line < 4; ++line) {
            GotoXY(2, 10 + line);
            PutField(shown.desc[line], kLine);
        }
    }

    void MoveTo(int n) {
        number = n;
        file.Read(number, &shown);
        Show();
    }

    // Answers are kept inside COUNT16, 0 to 32767, so the cast to int16_t never wraps. The prompt
    // shows the current value through `format`.
    static int16_t Ask16(int row, const char* format, int16_t value) {
        return static_cast<int16_t>(
            AskNumber(2, row, Format(format, value), value, COUNT16, false));
    }

    void Edit() {
        // The type and the three numbers are asked on rows 10 and 12 to 14. The window is then
        // cleared and the description lines are asked on rows 5, 7, 9 and 11. An empty answer
        // keeps each value as it was.
        AskText(2, 10, "Enter new House type (", shown.type, sizeof shown.type, ")->", 0);
        shown.basedef = Ask16(12, "Enter base defense (%d)->", shown.basedef);
        shown.rent = Ask16(13, "Enter House rent (%d)->", shown.rent);
        shown.dogs = Ask16(14, "Enter base dogs (%d)->", shown.dogs);
        ClearWindow();
        for (int line = 0; line < 4; ++line) {
            AskText(2, 5 + 2 * line, Format("Enter description (%dof4).\n\r", line + 1),
                    shown.desc[line], kLine, "", 0);
        }
        // The record is re-read after the write, so a failed save shows the house as the list
        // still holds it.
        SaveAndShow(*this, number, shown);
    }

    // Editor has no List(), so the [L] key does nothing here.
    void Run() { BrowseRecords(*this, number, 0, kLast, GetUpperKey); }
};

}  // namespace

int main(int argc, char** argv) {
    Editor editor;
    // A newly created list gets Blank() as record 0 as well, so it holds nothing but empty house
    // types.
    return EditorMain(argc, argv, "lodgings", editor, kFields, RecordBytes(Blank()));
}
