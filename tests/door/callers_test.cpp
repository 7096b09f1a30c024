// Callers of today with the real programs: a board that hands over BBSDEV.DRP, terminals
// that speak UTF-8, the probe that tells them from eight-bit ones.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/harness/board_recipes.h"
#include "tests/harness/gamedir.h"
#include "tests/harness/session.h"

namespace {

using harness::GameDir;
using harness::Link;
using harness::Options;
using harness::Session;

// A BBSDEV.DRP for a caller on standard input and output; `changes` replace lines.
std::string Bbsdev(const std::vector<std::pair<int, std::string>>& changes = {}) {
    std::vector<std::string> lines = {
        "1.0", "stdio",  "",   "Ada Stone",   "key-1",     "80",  "25", "Y", "N", "",
        "",    "IBM437", "en", "A Board 1.0", "Web Board", "Sam", "20", "3", "N"};
    for (const auto& [line, text] : changes) lines[static_cast<size_t>(line - 1)] = text;
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

bool Sent(const Session& door, const std::string& bytes) {
    return door.raw().find(bytes) != std::string::npos;
}

// A board names its BBSDEV.DRP in the environment and the configuration says nothing of
// it (its type's DOOR.SYS is not even there). The file declares an ANSI terminal without
// RIP, so the door asks nothing: this terminal would never answer a cursor query, as a web
// terminal may not, and a query would have left it waiting on a black screen.
TEST(Bbsdev, DeclaredTerminalPlaysWithoutADetectionQuery) {
    GameDir dir;
    ASSERT_TRUE(harness::MakeDefaultTown(dir));
    dir.write("drop/BBSDEV.DRP", Bbsdev());
    Options options;
    options.program = harness::dmk2_program();
    options.args = {dir.write_config()};
    options.env = {{"BBSDEV_DRP", dir.file("drop/BBSDEV.DRP")}};
    options.ansi = false;
    options.skip_unanswered_queries = false;
    Session door(dir, options);
    ASSERT_NO_FATAL_FAILURE(harness::MoveAlong(door));
    ASSERT_NO_FATAL_FAILURE(harness::EnterAsNewWarrior(door, "Ada\r"));
    EXPECT_FALSE(Sent(door, "\x1b[6n"));
    EXPECT_FALSE(Sent(door, "\x1b[!"));
    door.hangup();
    EXPECT_EQ(door.wait_exit(), 0) << door.describe();
    // The alias of the drop file is the caller's name on his warrior.
    EXPECT_NE(dir.read("PEOPLE.DAT").find("Ada Stone"), std::string::npos);
}

TEST(Bbsdev, UnusableFileEndsTheStartUpNamingTheLine) {
    GameDir dir;
    dir.write("BBSDEV.DRP", Bbsdev({{2, "serial"}}));
    Options options = harness::doortest_options(dir, "puts never\n");
    options.args = {dir.write_config()};
    options.env.emplace_back("BBSDEV_DRP", dir.file("BBSDEV.DRP"));
    Session door(dir, options);
    EXPECT_EQ(door.wait_exit(), 1) << door.describe();
    EXPECT_TRUE(Sent(door, "\xfe ERROR: Line 2 of " + dir.file("BBSDEV.DRP") +
                               ": connection type serial is neither stdio nor socket!\a\a"))
        << door.describe();
}

// doortest on a UTF-8 or CP437 terminal with the given command line switch.
Options Terminal(const GameDir& dir, const std::string& script, bool utf8,
                 const std::string& charset) {
    dir.write_door_sys();
    Options options = harness::doortest_options(dir, script);
    options.args = {dir.write_config(), "--charset=" + charset};
    options.link = Link::Telnet;
    options.utf8 = utf8;
    return options;
}

// Box drawing, a block, an accented letter and a colour: what the game's screens are made of.
constexpr const char* kDrawing = "puts \\xC9\\xCD\\xBB\\xDB caf\\x82\ncolor 14 0\nputs !\\r\\n\n";

TEST(Utf8, ScreensShowTheSameCharactersAsOnACp437Terminal) {
    GameDir dir;
    // 80 horizontal lines fill a row exactly: the next character opens the next row.
    std::string script = std::string(kDrawing) + "goto 1 3\nputs " + [] {
        std::string line;
        for (int i = 0; i < 80; i++) line += "\\xC4";
        return line;
    }() + "X\ngets 20\n";
    for (bool utf8 : {false, true}) {
        SCOPED_TRACE(utf8 ? "utf8" : "cp437");
        Session door(dir, Terminal(dir, script, utf8, utf8 ? "utf8" : "cp437"));
        ASSERT_TRUE(door.wait_for("X")) << door.describe();
        EXPECT_EQ(door.screen().row(1), "\xC9\xCD\xBB\xDB caf\x82!");
        EXPECT_EQ(door.screen().row(3), std::string(80, '\xC4'));
        EXPECT_EQ(door.screen().row(4), "X");
        EXPECT_EQ(door.screen().cell(1, 10).fg, 14);
        // UTF-8 on the wire for the caller of UTF-8 alone; the colour's escape as it is.
        EXPECT_EQ(Sent(door, "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\xE2\x96\x88 caf\xC3\xA9"), utf8);
        EXPECT_EQ(Sent(door, "\xC9\xCD\xBB\xDB caf\x82"), !utf8);
        EXPECT_TRUE(Sent(door, "\x1b[0;1;33;40m"));
        door.type("\r");
        EXPECT_EQ(door.wait_exit(), 0) << door.describe();
    }
}

// What a UTF-8 caller types reaches the door as CP437: a letter CP437 has becomes that
// letter, one it lacks the neutral "?", a broken sequence too; no control byte slips in.
TEST(Utf8, TypedTextArrivesAsCp437) {
    GameDir dir;
    Session door(dir, Terminal(dir, "gets 30\ninfo\n", true, "utf8"));
    door.type("Jos\xC3\xA9 \xE2\x98\x83\xC3(\xC2\x9B!\r");
    ASSERT_TRUE(door.wait_for("[line ")) << door.describe();
    EXPECT_TRUE(Sent(door,
                     "[line Jos\xC3\xA9 ?"
                     "?(?!]"))
        << door.describe();
    EXPECT_EQ(door.wait_exit(), 0) << door.describe();
}

// A name typed with accents on a UTF-8 terminal is stored in CP437, the town menu of the
// default world looks as it does on a CP437 terminal.
TEST(Utf8, AccentedNameIsStoredInCp437) {
    std::string screens[2];
    std::string rosters[2];
    for (bool utf8 : {false, true}) {
        SCOPED_TRACE(utf8 ? "utf8" : "cp437");
        GameDir dir;
        ASSERT_TRUE(harness::MakeDefaultTown(dir));
        dir.write_door_sys();
        Options options;
        options.program = harness::dmk2_program();
        options.args = {dir.write_config(), utf8 ? "--charset=utf8" : "--charset=cp437"};
        options.link = Link::Telnet;
        options.utf8 = utf8;
        options.seed = 7;
        Session door(dir, options);
        ASSERT_TRUE(door.wait_for("<move along>")) << door.describe();
        screens[utf8] = door.screen().text();
        door.type(" ");
        ASSERT_NO_FATAL_FAILURE(
            harness::EnterAsNewWarrior(door, utf8 ? "Ren\xC3\xA9\r" : "Ren\x82\r"));
        screens[utf8] += "\n--\n" + door.screen().text();
        door.hangup();
        EXPECT_EQ(door.wait_exit(), 0) << door.describe();
        rosters[utf8] = dir.read("PEOPLE.DAT").substr(5 * 309);
        EXPECT_NE(rosters[utf8].find(std::string("Ren\x82") + '\0'), std::string::npos);
    }
    // The welcome screen and the town menu draw with box and block characters.
    EXPECT_NE(screens[0].find_first_of("\xB0\xB1\xB2\xC4\xCD\xDB"), std::string::npos);
    EXPECT_EQ(screens[1], screens[0]);
}

// With "auto" the door sends an e-acute before its cursor query: one column on a UTF-8
// terminal, two on an eight-bit one. The answer picks the character set; the probe is gone
// from the screen afterwards, and a terminal that does not answer stays on CP437.
TEST(Utf8, AutoProbePicksTheTerminalsCharacterSetAndLeavesNoTrace) {
    struct Case {
        bool utf8;
        bool ansi;
        const char* expect;
    };
    // (The terminal takes the "[" after the RIP query that it does not know as the end of
    // that query, as a real one may.)
    for (const Case& c : {Case{true, true, "ansi 1 rip 0]"}, Case{false, true, "ansi 1 rip 0]"},
                          Case{false, false, "ansi 0 rip 0]"}}) {
        SCOPED_TRACE(std::string(c.utf8 ? "utf8" : "cp437") + (c.ansi ? "" : " without ANSI"));
        GameDir dir;
        Options options =
            Terminal(dir, std::string("goto 1 3\ndetect\n") + kDrawing + "getch\n", c.utf8, "auto");
        options.ansi = c.ansi;
        Session door(dir, options);
        ASSERT_TRUE(door.wait_for(c.expect)) << door.describe();
        ASSERT_TRUE(door.wait_for("caf\x82!")) << door.describe();
        // The probe went out once, with the one cursor query of the detection.
        EXPECT_TRUE(Sent(door, "\r\xC3\xA9\x1b[6n"));
        size_t queries = 0;
        for (size_t at = 0; (at = door.raw().find("\x1b[6n", at)) != std::string::npos; at++)
            queries++;
        EXPECT_EQ(queries, 1u);
        EXPECT_EQ(door.screen().row(1), "");
        EXPECT_EQ(door.screen().row(2), "");
        EXPECT_EQ(door.screen().row(4), "\xC9\xCD\xBB\xDB caf\x82!");
        door.type("k");
        EXPECT_EQ(door.wait_exit(), 0) << door.describe();
    }
}

}  // namespace

namespace {

// The telnet client's window pages the text; a window smaller than the screens is told
// once at start-up what size the game expects.
TEST(WindowSize, TelnetReportPagesTextAndASmallWindowIsTold) {
    struct Case {
        int columns, rows;
        bool told;
        int page;
    };
    for (const Case& c : {Case{70, 20, true, 18}, Case{80, 40, false, 38}}) {
        SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
        GameDir dir;
        std::string file;
        for (int i = 1; i <= 50; i++) file += "line " + std::to_string(i) + "\r\n";
        dir.write("LONG.TXT", file);
        Options options = Terminal(dir, "display LONG.TXT\nputs end\n", false, "cp437");
        options.window_columns = c.columns;
        options.window_rows = c.rows;
        Session door(dir, options);
        const std::string prompt = "<N>onstop or <ENTER> for more? ";
        if (c.told) {
            ASSERT_TRUE(door.wait_for("Your window is 70 x 20; this game is drawn for 80 x 24."))
                << door.describe();
            door.type("k");
        }
        ASSERT_TRUE(door.wait_for_raw(prompt)) << door.describe();
        EXPECT_EQ(Sent(door, "this game is drawn for"), c.told);
        std::string last = "line " + std::to_string(c.page) + "\n\r";
        EXPECT_TRUE(Sent(door, last + prompt)) << harness::escape_bytes(door.raw());
        EXPECT_FALSE(Sent(door, "line " + std::to_string(c.page + 1)));
        door.type("n");
        ASSERT_TRUE(door.wait_for_raw("end")) << door.describe();
        EXPECT_EQ(door.wait_exit(), 0) << door.describe();
    }
}

}  // namespace
