// The game as installed: each test program lays the build out in a scratch root with
// `cmake --install` (DESTDIR), as a package is built, and runs the installed programs
// from there: the layout, a town made by the installed new-town command and a caller who
// plays into it with the installed door.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "tests/game/steps.h"
#include "tests/harness/board_recipes.h"
#include "tests/harness/gamedir.h"
#include "tests/harness/listener.h"
#include "tests/harness/session.h"
#include "tests/harness/shell.h"
#include "tests/install/units.h"

namespace {

namespace fs = std::filesystem;
using harness::GameDir;

using harness::Ran;
using harness::ReadFile;
using harness::Shell;
using harness::ShellQuoted;

class Installed : public testing::Test {
   protected:
    static void SetUpTestSuite() {
        root_ = std::make_unique<GameDir>();
        fs::remove(root_->file("MAINT.DAT"));
        Ran install =
            Shell("DESTDIR=" + ShellQuoted(root_->path()) + " " + ShellQuoted(CMAKE_COMMAND) +
                  " --install " + ShellQuoted(FELLGARD_BUILD_DIR));
        ASSERT_EQ(install.code, 0) << install.out << install.errors;
    }
    static void TearDownTestSuite() { root_.reset(); }

    // A path of the installed system, inside the scratch root.
    static fs::path At(const std::string& installed) { return root_->path() + installed; }
    static std::string Program(const std::string& name) {
        return At(std::string(FELLGARD_GAMES_FULL_DIR) + "/" + name).string();
    }
    static Ran NewTown(const std::string& arguments) {
        return Shell(ShellQuoted(Program("fellgard-newtown")) + " " + arguments);
    }

    static std::unique_ptr<GameDir> root_;
};

std::unique_ptr<GameDir> Installed::root_;

const char* const kPrograms[] = {"dmk2",    "dmkinit",  "dmkupkeep", "dmkstatus",       "bestiary",
                                 "arsenal", "grimoire", "lodgings",  "fellgard-newtown"};

std::set<std::string> Names(const fs::path& dir) {
    std::set<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, error))
        names.insert(entry.path().filename().string());
    return names;
}

TEST_F(Installed, LaysTheGameOutAsDebianKeepsGames) {
    // The sysop's programs and nothing else (no builders of worlds, no benchmarks).
    const fs::path games = At(FELLGARD_GAMES_FULL_DIR);
    EXPECT_EQ(Names(games), std::set<std::string>(std::begin(kPrograms), std::end(kPrograms)));
    for (const char* program : kPrograms) {
        SCOPED_TRACE(program);
        EXPECT_EQ(access(Program(program).c_str(), X_OK), 0);
    }
    // The world as the build made it, file for file, writable by nobody but its owner.
    const fs::path world = At(std::string(FELLGARD_DATA_FULL_DIR) + "/world");
    const fs::path built = fs::path(FELLGARD_BUILD_DIR) / "world";
    EXPECT_EQ(Names(world), Names(built));
    for (const std::string& name : Names(built)) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ReadFile(world / name), ReadFile(built / name));
        struct stat st {};
        ASSERT_EQ(stat((world / name).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0644u);
    }
    // A manual page for each program, and the sysop's documents.
    std::set<std::string> pages;
    for (const char* program : kPrograms) pages.insert(std::string(program) + ".6");
    EXPECT_EQ(Names(At(FELLGARD_MAN_FULL_DIR "/man6")), pages);
    EXPECT_TRUE(fs::exists(At(FELLGARD_DOC_FULL_DIR "/README.md")));
    EXPECT_TRUE(fs::exists(At(FELLGARD_DOC_FULL_DIR "/world.md")));
    EXPECT_TRUE(fs::exists(At(FELLGARD_DOC_FULL_DIR "/boards/README.md")));
    // The system's town: its directory for the package to carry, empty.
    EXPECT_TRUE(fs::is_directory(At(FELLGARD_STATE_DIR)));
    EXPECT_TRUE(fs::is_empty(At(FELLGARD_STATE_DIR)));
}

// From the installed command to a caller in the town: the installed upkeep keeps the new
// town, and the installed door plays a new warrior into it with the configuration the
// command wrote.
TEST_F(Installed, NewTownMakesATownACallerPlaysInto) {
    GameDir dir;
    Ran made = NewTown(ShellQuoted(dir.path()));
    ASSERT_EQ(made.code, 0) << made.errors;
    EXPECT_EQ(made.errors, "");
    EXPECT_NE(made.out.find("cd " + dir.path() + " && dmk2 DOOR.CFG LOCAL"), std::string::npos)
        << made.out;
    for (const std::string& name : Names(fs::path(FELLGARD_BUILD_DIR) / "world")) {
        SCOPED_TRACE(name);
        EXPECT_EQ(dir.read(name), ReadFile(fs::path(FELLGARD_BUILD_DIR) / "world" / name));
    }
    EXPECT_EQ(dir.read("PEOPLE.DAT").size(), 5 * sizeof(play));
    EXPECT_EQ(dir.read("DOOR.CFG"), "GAP\n" + dir.path() + "\nFellgard\nSysop\n0\n");

    Ran upkeep = Shell(ShellQuoted(Program("dmkupkeep")) + " " + ShellQuoted(dir.path()));
    EXPECT_EQ(upkeep.code, 0) << upkeep.errors;
    EXPECT_EQ(upkeep.out.substr(0, std::strlen(UPKEEP_SHOWN)), UPKEEP_SHOWN);

    dir.write_door_sys();
    harness::Options options;
    options.program = Program("dmk2");
    options.args = {"DOOR.CFG"};
    harness::Session door(dir, options);
    STEP(door, "<move along>", " ");
    STEP(door, "[Q]uit back to BBS.", "E");
    STEP(door, "What would you like to be called ->", "Installa\r");
    STEP(door, "You want to be known as", "Y");
    STEP(door, "Good hunting.", " ");
    STEP(door, "Fellgard happenings", " ");
    STEP(door, "Your command", "Q");
    STEP(door, "what is your decision? (Y/N)", "Y");
    STEP(door, "Do you wish to download your player? [Y/N]", "N");  // the world's EXPORT script
    STEP(door, "you alone control your destiny!", " ");
    EXPECT_EQ(door.wait_exit(), 0) << door.describe();
    EXPECT_NE(dir.read("PEOPLE.DAT").find("Installa"), std::string::npos);
}

// A town that is there (its roster in any letter case) is never touched: the command
// says so and ends with its own code, writing nothing.
TEST_F(Installed, NewTownLeavesATownThatIsThereAlone) {
    for (const char* roster : {"PEOPLE.DAT", "people.dat"}) {
        SCOPED_TRACE(roster);
        GameDir dir;
        dir.write(roster, "the town of before");
        const std::set<std::string> before = Names(dir.path());
        Ran refused = NewTown(ShellQuoted(dir.path()) + " --sysop=Someone");
        EXPECT_EQ(refused.code, 4);
        EXPECT_EQ(refused.out, "");
        EXPECT_EQ(refused.errors, "fellgard-newtown: " + dir.file(roster) +
                                      ": a town is there already; it is left as it is\n");
        EXPECT_EQ(Names(dir.path()), before);
        EXPECT_EQ(dir.read(roster), "the town of before");
    }
}

// The sysop's own lists and configuration in the directory are kept (in whatever letter
// case they are named); the switches make the configuration of a new one.
TEST_F(Installed, NewTownKeepsTheSysopsFilesAndConfiguresForHisBoard) {
    GameDir prepared;
    prepared.write("enemy.lst", "the sysop's monsters");
    prepared.write("door.cfg", "DOOR32\n/bbs/node1\nHis Board\nHim\n0\n");
    Ran made = NewTown(ShellQuoted(prepared.path()));
    ASSERT_EQ(made.code, 0) << made.errors;
    EXPECT_EQ(prepared.read("enemy.lst"), "the sysop's monsters");
    EXPECT_FALSE(prepared.exists("ENEMY.LST"));
    EXPECT_EQ(prepared.read("door.cfg"), "DOOR32\n/bbs/node1\nHis Board\nHim\n0\n");
    EXPECT_FALSE(prepared.exists("DOOR.CFG"));
    EXPECT_TRUE(prepared.exists("WEAPON.LST"));
    EXPECT_TRUE(prepared.exists("PEOPLE.DAT"));
    EXPECT_NE(made.out.find("kept the files that were there: enemy.lst"), std::string::npos)
        << made.out;

    GameDir fresh;
    const std::string town = fresh.file("town");
    made = NewTown("--type=door32 --drop-dir=/bbs/temp1 '--bbs=The Lantern' '--sysop=Ann Ode' " +
                   ShellQuoted(town));
    ASSERT_EQ(made.code, 0) << made.errors;
    EXPECT_EQ(fresh.read("town/DOOR.CFG"), "DOOR32\n/bbs/temp1\nThe Lantern\nAnn Ode\n0\n");

    // A configuration the door could not read is a wrong command, and nothing is made.
    const std::string other = ShellQuoted(fresh.file("other"));
    for (const std::string& wrong :
         {"--type=FIDO " + other, "--sysop= " + other, "'--bbs=two\nlines' " + other,
          "--frobnicate " + other, other + " " + ShellQuoted(town), std::string()}) {
        SCOPED_TRACE(wrong);
        Ran refused = NewTown(wrong);
        EXPECT_EQ(refused.code, 2);
        EXPECT_EQ(refused.errors.substr(0, 24), "usage: fellgard-newtown ");
        EXPECT_FALSE(fresh.exists("other"));
    }
}

// In a directory shared by the game's group (set-group-ID, as the package makes the
// system's town), the town's files stay writable by the group whatever the umask of the
// user who makes or plays it, so every node's user can play in it: those the new-town
// command copies, and those the upkeep and the door make later. Elsewhere the user's
// umask is kept.
TEST_F(Installed, ATownInAGroupsDirectoryStaysWritableByTheGroup) {
    struct Umask {
        mode_t before = umask(022);
        ~Umask() { umask(before); }
    } strict;
    for (bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "shared by the group" : "a user's own");
        GameDir dir;
        if (shared) {
            ASSERT_EQ(chmod(dir.path().c_str(), 02775), 0);
        }
        Ran made = NewTown(ShellQuoted(dir.path()));
        ASSERT_EQ(made.code, 0) << made.errors;
        dir.remove("MAINT.DAT");  // the test's own: the upkeep makes its file itself
        ASSERT_EQ(Shell(ShellQuoted(Program("dmkupkeep")) + " " + ShellQuoted(dir.path())).code, 0);
        dir.write_door_sys();
        harness::Options options;
        options.program = Program("dmk2");
        options.args = {"DOOR.CFG"};
        {
            harness::Session door(dir, options);
            ASSERT_NO_FATAL_FAILURE(harness::MoveAlong(door));
            ASSERT_NO_FATAL_FAILURE(harness::EnterAsNewWarrior(door, "Umbra\r"));
            door.hangup();
            EXPECT_EQ(door.wait_exit(), 0) << door.describe();
        }
        ASSERT_TRUE(dir.exists("HMOVE.DAT"));  // made by the door
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir.path())) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with(".") || name == "DOOR.SYS") continue;  // not the game's
            SCOPED_TRACE(name);
            const fs::perms group = entry.status().permissions() & fs::perms::group_write;
            if (shared) {
                EXPECT_EQ(group, fs::perms::group_write);
            } else if (name == "HMOVE.DAT") {
                EXPECT_EQ(group, fs::perms::none);
            }
        }
    }
}

// The systemd units as installed, each checked by systemd-analyze.
TEST_F(Installed, SystemdUnitsVerify) {
    if (Shell("command -v systemd-analyze").code != 0)
        GTEST_SKIP() << "systemd-analyze is not installed";
    GameDir checked;
    Ran verify =
        VerifyUnits(root_->path(), FELLGARD_UNIT_FULL_DIR,
                    {FELLGARD_GAMES_FULL_DIR, FELLGARD_STATE_DIR}, FELLGARD_MAN_FULL_DIR, checked);
    EXPECT_EQ(verify.code, 0);
    EXPECT_EQ(verify.out + verify.errors, "");
    // The services run the installed programs in the system's town.
    EXPECT_NE(checked.read("fellgard-listener.service")
                  .find("\nWorkingDirectory=" + root_->path() + FELLGARD_STATE_DIR + "\n"),
              std::string::npos);
    EXPECT_NE(checked.read("fellgard-listener.service")
                  .find("\nExecStart=" + Program("dmk2") + " --listen "),
              std::string::npos);
    EXPECT_NE(checked.read("fellgard-upkeep.service")
                  .find("\nExecStart=" + Program("dmkupkeep") + " " + root_->path() +
                        FELLGARD_STATE_DIR + "\n"),
              std::string::npos);
}

// The value of the unit's `key=` line ("" without one).
std::string UnitValue(const std::string& unit, const std::string& key) {
    std::istringstream lines(unit);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    return "";
}

// The listener's service runs its command line in the system's town: run as the unit
// says (its default address moved to a free port of this machine) in a town the installed
// command made, it takes a caller into the game and lets him go, and stops cleanly.
TEST_F(Installed, ListenerUnitsCommandTakesACallerIntoTheTown) {
    GameDir town;
    ASSERT_EQ(NewTown(ShellQuoted(town.path())).code, 0);
    const std::string unit = ReadFile(At(FELLGARD_UNIT_FULL_DIR "/fellgard-listener.service"));
    std::string command = UnitValue(unit, "ExecStart");
    const std::string environment = UnitValue(unit, "Environment");
    const std::string nodes = environment.substr(environment.find("FELLGARD_NODES=") + 15);
    command = std::regex_replace(command, std::regex(R"(\$\{FELLGARD_LISTEN\})"), "127.0.0.1:0");
    command = std::regex_replace(command, std::regex(R"(\$\{FELLGARD_NODES\})"), nodes);
    ASSERT_EQ(command.rfind(std::string(FELLGARD_GAMES_FULL_DIR) + "/dmk2 --listen ", 0), 0u)
        << command;
    command = root_->path() + command;
    ASSERT_EQ(UnitValue(unit, "WorkingDirectory"), FELLGARD_STATE_DIR);

    harness::ListenerProcess listener("cd " + ShellQuoted(town.path()) + " && exec " + command);
    ASSERT_NE(listener.port(), 0) << listener.log();
    EXPECT_NE(listener.log().find(" with " + nodes + " node(s)."), std::string::npos)
        << listener.log();
    harness::TelnetCaller caller(listener.port());
    ASSERT_TRUE(caller.wait_for("Please enter your name: "));
    caller.type("Listena\r\n");
    ASSERT_TRUE(caller.wait_for("<move along>"));
    caller.hangup();
    EXPECT_TRUE(listener.wait_for_log("Node 1: ended (exit code 0)."));
    EXPECT_EQ(listener.stop(), 0) << listener.log();
    EXPECT_TRUE(listener.wait_for_log("Listener stopped."));
}

}  // namespace
