// The scenario harness itself: its terminal, its game directory and the programs it runs,
// driven with the shell so that a fault of the harness does not pass for one of the door.
#include "tests/harness/harness.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace {

using namespace std::chrono_literals;
using harness::Cell;
using harness::GameDir;
using harness::Key;
using harness::Link;
using harness::Options;
using harness::Screen;
using harness::Session;

// Runs a shell script in place of the door, so each test checks the harness against output the
// script fixes; the link is standard input and output unless given.
Options Shell(const std::string& script, Link link = Link::Stdio) {
    Options options;
    options.program = "/bin/sh";
    options.args = {"-c", script};
    options.link = link;
    return options;
}

// The cases expect PC colour numbers: bold adds 8 to the foreground (1;33 gives 14), ANSI 34 and
// 46 read as 1 and 3 in PC order, blink stays a flag beside a background of 0 to 7, and bright and
// 24-bit colours map to the same numbers.
TEST(HarnessScreen, ReadsColoursAndPositionsAsThePcShowsThem) {
    struct Case {
        const char* bytes;
        int row, col;
        // Compared field by field below: character, foreground, background, bold, blink.
        Cell want;
    };
    const Case cases[] = {
        {"A", 1, 1, {'A', 7, 0, false, false}},
        {"\x1b[0;1;33;40mY", 1, 1, {'Y', 14, 0, true, false}},
        {"\x1b[0;5;37;44mB", 1, 1, {'B', 7, 1, false, true}},
        {"\x1b[0;34;46mc", 1, 1, {'c', 1, 3, false, false}},
        {"\x1b[0;1;31;43mr", 1, 1, {'r', 12, 6, true, false}},
        {"\x1b[0;5;1;32;47mg", 1, 1, {'g', 10, 7, true, true}},
        {"\x1b[95mm", 1, 1, {'m', 13, 0, false, false}},
        {"\x1b[38;2;255;255;255;48;2;0;0;170mw", 1, 1, {'w', 15, 1, false, false}},
        {"\x1b[5;10HQ", 5, 10, {'Q', 7, 0, false, false}},
        {"\x1b[25;80HZ", 25, 80, {'Z', 7, 0, false, false}},
        {"\xc4\xdb\xb0", 1, 2, {0xDB, 7, 0, false, false}},
        {"ab\r\n\x82", 2, 1, {0x82, 7, 0, false, false}},
        {"\x9b", 1, 1, {0x9B, 7, 0, false, false}},
    };
    // Each case feeds a fresh Screen, so no colour or cursor position carries over from the case
    // before.
    for (const Case& c : cases) {
        Screen screen;
        screen.feed(c.bytes);
        Cell got = screen.cell(c.row, c.col);
        std::string name = harness::escape_bytes(c.bytes);
        EXPECT_EQ(got.ch, c.want.ch) << name;
        EXPECT_EQ(got.fg, c.want.fg) << name;
        EXPECT_EQ(got.bg, c.want.bg) << name;
        EXPECT_EQ(got.bold, c.want.bold) << name;
        EXPECT_EQ(got.blink, c.want.blink) << name;
    }
}

// The 128 bytes fill row 1's 80 cells and 48 cells of row 2, so byte 0xFF sits at row 2, column 48
// and the cursor waits at column 49.
TEST(HarnessScreen, EveryHighByteIsOneCellAndReadsBack) {
    Screen screen;
    std::string bytes;
    for (int b = 0x80; b <= 0xFF; ++b) bytes += static_cast<char>(b);
    screen.feed(bytes);
    for (int b = 0x80; b <= 0xFF; ++b) {
        int index = b - 0x80;
        EXPECT_EQ(screen.cell(1 + index / 80, 1 + index % 80).ch, b) << "byte " << b;
    }
    EXPECT_EQ(screen.cursor_row(), 2);
    EXPECT_EQ(screen.cursor_col(), 49);
    EXPECT_EQ(screen.row(2), bytes.substr(80));
}

// row() drops trailing blanks but keeps leading ones, an untouched row reads empty, and contains()
// sees rows joined by newlines.
TEST(HarnessScreen, RowsTextAndCursor) {
    Screen screen;
    screen.feed("first   \r\n\x1b[3;5Hthird\x1b[10;20H");
    EXPECT_EQ(screen.row(1), "first");
    EXPECT_EQ(screen.row(2), "");
    EXPECT_EQ(screen.row(3), "    third");
    EXPECT_TRUE(screen.contains("first\n\n    third"));
    EXPECT_EQ(screen.cursor_row(), 10);
    EXPECT_EQ(screen.cursor_col(), 20);
}

// The reply gives the position at the query, row 3 column 7, whatever the backspaces after it do;
// take_replies empties the queue, so a second call returns nothing.
TEST(HarnessScreen, AnswersTheCursorPositionQuery) {
    Screen screen;
    screen.feed("\x1b[3;7H\x1b[6n\b \b");
    EXPECT_EQ(screen.take_replies(), "\x1b[3;7R");
    EXPECT_EQ(screen.take_replies(), "");
}

// Only the cursor keys and Home change after ESC [?1h; function keys, Page Down and Alt-D are sent
// the same in both modes.
TEST(HarnessScreen, PressesKeysAsAnXtermSendsThem) {
    struct Case {
        Key key;
        const char* normal;
        const char* application;  // after the program asks for cursor keys mode
    };
    const Case cases[] = {
        {Key::F1, "\x1bOP", "\x1bOP"},
        {Key::F6, "\x1b[17~", "\x1b[17~"},
        {Key::F7, "\x1b[18~", "\x1b[18~"},
        {Key::F9, "\x1b[20~", "\x1b[20~"},
        {Key::F10, "\x1b[21~", "\x1b[21~"},
        {Key::Home, "\x1b[H", "\x1bOH"},
        {Key::Up, "\x1b[A", "\x1bOA"},
        {Key::Left, "\x1b[D", "\x1bOD"},
        {Key::AltD,
         "\x1b"
         "d",
         "\x1b"
         "d"},
        {Key::PageDown, "\x1b[6~", "\x1b[6~"},
    };
    for (const Case& c : cases) {
        Screen screen(harness::Encoding::Utf8);
        screen.press(c.key);
        EXPECT_EQ(screen.take_replies(), c.normal) << harness::escape_bytes(c.normal);
        screen.feed("\x1b[?1h");
        screen.press(c.key);
        EXPECT_EQ(screen.take_replies(), c.application) << harness::escape_bytes(c.normal);
    }
}

// A UTF-8 screen maps each glyph back to its CP437 byte; a code point outside CP437 stays in the
// cell as it is, and row() shows it as '?'.
TEST(HarnessScreen, ConsoleReadsUtf8GlyphsAsCodePage437) {
    Screen screen(harness::Encoding::Utf8);
    screen.feed("\xe2\x95\x94\xe2\x95\x90 \xc3\xa9 \xe2\x98\xba \xe2\x82\xac");  // ╔═ é ☺ €
    EXPECT_EQ(screen.cell(1, 1).ch, 0xC9);
    EXPECT_EQ(screen.cell(1, 2).ch, 0xCD);
    EXPECT_EQ(screen.cell(1, 4).ch, 0x82);
    EXPECT_EQ(screen.cell(1, 6).ch, 0x01);
    EXPECT_EQ(screen.cell(1, 8).ch, 0x20AC);  // not in the code page: the code point
    EXPECT_EQ(screen.row(1), "\xc9\xcd \x82 \x01 ?");
}

// The directory goes with its GameDir, checked by its path after the block. write_dos turns \n
// into CR LF, read returns the stored bytes, read_text stops at Ctrl-Z and gives back \n, and
// reading a missing file is a nonfatal failure.
TEST(HarnessGameDir, WritesReadsAndRemovesItsFiles) {
    std::string path;
    {
        GameDir dir;
        path = dir.path();
        ASSERT_TRUE(std::filesystem::is_directory(path));
        dir.write("sub/BIN.DAT", std::string("\0\x01\xff", 3));
        EXPECT_EQ(dir.read("sub/BIN.DAT"), std::string("\0\x01\xff", 3));
        dir.write_dos("NEWS.TXT", "one\ntwo\n\x1ajunk");
        EXPECT_EQ(dir.read("NEWS.TXT"), "one\r\ntwo\r\n\x1ajunk");
        EXPECT_EQ(dir.read_text("NEWS.TXT"), "one\ntwo\n");
        dir.remove("NEWS.TXT");
        EXPECT_FALSE(dir.exists("NEWS.TXT"));
        EXPECT_TRUE(dir.exists("sub/BIN.DAT"));
        EXPECT_NONFATAL_FAILURE(dir.read("MISSING.DAT"), "cannot read");
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(HarnessGameDir, WritesTheDoorConfigurationAndDoorSys) {
    GameDir dir;
    harness::DoorConfig config;
    config.type = "gap";
    config.drop_dir = "/bbs/node1";
    config.locked_speed = 38400;
    EXPECT_EQ(dir.write_config(config, "NODE1.CFG"), "NODE1.CFG");
    EXPECT_EQ(dir.read("NODE1.CFG"), "gap\n/bbs/node1\nHarness BBS\nHarness Sysop\n38400\n");

    harness::Caller caller;
    caller.name = "Ann Smith";
    caller.port = 2;
    caller.minutes = 45;
    caller.ansi = false;
    dir.write_door_sys(caller);
    std::string text = dir.read("DOOR.SYS");
    std::vector<std::string> lines;
    for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    ASSERT_EQ(lines.size(), 36u);
    EXPECT_EQ(lines[0], "COM2:");
    EXPECT_EQ(lines[9], "Ann Smith");
    EXPECT_EQ(lines[18], "45");
    EXPECT_EQ(lines[19], "NG");
    EXPECT_EQ(lines[35], "Tester");
}

// stty size shows the 25 by 80 window, and pwd shows the program running in the game directory.
TEST(HarnessSession, RunsAProgramOnAPseudoTerminal) {
    GameDir dir;
    Session sh(dir, Shell("printf '\\033[0;1;31mRed\\033[0m\\n'; read x; echo \"got $x\"; "
                          "stty size; pwd"));
    ASSERT_TRUE(sh.wait_for("Red"));
    EXPECT_EQ(sh.screen().cell(1, 1).fg, 12);
    sh.type("abc\r");
    ASSERT_TRUE(sh.wait_for("got abc"));
    EXPECT_EQ(sh.wait_exit(), 0);
    EXPECT_TRUE(sh.screen().contains("25 80\n" + dir.path()));
}

// The delay scale reads 0 although the options leave it unset; advance_clock(61) writes "+61" as
// one line to the fifo named by FELLGARD_CLOCK_FIFO, which head waits for.
TEST(HarnessSession, SetsTheEnvironmentAndMovesTheClock) {
    GameDir dir;
    Options options = Shell(
        "echo \"$FELLGARD_DELAY_SCALE $FELLGARD_SEED $EXTRA\" > env.txt; "
        "head -n 1 \"$FELLGARD_CLOCK_FIFO\" > clock.txt",
        Link::Socket);
    options.seed = 42;
    options.env = {{"EXTRA", "yes"}};
    Session sh(dir, options);
    sh.advance_clock(61);
    EXPECT_EQ(sh.wait_exit(), 0);
    EXPECT_EQ(dir.read("env.txt"), "0 42 yes\n");
    EXPECT_EQ(dir.read("clock.txt"), "+61\n");
}

// With ansi the harness answers the query, so the first byte read is ESC; without it nothing
// answers and the first byte is the typed k. The loop then reads up to a k, so the second k ends
// the script either way.
TEST(HarnessSession, AnswersTheCursorQueryOnlyAsAnAnsiTerminal) {
    for (bool ansi : {true, false}) {
        GameDir dir;
        Options options = Shell(
            "stty raw -echo; printf '\\033[5;9H\\033[6nasked'; "
            "dd bs=1 count=1 2>/dev/null > first.txt; "
            "while [ \"$(dd bs=1 count=1 2>/dev/null)\" != k ]; do :; done");
        options.ansi = ansi;
        Session sh(dir, options);
        ASSERT_TRUE(sh.wait_for("asked"));
        sh.type("kk");
        EXPECT_EQ(sh.wait_exit(), 0);
        EXPECT_EQ(dir.read("first.txt"), ansi ? "\x1b" : "k") << "ansi " << ansi;
    }
}

TEST(HarnessSession, SpeaksTelnetAsTheCaller) {
    GameDir dir;
    // The program offers to echo, sends a doubled 0xFF and a CR NUL, then records the
    // caller's answer and the keys that follow it.
    Session sh(dir, Shell("printf 'hi\\377\\377 \\r\\000\\n\\377\\373\\001' >&3; "
                          "head -c 3 <&3 > answer.bin; printf 'ready' >&3; "
                          "head -c 5 <&3 > keys.bin",
                          Link::Telnet));
    ASSERT_TRUE(sh.wait_for("ready"));
    // The caller sees the doubled 0xFF as one byte and CR NUL as a bare CR.
    EXPECT_EQ(sh.raw(), "hi\xff \r\nready");
    EXPECT_TRUE(sh.telnet().door_will(harness::telnet::kEcho));
    sh.type("x\xff\r");
    EXPECT_EQ(sh.wait_exit(), 0);
    // The caller answers the door's offer to echo with IAC DO ECHO.
    EXPECT_EQ(dir.read("answer.bin"), "\xff\xfd\x01");
    // On the wire a typed 0xFF is doubled and a CR is followed by NUL.
    EXPECT_EQ(dir.read("keys.bin"), std::string("x\xff\xff\r\0", 5));
}

TEST(HarnessTelnet, RefusesWhatACallerDoesNotDoAndNeverLoops) {
    harness::TelnetClient client;
    std::string data, replies;
    // DO TIMING-MARK (6) is refused; a repeated WILL ECHO is answered once; DO NAWS
    // gets the window size; the IAC of an IAC IAC split across calls is data.
    client.receive(
        "\xff\xfd\x06\xff\xfb\x01\xff\xfb\x01\xff\xfd\x1f"
        "a\xff",
        data, replies);
    client.receive(
        "\xff"
        "b",
        data, replies);
    EXPECT_EQ(data,
              "a\xff"
              "b");
    EXPECT_EQ(replies, std::string("\xff\xfc\x06\xff\xfd\x01\xff\xfb\x1f"
                                   "\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0",
                                   18));
}

// The Tty script opens the device named by its --device= argument. A script may end by its own
// exit once the line closes, through its HUP trap, or killed by SIGHUP; any of those codes passes.
TEST(HarnessSession, HangupEndsTheLineOnEveryLink) {
    struct Case {
        Link link;
        const char* script;
    };
    const Case cases[] = {
        {Link::Stdio, "trap 'exit 7' HUP; echo up; while read x; do :; done; exit 5"},
        {Link::Socket, "echo up >&3; cat <&3 >/dev/null; exit 5"},
        {Link::Tty, "exec 3<>\"${1#--device=}\"; echo up >&3; cat <&3 >/dev/null; exit 5"},
    };
    for (const Case& c : cases) {
        GameDir dir;
        Session sh(dir, Shell(c.script, c.link));
        ASSERT_TRUE(sh.wait_for("up"));
        sh.hangup();
        int code = sh.wait_exit();
        EXPECT_TRUE(code == 5 || code == 7 || code == 128 + SIGHUP)
            << "link " << static_cast<int>(c.link) << " ended with " << code;
    }
}

// True while the process `pid` runs (a dead one awaiting its parent does not count).
bool ProcessRuns(const std::string& pid) {
    // The stat line is "pid (name) state ...", and the name may hold spaces or ')', so the state
    // is read two characters after the last ')'. Z and X mark a process that is dead, and a
    // missing file counts as not running.
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    size_t name_end = line.rfind(')');
    return name_end != std::string::npos && line.size() > name_end + 2 &&
           line[name_end + 2] != 'Z' && line[name_end + 2] != 'X';
}

// A killed process dies when the kernel next runs it; give it a few seconds for that.
bool ProcessEnds(const std::string& pid) {
    // Up to 500 tries 10 ms apart, about five seconds.
    for (int tries = 0; tries < 500 && ProcessRuns(pid); ++tries) usleep(10000);
    return !ProcessRuns(pid);
}

// The script ignores TERM, HUP and INT and waits on a background sleep; wait_exit(200ms) must fail
// nonfatally, return -1 and still leave neither the shell nor its sleep running.
TEST(HarnessSession, KillsAProgramThatNeverEndsWithWhatItStarted) {
    GameDir dir;
    Session sh(dir, Shell("trap '' TERM HUP INT; sleep 600 & echo $! > sleep.pid; "
                          "echo started; wait"));
    ASSERT_TRUE(sh.wait_for("started"));
    std::string sleeper = dir.read_text("sleep.pid");
    // Drops the newline echo wrote after the number.
    sleeper.pop_back();
    ASSERT_TRUE(ProcessRuns(sleeper));
    int code = 0;
    EXPECT_NONFATAL_FAILURE(code = sh.wait_exit(200ms), "no exit within 200 ms");
    EXPECT_EQ(code, -1);
    EXPECT_TRUE(sh.exited());
    EXPECT_FALSE(ProcessRuns(std::to_string(sh.pid())));
    EXPECT_TRUE(ProcessEnds(sleeper));
}

// The failed wait carries the program's exit code in its message.
TEST(HarnessSession, ReportsAProgramThatEndsBeforeTheText) {
    GameDir dir;
    Session sh(dir, Shell("echo bye; exit 3"));
    testing::AssertionResult waited = sh.wait_for("never shown", 5s);
    EXPECT_FALSE(waited);
    EXPECT_NE(std::string(waited.message()).find("exited with code 3"), std::string::npos)
        << waited.message();
}

// Constructing the Session is expected to raise a nonfatal failure that says the program cannot
// run.
TEST(HarnessSession, ReportsAProgramThatCannotRun) {
    GameDir dir;
    Options options;
    options.program = dir.file("no-such-program");
    EXPECT_NONFATAL_FAILURE({ Session missing(dir, options); }, "cannot run");
}

// On a Local link the program's terminal is the console, set to xterm-256color at 25 by 80; after
// ESC [?1h, Up is sent as ESC O A, and the three keys make the 9 bytes dd waits for.
TEST(HarnessSession, DrivesTheConsoleInLocalMode) {
    GameDir dir;
    Session sh(dir, Shell("stty raw -echo; printf '\\033[?1h\\033[2;3H%s %s' \"$TERM\" "
                          "\"$(stty size)\"; dd bs=1 count=9 2>/dev/null > keys.bin",
                          Link::Local));
    ASSERT_TRUE(sh.wait_for_console("xterm-256color 25 80"));
    EXPECT_EQ(sh.console().row(2), "  xterm-256color 25 80");
    sh.console_key(Key::F6);
    sh.console_key(Key::Up);
    sh.console_type("q");
    EXPECT_EQ(sh.wait_exit(), 0);
    EXPECT_EQ(dir.read("keys.bin"),
              "\x1b[17~\x1bOA"
              "q");
}

// $0 and $* show that the program is given --socket=3 and --console; the caller's text goes over
// descriptor 3 and the console shows standard output.
TEST(HarnessSession, GivesTheConsoleBesideACallerOnASocket) {
    GameDir dir;
    Session sh(dir, [] {
        Options options = Shell("echo caller >&3; echo \"sysop $0 $*\"; exit 0", Link::Socket);
        options.console = true;
        return options;
    }());
    ASSERT_TRUE(sh.wait_for("caller"));
    ASSERT_TRUE(sh.wait_for_console("sysop --socket=3 --console"));
    EXPECT_EQ(sh.wait_exit(), 0);
}

// doortest, the door program of the door-layer scenarios, on every kind of line.
TEST(HarnessDoortest, RunsItsScriptOnEveryLink) {
    struct Case {
        Link link;
        bool ansi;
        const char* detected;
    };
    const Case cases[] = {
        {Link::Stdio, true, "[ansi 1 rip 0]"},   {Link::Socket, true, "[ansi 1 rip 0]"},
        {Link::Telnet, true, "[ansi 1 rip 0]"},  {Link::Tty, true, "[ansi 1 rip 0]"},
        {Link::Telnet, false, "[ansi 0 rip 0]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("link " + std::to_string(static_cast<int>(c.link)));
        GameDir dir;
        dir.write_door_sys();
        Options options = harness::doortest_options(
            dir, "color 14 0\nputs hello\\xff\\n\ndetect\ngetch\ngets 5\nexit 3\n");
        options.args = {dir.write_config()};
        options.link = c.link;
        options.ansi = c.ansi;
        Session door(dir, options);
        ASSERT_TRUE(door.wait_for(c.detected));
        EXPECT_EQ(door.screen().cell(1, 1).fg, 14);
        EXPECT_EQ(door.screen().row(1), "hello\xff");
        door.type("A");
        ASSERT_TRUE(door.wait_for("[key 65]"));
        door.type("abcdefg\r");
        ASSERT_TRUE(door.wait_for("[line abcd]"));
        EXPECT_EQ(door.wait_exit(), 3);
        EXPECT_TRUE(dir.exists("EXITED"));
        // The colour goes out as a full sequence starting with a reset, and the \n that puts
        // prints goes out as \n\r.
        EXPECT_NE(door.raw().find("\x1b[0;1;33;40mhello\xff\n\r"), std::string::npos);
    }
}

// A hangup while the door waits for a key ends it with code 0 on every link, and it still writes
// EXITED.
TEST(HarnessDoortest, EndsOnAHangupOnEveryLink) {
    for (Link link : {Link::Stdio, Link::Socket, Link::Telnet, Link::Tty}) {
        SCOPED_TRACE("link " + std::to_string(static_cast<int>(link)));
        GameDir dir;
        dir.write_door_sys();
        Options options = harness::doortest_options(dir, "puts waiting\ngetch\n");
        options.args = {dir.write_config()};
        options.link = link;
        Session door(dir, options);
        ASSERT_TRUE(door.wait_for("waiting"));
        door.hangup();
        EXPECT_EQ(door.wait_exit(), 0);
        EXPECT_TRUE(dir.exists("EXITED"));
    }
}

// With console set, the door shows the caller's screen on the console too, and a key typed there
// reaches getch.
TEST(HarnessDoortest, ShowsTheCallerOnTheConsoleAndTakesItsKeys) {
    GameDir dir;
    dir.write_door_sys();
    Options options = harness::doortest_options(dir, "puts hello\ngetch\n");
    options.args = {dir.write_config()};
    options.link = Link::Socket;
    options.console = true;
    Session door(dir, options);
    ASSERT_TRUE(door.wait_for_console("hello"));
    door.console_type("x");
    ASSERT_TRUE(door.wait_for("[key 120]"));
    EXPECT_EQ(door.wait_exit(), 0);
}

// The LOCAL argument makes the door ask for the name at the console, and the info command is
// expected to show that name with speed 0.
TEST(HarnessDoortest, LogsOnLocallyAtTheConsole) {
    GameDir dir;
    Options options = harness::doortest_options(dir, "info\ngetch\n");
    options.args = {dir.write_config(), "LOCAL"};
    options.link = Link::Local;
    Session door(dir, options);
    ASSERT_TRUE(door.wait_for_console("Please enter your name"));
    door.console_type("Sysop Sam\r");
    ASSERT_TRUE(door.wait_for_console("[errorfree 0]"));  // the last line of "info"
    EXPECT_TRUE(door.console().contains("[user Sysop Sam]"));
    EXPECT_TRUE(door.console().contains("[baud 0]"));
    door.console_type("q");
    EXPECT_EQ(door.wait_exit(), 0);
}

}  // namespace
