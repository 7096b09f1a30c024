// The ways a call ends with an error code, with the real dmk2 on the default world: each
// leaves exactly one line in the sysop's log that says when, on which node, while doing
// what, and why; and a ranking that cannot be written costs neither the warrior's last
// changes nor his leaving the town.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "game/store/log.h"
#include "game/store/records.h"
#include "game/store/roster.h"
#include "tests/game/steps.h"
#include "tests/harness/gamedir.h"
#include "tests/harness/session.h"

namespace {

using harness::GameDir;
using harness::Session;

constexpr int kNode = 4;

// Adds a warrior to the roster, last seen yesterday; `player` is the caller's user name.
void AddWarrior(const GameDir& dir, const char* player, const char* name) {
    std::string roster = dir.read("PEOPLE.DAT");
    play warrior{};
    NewWarrior(warrior, static_cast<int>(roster.size() / sizeof(play)), player, name, "Elsewhere");
    DateDaysAgo(warrior, 1);
    roster.append(reinterpret_cast<const char*>(&warrior), sizeof warrior);
    dir.write("PEOPLE.DAT", roster);
}

// How the board starts the door for the caller.
struct Start {
    harness::Caller caller;
    harness::Link link = harness::Link::Stdio;
    harness::DoorConfig config;
};

std::unique_ptr<Session> Call(const GameDir& dir, Start start = {}) {
    start.caller.node = kNode;
    dir.write_door_sys(start.caller);
    harness::Options options;
    options.program = harness::dmk2_program();
    options.args = {dir.write_config(start.config)};
    options.link = start.link;
    options.ansi = start.caller.ansi;
    return std::make_unique<Session>(dir, options);
}

// The log's lines without their date and time, which must lead every line.
std::vector<std::string> LogLines(const GameDir& dir) {
    std::vector<std::string> lines;
    if (!dir.exists(LOG_FILE)) return lines;
    static const std::regex line("(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d )?([^\n]*)\n");
    std::string text = dir.read(LOG_FILE);
    for (std::sregex_iterator at(text.begin(), text.end(), line), end; at != end; ++at)
        lines.push_back((*at)[1].matched ? (*at)[2].str() : "untimed: " + (*at)[2].str());
    return lines;
}

struct Step {
    const char* text;
    const char* keys;
};

struct ExitCase {
    const char* what;
    std::function<void(const GameDir&, Start&)> prepare;
    std::vector<Step> steps;
    int code;
    std::string line;    // the log line after its date and time
    std::string output;  // what the program must have written on its own output, if anything
};

TEST(ErrorExits, EachLeavesOneLineInTheLog) {
    auto none = [](const GameDir&, Start&) {};
    const std::vector<ExitCase> cases = {
        {"drop file missing",
         [](const GameDir&, Start& start) { start.config.drop_dir = "./none"; },
         {},
         1,
         "node - door start-up: exit 1: ERROR: ./none/DOOR.SYS not found!",
         ""},
        {"local logon without a terminal",
         [](const GameDir&, Start& start) {
             start.caller.port = 0;
             start.link = harness::Link::Socket;  // standard input is /dev/null
         },
         {},
         1,
         "node - door start-up: exit 1: ERROR: Local logon without a terminal on standard input!",
         "\xfe ERROR: Local logon without a terminal on standard input!\a\a\n"},
        {"roster missing",
         [](const GameDir& dir, Start&) { dir.remove("PEOPLE.DAT"); },
         {},
         5,
         "node 4 start-up: exit 5: PEOPLE.DAT: No such file or directory",
         ""},
        {"no ANSI",
         [](const GameDir&, Start& start) { start.caller.ansi = false; },
         {{"Hit any key to return to BBS.", " "}},
         2,
         "node 4 start-up: exit 2: the caller's terminal has no ANSI",
         ""},
        {"quit at the welcome menu",
         none,
         {{"<move along>", " "}, {"[Q]uit back to BBS.", "Q"}},
         2,
         "node 4 welcome menu: exit 2: the caller quit at the welcome menu",
         ""},
        {"level names missing",
         [](const GameDir& dir, Start&) { dir.remove("LEVEL.LST"); },
         {},
         3,
         "node 4 start-up: exit 3: LEVEL.LST: No such file or directory",
         ""},
        {"town full",
         [](const GameDir& dir, Start&) {
             for (int i = 5; i < ROSTER_MAX; i++) {
                 std::string name = "W" + std::to_string(i);
                 AddWarrior(dir, name.c_str(), name.c_str());
             }
         },
         {{"<move along>", " "},
          {"[Q]uit back to BBS.", "E"},
          {"What would you like to be called ->", "Latecomer\r"},
          {"Sorry the town is full.", " "}},
         1,
         "node 4 welcome menu: exit 1: PEOPLE.DAT: the town is full",
         ""},
        {"broken menu file",
         [](const GameDir& dir, Start&) {
             AddWarrior(dir, "Test Caller", "Brakka");
             dir.write("QUIT1.BBS", "Broken @12x\r\n");
         },
         {{"<move along>", " "},
          {"[Q]uit back to BBS.", "E"},
          {"Fellgard happenings", " "},
          {"Your command Brakka?", "Q"}},
         2,
         "node 4 Quiting: exit 2: QUIT1.BBS: a colour code is broken",
         ""},
    };
    for (const ExitCase& c : cases) {
        SCOPED_TRACE(c.what);
        GameDir dir;
        ASSERT_TRUE(harness::MakeDefaultTown(dir));
        Start start;
        c.prepare(dir, start);
        auto door = Call(dir, start);
        for (const Step& step : c.steps) STEP(*door, step.text, step.keys);
        EXPECT_EQ(door->wait_exit(), c.code) << door->describe();
        if (!c.output.empty()) {
            EXPECT_NE(door->output().find(c.output), std::string::npos) << door->describe();
        }
        EXPECT_EQ(LogLines(dir), std::vector<std::string>{c.line});
    }
}

TEST(ErrorExits, ARankingThatCannotBeWrittenCostsNothingElse) {
    GameDir dir;
    ASSERT_TRUE(harness::MakeDefaultTown(dir));
    AddWarrior(dir, "Test Caller", "Brakka");
    dir.remove("RANK.ANS");
    ASSERT_TRUE(std::filesystem::create_directory(dir.file("RANK.ANS")));
    auto door = Call(dir);
    ENTER_TOWN(*door);
    ASSERT_TRUE(door->wait_for("Your command Brakka?")) << door->describe();
    EXPECT_TRUE(dir.exists("5.MUL"));
    // Quitting writes the record at "Quiting"; only the exit handler writes him back in
    // town. The caller sees the farewell as always.
    door->type("Q");
    STEP(*door, "what is your decision? (Y/N)", "Y");
    STEP(*door, "you alone control your destiny!", " ");
    ASSERT_TRUE(door->wait_for("Returning to Harness BBS BBS...")) << door->describe();
    EXPECT_EQ(door->wait_exit(), 3) << door->describe();
    std::string roster = dir.read("PEOPLE.DAT");
    ASSERT_EQ(roster.size(), 6 * sizeof(play));
    play brakka{};
    memcpy(&brakka, roster.data() + 5 * sizeof(play), sizeof brakka);
    EXPECT_STREQ(brakka.name, "Brakka");
    EXPECT_STREQ(brakka.where, "Town Proper");
    EXPECT_EQ(+brakka.fights, 15);  // the day's reset, saved
    EXPECT_FALSE(dir.exists("5.MUL"));
    EXPECT_EQ(LogLines(dir),
              std::vector<std::string>{"node 4 ranking: exit 3: RANK.ANS: Is a directory"});
}

}  // namespace
