// The letter editor's line handling and the mailbox's bytes.
#include "game/mail/mail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each key goes through LetterKey with one shared carried buffer, and the echo results are
// dropped, so a case compares only the finished lines. Keys pass as unsigned char, so a byte above
// 127 reaches LetterKey as a positive value.
LetterDraft Typed(const std::string& keys) {
    LetterDraft draft;
    std::string carried;
    for (unsigned char key : keys) LetterKey(draft, key, carried);
    return draft;
}

// The cases show the wrap at the 76th character. With 72 x's and a blank, typing "hello" puts 'l'
// in column 76, so the partial word moves to a new line and the first line keeps its blank. A word
// of 76 letters cannot be carried, so it stays whole and the next key starts a line. A blank in
// column 76 ends the line with the blank kept.
TEST(LetterEditor, WrapCarriesTheWordBeingTyped) {
    struct Case {
        const char* what;
        std::string keys;
        std::vector<std::string> lines;
    };
    const std::string x72(72, 'x');
    const std::string y76(76, 'y');
    const std::string z75(75, 'z');
    const Case cases[] = {
        {"word across the wrap column", x72 + " hello", {x72 + " \n", "hello"}},
        {"word too long to carry breaks in place", y76 + "q", {y76 + "\n", "q"}},
        {"blank past the column ends the line", z75 + " a", {z75 + " \n", "a"}},
        {"exactly 75 characters do not wrap", z75, {z75}},
        {"enter ends a line", "ab\rcd", {"ab\n", "cd"}},
        {"backspace drops the last character and its word letter",
         x72 + " ab\b\bcdef",
         {x72 + " \n", "cdef"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Typed(c.keys).lines, c.lines) << c.what;
}

TEST(LetterEditor, WrapReportsTheCarriedWord) {
    LetterDraft draft;
    std::string carried;
    // 71 x's plus " wor" fill exactly 75 columns, so 'd' is the first key past the wrap column.
    for (char key : std::string(71, 'x') + " wor") LetterKey(draft, key, carried);
    EXPECT_EQ(LetterKey(draft, 'd', carried), ECHO_WRAP);
    EXPECT_EQ(carried, "word");
    // The carried word is handed back through carried and cleared from draft.word, yet it already
    // sits on the new line, so 's' extends it to "words".
    EXPECT_TRUE(draft.word.empty());
    // The carried word goes on growing on its new line.
    LetterKey(draft, 's', carried);
    EXPECT_EQ(draft.lines.back(), "words");
}

TEST(LetterEditor, KeysThatAreNotText) {
    LetterDraft draft;
    std::string carried;
    // Backspace on an empty line has nothing to delete. The codes in the loop are neither text nor
    // Enter, so none of them change the draft.
    EXPECT_EQ(LetterKey(draft, 8, carried), ECHO_NONE);  // backspace on an empty line
    for (int key : {328, 331, 333, 336, 315, 7, 12, 127, 10})
        EXPECT_EQ(LetterKey(draft, key, carried), ECHO_NONE) << key;
    // Tab is echoed as a character and stored as a single blank.
    EXPECT_EQ(LetterKey(draft, '\t', carried), ECHO_CHAR);
    EXPECT_EQ(draft.lines, std::vector<std::string>{" "});
}

TEST(LetterEditor, TwentiethLineFillsTheLetter) {
    // Nineteen Enters end nineteen empty lines, and "last\r" ends the twentieth, which marks the
    // letter full.
    LetterDraft by_enter = Typed(std::string(19, '\r') + "last\r");
    EXPECT_TRUE(by_enter.full);
    EXPECT_EQ(by_enter.lines.size(), 20u);
    EXPECT_EQ(by_enter.lines.back(), "last\n");

    // A wrap on the last line has nowhere to carry the word: the line ends whole.
    const std::string words = std::string(70, 'a') + " bcdef";
    // 70 a's plus " bcdef" reach column 76 on the twentieth line. No line is left to take the
    // carried word, so the line ends as typed and every later key returns ECHO_NONE.
    LetterDraft by_wrap = Typed(std::string(19, '\r') + words);
    EXPECT_TRUE(by_wrap.full);
    EXPECT_EQ(by_wrap.lines.size(), 20u);
    EXPECT_EQ(by_wrap.lines.back(), words + "\n");
    std::string carried;
    EXPECT_EQ(LetterKey(by_wrap, 'x', carried), ECHO_NONE);
}

TEST(Mailbox, LetterBytes) {
    // Two lines ended by Enter, a third typed without: the third has no line end of its
    // own; lines never typed are left out, an empty line that was typed is kept.
    LetterDraft draft = Typed("Hello there\r\rsee you");
    // The stored letter is a 0x10 start mark, the sender, the reply number, the lines, and a
    // newline that is always added before the 0x11 end mark and its own newline. That added
    // newline ends "see you" here, and adds a blank line after "x\n" below.
    std::string expected =
        "\x10"
        "Brakka\n7\nHello there\n\nsee you\n\x11\n";
    EXPECT_EQ(LetterBytes("Brakka", 7, draft.lines), expected);
    EXPECT_EQ(LetterBytes("A", 0, {"x\n", "", ""}), std::string("\x10"
                                                                "A\n0\nx\n\n\x11\n"));
}

TEST(Mailbox, NoticeBytes) {
    // A notice uses the same marks with -1 as its reply number. Unlike a letter, nothing follows
    // its end mark.
    EXPECT_EQ(NoticeBytes("The Bank", -1, "Your loan is due."),
              std::string("\x10The Bank\n-1\nYour loan is due.\n\x11"));
}

TEST(Mailbox, ControlCharactersAreNotStored) {
    // ESC, BEL and the two message marks are dropped, while printable text and bytes from 0x80 up
    // stay. A stored 0x10 or 0x11 would otherwise split the box into false messages when it is
    // read back.
    EXPECT_EQ(MailClean("a\x1b[2Jb\x07\x10\x11 c\xB0"), "a[2Jb c\xB0");
    EXPECT_EQ(LetterBytes("Ev\x1bil", 3, {"hi\x1b[31m\n"}),
              std::string("\x10"
                          "Evil\n3\nhi[31m\n\n\x11\n"));
    // A newline inside a notice body is removed as well, so the body stays on one line.
    EXPECT_EQ(NoticeBytes("Message Center", -1, "two\nlines"),
              std::string("\x10Message Center\n-1\ntwolines\n\x11"));
}

// A piece as "T:text", "H:sender|reply" or "E:sender|reply", so a table shows a whole box.
std::vector<std::string> Pieces(const std::string& box) {
    std::vector<std::string> out;
    for (const MailPiece& p : MailPieces(box)) {
        if (p.kind == MailPiece::TEXT)
            out.push_back("T:" + p.text);
        else
            out.push_back((p.kind == MailPiece::HEADING ? "H:" : "E:") + p.text + "|" +
                          std::to_string(p.reply));
    }
    return out;
}

// A heading holds the sender with its newline and the reply number that follows, or -1 if no
// number is found. The text between is one piece, and each end mark repeats the last heading. In
// "two messages", "+2" reads as 2 and " y" stays text. An end with no start gets an empty sender.
// A 25-character sender keeps 23, and "ss\n3" falls to text with no number read.
TEST(Mailbox, ReaderSplitsMessages) {
    struct Case {
        const char* what;
        std::string box;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {"a letter as the editor stores it",
         LetterBytes("Brakka", 7, {"Hello\n", "bye"}),
         {"H:Brakka\n|7", "T:\nHello\nbye\n", "E:Brakka\n|7", "T:\n"}},
        {"a notice that cannot be answered",
         NoticeBytes("The Bank", -1, "Paid."),
         {"H:The Bank\n|-1", "T:\nPaid.\n", "E:The Bank\n|-1"}},
        {"two messages",
         "\x10"
         "A\n1\nx\x11\x10"
         "B\n+2 y\x11",
         {"H:A\n|1", "T:\nx", "E:A\n|1", "H:B\n|2", "T: y", "E:B\n|2"}},
        {"an end without a start", "x\x11", {"T:x", "E:|-1"}},
        {"no number after the sender",
         "\x10"
         "Cara\nhi\x11",
         {"H:Cara\n|-1", "T:hi", "E:Cara\n|-1"}},
        {"a sender cut at 23 characters",
         "\x10" + std::string(25, 's') + "\n3",
         {"H:" + std::string(23, 's') + "|-1", "T:ss\n3"}},
        {"control characters in a damaged box are left out",
         "\x10"
         "Ev\x1bil\n4\na\x1b[2J\x7f\x07"
         "b",
         {"H:Evil\n|4", "T:\na[2Jb"}},
        {"a start mark at the very end", "x\x10", {"T:x", "H:|-1"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Pieces(c.box), c.pieces) << c.what;
}

TEST(Mailbox, Name) {
    // Box numbers are written without padding.
    EXPECT_EQ(MailboxName(0), "M0.DAT");
    EXPECT_EQ(MailboxName(149), "M149.DAT");
}

}  // namespace
