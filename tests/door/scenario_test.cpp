// A caller's session with the door layer alone (the doortest program), through each kind
// of line, read on a terminal emulator that is not ours.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "tests/harness/session.h"

using harness::Caller;
using harness::GameDir;
using harness::Link;
using harness::Options;
using harness::Session;

namespace {

Options Door(const GameDir& dir, const std::string& script, Link link, const Caller& caller = {}) {
    dir.write_door_sys(caller);
    Options o = harness::doortest_options(dir, script);
    o.args = {dir.write_config()};
    o.link = link;
    return o;
}

const char* LinkName(Link link) {
    switch (link) {
        case Link::Stdio:
            return "stdio";
        case Link::Socket:
            return "socket";
        case Link::Telnet:
            return "telnet";
        case Link::Tty:
            return "tty";
        default:
            return "local";
    }
}

}  // namespace

TEST(DoorSession, EveryLineCarriesColoursLinesAndKeys) {
    for (Link link : {Link::Stdio, Link::Socket, Link::Telnet, Link::Tty}) {
        SCOPED_TRACE(LinkName(link));
        GameDir dir;
        Session door(dir, Door(dir,
                               "color 14 0\nputs Hello\\nWorld \\xff\\x01\n"
                               "color 7 0\ngets 5\nputs done\n",
                               link));
        ASSERT_TRUE(door.wait_for("World")) << door.describe();
        // Line feeds go out as LF CR; a 0xFF byte reaches the caller as one byte.
        EXPECT_NE(door.raw().find("\x1b[0;1;33;40mHello\n\rWorld \xff\x01"), std::string::npos)
            << harness::escape_bytes(door.raw());
        EXPECT_EQ(door.screen().cell(1, 1).fg, 14);
        door.type("abcdefg\r");
        ASSERT_TRUE(door.wait_for("done")) << door.describe();
        // Five bytes of room hold four characters; the rest is neither kept nor echoed.
        EXPECT_NE(door.raw().find("[line abcd]"), std::string::npos);
        EXPECT_EQ(door.raw().find("abcde"), std::string::npos);
        EXPECT_EQ(door.wait_exit(), 0);
        EXPECT_TRUE(dir.exists("EXITED"));
    }
}

TEST(DoorSession, LineEditingKeepsItsLimits) {
    GameDir dir;
    Session door(dir, Door(dir, "gets 5\ngets 3\ngets 100\n", Link::Socket));
    // Backspace (BS or DEL) on an empty line writes nothing; other control characters are
    // stored like letters, except NUL, which would cut the text short; a 100 KB paste into
    // a short line keeps what fits and never overflows.
    door.type(
        std::string("\b\x7f"
                    "ab\bc\x7f"
                    "d\r"));
    ASSERT_TRUE(door.wait_for_raw("[line ad]")) << harness::escape_bytes(door.raw());
    EXPECT_EQ(door.raw().find("\b \b\b \b"), std::string::npos);
    door.type(std::string("\x01\0\x02\r", 4));
    ASSERT_TRUE(door.wait_for_raw("[line \x01\x02]"));
    door.type(std::string(100 * 1024, 'z') + "\r");
    ASSERT_TRUE(door.wait_for_raw("[line " + std::string(99, 'z') + "]"));
    EXPECT_EQ(door.wait_exit(), 0);
}

TEST(DoorSession, BinaryJunkOnTheLineNeverHurts) {
    GameDir dir;
    std::string junk;
    for (int i = 0; i < 4096; i++) junk.push_back(static_cast<char>((i * 7919) & 0xFF));
    junk.erase(std::remove(junk.begin(), junk.end(), '\r'), junk.end());
    Session door(dir, Door(dir, "gets 80\nputs survived\n", Link::Socket));
    door.send_raw(junk);
    door.send_raw(std::string(1, '\0') + "\r");
    ASSERT_TRUE(door.wait_for("survived")) << door.describe();
    EXPECT_EQ(door.wait_exit(), 0);
}

TEST(DoorSession, TelnetSequencesSplitAcrossReadsNeverShow) {
    GameDir dir;
    // A second line after the first, so the door is still reading when the LF of the first
    // line's CR LF arrives (and shows that CR LF is one Enter, not two).
    Session door(dir, Door(dir, "gets 20\ngets 20\n", Link::Telnet));
    // IAC NOP, a subnegotiation and an escaped 0xFF, sent a byte at a time.
    using namespace std::string_literals;
    std::string bytes = "a\xff\xf1"s + "b\xff\xfa\x18\x00xterm\xff\xf0"s + "c\xff\xff"s + "d\r\n"s;
    for (char c : bytes) door.send_raw(std::string(1, c));
    ASSERT_TRUE(
        door.wait_for_raw("[line abc\xff"
                          "d]"))
        << harness::escape_bytes(door.raw());
    door.send_raw("e\r");
    ASSERT_TRUE(door.wait_for_raw("[line e]")) << harness::escape_bytes(door.raw());
    EXPECT_EQ(door.raw().find("[line ]"), std::string::npos);
    EXPECT_EQ(door.wait_exit(), 0);
}

TEST(DoorSession, PagingPromptsAndNonstop) {
    GameDir dir;
    std::string file;
    for (int i = 1; i <= 50; i++) file += "line " + std::to_string(i) + "\r\n";
    dir.write("LONG.TXT", file);
    Session door(dir, Door(dir, "display long.txt\nputs end\n", Link::Socket));
    const std::string prompt = "<N>onstop or <ENTER> for more? ";
    ASSERT_TRUE(door.wait_for_raw(prompt));
    EXPECT_NE(door.raw().find("line 22\n\r" + prompt), std::string::npos);
    EXPECT_EQ(door.raw().find("line 23"), std::string::npos);
    door.type("n");
    ASSERT_TRUE(door.wait_for_raw("end"));
    // The prompt is wiped and never comes back after "n".
    EXPECT_NE(door.raw().find(prompt + "\r" + std::string(31, ' ') + "\rline 23"),
              std::string::npos);
    EXPECT_EQ(door.raw().find(prompt, door.raw().find(prompt) + 1), std::string::npos);
    EXPECT_EQ(door.wait_exit(), 0);
}

TEST(DoorSession, BreakableFileStops) {
    GameDir dir;
    std::string file;
    for (int i = 1; i <= 50; i++) file += "row " + std::to_string(i) + "\n";
    dir.write("LONG.TXT", file);
    Session door(dir, Door(dir, "breakable LONG.TXT\nputs end\n", Link::Socket));
    const std::string prompt = "<S>top, <N>onstop or <ENTER> for more? ";
    ASSERT_TRUE(door.wait_for_raw(prompt));
    door.type("\r");
    ASSERT_TRUE(door.wait_for_raw("row 44\n\r" + prompt));
    door.type("s");
    ASSERT_TRUE(door.wait_for_raw("end"));
    EXPECT_EQ(door.raw().find("row 45"), std::string::npos);
    EXPECT_NE(door.raw().find("\r" + std::string(39, ' ') + "\rend"), std::string::npos);
    EXPECT_EQ(door.wait_exit(), 0);
}

TEST(DoorSession, TimeLimitEndsTheCall) {
    GameDir dir;
    Caller caller;
    caller.minutes = 2;
    Session door(dir, Door(dir, "puts ready\ngetch\nputs never\n", Link::Socket, caller));
    ASSERT_TRUE(door.wait_for("ready"));
    door.advance_clock(121);
    ASSERT_TRUE(door.wait_for("Sorry, your time has expired!")) << door.describe();
    EXPECT_NE(door.raw().find("\x1b[0;1;33;40m\n\rSorry, your time has expired!\n\r"),
              std::string::npos);
    EXPECT_EQ(door.wait_exit(), 0);
    EXPECT_TRUE(dir.exists("EXITED"));
    EXPECT_EQ(door.raw().find("never"), std::string::npos);
}

TEST(DoorSession, NoTimeLeftFromTheDropFile) {
    GameDir dir;
    Caller caller;
    caller.minutes = 0;
    Session door(dir, Door(dir, "getch\n", Link::Socket, caller));
    ASSERT_TRUE(door.wait_for("Sorry, your time has expired!")) << door.describe();
    EXPECT_EQ(door.wait_exit(), 0);
}

TEST(DoorSession, ThreeSilentMinutesEndTheCall) {
    GameDir dir;
    Session door(dir, Door(dir, "puts ready\ngetch\n", Link::Socket));
    ASSERT_TRUE(door.wait_for("ready"));
    door.advance_clock(61);
    door.advance_clock(61);
    EXPECT_EQ(door.raw().find("expired"), std::string::npos);
    door.advance_clock(61);
    ASSERT_TRUE(door.wait_for("Keyboard input time has expired!")) << door.describe();
    EXPECT_EQ(door.wait_exit(), 0);
    EXPECT_TRUE(dir.exists("EXITED"));
}

TEST(DoorSession, TimeOnCountsAcrossTheClock) {
    GameDir dir;
    Session door(dir, Door(dir, "getch\ntimeon\ntimeleft\n", Link::Socket));
    door.advance_clock(125);
    door.type("x");
    ASSERT_TRUE(door.wait_for_raw("[timeon 2]\n\r[timeleft 58]"))
        << harness::escape_bytes(door.raw());
    EXPECT_EQ(door.wait_exit(), 0);
}

TEST(DoorSession, CarrierLossEndsWithTheExitHandlers) {
    struct {
        const char* name;
        Link link;
        int how;  // 0: the caller hangs up, else the signal the BBS sends
    } cases[] = {{"stdio hang-up", Link::Stdio, 0},
                 {"socket closed", Link::Socket, 0},
                 {"telnet closed", Link::Telnet, 0},
                 {"SIGHUP", Link::Stdio, SIGHUP},
                 {"SIGTERM", Link::Socket, SIGTERM}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameDir dir;
        Session door(dir, Door(dir, "puts ready\ngetch\nputs never\n", c.link));
        ASSERT_TRUE(door.wait_for("ready"));
        if (c.how)
            door.send_signal(c.how);
        else
            door.hangup();
        EXPECT_EQ(door.wait_exit(), 0);
        EXPECT_TRUE(dir.exists("EXITED"));
    }
}

// The sysop watches a remote caller at the console: status rows, time keys, chat and the
// quit key, end to end through a real terminal on each side.
TEST(DoorSession, SysopConsoleWatchesARemoteCaller) {
    GameDir dir;
    Caller caller;
    caller.name = "Ada Stone";
    Options o = Door(dir, "puts hello there\ngetch\nputs got it\ngetch\n", Link::Socket, caller);
    o.console = true;
    Session door(dir, o);
    ASSERT_TRUE(door.wait_for("hello there"));
    ASSERT_TRUE(door.wait_for_console("Time Left:  60")) << door.describe();
    EXPECT_NE(door.console().row(1).find("hello there"), std::string::npos);
    EXPECT_NE(door.console().row(24).find("Ada Stone"), std::string::npos);
    EXPECT_NE(door.console().row(25).find("(38400)"), std::string::npos);

    door.console_key(harness::Key::F7);
    ASSERT_TRUE(door.wait_for_console("Time Left:  65")) << door.describe();
    door.console_key(harness::Key::Home);
    ASSERT_TRUE(door.wait_for_console("[F10] Chat Mode")) << door.describe();
    door.console_key(harness::Key::Home);
    ASSERT_TRUE(door.wait_for_console("[HOME] For Help"));
    // None of the sysop's keys reached the game; the caller's screen never showed them.
    EXPECT_EQ(door.raw().find("[key"), std::string::npos);
    EXPECT_EQ(door.screen().text().find("F10"), std::string::npos);

    door.console_key(harness::Key::F10);
    ASSERT_TRUE(door.wait_for(" Chat Mode ")) << door.describe();
    door.console_type("hi caller");
    ASSERT_TRUE(door.wait_for("hi caller"));
    door.type("hi sysop");
    ASSERT_TRUE(door.wait_for_console("hi sysop"));
    door.console_key(harness::Key::Escape);
    // The caller's screen comes back as it was before the chat.
    ASSERT_TRUE(
        door.wait_until([&] { return door.screen().text().find("Chat Mode") == std::string::npos; },
                        "the chat to end"))
        << door.describe();
    EXPECT_NE(door.screen().row(1).find("hello there"), std::string::npos);

    door.type("x");
    ASSERT_TRUE(door.wait_for("got it"));
    door.console_key(harness::Key::F9);
    EXPECT_EQ(door.wait_exit(), 0);
    EXPECT_TRUE(dir.exists("EXITED"));
}
