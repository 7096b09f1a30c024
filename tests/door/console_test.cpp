// The sysop's console on a pseudo-terminal: what it draws is read back through libvterm
// as a UTF-8 terminal would show it, and keys typed as terminal sequences come out as PC
// key codes.
#include "door/console.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <string>
#include <vector>

#include "door/screen.h"
#include "door/terminal.h"
#include "tests/door/console_fixture.h"

namespace {

// The sysop's terminal as libvterm sees it.
class SysopView {
   public:
    // The view takes UTF-8 input, and the screen is reset with a hard reset before anything is
    // fed.
    SysopView(int rows = 25, int cols = 80) : vt_(vterm_new(rows, cols)) {
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        vterm_screen_reset(screen_, 1);
    }
    ~SysopView() { vterm_free(vt_); }

    void Feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

    // Takes 1-based row and column, as the PC screen does, and converts them to libvterm's 0-based
    // position.
    VTermScreenCell Cell(int row, int col) {
        VTermScreenCell cell;
        vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
        return cell;
    }

    // Returns libvterm's 0-based position, so a PC cursor at 10,20 reads as 9,19.
    VTermPos Cursor() {
        VTermPos pos;
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
        return pos;
    }

   private:
    VTerm* vt_;
    VTermScreen* screen_;
};

// Gives the palette index, or -1 for a direct RGB colour, so a cell drawn in RGB fails every
// colour check.
int Index(const VTermColor& colour) {
    return VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : -1;
}

struct CellCase {
    int row, col;
    uint8_t ch, attr;
    uint32_t glyph;
    int fore, back;  // the terminal's colour numbers (PC yellow is terminal colour 11)
    bool blink;
};

// PC colours reach the terminal with red and blue swapped. 0x4F is bright white (15) on PC red 4,
// which is terminal 1. 0x8C is PC bright red 12, which becomes terminal 9, with bit 7 drawn as
// blink.
const CellCase kCells[] = {
    {1, 1, 0xC9, 0x1E, 0x2554, 11, 4, false},  // double corner, yellow on blue
    {1, 2, 0xCD, 0x1E, 0x2550, 11, 4, false},
    {2, 5, 'A', 0x8C, 'A', 9, 0, true},  // bright red, blinking
    {3, 1, 0x01, 0x07, 0x263A, 7, 0, false},
    {3, 2, 0xB0, 0x70, 0x2591, 0, 7, false},  // status-row colours
    {3, 3, 0x82, 0x02, 0x00E9, 2, 0, false},
    {4, 1, 0x7F, 0x03, 0x2302, 6, 0, false},
    {4, 2, 0xE1, 0x05, 0x00DF, 5, 0, false},
    {4, 3, 0x06, 0x06, 0x2660, 3, 0, false},  // brown is the terminal's dark yellow
    {25, 80, 0xDB, 0x4F, 0x2588, 15, 1, false},
};

void ExpectCells(SysopView& view) {
    for (const CellCase& c : kCells) {
        SCOPED_TRACE("cell " + std::to_string(c.row) + "," + std::to_string(c.col));
        VTermScreenCell cell = view.Cell(c.row, c.col);
        EXPECT_EQ(cell.chars[0], c.glyph);
        EXPECT_EQ(Index(cell.fg), c.fore);
        EXPECT_EQ(Index(cell.bg), c.back);
        EXPECT_EQ(cell.attrs.blink != 0, c.blink);
    }
}

// Cells are filled, and the cursor set, before the first refresh; all of it must arrive in that
// one drawing.
TEST(Console, DrawsThePcScreenInColourAndUnicode) {
    PtyConsole pty;
    ASSERT_TRUE(pty.started());
    UIInitialize();
    for (const CellCase& c : kCells) UIFillOne(c.row, c.col, c.ch, c.attr);
    UICursorMove(10, 20);
    ConsoleRefresh();
    SysopView view;
    view.Feed(pty.Drawn());
    ExpectCells(view);
    EXPECT_EQ(view.Cursor().row, 9);
    EXPECT_EQ(view.Cursor().col, 19);

    // A change redraws that cell and leaves the others as they are.
    UIFillOne(2, 5, 'B', 0x0A);
    // Hiding the cursor together with one changed cell; the update must carry the hide sequence
    // and stay under 200 bytes.
    UICursorOff();
    ConsoleRefresh();
    std::string update = pty.Drawn();
    view.Feed(update);
    EXPECT_EQ(view.Cell(2, 5).chars[0], static_cast<uint32_t>('B'));
    EXPECT_EQ(Index(view.Cell(2, 5).fg), 10);
    EXPECT_EQ(view.Cell(1, 1).chars[0], 0x2554u);
    EXPECT_NE(update.find("\x1b[?25l"), std::string::npos) << "the cursor is hidden";
    EXPECT_LT(update.size(), 200u) << "one changed cell does not redraw the screen";
}

// The shell output put "e" at row 1, column 3 ("shell"). After ConsoleResume the full redraw must
// cover it.
TEST(Console, RedrawsEverythingAfterAChildProgram) {
    PtyConsole pty;
    ASSERT_TRUE(pty.started());
    UIInitialize();
    for (const CellCase& c : kCells) UIFillOne(c.row, c.col, c.ch, c.attr);
    ConsoleRefresh();
    SysopView view;
    view.Feed(pty.Drawn());
    ConsoleSuspend();
    view.Feed("\x1b[2J\x1b[Hshell output");  // what a shell leaves on the terminal
    ConsoleResume();
    view.Feed(pty.Drawn());
    ExpectCells(view);
    EXPECT_NE(view.Cell(1, 3).chars[0], static_cast<uint32_t>('e')) << "the shell's text is gone";
}

TEST(Console, BellSoundsOnTheSysopsTerminalOnly) {
    PtyConsole pty;
    ASSERT_TRUE(pty.started());
    UIInitialize();
    TDLocalReset();
    ConsoleRefresh();
    // Throws away the first full drawing so the search below sees only what the bell caused.
    pty.Drawn();
    TDLocalPutch('A');
    TDLocalPutch(7);
    EXPECT_NE(pty.Drawn().find('\a'), std::string::npos);
    EXPECT_EQ(UICellAt(1, 2).ch, ' ') << "the bell leaves nothing on the screen";
    EXPECT_EQ(UICursorColumn(), 2);
}

// A 20 x 60 terminal: cell 20,60 is shown, and the cursor at 24,70 appears on the last row and
// column (19,59 counting from 0).
TEST(Console, SmallTerminalShowsWhatFits) {
    PtyConsole pty(20, 60);
    ASSERT_TRUE(pty.started());
    UIInitialize();
    UIFillOne(20, 60, 'Z', 0x07);
    UIFillOne(25, 80, 'Q', 0x07);
    UICursorMove(24, 70);
    ConsoleRefresh();
    SysopView view(20, 60);
    view.Feed(pty.Drawn());
    EXPECT_EQ(view.Cell(20, 60).chars[0], static_cast<uint32_t>('Z'));
    EXPECT_EQ(view.Cursor().row, 19);
    EXPECT_EQ(view.Cursor().col, 59);
}

struct KeyCase {
    const char* name;
    std::string typed;
    std::vector<int> keys;
};

// Extended keys come back as 256 plus the PC scan code, so F1 is 256+59=315 and Alt-X is 256+45.
// Alt with either case of D gives 288. A UTF-8 character with no CP437 form gives no key.
TEST(Console, ReadsKeysAsPcKeyCodes) {
    const KeyCase cases[] = {
        {"F1", "\x1bOP", {315}},
        {"F6", "\x1b[17~", {320}},
        {"F7", "\x1b[18~", {321}},
        {"F9", "\x1b[20~", {323}},
        {"F10", "\x1b[21~", {324}},
        {"Home", "\x1bOH", {327}},
        {"End", "\x1bOF", {335}},
        {"PgUp", "\x1b[5~", {329}},
        {"PgDn", "\x1b[6~", {337}},
        {"arrows", "\x1bOA\x1bOD\x1bOC\x1bOB", {328, 331, 333, 336}},
        {"Insert", "\x1b[2~", {338}},
        {"Delete", "\x1b[3~", {339}},
        {"Alt-D",
         "\x1b"
         "d",
         {288}},
        {"Alt-Shift-D",
         "\x1b"
         "D",
         {288}},
        {"Alt-X", "\x1bx", {256 + 45}},
        {"lone Esc", "\x1b", {27}},
        {"Esc then an arrow", "\x1b\x1bOA", {27, 328}},
        {"Enter", "\r", {13}},
        {"Backspace as DEL", "\x7f", {8}},
        {"Backspace as ^H", "\x08", {8}},
        {"Ctrl-C is a key", "\x03", {3}},
        {"letters", "aZ", {'a', 'Z'}},
        {"e acute in UTF-8", "\xc3\xa9", {0x82}},
        {"light shade in UTF-8", "\xe2\x96\x91", {0xB0}},
        {"no CP437 form", "\xe2\x82\xac", {}},
    };
    PtyConsole pty;
    ASSERT_TRUE(pty.started());
    while (ConsoleKeyWaiting()) ConsolePopKey();
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Type returns only once the console's descriptor is readable, so the single ConsolePump
        // below has the bytes to decode.
        ASSERT_TRUE(pty.Type(c.typed));
        ConsolePump();
        std::vector<int> keys;
        while (ConsoleKeyWaiting()) keys.push_back(ConsolePopKey());
        EXPECT_EQ(keys, c.keys);
    }
}

// The baud rate is saved and restored so the 2400 used here does not reach later tests. After the
// hang-up, one pump must find the terminal gone, leaving the console inactive with no descriptor.
TEST(Console, LostTerminalStopsTheConsole) {
    int32_t baud = TDBaudRate;
    TDBaudRate = 2400;  // a remote caller plays on when the sysop's terminal goes
    {
        PtyConsole pty;
        ASSERT_TRUE(pty.started());
        pty.HangUp();
        ConsolePump();
        EXPECT_FALSE(ConsoleActive());
        EXPECT_EQ(ConsoleFd(), -1);
    }
    TDBaudRate = baud;
}

}  // namespace
