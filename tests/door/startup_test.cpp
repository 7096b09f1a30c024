// Door start-up: the command line, the configuration file, the choice of the caller's
// line, and whole start-ups of a door program as a BBS runs it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "door/dropfile.h"
#include "door/startoptions.h"
#include "tests/harness/gamedir.h"
#include "tests/harness/session.h"

namespace {

// One row of the switch table: when error is empty the parse must succeed and both positional and
// summary must match; otherwise only the failure and its exact message are checked.
struct OptionCase {
    std::vector<std::string> argv;  // after the program name
    std::vector<std::string> positional;
    std::string error;    // the whole message text, or empty
    std::string summary;  // socket,telnet,tty,device,console,node,logon,charset
};

// Joins eight option fields, in the order noted on OptionCase::summary, so each case compares them
// as one string. For example, defaults give "-1,0,0,,0,-1,0,1": socket -1, no telnet, no tty, an
// empty device (hence the double comma), no console, node -1, no logon and charset 1.
std::string Summary(const StartOptions& o) {
    return std::to_string(o.socket_fd) + "," + std::to_string(o.telnet) + "," +
           std::to_string(o.tty) + "," + o.device + "," + std::to_string(o.console) + "," +
           std::to_string(o.node) + "," + std::to_string(o.logon) + "," +
           std::to_string(static_cast<int>(o.charset));
}

TEST(StartOptionsTest, SwitchesAreTakenOutWhereverTheyStand) {
    // Switches may come before, between or after the positional arguments, which keep their order.
    // --device alone sets tty as well; charset names match only in lower case; --socket=-1,
    // --node=40000 and empty values are rejected; an escape byte in an unknown switch is dropped
    // from the echoed message.
    const std::vector<OptionCase> cases = {
        {{"door.cfg"}, {"door.cfg"}, "", "-1,0,0,,0,-1,0,1"},
        {{"--socket=5", "door.cfg", "--telnet", "local", "--node=3", "--logon", "--console"},
         {"door.cfg", "local"},
         "",
         "5,1,0,,1,3,1,1"},
        {{"door.cfg", "--device=/dev/ttyUSB0", "7"},
         {"door.cfg", "7"},
         "",
         "-1,0,1,/dev/ttyUSB0,0,-1,0,1"},
        {{"door.cfg", "--tty"}, {"door.cfg"}, "", "-1,0,1,,0,-1,0,1"},
        {{"--charset=utf8", "door.cfg"}, {"door.cfg"}, "", "-1,0,0,,0,-1,0,2"},
        {{"--charset=auto", "door.cfg"}, {"door.cfg"}, "", "-1,0,0,,0,-1,0,3"},
        {{"--charset=cp437", "door.cfg"}, {"door.cfg"}, "", "-1,0,0,,0,-1,0,1"},
        {{"--charset=UTF-8"}, {}, "ERROR: Invalid value in option --charset=UTF-8!", ""},
        {{"--sockets=5"}, {}, "ERROR: Unknown option --sockets=5!", ""},
        {{"--socket=x"}, {}, "ERROR: Invalid value in option --socket=x!", ""},
        {{"--socket=-1"}, {}, "ERROR: Invalid value in option --socket=-1!", ""},
        {{"--node=40000"}, {}, "ERROR: Invalid value in option --node=40000!", ""},
        {{"--node="}, {}, "ERROR: Invalid value in option --node=!", ""},
        {{"--device="}, {}, "ERROR: Invalid value in option --device=!", ""},
        {{"--x\x1b[2J"}, {}, "ERROR: Unknown option --x[2J!", ""},
    };
    for (const OptionCase& c : cases) {
        // Slot zero holds a program name for the parser to skip; the strings live in c.argv for
        // the whole call, so the pointers stay valid.
        std::vector<char*> argv = {const_cast<char*>("dmk2")};
        for (const std::string& a : c.argv) argv.push_back(const_cast<char*>(a.c_str()));
        StartOptions o;
        StartupMessage error;
        bool ok = ParseStartOptions(static_cast<int>(argv.size()), argv.data(), o, error);
        std::string label = c.argv.empty() ? "" : c.argv[0];
        EXPECT_EQ(ok, c.error.empty()) << label;
        EXPECT_EQ(error.text, c.error) << label;
        // After a failed parse only the message is checked, not the partly filled options.
        if (!ok) continue;
        // A successful parse leaves no message ending behind.
        EXPECT_EQ(error.ending, "") << label;
        EXPECT_EQ(o.positional, c.positional) << label;
        EXPECT_EQ(Summary(o), c.summary) << label;
    }
}

TEST(StartOptionsTest, SecondArgumentIsLocalOrAnInterruptLine) {
    // With one positional the IRQ is 0; "LoCaL" matches local in any case and also gives IRQ 0;
    // numbers pass through as written, 16 and -1 included, for later code to judge; a word such as
    // "com" gives 0.
    const std::vector<std::pair<std::vector<std::string>, int32_t>> cases = {
        {{"door.cfg"}, 0},        {{"door.cfg", "LoCaL"}, 0}, {{"door.cfg", "5"}, 5},
        {{"door.cfg", "16"}, 16}, {{"door.cfg", "-1"}, -1},   {{"door.cfg", "com"}, 0},
    };
    for (const auto& [positional, irq] : cases) {
        StartOptions o;
        o.positional = positional;
        EXPECT_EQ(RequestedIrq(o), irq) << positional.back();
        EXPECT_EQ(WantsLocal(o), positional.back() == "LoCaL") << positional.back();
    }
}

// ChooseLine weighs the switches against the drop file's speed, port, line kind and handle. The
// socketpair supplies a real socket handle and /dev/null an open handle that is not a socket.
TEST(ChooseLineTest, SwitchesAndDropFileDecideTheLine) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    int plain = open("/dev/null", O_RDONLY);
    const std::string sock = std::to_string(pair[0]);
    struct Case {
        const char* name;
        StartOptions options;
        int32_t baud;
        int16_t port;
        DropLine drop;
        int drop_fd;
        LineKind kind;
        int fd;
        std::string device;
        std::string error;
    };
    // Builds default options with one change applied, so each case states only what it sets.
    auto with = [](auto change) {
        StartOptions o;
        change(o);
        return o;
    };
    // A speed of 0 means a local game and yields no line even with --socket. A remote caller with
    // no stated line is on stdio; --socket wins over the drop file's line; --tty with port 2 opens
    // /dev/ttyS1, while port 0 needs --device; a DOOR32 handle is used as given.
    const std::vector<Case> cases = {
        {"local game ignores every switch", with([&](StartOptions& o) { o.socket_fd = pair[0]; }),
         0, 1, DropLine::LOCAL, -1, LineKind::NONE, -1, "", ""},
        {"plain remote caller is on stdio",
         {},
         2400,
         1,
         DropLine::UNSTATED,
         -1,
         LineKind::STDIO,
         -1,
         "",
         ""},
        {"--socket", with([&](StartOptions& o) { o.socket_fd = pair[0]; }), 2400, 1, DropLine::TTY,
         0, LineKind::SOCKET, pair[0], "", ""},
        {"--socket that is no socket", with([&](StartOptions& o) { o.socket_fd = plain; }), 2400, 1,
         DropLine::UNSTATED, -1, LineKind::NONE, -1, "",
         "ERROR: Handle " + std::to_string(plain) + " of --socket is not an open socket!"},
        {"DOOR32 socket",
         {},
         38400,
         0,
         DropLine::SOCKET,
         pair[0],
         LineKind::SOCKET,
         pair[0],
         "",
         ""},
        {"--tty names the port's device", with([](StartOptions& o) { o.tty = true; }), 2400, 2,
         DropLine::UNSTATED, -1, LineKind::TTY, -1, "/dev/ttyS1", ""},
        {"--tty without a port", with([](StartOptions& o) { o.tty = true; }), 2400, 0,
         DropLine::UNSTATED, -1, LineKind::NONE, -1, "",
         "ERROR: No serial port to open; name it with --device=PATH!"},
        {"--device", with([](StartOptions& o) {
             // With a device named, port 0 no longer matters and the drop file's stdio line is
             // overridden.
             o.tty = true;
             o.device = "/dev/ttyUSB1";
         }),
         2400, 0, DropLine::STDIO, -1, LineKind::TTY, -1, "/dev/ttyUSB1", ""},
        {"DOOR32 serial handle", {}, 9600, 0, DropLine::TTY, 7, LineKind::TTY, 7, "", ""},
        {"DOOR32 stdio", {}, 9600, 0, DropLine::STDIO, -1, LineKind::STDIO, -1, "", ""},
    };
    for (const Case& c : cases) {
        LineChoice choice;
        StartupMessage error;
        bool ok = ChooseLine(c.options, c.baud, c.port, c.drop, c.drop_fd, choice, error);
        EXPECT_EQ(ok, c.error.empty()) << c.name;
        EXPECT_EQ(error.text, c.error) << c.name;
        if (!ok) continue;
        EXPECT_EQ(choice.kind, c.kind) << c.name;
        EXPECT_EQ(choice.fd, c.fd) << c.name;
        EXPECT_EQ(choice.device, c.device) << c.name;
    }
    // The handles are closed only after every case, since several cases carry their numbers.
    close(pair[0]);
    close(pair[1]);
    close(plain);
}

// The file is written as door.cfg but asked for as DOOR.CFG, so the name is matched in any case.
// Lines are trimmed, the BBS name is cut to 80 characters ("The " plus 76 B), the speed is read
// from the leading number of "38400 locked", and lines after the fifth are ignored.
TEST(DoorConfigTest, ReadsFiveLinesFoundInAnyCase) {
    harness::GameDir dir;
    dir.write("door.cfg", "  gap \r\n/bbs/node1\r\nThe " + std::string(100, 'B') +
                              "\r\nSam Sysop\r\n38400 locked\r\nmore lines\r\n");
    DoorConfig config;
    StartupMessage error;
    ASSERT_TRUE(ReadDoorConfig(dir.file("DOOR.CFG"), config, error)) << error.text;
    EXPECT_EQ(config.bbs_type, "gap");
    EXPECT_EQ(config.drop_dir, "/bbs/node1");
    EXPECT_EQ(std::string(config.bbs_name), "The " + std::string(76, 'B'));
    EXPECT_EQ(std::string(config.sysop_name), "Sam Sysop");
    EXPECT_EQ(config.locked_baud_rate, 38400);
}

// Four lines are too few. A short file and a missing file give different messages and bell
// endings; the short file's message names it in upper case, while the missing path is shown as
// given.
TEST(DoorConfigTest, MissingOrShortFile) {
    harness::GameDir dir;
    dir.write("short.cfg", "GAP\n/bbs\nBBS\nSysop\n");
    DoorConfig config;
    StartupMessage error;
    EXPECT_FALSE(ReadDoorConfig(dir.file("short.cfg"), config, error));
    EXPECT_EQ(error.text, "Error reading file: " + dir.file("SHORT.CFG") + "!");
    EXPECT_EQ(error.ending, "\n\a\a");
    std::string missing = dir.file("none.cfg");
    EXPECT_FALSE(ReadDoorConfig(missing, config, error));
    EXPECT_EQ(error.text, "ERROR: Unable to open file: " + missing + "!");
    EXPECT_EQ(error.ending, "\a\a\n");
}

// Backslashes become slashes, exactly one separator ends the path, and an empty directory becomes
// "./".
TEST(DoorConfigTest, DropDirectoryEndsInOneSeparator) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/bbs/node1", "/bbs/node1/"},
        {"/bbs/node1/", "/bbs/node1/"},
        {"C:\\BBS\\NODE1\\", "C:/BBS/NODE1/"},
        {"node1\\", "node1/"},
        {"", "./"},
    };
    for (const auto& [configured, expected] : cases)
        EXPECT_EQ(DropDirectory(configured), expected) << configured;
}

// What the door wrote on its terminal, without the carriage returns the terminal adds.
std::string WithoutCr(const std::string& bytes) {
    // Only CR bytes are dropped, so any other stray byte still fails the exact comparison.
    std::string out;
    for (char c : bytes)
        if (c != '\r') out += c;
    return out;
}

// Each bad start-up must exit with code 1 and write only the framed message, without running the
// exit handlers that create EXITED. The unknown switch is reported even though its two-line config
// would be short, and the IRQ error is reached only with DOOR.SYS present and the BBS type given
// in lower case.
TEST(StartupScenarioTest, StartupErrorsAreFramedAndEndWithCodeOne) {
    struct Case {
        std::vector<std::string> args;
        std::string config;  // written to door.cfg when not empty
        bool door_sys;
        std::string text, ending;
    };
    const std::string bells = "\a\a\n";
    const std::vector<Case> cases = {
        {{}, "", false, "ERROR: Config file name not specified on command line!", bells},
        {{"missing.cfg"}, "", false, "ERROR: Unable to open file: missing.cfg!", bells},
        {{"door.cfg"}, "GAP\n.\n", false, "Error reading file: DOOR.CFG!", "\n\a\a"},
        {{"door.cfg"}, "PCBOARD\n.\nBBS\nSysop\n0\n", false, "Invalid BBS type PCBOARD!", bells},
        {{"door.cfg"},
         "GAP\n{DIR}\nBBS\nSysop\n0\n",
         false,
         "ERROR: {DIR}/DOOR.SYS not found!",
         bells},
        // The drop-file directory is shown as every other value: no control characters.
        {{"door.cfg"},
         "GAP\n{DIR}/x\x1b[2J\x07y\nBBS\nSysop\n0\n",
         false,
         "ERROR: {DIR}/x[2Jy/DOOR.SYS not found!",
         bells},
        {{"door.cfg", "16"},
         "gap\n{DIR}\nBBS\nSysop\n0\n",
         true,
         "ERROR: Invalid Nonstandard IRQ!",
         bells},
        {{"door.cfg", "--bogus"}, "GAP\n{DIR}\n", false, "ERROR: Unknown option --bogus!", bells},
    };
    for (const Case& c : cases) {
        harness::GameDir dir;
        // Only the first {DIR} is replaced; no case text holds more than one.
        auto fill = [&](std::string text) {
            size_t at = text.find("{DIR}");
            if (at != std::string::npos) text.replace(at, 5, dir.path());
            return text;
        };
        if (!c.config.empty()) dir.write("door.cfg", fill(c.config));
        if (c.door_sys) dir.write_door_sys();
        harness::Options options = harness::doortest_options(dir, "");
        options.args = c.args;
        harness::Session door(dir, options);
        EXPECT_EQ(door.wait_exit(), 1) << c.text;
        // Every message starts with the same leading byte and a space and is followed by its own
        // ending.
        std::string expected = "\xfe " + fill(c.text) + c.ending;
        // The whole output must equal the message, so extra text of any kind fails the case.
        EXPECT_TRUE(door.wait_until([&] { return WithoutCr(door.raw()) == expected; }, expected))
            << harness::escape_bytes(door.raw());
        EXPECT_FALSE(dir.exists("EXITED")) << c.text;
    }
}

// Runs on the sysop's console with no remote line. A name of blanks asks again one row lower; "
// Zed\x1b Zulu " is trimmed and loses its escape byte, the first word becomes the first name and
// the alias, the speed is 0 and the node comes from --node=4.
TEST(StartupScenarioTest, LocalLogonAsksAgainForAnEmptyName) {
    harness::GameDir dir;
    harness::Options options = harness::doortest_options(dir, "info\ngetch\n");
    options.args = {dir.write_config(), "local", "--node=4"};
    options.link = harness::Link::Local;
    harness::Session door(dir, options);
    ASSERT_TRUE(door.wait_until(
        [&] { return door.console().row(2).find("Please enter your name:") != std::string::npos; },
        "first prompt"))
        << door.describe();
    EXPECT_NE(door.console().row(1).find("Local Logon"), std::string::npos);
    door.console_type("   \r");
    ASSERT_TRUE(door.wait_until(
        [&] { return door.console().row(3).find("Please enter your name:") != std::string::npos; },
        "prompt again"))
        << door.describe();
    // The escape byte sits inside the name, so it must be dropped rather than end the input.
    door.console_type(" Zed\x1b Zulu \r");
    for (const char* line : {"[user Zed Zulu]", "[first Zed]", "[alias Zed Zulu]", "[baud 0]",
                             "[minutes 60]", "[node 4]", "[ansi 1]", "[bbs Harness BBS]"})
        EXPECT_TRUE(door.wait_for_console(line)) << door.describe();
    // The console draws in several writes: wait for the status rows' last text.
    ASSERT_TRUE(door.wait_until(
        [&] { return door.console().row(25).find("Time Left") != std::string::npos; },
        "the status rows"))
        << door.describe();
    EXPECT_NE(door.console().row(24).find("Zed Zulu"), std::string::npos) << door.describe();
    EXPECT_NE(door.console().row(25).find("(LOCAL)"), std::string::npos) << door.describe();
    door.console_type("x");
    EXPECT_EQ(door.wait_exit(), 0);
    EXPECT_TRUE(dir.exists("EXITED"));
}

// The same logon asked over telnet. An empty Enter asks again, and "Ann\x01 Lee  " loses its
// control byte and trailing blanks; the speed 38400 differs from the local logon's 0.
TEST(StartupScenarioTest, LogonOnTheLineAsksTheCallersName) {
    harness::GameDir dir;
    harness::Options options = harness::doortest_options(dir, "info\n");
    options.args = {"--logon", dir.write_config(), "--node=5"};
    options.link = harness::Link::Telnet;
    harness::Session door(dir, options);
    // Counting every prompt on the caller's screen lets the test tell the second prompt from the
    // first.
    auto prompts = [&] {
        std::string text = door.screen().text();
        int count = 0;
        for (size_t at = 0; (at = text.find("Please enter your name:", at)) != std::string::npos;
             at++)
            count++;
        return count;
    };
    ASSERT_TRUE(door.wait_until([&] { return prompts() == 1; }, "first prompt")) << door.describe();
    door.type("\r");
    ASSERT_TRUE(door.wait_until([&] { return prompts() == 2; }, "prompt again")) << door.describe();
    door.type("Ann\x01 Lee  \r");
    for (const char* line : {"[user Ann Lee]", "[first Ann]", "[alias Ann Lee]", "[node 5]",
                             "[baud 38400]", "[minutes 60]"})
        EXPECT_TRUE(door.wait_for(line)) << door.describe();
    EXPECT_EQ(door.wait_exit(), 0);
}

// The locked speed and BBS name come from the config, while user, alias, speed, minutes, node and
// security come from door32.sys; the drop file's own BBS name is not shown.
TEST(StartupScenarioTest, Door32OnStdioWithALockedPort) {
    harness::GameDir dir;
    harness::Options options = harness::doortest_options(dir, "info\n");
    options.args = {dir.write_config({.type = "door32",
                                      .drop_dir = "",
                                      .bbs = "Harness BBS",
                                      .sysop = "Sam",
                                      .locked_speed = 115200})};
    // The checks below tie 2400 to the speed, 30 to security, 45 to minutes and 3 to the node.
    dir.write("door32.sys",
              "2\r\n-1\r\n2400\r\nOwl BBS\r\n7\r\nAnn Lee\r\nOwl\r\n30\r\n45\r\n1\r\n3\r\n");
    harness::Session door(dir, options);
    for (const char* line : {"[user Ann Lee]", "[alias Owl]", "[baud 2400]", "[locked 115200]",
                             "[minutes 45]", "[node 3]", "[security 30]", "[bbs Harness BBS]"})
        EXPECT_TRUE(door.wait_for(line)) << door.describe();
    EXPECT_EQ(door.wait_exit(), 0);
}

// Both queries are followed by one erase per byte sent: three for the first query and four for the
// cursor query. Whether or not an answer comes, the next key the game reads is the typed k (107),
// so nothing of the answer reaches the game.
TEST(StartupScenarioTest, DetectionsReadTheAnswerAndKeepItFromTheGame) {
    for (bool ansi : {true, false}) {
        harness::GameDir dir;
        dir.write_door_sys();
        harness::Options options = harness::doortest_options(dir, "detect\ngetch\n");
        options.args = {dir.write_config()};
        options.link = harness::Link::Socket;
        options.ansi = ansi;
        harness::Session door(dir, options);
        ASSERT_TRUE(door.wait_for(ansi ? "[ansi 1 rip 0]" : "[ansi 0 rip 0]")) << door.describe();
        // Three BS-space-BS groups, one for each byte of the query just sent.
        EXPECT_NE(door.raw().find("\x1b[!\b \b\b \b\b \b"), std::string::npos);
        EXPECT_NE(door.raw().find("\x1b[6n\b \b\b \b\b \b\b \b"), std::string::npos);
        door.type("k");
        EXPECT_TRUE(door.wait_for("[key 107]")) << door.describe();
        EXPECT_EQ(door.wait_exit(), 0);
    }
}

// With queries left unanswered the door is still waiting on detection when the caller hangs up; it
// must end with code 0, run the exit handlers and never reach the next script line.
TEST(StartupScenarioTest, HangUpDuringDetectionEndsWithCodeZero) {
    harness::GameDir dir;
    dir.write_door_sys();
    harness::Options options = harness::doortest_options(dir, "detect\nputs never\n");
    options.args = {dir.write_config()};
    options.link = harness::Link::Socket;
    options.skip_unanswered_queries = false;
    harness::Session door(dir, options);
    ASSERT_TRUE(door.wait_for_raw("\x1b[!")) << door.describe();
    door.hangup();
    EXPECT_EQ(door.wait_exit(), 0);
    EXPECT_TRUE(dir.exists("EXITED"));
    EXPECT_EQ(door.raw().find("never"), std::string::npos);
}

}  // namespace
