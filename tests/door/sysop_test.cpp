// The sysop at the console: status rows, function keys through TDGetch, both forms of
// chat and the shell, read back from the local screen grid and from what the caller got.
#include "door/sysop.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vterm.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "door/console.h"
#include "door/line.h"
#include "door/screen.h"
#include "door/startup.h"
#include "door/terminal.h"
#include "platform/clock.h"
#include "tests/door/console_fixture.h"

namespace {

// Extended key codes in the form ConsolePushKey takes them. Each is above 255, so none can be
// mistaken for a byte the sysop typed.
constexpr int kAltD = 288, kF6 = 320, kF7 = 321, kF9 = 323, kF10 = 324, kHome = 327;

// Reads columns from..to, inclusive and 1-based, of one row of the local screen grid. For example,
// RowText(25, 52, 57) returns the six characters of columns 52 to 57.
std::string RowText(int row, int from = 1, int to = 80) {
    std::string text;
    for (int col = from; col <= to; col++) text += static_cast<char>(UICellAt(row, col).ch);
    return text;
}

// Strips trailing blanks only. Leading blanks are kept, which lets a check such as the caller's
// row 3 see the four blanks before the text.
std::string Trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// A row of blanks with texts placed at their columns.
std::string Row(std::initializer_list<std::pair<int, std::string>> texts) {
    // Columns are 1-based, hence col - 1. A replace near the end can grow the string past 80. Text
    // of ten characters at column 75 replaces six blanks and makes the row 84 long, so the result
    // is cut back to 80.
    std::string row(80, ' ');
    for (const auto& [col, text] : texts) row.replace(col - 1, text.size(), text);
    return row.substr(0, 80);
}

// The caller at the other end of the line: bytes typed by the caller arrive at the door's
// first look, and once the door has read them all it hands the sysop's keyboard a key
// (the sysop's answer, such as Esc) after noting the local screen.
class ScriptedCaller : public LineBackend {
   public:
    // Runs before any pump. The byte written here is never read back by the code shown, so the
    // read end stays readable for the caller's whole life.
    ScriptedCaller(std::string typed, std::function<void()> when_idle)
        : typed_(std::move(typed)), when_idle_(std::move(when_idle)) {
        // A pipe that always has a byte waiting: the door looks at the line at once.
        EXPECT_EQ(pipe(wake_), 0);
        EXPECT_EQ(write(wake_[1], "x", 1), 1);
    }
    // Closes both pipe ends. Nothing else reads or writes them.
    ~ScriptedCaller() override {
        ::close(wake_[0]);
        ::close(wake_[1]);
    }
    int fd() const override { return wake_[0]; }
    // The first pump hands every typed byte to LineReceive in one go. On later pumps the idle hook
    // runs, but only once LineRingFree reports 1023, the point this test treats as the door having
    // read everything. It always returns true, so the line is never reported as lost.
    bool pump() override {
        if (!typed_.empty()) {
            for (char c : typed_) LineReceive(static_cast<uint8_t>(c));
            typed_.clear();
        } else if (LineRingFree() == 1023 && when_idle_) {
            // The hook is moved out and the member set to nullptr before it runs. A moved-from
            // std::function is only valid, not guaranteed empty, and the clear also keeps a pump
            // reached from inside the hook from starting it again.
            auto idle = std::move(when_idle_);
            when_idle_ = nullptr;
            idle();
        }
        return true;
    }
    // Every byte the door writes is appended to the shared record, and the write never fails.
    bool send(const uint8_t* data, size_t len) override {
        sent->append(reinterpret_cast<const char*>(data), len);
        return true;
    }
    // Shared, so the test still holds the bytes after LineUse has taken ownership of this object.
    std::shared_ptr<std::string> sent = std::make_shared<std::string>();

   private:
    std::string typed_;
    std::function<void()> when_idle_;
    int wake_[2] = {-1, -1};
};

// The caller's terminal, read through libvterm from the bytes the door sent.
struct CallerView {
    // Replays the whole recorded byte stream into a fresh 25x80 terminal at once. UTF-8 is
    // switched off so each byte stands for one character, and the screen is hard-reset before the
    // bytes arrive.
    explicit CallerView(const std::string& bytes) : vt(vterm_new(25, 80)) {
        vterm_set_utf8(vt, 0);
        screen = vterm_obtain_screen(vt);
        vterm_screen_reset(screen, 1);
        vterm_input_write(vt, bytes.data(), bytes.size());
    }
    ~CallerView() { vterm_free(vt); }
    // Takes a 1-based row, as RowText does, and converts it to libvterm's 0-based position. Cells
    // with no character read as blanks so Trimmed can strip them, and only the low byte of the
    // first code point is kept.
    std::string Text(int row) {
        std::string text;
        for (int col = 0; col < 80; col++) {
            VTermScreenCell cell;
            vterm_screen_get_cell(screen, VTermPos{row - 1, col}, &cell);
            text += cell.chars[0] ? static_cast<char>(cell.chars[0]) : ' ';
        }
        return text;
    }
    // libvterm reports a 0-based position. A door cursor at column 7, row 9 therefore reads as row
    // 8, column 6.
    VTermPos Cursor() {
        VTermPos pos;
        vterm_state_get_cursorpos(vterm_obtain_state(vt), &pos);
        return pos;
    }
    VTerm* vt;
    VTermScreen* screen;
};

class SysopTest : public ::testing::Test {
   protected:
    // The user name, door name and security level are fixed after TDResetState so the status rows
    // can be compared text for text. For example, the 30 shows up as "Security Level: 30".
    void SetUp() override {
        setenv("FELLGARD_DELAY_SCALE", "0", 1);
        ASSERT_TRUE(pty_.started());
        TDResetState();
        snprintf(TDUserName, sizeof TDUserName, "Brandt Halloway");
        snprintf(TDDoorName, sizeof TDDoorName, "Fellgard");
        TDSecurityLevel = 30;
    }
    // Resets the door state again so the next test starts where SetUp expects.
    void TearDown() override { TDResetState(); }

    // Puts a scripted caller on the line; returns what the caller receives.
    std::shared_ptr<std::string> ConnectCaller(std::string typed, std::function<void()> when_idle) {
        // The pointer to the sent bytes is copied before the caller is moved into LineUse. After
        // the move, only this copy reaches them.
        auto caller = std::make_unique<ScriptedCaller>(std::move(typed), std::move(when_idle));
        auto sent = caller->sent;
        LineUse(std::move(caller));
        // The rate is set before the port opens. With it, the status rows show "(2400)" instead of
        // "(LOCAL)", as the end-of-chat test checks.
        TDBaudRate = 2400;
        TDCommOpen(1);
        return sent;
    }

    void Push(std::initializer_list<int> keys) {
        for (int key : keys) ConsolePushKey(key);
    }
    // Each char goes through unsigned char so bytes above 127 reach the console as 128 to 255
    // rather than as negative codes.
    void Push(const std::string& keys) {
        for (char c : keys) ConsolePushKey(static_cast<unsigned char>(c));
    }

    PtyConsole pty_;
};

// help picks the caller form (0) or the key-help form (1) of the two rows. A baud of 0 shows
// "(LOCAL)".
struct StatusCase {
    const char* name;
    int16_t help;
    int32_t baud;
    const char* user;
    std::string row24, row25;
};

TEST_F(SysopTest, StatusRowsInBothForms) {
    // 79 characters fill columns 2 to 80 exactly. The expected row is the name with "Fellgard" and
    // "Time On" written over it at columns 36 and 66.
    const std::string long_name(79, 'x');
    const StatusCase cases[] = {
        {"local caller", 0, 0, "Brandt Halloway",
         Row({{2, "Brandt Halloway"}, {36, "Fellgard"}, {66, "Time On  :   0"}}),
         Row({{2, "Security Level: 30"},
              {33, "[HOME] For Help"},
              {52, "(LOCAL)"},
              {66, "Time Left:  60"}})},
        {"caller at 2400", 0, 2400, "Brandt Halloway",
         Row({{2, "Brandt Halloway"}, {36, "Fellgard"}, {66, "Time On  :   0"}}),
         Row({{2, "Security Level: 30"},
              {33, "[HOME] For Help"},
              {52, "(2400)"},
              {66, "Time Left:  60"}})},
        {"name as long as the row", 0, 0, long_name.c_str(),
         Row({{2, long_name}, {36, "Fellgard"}, {66, "Time On  :   0"}}),
         Row({{2, "Security Level: 30"},
              {33, "[HOME] For Help"},
              {52, "(LOCAL)"},
              {66, "Time Left:  60"}})},
        {"key help", 1, 2400, "Brandt Halloway",
         Row({{2, "[F6] Take 5 Minutes"}, {30, "[ALT]+[D] Drop To DOS"}, {65, "[F9] Quit Door"}}),
         Row({{2, "[F7] Give 5 Minutes"}, {30, "[F10] Chat Mode"}})},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.name);
        help = c.help;
        TDBaudRate = c.baud;
        snprintf(TDUserName, sizeof TDUserName, "%s", c.user);
        // The whole screen is filled with '#' in attribute 0x1F so any cell the status line
        // writes, or fails to write, shows. The cursor is parked at 7,9 to check that it comes
        // back to the same place, still visible.
        UIFill(1, 1, 25, 80, '#', 0x1F);
        UICursorMove(7, 9);
        TDStatusLine();
        EXPECT_EQ(RowText(24), c.row24);
        EXPECT_EQ(RowText(25), c.row25);
        // Every cell of both rows takes attribute 0x70, blanks included, not only the cells that
        // carry text.
        for (int col = 1; col <= 80; col++) {
            EXPECT_EQ(UICellAt(24, col).attr, 0x70);
            EXPECT_EQ(UICellAt(25, col).attr, 0x70);
        }
        EXPECT_EQ(RowText(23), std::string(80, '#')) << "the caller's rows are untouched";
        EXPECT_EQ(UICursorRow(), 7);
        EXPECT_EQ(UICursorColumn(), 9);
        EXPECT_TRUE(UIIsCursorOn());
    }
}

TEST_F(SysopTest, StatusRowsStayOffWhenSwitchedOff) {
    // With status rows switched off, neither the characters nor the attributes of rows 24 and 25
    // may change.
    statusline = 0;
    UIFill(24, 1, 25, 80, '#', 0x1F);
    TDStatusLine();
    EXPECT_EQ(RowText(24), std::string(80, '#'));
    EXPECT_EQ(UICellAt(25, 1).attr, 0x1F);
}

struct KeyCase {
    const char* name;
    std::vector<int> keys;  // pushed before the key that TDGetch returns
    // Pushed last and the value TDGetch must hand back. Any sysop keys pushed before it are used
    // up inside the same call.
    int returned;
    int minutes, help, chat;
    std::string row24, row25;  // "" when not checked
};

TEST_F(SysopTest, SysopKeysActInsideTDGetch) {
    const KeyCase cases[] = {
        {"F7 twice gives ten minutes", {kF7, kF7}, 'k', 70, 0, 0, "", "Time Left:  70"},
        {"F6 takes five", {kF6}, 'k', 55, 0, 0, "", "Time Left:  55"},
        {"Home shows the key help", {kHome}, 'k', 60, 1, 0, "[F6] Take 5 Minutes", ""},
        {"Home twice shows the caller again", {kHome, kHome}, 'k', 60, 0, 0, "Brandt Halloway", ""},
        {"F10 during chat does nothing", {kF10}, 'k', 60, 0, 1, "", ""},
        {"other extended keys reach the game", {}, 328, 60, 0, 0, "", ""},
        {"F1 reaches the game", {}, 315, 60, 0, 0, "", ""},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Minutes and help are set back for each case because earlier cases change them. For
        // example, F7 twice takes 60 to 70.
        TDMinutesLeft = 60;
        help = 0;
        chat = c.chat;
        UIFill(1, 1, 23, 80, '#', 0x07);
        for (int key : c.keys) ConsolePushKey(key);
        ConsolePushKey(c.returned);
        EXPECT_EQ(TDGetch(), c.returned);
        EXPECT_EQ(TDMinutesLeft, c.minutes);
        EXPECT_EQ(help, c.help);
        if (!c.row24.empty()) {
            // Reads exactly as many characters as are expected from column 2. For "Brandt
            // Halloway" that is 15 characters, columns 2 to 16.
            EXPECT_EQ(RowText(24, 2, 1 + c.row24.size()), c.row24);
        }
        if (!c.row25.empty()) {
            // The time-left field starts at column 66. "Time Left:  70" is 14 characters, columns
            // 66 to 79.
            EXPECT_EQ(RowText(25, 66, 65 + c.row25.size()), c.row25);
        }
        EXPECT_EQ(RowText(1), std::string(80, '#')) << "the caller's screen is untouched";
        // No key may be left over: TDGetch consumed the sysop keys as well as the key it returned.
        EXPECT_FALSE(ConsoleKeyWaiting());
    }
}

TEST_F(SysopTest, F9EndsTheDoorWithCodeZero) {
    // In the threadsafe style, gtest runs the test again from the start in the child, so SetUp
    // prepares that child too. exit(7) is reached only if TDGetch returns, which fails the
    // expected code 0.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ConsolePushKey(kF9);
            ConsolePushKey('k');
            TDGetch();
            exit(7);  // F9 did not end the door
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(SysopTest, SysopKeyDuringABreakableFileDoesNotHoldIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // mkstemp replaces the XXXXXX with a unique name and opens the file. The three lines are
    // expected to end up on rows 1 to 3.
    char path[] = "/tmp/fellgard-news-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const std::string text = "first\nsecond\nthird\n";
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
    // F7 leaves the caller no time at all: a display that went on to wait for another key
    // would end the door with the time-expired message instead of finishing.
    EXPECT_EXIT(
        {
            TDMinutesLeft = -5;
            ConsolePushKey(kF7);
            TDDisplayBreakableFile(path);
            bool shown = Trimmed(RowText(3)) == "third" && TDMinutesLeft == 0;
            unlink(path);  // the death test's own copy of the file
            exit(shown && !ConsoleKeyWaiting() ? 7 : 8);
        },
        ::testing::ExitedWithCode(7), "");
    // The parent removes the file it created. The child, rerun from the start, made and removed a
    // file of its own.
    unlink(path);
}

// --- chat ------------------------------------------------------------------------------

// Runs the chat with the sysop's keys pushed and the caller's bytes on the line; once both
// are used up, notes the local screen and the sysop ends the chat with Esc.
struct ChatRun {
    // A copy of the local grid taken by the idle hook, with the cursor at that same moment and the
    // bytes the caller received.
    UICell screen[25 * 80];
    int row = 0, col = 0;
    std::shared_ptr<std::string> sent;
};

// Indexing is (row - 1) * 80 + col - 1, so row 12, column 1 is cell 880.
std::string ScreenRow(const ChatRun& run, int row) {
    std::string text;
    for (int col = 1; col <= 80; col++)
        text += static_cast<char>(run.screen[(row - 1) * 80 + col - 1].ch);
    return Trimmed(text);
}

struct SplitCase {
    const char* name;
    std::string sysop, caller;
    std::vector<std::pair<int, std::string>> rows;  // row, its text without trailing blanks
};

class ChatTest : public SysopTest {
   protected:
    // The caller is connected before the sysop's keys are pushed. The idle hook captures run by
    // reference and runs inside TDChat, before run is returned. It takes the snapshot and then
    // pushes Esc (27), which ends the chat.
    ChatRun RunChat(const std::string& sysop, const std::string& caller) {
        ChatRun run;
        run.sent = ConnectCaller(caller, [&run] {
            UISave(1, 1, 25, 80, run.screen);
            run.row = UICursorRow();
            run.col = UICursorColumn();
            ConsolePushKey(27);
        });
        Push(sysop);
        TDChat();
        return run;
    }
};

TEST_F(ChatTest, SplitScreenWrapsAndScrolls) {
    const std::string a79(79, 'a');
    std::string eleven_rows, caller_rows;
    // Rows are separated by carriage returns with none after the last, giving eleven rows for the
    // sysop's window above the divider on row 11.
    for (int i = 1; i <= 11; i++) eleven_rows += "r" + std::to_string(i) + (i < 11 ? "\r" : "");
    for (int i = 1; i <= 11; i++) caller_rows += "c" + std::to_string(i) + (i < 11 ? "\r" : "");
    // Sysop text fills rows 1 to 10 and caller text rows 12 to 21. In the first case, 79 a's fill
    // columns 1 to 79 and the 'b' that would land in column 80 starts row 2 instead. In the scroll
    // cases, after the eleventh row the window holds rows 7 to 11 at its top and blanks below.
    const SplitCase cases[] = {
        {"no blank: the key goes on alone", a79 + "bcdefg", "", {{1, a79}, {2, "bcdefg"}}},
        {"blank at column 80 is dropped",
         std::string(79, 'b') + " c",
         "",
         {{1, std::string(79, 'b')}, {2, "c"}, {3, ""}}},
        {"word cut at column 80 moves whole",
         std::string(70, 'a') + " abcdefghij",
         "",
         {{1, std::string(70, 'a')}, {2, "abcdefghij"}}},
        {"blank at column 79 ends the row",
         std::string(78, 'd') + " e",
         "",
         {{1, std::string(78, 'd')}, {2, "e"}}},
        {"backspace", "ab\bc\r\bx", "", {{1, "ac"}, {2, "x"}}},
        {"the eleventh row scrolls the window",
         eleven_rows,
         "",
         {{1, "r7"}, {2, "r8"}, {3, "r9"}, {4, "r10"}, {5, "r11"}, {6, ""}, {10, ""}}},
        {"caller's Esc and line feed are not chat",
         "",
         "hi\x1bthere\r\nok",
         {{12, "hithere"}, {13, "ok"}, {14, ""}}},
        {"caller's window scrolls",
         "",
         caller_rows,
         {{12, "c7"}, {15, "c10"}, {16, "c11"}, {17, ""}, {21, ""}}},
        {"both sides at once", "sysop", "caller", {{1, "sysop"}, {12, "caller"}}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The grid and the door's local state are reset for each case so the previous chat's
        // screen does not carry into the next.
        UIInitialize();
        TDLocalReset();
        ChatRun run = RunChat(c.sysop, c.caller);
        for (const auto& [row, text] : c.rows)
            EXPECT_EQ(ScreenRow(run, row), text) << "row " << row;
        // Esc from the sysop must leave chat switched off.
        EXPECT_EQ(chat, 0);
    }
}

TEST_F(ChatTest, SplitScreenLayoutAndColours) {
    ChatRun run = RunChat("hi", "yo");
    auto at = [&run](int row, int col) { return run.screen[(row - 1) * 80 + col - 1]; };
    std::string title;
    // The 13-character title "[ Chat Mode ]" sits in columns 33 to 45 of the divider row.
    for (int col = 33; col <= 45; col++) title += static_cast<char>(at(11, col).ch);
    EXPECT_EQ(title, "[ Chat Mode ]");
    // The same character fills both ends of the divider row, in the same colour as the title's
    // bracket.
    EXPECT_EQ(at(11, 1).ch, 205);
    EXPECT_EQ(at(11, 80).ch, 205);
    EXPECT_EQ(at(11, 1).attr, 0x0E);
    EXPECT_EQ(at(11, 33).attr, 0x0E);
    EXPECT_EQ(at(11, 35).attr, 0x0A);
    EXPECT_EQ(at(1, 1).attr, 0x0F) << "the sysop types in white";
    EXPECT_EQ(at(12, 1).attr, 0x0B) << "the caller in light cyan";
    // The caller's "yo" arrives last, so the cursor rests just after it at row 12, column 3.
    EXPECT_EQ(run.row, 12);
    EXPECT_EQ(run.col, 3);
}

TEST_F(ChatTest, EndOfChatRestoresBothScreens) {
    ChatRun run;
    run.sent = ConnectCaller("hi sysop", [&run] {
        UISave(1, 1, 25, 80, run.screen);
        ConsolePushKey(27);
    });
    // What the caller saw before the sysop broke in; one cell shows an ESC as a glyph.
    TDClrScr();
    TDSetColor(12, 0);
    // TDGotoXY takes the column first, so this text starts at row 3, column 5.
    TDGotoXY(5, 3);
    TDPuts("Dragon at the gate");
    UIFillOne(5, 1, 27, 0x07);
    TDGotoXY(2, 5);
    TDPuts("[2J and more");
    TDSetColor(7, 0);
    TDGotoXY(1, 22);
    TDPuts("last line");
    TDSetColor(11, 0);
    TDGotoXY(7, 9);
    // Taken after the cursor and colour are set, so position 7,9 and foreground 11 are part of
    // what must come back.
    UICell before[25 * 80];
    UISave(1, 1, 25, 80, before);
    Push("hello");
    TDChat();
    EXPECT_EQ(ScreenRow(run, 1), "hello");
    EXPECT_EQ(ScreenRow(run, 12), "hi sysop");

    for (int row = 1; row <= 23; row++) {
        for (int col = 1; col <= (row == 23 ? 78 : 80); col++) {
            const UICell& was = before[(row - 1) * 80 + col - 1];
            UICell now = UICellAt(row, col);
            int want = was.ch == 27 ? ' ' : was.ch;  // an ESC glyph goes back as a blank
            ASSERT_EQ(now.ch, want) << row << "," << col;
            ASSERT_EQ(now.attr, was.attr) << row << "," << col;
        }
    }
    // TDGotoXY(7, 9) was column 7, row 9.
    EXPECT_EQ(UICursorRow(), 9);
    EXPECT_EQ(UICursorColumn(), 7);
    EXPECT_EQ(TDGetForeground(), 11);
    EXPECT_EQ(TDGetBackground(), 0);
    // The status rows are redrawn with the 2400 set by ConnectCaller, at columns 52 to 57.
    EXPECT_EQ(RowText(25, 52, 57), "(2400)") << "the status rows are back";

    // Flushed so every byte the door buffered is in the record before it is replayed.
    TDFlush();
    CallerView caller(*run.sent);
    // Four leading blanks, because the text started at column 5.
    EXPECT_EQ(Trimmed(caller.Text(3)), "    Dragon at the gate");
    EXPECT_EQ(Trimmed(caller.Text(5)), " [2J and more");
    EXPECT_EQ(Trimmed(caller.Text(12)), "") << "the chat is gone from the caller's screen";
    EXPECT_EQ(Trimmed(caller.Text(22)), "last line");
    // libvterm's 0-based form of row 9, column 7.
    EXPECT_EQ(caller.Cursor().row, 8);
    EXPECT_EQ(caller.Cursor().col, 6);
}

struct LineCase {
    const char* name;
    std::string sysop, caller;
    std::vector<std::pair<int, std::string>> rows;
};

// With TDAnsiColor at 0 the chat runs as plain lines. It starts on the row below "Before", prints
// its banner on row 3, and takes typed text from row 4 on.
TEST_F(ChatTest, LineModeWithoutAnsi) {
    const LineCase cases[] = {
        {"enter leaves a blank line",
         "hello\rworld",
         "",
         {{2, ""}, {3, "Chat mode entered.........."}, {4, "hello"}, {5, ""}, {6, "world"}}},
        {"word cut at column 80 moves whole",
         std::string(70, 'a') + " bbbbbbbbc",
         "",
         {{4, std::string(70, 'a')}, {5, "bbbbbbbbc"}}},
        {"no blank: the row simply runs on",
         std::string(85, 'n'),
         "",
         {{4, std::string(80, 'n')}, {5, "nnnnn"}}},
        {"caller's Esc and NUL are not chat", "", std::string("x\x1by\0z", 5), {{4, "xyz"}}},
        {"backspace", "abc\bd", "", {{4, "abd"}}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        UIInitialize();
        TDLocalReset();
        // TDAnsiColor is cleared after TDLocalReset, which runs first.
        TDAnsiColor = 0;
        TDPuts("Before\n");
        ChatRun run = RunChat(c.sysop, c.caller);
        for (const auto& [row, text] : c.rows)
            EXPECT_EQ(ScreenRow(run, row), text) << "row " << row;
        // The caller's screen again up to where the cursor stood.
        EXPECT_EQ(Trimmed(RowText(1)), "Before");
        EXPECT_EQ(Trimmed(RowText(3)), "");
        EXPECT_EQ(UICursorRow(), 2);
        EXPECT_EQ(UICursorColumn(), 1);
        EXPECT_EQ(chat, 0);
    }
}

// --- the shell -------------------------------------------------------------------------

class ShellTest : public SysopTest {
   protected:
    void SetUp() override {
        SysopTest::SetUp();
        // mkdtemp replaces the XXXXXX and creates the directory, which holds the scripts and the
        // files they write.
        char pattern[] = "/tmp/fellgard-shell-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // SHELL and the working directory are recorded so TearDown can put them back. The scripts
        // change directory, and the checks expect the game directory to be current afterwards.
        const char* shell = getenv("SHELL");
        saved_shell_ = shell ? shell : "";
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        cwd_ = cwd;
        // The caller's screen before the sysop drops to the shell.
        TDSetColor(13, 0);
        TDGotoXY(3, 4);
        TDPuts("Wizard's tower");
        TDSetColor(10, 0);
        TDGotoXY(12, 6);
        UISave(1, 1, 25, 80, before_);
    }
    // The directory is changed back before the temporary directory is removed. The base TearDown
    // runs last.
    void TearDown() override {
        setenv("SHELL", saved_shell_.c_str(), 1);
        if (chdir(cwd_.c_str()) != 0) perror(cwd_.c_str());
        std::string command = "rm -rf '" + dir_ + "'";
        if (system(command.c_str()) != 0) perror("rm");
        SysopTest::TearDown();
    }
    // Rows 1 to 22 are compared by character only. The attribute is checked at a single cell,
    // where 0x0D matches colour 13 on black.
    void ExpectScreenRestored() {
        for (int row = 1; row <= 22; row++) {
            std::string was;
            for (int col = 1; col <= 80; col++)
                was += static_cast<char>(before_[(row - 1) * 80 + col - 1].ch);
            EXPECT_EQ(RowText(row), was) << "row " << row;
        }
        EXPECT_EQ(UICellAt(4, 3).attr, 0x0D);
        EXPECT_EQ(UICursorRow(), 6);
        EXPECT_EQ(UICursorColumn(), 12);
        EXPECT_EQ(TDGetForeground(), 10);
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        EXPECT_EQ(std::string(cwd), cwd_) << "the game directory is current again";
    }
    std::string WriteScript(const std::string& body) {
        std::string path = dir_ + "/shell.sh";
        // The temporary ofstream is flushed and closed at the end of this statement, so the file
        // is complete before chmod. Mode 0755 lets it run as SHELL.
        std::ofstream(path) << "#!/bin/sh\n" << body;
        chmod(path.c_str(), 0755);
        return path;
    }
    // Returns the whole file, or an empty string when it cannot be opened.
    std::string Read(const std::string& name) {
        std::ifstream in(dir_ + "/" + name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string dir_, cwd_, saved_shell_;
    UICell before_[25 * 80];
};

TEST_F(ShellTest, AltDRunsTheSysopsShellAndComesBack) {
    // The script records its starting directory and then runs cd /. That cd happens in the child
    // shell and must not move the door.
    std::string script = WriteScript("pwd > '" + dir_ + "/ran'\ncd /\n");
    setenv("SHELL", script.c_str(), 1);
    // Alt+D runs the shell inside TDGetch. The 'k' after it is then returned as an ordinary key.
    Push({kAltD, 'k'});
    EXPECT_EQ(TDGetch(), 'k');
    EXPECT_EQ(Read("ran"), cwd_ + "\n") << "the shell starts in the game directory";
    ExpectScreenRestored();
}

TEST_F(ShellTest, AShellThatCannotStartReturnsToTheDoor) {
    // Names a path that does not exist. TDGetch must still come back with 'k' and restore the
    // screen.
    setenv("SHELL", (dir_ + "/no-such-shell").c_str(), 1);
    Push({kAltD, 'k'});
    EXPECT_EQ(TDGetch(), 'k');
    ExpectScreenRestored();
}

// Global because the hook lambda captures nothing.
std::string hook_saw;

TEST_F(ShellTest, TheGamesOwnDropToDosHookRunsInstead) {
    hook_saw.clear();
    TDDropToDOS = [] {
        // Reads the first 36 columns of row 1 as the door left them just before calling the hook.
        for (int col = 1; col <= 36; col++) hook_saw += static_cast<char>(UICellAt(1, col).ch);
        UIFill(1, 1, 25, 80, '?', 0x4F);  // whatever the hook leaves behind
        if (chdir("/") != 0) perror("/");
    };
    setenv("SHELL", WriteScript("touch '" + dir_ + "/ran'\n").c_str(), 1);
    Push({kAltD, 'k'});
    EXPECT_EQ(TDGetch(), 'k');
    EXPECT_EQ(hook_saw, "Type EXIT to return to the door.....");
    // access returns -1 because the script never ran and "ran" was never created.
    EXPECT_EQ(access((dir_ + "/ran").c_str(), F_OK), -1) << "no shell besides the hook";
    ExpectScreenRestored();
}

}  // namespace
