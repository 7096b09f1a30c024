// grimoire: the sysop's editor of "MAGIC.LST", the magic shop's items. Run in the game
// directory; with --export or --import it moves the list to or from a CSV file instead.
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

// Browsing and editing cover records 1 to MAGIC_COUNT - 1 only; record 0 is read by List but never
// reached by the [4]/[6] moves.
constexpr int kFirst = 1, kLast = MAGIC_COUNT - 1;
// List pauses after every thirteenth item row, then prints the heading again before the next item.
constexpr int kLinesAPage = 13;

// The CSV columns follow a leading "record" column in this order, so the header reads
// "record,name,damage,cost,effect". Each entry gives the byte offset and width inside MAGIC, the
// kind of cell and, for numbers, the range that import accepts. The class column takes a letter A
// to Z plus the two extra characters listed.
const CsvField kFields[] = {
    {"name", offsetof(MAGIC, magic), CsvKind::TEXT, sizeof(MAGIC::magic), {}},
    {"damage", offsetof(MAGIC, damage), CsvKind::INT32, 4, AMOUNT32},
    {"cost", offsetof(MAGIC, cost), CsvKind::INT32, 4, AMOUNT32},
    // "*": a spell for every class; " ": an empty item.
    {"effect", offsetof(MAGIC, effect), CsvKind::CLASS, 1, {}, "* "},
};

// A new file's first record: the spark; empty items of no class follow it.
MAGIC Spark() {
    // Value-initialised so that every byte after the name's terminator, and any padding, is zero
    // in the record bytes.
    MAGIC item{};
    std::strcpy(item.magic, "Spark");
    item.damage = 10;
    item.cost = 1000;
    item.effect = 'A';
    return item;
}

// An all-zero record except the effect, which is a space, so an unused slot reads as an empty item
// of no class. Its bytes are passed to the ListFile constructor below.
MAGIC Blank() {
    MAGIC blank{};
    blank.effect = ' ';
    return blank;
}

// Pads with spaces up to `columns` display cells, counting only the field's bytes up to its NUL.
// For example, "Spark" in 19 columns gets 14 spaces. A field already as wide as `columns` gets
// none.
void PutPadded(const char* field, size_t width, size_t columns) {
    PutField(field, width);
    for (size_t used = strnlen(field, width); used < columns; ++used) Put(" ");
}

// `shown` is the working copy of record `number`. MoveTo reloads it from the file, and Edit
// changes it before handing it to SaveAndShow.
struct Editor {
    ListFile file{MAGIC_FILE, sizeof(MAGIC), MAGIC_COUNT, RecordBytes(Blank())};
    MAGIC shown{};
    int number = kFirst;

    static void Instructions() {
        ClearScreen();
        Put("Fellgard v2.x Magic editor v1.0.\n\n");
        Put(" [6] to move up one item.\n");
        Put(" [4] to move back a item.\n");
        Put(" [5] to edit item.\n");
        Put(" [L] List items.\n");
        Put(" [Q] to Quit.\n");
        // All later output is kept to screen rows 9 to 25, below the key list, so the instructions
        // stay visible while items are shown.
        SetWindow(9, 25);
    }

    void Show() const {
        ClearWindow();
        GotoXY(2, 2);
        PutF("Magic #%d", number);
        GotoXY(15, 2);
        Put("Magic Item list");
        GotoXY(2, 4);
        Put("Magic name : ");
        PutField(shown.magic, sizeof shown.magic);
        GotoXY(2, 6);
        PutF("Damage     : %d", shown.damage);
        GotoXY(2, 7);
        PutF("Cost of    : %d", shown.cost);
        GotoXY(2, 8);
        Put("Effect     : ");
        PutField(&shown.effect, 1);
    }

    // Rereads from the file rather than keeping the old copy, so the screen always shows what is
    // stored.
    void MoveTo(int n) {
        number = n;
        file.Read(number, &shown);
        Show();
    }

    void Edit() {
        AskText(2, 10, "Enter new Magic name (", shown.magic, sizeof shown.magic, ")->", 0);
        shown.damage =
            static_cast<int32_t>(AskNumber(2, 11, Format("Enter Magic damage (%d)->", shown.damage),
                                           shown.damage, AMOUNT32, false));
        shown.cost = static_cast<int32_t>(AskNumber(
            2, 12, Format("Enter Magic cost (%d)->", shown.cost), shown.cost, AMOUNT32, true));
        GotoXY(2, 13);
        Put("Enter Magic effect (");
        PutField(&shown.effect, 1);
        Put(")->");
        // Whatever key comes is the class, Enter included: the sysop is trusted here.
        shown.effect = static_cast<char>(GetUpperKey());
        PutField(&shown.effect, 1);
        SaveAndShow(*this, number, shown);
    }

    static void Heading() {
        ClearWindow();
        Put("     Name              Damage          Cost            Effect\n\n\r");
    }

    static void PauseForKey() {
        Put("\n\r<Pause>");
        GetKey();
    }

    // Every item from the spark on, thirteen to a page.
    void List() {
        Heading();
        for (int n = 0; n < MAGIC_COUNT; ++n) {
            MAGIC item{};
            file.Read(n, &item);
            PutF("#%-4d", n);
            PutPadded(item.magic, sizeof item.magic, 19);
            PutF("%-16d%-17d", item.damage, item.cost);
            PutField(&item.effect, 1);
            Put("\n\r");
            // The `n < kLast` test skips the page pause after the final item, because the pause
            // after the loop already covers it.
            if ((n + 1) % kLinesAPage == 0 && n < kLast) {
                PauseForKey();
                Heading();
            }
        }
        PauseForKey();
        // List has written over the window, so the current item is read and drawn again.
        MoveTo(number);
    }

    void Run() { BrowseRecords(*this, number, kFirst, kLast, GetUpperKey); }
};

}  // namespace

int main(int argc, char** argv) {
    Editor editor;
    return EditorMain(argc, argv, "grimoire", editor, kFields, RecordBytes(Spark()));
}
