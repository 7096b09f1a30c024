// The ANSI parser alone (bytes in, calls out) and the local screen interpreter on the
// grid: each case is fed whole and split at every byte, since a sequence may arrive over
// several writes.
#include "door/ansi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/screen.h"
#include "door/terminal.h"

namespace {

// The parser's calls written down: "A" for a byte put on the screen as it is, "^N" for a
// control, "[F n;n]" for a sequence with its final byte F ("_" for a number without
// digits), "[F]" for one without numbers.
void PutCall(void* log, int ch) {
    *static_cast<std::string*>(log) += static_cast<char>(ch);
}
// Logs a control as "^" and its decimal code, so a tab (9) is written "^9" and delete (127)
// "^127".
void ControlCall(void* log, int ch) {
    *static_cast<std::string*>(log) += "^" + std::to_string(ch);
}
// Builds "[" and the final byte, then each number with a space before the first and ";" between
// the rest; a number not given prints "_". For ESC[1;;2m the count is 3 with the middle one not
// given, so the log is "[m 1;_;2]". A count of 0 gives "[m]".
void SequenceCall(void* log, const AnsiSequence& s) {
    std::string& out = *static_cast<std::string*>(log);
    out += "[" + std::string(1, static_cast<char>(s.final));
    for (int i = 0; i < s.count; i++) {
        out += i == 0 ? " " : ";";
        out += s.given[i] ? std::to_string(s.params[i]) : "_";
    }
    out += "]";
}

// Concatenates text the given number of times; zero times gives an empty string. "7;" repeated 69
// times, then "7", makes a sequence of 70 numbers.
std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; i++) out += text;
    return out;
}

struct ParserCase {
    const char* name;
    std::string bytes;
    std::string calls;
};

// The expected logs show the parser's limits. A number keeps its first six digits and ignores the
// rest (99999999 becomes 999999). Only ANSI_MOST_PARAMS numbers are reported. A sequence of
// exactly ANSI_MOST_PARAM_BYTES digits still parses, but one more drops the whole sequence, so its
// final "m" and the next byte print as text. A ";" straight after "[" is taken as the final byte
// with no numbers, and what follows it is text.
const std::vector<ParserCase> kParserCases = {
    {"text and carriage return go to the screen", "Ab\r", "Ab\r"},
    {"controls of the text", "\a\b\t\n\f\x7f", "^7^8^9^10^12^127"},
    {"numbers", "\x1b[5;17H", "[H 5;17]"},
    {"no numbers", "\x1b[H\x1b[m", "[H][m]"},
    {"a number without digits", "\x1b[9;H\x1b[1;;2m", "[H 9;_][m 1;_;2]"},
    {"a semicolon first ends the sequence", "\x1b[;5H", "[;]5H"},
    {"any byte ends the numbers", "\x1b[12\n", "[\n 12]"},
    {"ESC with another byte shows both", "\x1bx\x1b\n", "\x1bx\x1b\n"},
    {"ESC ESC shows one and waits", "\x1b\x1b[C", "\x1b[C]"},
    {"a number stops growing", "\x1b[99999999m\x1b[1234567m", "[m 999999][m 123456]"},
    {"numbers past the last kept are lost", "\x1b[" + Repeat("7;", 69) + "7m",
     "[m " + Repeat("7;", ANSI_MOST_PARAMS - 1) + "7]"},
    {"the longest sequence", "\x1b[" + std::string(ANSI_MOST_PARAM_BYTES, '0') + "m", "[m 0]"},
    {"one byte longer is dropped", "\x1b[" + std::string(ANSI_MOST_PARAM_BYTES + 1, '0') + "mZ",
     "mZ"},
};

// Bytes go in as unsigned char so bytes from 0x80 up are not passed as negative ints. Calls are
// appended to the caller's log, so two Parse calls can share one log and the split test compares
// the joined result.
std::string Parse(AnsiParser& parser, const std::string& bytes, std::string& log) {
    AnsiCalls calls = {PutCall, ControlCall, SequenceCall, &log};
    for (char c : bytes) AnsiFeed(parser, calls, static_cast<unsigned char>(c));
    return log;
}

// Expected state of the local interpreter after its bytes are written. A col of 0 leaves the
// cursor unchecked, as in the over-long case.
struct Case {
    const char* name;
    std::string bytes;
    int row, col;      // cursor afterwards
    int fore, back;    // colour afterwards
    const char* row1;  // expected start of row 1 ("" = not checked)
};

// Colours map ANSI order to PC order: 31 (red) gives 4 and 42 (green) gives 2. Bold adds 8, so
// 1;33 gives 6+8=14; blink adds 8 to the background, so 5;44 gives 1+8=9. An empty ESC[m leaves
// the colour alone, unlike ESC[0m. The cursor is kept within rows 1 to 23 and columns 1 to 80. A
// tab from column 2 goes to 9. From column 9 it writes one space and goes to 17.
const std::vector<Case> kCases = {
    {"plain text", "AB", 1, 3, 7, 0, "AB"},
    {"line feed is LF CR", "A\nB", 2, 2, 7, 0, "A"},
    {"bright yellow", "\x1b[1;33mX", 1, 2, 14, 0, "X"},
    {"reset", "\x1b[1;33m\x1b[0m", 1, 1, 7, 0, ""},
    {"empty m dropped", "\x1b[1;33m\x1b[m", 1, 1, 14, 0, ""},
    {"blink background", "\x1b[5;44m", 1, 1, 7, 9, ""},
    {"colour table", "\x1b[31;42m", 1, 1, 4, 2, ""},
    {"row clamped", "\x1b[30;99H", 23, 80, 7, 0, ""},
    {"row only", "\x1b[5H", 5, 1, 7, 0, ""},
    {"x ends the sequence, H is text", "\x1b[5;7H\x1b[9;xH", 5, 8, 7, 0, ""},
    {"semicolon then letter dropped", "\x1b[5;7H\x1b[9;H", 5, 7, 7, 0, ""},
    {"F is H", "\x1b[3;4F", 3, 4, 7, 0, ""},
    {"f not recognised", "\x1b[3;4f", 1, 1, 7, 0, ""},
    {"ESC x shown", "\x1bx", 1, 3, 7, 0, "\x1bx"},
    {"ESC ESC shows one", "\x1b\x1b[C", 1, 3, 7, 0, "\x1b"},
    {"up clamps at 1", "\x1b[3A", 1, 1, 7, 0, ""},
    {"down by n", "\x1b[4B", 5, 1, 7, 0, ""},
    {"right by n", "\x1b[200C", 1, 80, 7, 0, ""},
    {"left single", "AB\x1b[D", 1, 2, 7, 0, "AB"},
    {"save restore", "\x1b[4;9H\x1b[s\x1b[H\x1b[u", 4, 9, 7, 0, ""},
    {"n 6 restores", "\x1b[2;3H\x1b[s\x1b[H\x1b[6n", 2, 3, 7, 0, ""},
    {"clear J2", "AB\x1b[2J", 1, 1, 7, 0, "  "},
    {"J other ignored", "AB\x1b[1J", 1, 3, 7, 0, "AB"},
    {"erase to end", "ABC\x1b[H\x1b[C\x1b[K", 1, 2, 7, 0, "A  "},
    {"tab", "A\t", 1, 9, 7, 0, "A"},
    {"tab at stop writes one", "ABCDEFGH\t", 1, 17, 7, 0, "ABCDEFGH "},
    {"backspace wraps up", "\x1b[3;1H\b", 2, 80, 7, 0, ""},
    {"delete moves left", "AB\x7f", 1, 2, 7, 0, "AB"},
    {"form feed", "AB\x0c", 1, 1, 7, 0, "  "},
    {"unknown after bracket", "\x1b[xY", 1, 2, 7, 0, "Y"},
    {"unknown letter", "\x1b[5zQ", 1, 2, 7, 0, "Q"},
    {"over-long sequence dropped", "\x1b[" + std::string(400, '1') + "HZ", 1, 0, 7, 0, ""},
};

// Reads the characters of the first n cells of row r; columns count from 1.
std::string Row(int r, size_t n) {
    std::string s;
    for (size_t c = 1; c <= n; c++) s.push_back(static_cast<char>(UICellAt(r, c).ch));
    return s;
}

// Colours are always checked, but the cursor only when col is positive and row 1 only when an
// expected text is given.
void Check(const Case& c, const std::string& how) {
    SCOPED_TRACE(std::string(c.name) + " (" + how + ")");
    if (c.col > 0) {
        EXPECT_EQ(UICursorRow(), c.row);
        EXPECT_EQ(UICursorColumn(), c.col);
    }
    EXPECT_EQ(TDGetForeground(), c.fore);
    EXPECT_EQ(TDGetBackground(), c.back);
    std::string want = c.row1;
    if (!want.empty()) {
        EXPECT_EQ(Row(1, want.size()), want);
    }
}

}  // namespace

// Split, the second part goes to a copy of the parser: all that a sequence begun in one
// write needs for the next is in the parser's value.
TEST(AnsiParser, CasesWholeAndSplit) {
    for (const ParserCase& c : kParserCases) {
        SCOPED_TRACE(c.name);
        std::string log;
        AnsiParser whole;
        EXPECT_EQ(Parse(whole, c.bytes, log), c.calls);
        // Each split feeds the head to one parser and the tail to a copy of it, logging both into
        // the same string.
        for (size_t split = 1; split < c.bytes.size(); split++) {
            std::string parts;
            AnsiParser first;
            Parse(first, c.bytes.substr(0, split), parts);
            AnsiParser second = first;
            EXPECT_EQ(Parse(second, c.bytes.substr(split), parts), c.calls) << "split at " << split;
        }
    }
}

// State is reset before every run so one case's colour and cursor cannot leak into the next.
TEST(LocalInterpreter, CasesWholeAndSplit) {
    for (const Case& c : kCases) {
        TDResetState();
        for (char ch : c.bytes) TDLocalPutch(static_cast<unsigned char>(ch));
        Check(c, "whole");
        // Splits are tried only for cases under 40 bytes, so the 402-byte over-long case is
        // checked whole only.
        for (size_t split = 1; split < c.bytes.size() && c.bytes.size() < 40; split++) {
            TDResetState();
            TDPuts(c.bytes.substr(0, split).c_str());
            TDPuts(c.bytes.substr(split).c_str());
            Check(c, "split at " + std::to_string(split));
        }
    }
}

TEST(LocalInterpreter, OverLongSequenceLeavesTextAfterIt) {
    TDResetState();
    std::string junk = "\x1b[" + std::string(400, '1') + "H";
    TDPuts(junk.c_str());
    TDPuts("Z");
    // The sequence was dropped once it outgrew its buffer; its remaining digits and the
    // letter are then plain text. Nothing is written outside the text area.
    EXPECT_EQ(UICellAt(24, 1).ch, ' ');
    EXPECT_LE(UICursorRow(), 23);
}

// Rows 24 and 25 hold status text. A line feed on row 23 scrolls only rows 1 to 23: "bottom" moves
// up to 22, row 23 is blanked, and the 'S' rows stay.
TEST(LocalInterpreter, ScrollAtRow23LeavesStatusRows) {
    TDResetState();
    UIFill(24, 1, 25, 80, 'S', 0x70);
    TDPuts("\x1b[1;1Htop\x1b[23;1Hbottom\n");
    EXPECT_EQ(Row(22, 6), "bottom");
    EXPECT_EQ(Row(23, 6), "      ");
    EXPECT_EQ(UICursorRow(), 23);
    EXPECT_EQ(UICellAt(24, 1).ch, 'S');
    EXPECT_EQ(UICellAt(25, 80).ch, 'S');
}

// Writing the last cell of row 23 scrolls at once: "second" moves from row 2 to 1, X ends at
// 22,80, and the cursor wraps to 23,1.
TEST(LocalInterpreter, PutcAtLastCellScrolls) {
    TDResetState();
    TDPuts("\x1b[2;1Hsecond\x1b[23;80HX");
    EXPECT_EQ(Row(1, 6), "second");
    EXPECT_EQ(UICellAt(22, 80).ch, 'X');
    EXPECT_EQ(UICursorRow(), 23);
    EXPECT_EQ(UICursorColumn(), 1);
}

// The cursor is placed on row 25, below the text area. The character still lands on row 23, column
// 1, not at 25,5.
TEST(LocalInterpreter, GuardBelowRow23ScrollsAndRedraws) {
    TDResetState();
    UICursorMove(25, 5);
    TDLocalPutch('Q');
    EXPECT_EQ(UICursorRow(), 23);
    EXPECT_EQ(UICellAt(23, 1).ch, 'Q');
}

// Low nibble: foreground; bit 3 adds "1;". Bits 4 to 6: background. Bit 7 adds "5;". 0x8C is
// blink, bright and red (31); 0x97 is blink, white (37) on blue (44). The longest expected string
// is 14 bytes plus its terminator, which fits in out[16].
TEST(ColourSequences, AttributeToSequence) {
    struct {
        int attr;
        const char* seq;
    } cases[] = {{0x07, "\x1b[0;37;40m"},
                 {0x0E, "\x1b[0;1;33;40m"},
                 {0x1F, "\x1b[0;1;37;44m"},
                 {0x8C, "\x1b[0;5;1;31;40m"},
                 {0x97, "\x1b[0;5;37;44m"}};
    for (auto& c : cases) {
        char out[16];
        EXPECT_STREQ(TDAttrSequence(c.attr, out), c.seq) << c.attr;
    }
}

// With TDAnsiColor cleared, neither the colour nor the cursor changes. Once it is set again,
// background 9 is accepted as it is.
TEST(ColourSequences, SetColorWithoutAnsiDoesNothing) {
    TDResetState();
    TDAnsiColor = 0;
    TDSetColor(14, 1);
    TDGotoXY(10, 10);
    EXPECT_EQ(TDGetForeground(), 7);
    EXPECT_EQ(UICursorRow(), 1);
    TDAnsiColor = 1;
    TDSetColor(7, 9);
    EXPECT_EQ(TDGetBackground(), 9);
    EXPECT_EQ(TDGetForeground(), 7);
}

// Column 1 of rows 1 to 23 holds 'a' to 'w'. Moving rows 1 to 22 down one must copy from the
// bottom up, or 'a' would be repeated into every row. Row 23 gets 'a'+21 ('v').
TEST(ScreenMoves, OverlappingMovesDoNotSmear) {
    UIInitialize();
    for (int r = 1; r <= 23; r++) UIFillOne(r, 1, 'a' + r - 1, 7);
    UIMove(1, 1, 22, 80, 2, 1);  // down
    EXPECT_EQ(UICellAt(2, 1).ch, 'a');
    EXPECT_EQ(UICellAt(23, 1).ch, 'a' + 21);
    UIMove(2, 1, 23, 80, 1, 1);  // up again
    EXPECT_EQ(UICellAt(1, 1).ch, 'a');
    EXPECT_EQ(UICellAt(22, 1).ch, 'a' + 21);
}

// UIFill sets both character and colour; UIOutStr then writes characters only, so 'h' keeps 0x1E.
// "abcd" centred on column 40 starts at 40 - 4/2 = 38.
TEST(ScreenMoves, OutStrKeepsColoursFillReplaces) {
    UIInitialize();
    UIFill(3, 1, 3, 80, 'x', 0x1E);
    UIOutStr(3, 2, "hi");
    EXPECT_EQ(UICellAt(3, 2).ch, 'h');
    EXPECT_EQ(UICellAt(3, 2).attr, 0x1E);
    UICenter(4, 40, "abcd");
    EXPECT_EQ(UICellAt(4, 38).ch, 'a');
}

// Opening draws the frame (0xDA at the corner) and a blank inside, and hides the cursor. Closing
// puts back the characters, colours, cursor position and visibility that were there. Closing a
// null window is also called, so it must not crash.
TEST(ScreenWindows, OpenAndCloseRestore) {
    UIInitialize();
    UIFill(5, 5, 10, 20, '#', 0x17);
    UICursorMove(2, 3);
    UIWindow* w = UIWinOpen(5, 5, 10, 20, 0x1F, 1);
    EXPECT_EQ(UICellAt(5, 5).ch, 0xDA);
    EXPECT_EQ(UICellAt(7, 7).ch, ' ');
    EXPECT_EQ(UIIsCursorOn(), 0);
    UIWinClose(w);
    EXPECT_EQ(UICellAt(5, 5).ch, '#');
    EXPECT_EQ(UICellAt(7, 7).attr, 0x17);
    EXPECT_EQ(UICursorRow(), 2);
    EXPECT_EQ(UIIsCursorOn(), 1);
    UIWinClose(nullptr);
}
