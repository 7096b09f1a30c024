// Menus: the colour codes of ".BBS" files, the built-in menu's title, items and prompt,
// expert mode, and which of the sysop's menu files a RIPscrip or an ANSI caller sees.
#include "game/core/menu.h"

#include <gtest/gtest.h>

#include "game/core/play.h"
#include "menus_fixture.h"

namespace {

using MenuTest = menus_test::CallerTest;

// Colour sequences as the door sends them for (foreground, background 0).
const std::string kGreen = "\x1b[0;32;40m";
const std::string kCyan = "\x1b[0;36;40m";
const std::string kDarkGrey = "\x1b[0;1;30;40m";
const std::string kLightGreen = "\x1b[0;1;32;40m";
const std::string kLightCyan = "\x1b[0;1;36;40m";
const std::string kYellow = "\x1b[0;1;33;40m";
const std::string kWhite = "\x1b[0;1;37;40m";

// Digits map to their value and 'A' to 'F' to 10 to 15. Any other character, lower case included,
// gives 15.
TEST(WCColor, MapsCodeLettersToColours) {
    struct Case {
        char code;
        int colour;
    } cases[] = {{'0', 0},  {'7', 7},  {'9', 9},  {'A', 10}, {'B', 11}, {'C', 12},
                 {'D', 13}, {'E', 14}, {'F', 15}, {'a', 15}, {'e', 15}, {'@', 15},
                 {'X', 15}, {' ', 15}, {'/', 15}, {':', 15}};
    for (const Case& c : cases) EXPECT_EQ(WCColor(c.code), c.colour) << "code " << c.code;
}

// ShowCodedText returns false at the first malformed code and sends nothing after it. "@X" takes
// background then foreground, while the form without X needs a closing at-sign. "@12" sends its
// colour but still fails for lack of that sign. A code cut short by the end of the text sends
// nothing, and each newline gets a carriage return after it.
TEST_F(MenuTest, CodedTextSetsColoursAndStopsAtAMalformedCode) {
    struct Case {
        const char* text;
        bool wellformed;
        std::string sent;
    } cases[] = {
        {"plain text", true, "plain text"},
        {"@X1Fwhite on blue", true, "\x1b[0;1;37;44mwhite on blue"},
        {"@1E@yellow on blue", true, "\x1b[0;1;33;44myellow on blue"},
        {"a@X07b@40@c", true, "a\x1b[0;37;40mb\x1b[0;30;41mc"},
        {"line\nnext", true, "line\n\rnext"},
        // The pair x, y is taken as the colour; z is not the closing at-sign.
        {"ok@xyz never sent", false, "ok\x1b[0;5;1;37;47m"},
        {"@12", false, "\x1b[0;32;44m"},
        {"cut@X1", false, "cut"},
        {"cut@", false, "cut"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShowCodedText(c.text), c.wellformed) << c.text;
        EXPECT_EQ(Sent(), c.sent) << c.text;
    }
}

TEST_F(MenuTest, ItemShowsKeyLetterInBracketsAndHighlightsTheStarPick) {
    // The key letter is bracketed in white. For '*', the text's first letter becomes the key, in
    // yellow, and the rest of the text starts after it.
    MI('K', "Keep of the OverLord.");
    EXPECT_EQ(Sent(), kLightGreen + "[" + kWhite + "K" + kLightGreen + "]" + kGreen +
                          "eep of the OverLord.\n\r");
    MI('*', "Door to Death Island.");
    EXPECT_EQ(Sent(), kLightGreen + "[" + kYellow + "D" + kLightGreen + "]" + kGreen +
                          "oor to Death Island.\n\r");
}

TEST_F(MenuTest, TitleAndPrompt) {
    const std::string clear = ClearBytes();
    // The title clears the screen, then shows the name with " :" and a rule of 56 0xFE bytes.
    MT("Town proper");
    EXPECT_EQ(Sent(), clear + kWhite + "Town proper :" + kDarkGrey + "\n\r" +
                          std::string(56, '\xFE') + "\n\r\n\r");
    MC();
    // The prompt names the warrior from DMK.name.
    EXPECT_EQ(Sent(), kLightGreen + "\n\rBrannoc, your command? ");
}

TEST_F(MenuTest, WithoutMenuFilesTheLocationDrawsItsOwn) {
    // With no menu file, menusys returns 0 and sends nothing.
    EXPECT_EQ(menusys("main1"), 0);
    EXPECT_EQ(Sent(), "");
}

TEST_F(MenuTest, ExpertModeShowsOnlyThePlaceAndReadsNoFile) {
    // Expert mode never opens the file, so the malformed code cannot end the test process. Only
    // the place name and a prompt are sent.
    WriteFile("main1.BBS", "@zz!");  // malformed: would end the program if it were read
    EXPERT = 1;
    EXPECT_EQ(menusys("main1"), 1);
    EXPECT_EQ(Sent(),
              kCyan + "\n\r[" + kLightCyan + "Town Proper" + kCyan + "]" + kLightCyan + "?");
}

TEST_F(MenuTest, AnsiMenuIsFoundWhateverTheCaseOfItsName) {
    const std::string clear = ClearBytes();
    // The file lookup ignores case. "\r\n" is sent as "\n\r", bytes after 0x1A are dropped, and
    // the prompt is appended.
    WriteFile("MAIN1.ANS", "\x1b[1;31mTown\r\nmenu\x1a ignored after the end mark");
    EXPECT_EQ(menusys("main1"), 1);
    EXPECT_EQ(Sent(), clear + "\x1b[1;31mTown\n\rmenu Your command Brannoc? ");
}

TEST_F(MenuTest, RipCallerSeesTheRipMenuAnsiCallerTheAnsiMenu) {
    const std::string clear = ClearBytes();
    WriteFile("bank1.RIP", "RIPSCREEN");
    WriteFile("bank1.ANS", "ANSISCREEN");
    // A RIP caller gets a RIP reset before the clear, and RIP becomes 2 once a RIP menu is shown.
    RIP = 1;
    EXPECT_EQ(menusys("bank1"), 1);
    EXPECT_EQ(Sent(), "\n\r!|*|1K|#|#|#\n\r" + clear + "RIPSCREEN Your command Brannoc? ");
    EXPECT_EQ(RIP, 2);

    // The next menu first resets the RIP screen; with no RIP file it falls to the ANSI one.
    EXPECT_EQ(menusys("inn"), 0);
    EXPECT_EQ(Sent(),
              "\n\r!|1K|*|w0000271610|v0000HR9P|1B0000020QPA030F080F080700020407000000"
              "\n\r!|=00000001|W00|Y00000100|#|#|#\n\r" +
                  clear + "\n\r!|*|1K|#|#|#\n\r" + clear);
    EXPECT_EQ(RIP, 1);

    RIP = 0;
    EXPECT_EQ(menusys("bank1"), 1);
    EXPECT_EQ(Sent(), clear + "ANSISCREEN Your command Brannoc? ");
}

TEST_F(MenuTest, CodedMenuIsShownToRipAndAnsiCallersAlike) {
    const std::string clear = ClearBytes();
    // A coded menu is shown to both kinds of caller, and RIP stays 1 because no RIP screen was
    // drawn.
    WriteFile("Gate.bbs", "@X0EGate@07@\r\n");
    const std::string menu = clear + "\x1b[0;1;33;40mGate\x1b[0;37;40m\n\r Your command Brannoc? ";
    EXPECT_EQ(menusys("gate"), 1);
    EXPECT_EQ(Sent(), menu);
    RIP = 1;
    EXPECT_EQ(menusys("gate"), 1);
    EXPECT_EQ(Sent(), "\n\r!|*|1K|#|#|#\n\r" + clear + menu);
    EXPECT_EQ(RIP, 1);
}

TEST_F(MenuTest, MalformedCodedMenuEndsWithExitCodeTwo) {
    WriteFile("main1.BBS", "Town @1E@ fine, @1Ex broken");
    // EXPECT_EXIT runs the call in a child process, so the exit with 2 does not end the test run.
    EXPECT_EXIT(menusys("main1"), ::testing::ExitedWithCode(2), "");
}

TEST_F(MenuTest, NamesInPromptsAreShownWithoutControlCharacters) {
    // Control characters are removed from the name before it is sent.
    strcpy(DMK.name, "Bad\x1b[2Jguy\a");
    MC();
    EXPECT_EQ(Sent(), kLightGreen + "\n\rBad[2Jguy, your command? ");
    // A record read from a garbled file may fill the whole field without an end.
    memset(DMK.name, 'x', sizeof DMK.name);
    // When a name fills all 20 bytes with no end, ShownField stops at the field size.
    EXPECT_EQ(ShownField(DMK.name, sizeof DMK.name), std::string(20, 'x'));
}

TEST_F(MenuTest, DisplayFileSendsTheFileUnpaged) {
    // A missing file returns 0. An existing one, found whatever its case, is sent whole with no
    // pause after a screenful and line ends turned into "\n\r".
    EXPECT_EQ(DisplayFile("NONE.DSP"), 0);
    EXPECT_EQ(Sent(), "");
    std::string lines;
    for (int n = 0; n < 30; n++) lines += "line\r\n";
    WriteFile("long.dsp", lines);
    EXPECT_EQ(DisplayFile("LONG.DSP"), 1);
    std::string expected;
    for (int n = 0; n < 30; n++) expected += "line\n\r";
    EXPECT_EQ(Sent(), expected);
}

}  // namespace
