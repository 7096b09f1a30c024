// The game as installed: each test program lays the build out in a scratch root with
// `cmake --install` (DESTDIR), as a package is built, and runs the installed programs
// from there: the layout, a town made by the installed new-town command and a caller who
// plays into it with the installed door.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/steps.h"
#include "tests/harness/gamedir.h"
#include "tests/harness/session.h"

namespace {

namespace fs = std::filesystem;
using harness::GameDir;

struct Ran {
    int code;
    std::string out;
    std::string errors;
};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs a shell command line; its output and errors are caught through files in `scratch`.
Ran Shell(const std::string& command, const fs::path& scratch) {
    const fs::path out = scratch / ".out.txt", errors = scratch / ".errors.txt";
    const std::string line =
        command + " </dev/null >'" + out.string() + "' 2>'" + errors.string() + "'";
    int status = std::system(line.c_str());
    Ran run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(errors)};
    fs::remove(out);
    fs::remove(errors);
    return run;
}

std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

class Installed : public testing::Test {
   protected:
    static void SetUpTestSuite() {
        root_ = std::make_unique<GameDir>();
        fs::remove(root_->file("MAINT.DAT"));
        scratch_ = std::make_unique<GameDir>();
        Ran install = Shell("DESTDIR=" + Quoted(root_->path()) + " " + Quoted(CMAKE_COMMAND) +
                                " --install " + Quoted(FELLGARD_BUILD_DIR),
                            scratch_->path());
        ASSERT_EQ(install.code, 0) << install.out << install.errors;
    }
    static void TearDownTestSuite() {
        root_.reset();
        scratch_.reset();
    }

    // A path of the installed system, inside the scratch root.
    static fs::path At(const std::string& installed) { return root_->path() + installed; }
    static std::string Program(const std::string& name) {
        return At(std::string(FELLGARD_GAMES_FULL_DIR) + "/" + name).string();
    }
    static Ran NewTown(const std::string& arguments) {
        return Shell(Quoted(Program("fellgard-newtown")) + " " + arguments, scratch_->path());
    }

    static std::unique_ptr<GameDir> root_;
    static std::unique_ptr<GameDir> scratch_;
};

std::unique_ptr<GameDir> Installed::root_;
std::unique_ptr<GameDir> Installed::scratch_;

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
    Ran made = NewTown(Quoted(dir.path()));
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

    Ran upkeep = Shell(Quoted(Program("dmkupkeep")) + " " + Quoted(dir.path()), dir.path());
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
        Ran refused = NewTown(Quoted(dir.path()) + " --sysop=Someone");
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
    Ran made = NewTown(Quoted(prepared.path()));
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
                   Quoted(town));
    ASSERT_EQ(made.code, 0) << made.errors;
    EXPECT_EQ(fresh.read("town/DOOR.CFG"), "DOOR32\n/bbs/temp1\nThe Lantern\nAnn Ode\n0\n");

    // A configuration the door could not read is a wrong command, and nothing is made.
    const std::string other = Quoted(fresh.file("other"));
    for (const std::string& wrong :
         {"--type=FIDO " + other, "--sysop= " + other, "'--bbs=two\nlines' " + other,
          "--frobnicate " + other, other + " " + Quoted(town), std::string()}) {
        SCOPED_TRACE(wrong);
        Ran refused = NewTown(wrong);
        EXPECT_EQ(refused.code, 2);
        EXPECT_EQ(refused.errors.substr(0, 24), "usage: fellgard-newtown ");
        EXPECT_FALSE(fresh.exists("other"));
    }
}

// In a directory shared by the game's group (set-group-ID, as the package makes the
// system's town), the town's files are writable by the group, so every node's user can
// play in it.
TEST_F(Installed, NewTownInAGroupsDirectoryLeavesFilesTheGroupCanWrite) {
    GameDir shared;
    ASSERT_EQ(chmod(shared.path().c_str(), 02775), 0);
    Ran made =
        Shell("umask 022 && " + Quoted(Program("fellgard-newtown")) + " " + Quoted(shared.path()),
              shared.path());
    ASSERT_EQ(made.code, 0) << made.errors;
    for (const char* name : {"ENEMY.LST", "PEOPLE.DAT", "HAPPEN.DAT", "DOOR.CFG"}) {
        SCOPED_TRACE(name);
        struct stat st {};
        ASSERT_EQ(stat(shared.file(name).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0060, 0060u);
    }
}

// The systemd units as installed, each checked by systemd-analyze. The units name the
// installed programs and the system's town; here those lie in the scratch root, so the
// copies checked have the root put before those paths, and nothing else changed. The
// manual pages they name are looked up in the root too.
TEST_F(Installed, SystemdUnitsVerify) {
    if (Shell("command -v systemd-analyze", scratch_->path()).code != 0)
        GTEST_SKIP() << "systemd-analyze is not installed";
    const char* const units[] = {"fellgard-listener.service", "fellgard-upkeep.service",
                                 "fellgard-upkeep.timer"};
    GameDir checked;
    std::string names;
    for (const char* unit : units) {
        SCOPED_TRACE(unit);
        std::string text = ReadFile(At(FELLGARD_UNIT_FULL_DIR "/" + std::string(unit)));
        ASSERT_FALSE(text.empty());
        for (const std::string path : {FELLGARD_GAMES_FULL_DIR, FELLGARD_STATE_DIR}) {
            text = std::regex_replace(text, std::regex("(^|[= ])" + path + "(?=[/ \n])"),
                                      "$1" + root_->path() + path);
        }
        checked.write(unit, text);
        names += std::string(" ./") + unit;
    }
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
    Ran verify = Shell("cd " + Quoted(checked.path()) +
                           " && MANPATH=" + Quoted(At(FELLGARD_MAN_FULL_DIR).string()) +
                           " systemd-analyze verify" + names,
                       scratch_->path());
    EXPECT_EQ(verify.code, 0);
    EXPECT_EQ(verify.out + verify.errors, "");
}

// The value of the unit's `key=` line ("" without one).
std::string UnitValue(const std::string& unit, const std::string& key) {
    std::istringstream lines(unit);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    return "";
}

// Reads `fd` until `until` has come or the other end closes; a generous limit keeps a
// broken listener from hanging the test. A caller's terminal answers a cursor query.
std::string ReadUntil(int fd, const std::string& until, bool answer_queries = false) {
    std::string got;
    char buffer[512];
    while (got.find(until) == std::string::npos) {
        struct pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 20000) <= 0) break;
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        got.append(buffer, static_cast<size_t>(n));
        if (answer_queries &&
            std::string(buffer, static_cast<size_t>(n)).find("\x1b[6n") != std::string::npos) {
            EXPECT_EQ(write(fd, "\x1b[1;1R", 6), 6);
        }
    }
    return got;
}

// The listener's service runs its command line in the system's town: run as the unit
// says (its default address moved to a free port of this machine) in a town the installed
// command made, it takes a caller into the game and lets him go, and stops cleanly.
TEST_F(Installed, ListenerUnitsCommandTakesACallerIntoTheTown) {
    GameDir town;
    ASSERT_EQ(NewTown(Quoted(town.path())).code, 0);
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

    // The listener is ended on every way out of the test, its nodes with it.
    struct Process {
        pid_t pid = -1;
        ~Process() {
            if (pid <= 0) return;
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    } listener;
    int log[2];
    ASSERT_EQ(pipe(log), 0);
    listener.pid = fork();
    if (listener.pid == 0) {
        dup2(log[1], STDERR_FILENO);
        close(log[0]);
        setenv("FELLGARD_DELAY_SCALE", "0", 1);
        if (chdir(town.path().c_str()) == 0)
            execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), nullptr);
        _exit(127);
    }
    close(log[1]);
    const std::string listening = ReadUntil(log[0], ".\n");
    const size_t at = listening.find("127.0.0.1:");
    ASSERT_NE(at, std::string::npos) << listening;
    EXPECT_NE(listening.find(" with " + nodes + " node(s)."), std::string::npos) << listening;

    int caller = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(atoi(listening.c_str() + at + 10)));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(caller, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string logon = ReadUntil(caller, "Please enter your name: ", true);
    EXPECT_NE(logon.find("Please enter your name: "), std::string::npos) << logon;
    const char name[] = "Listena\r\n";
    EXPECT_EQ(write(caller, name, sizeof name - 1), static_cast<ssize_t>(sizeof name - 1));
    const std::string welcome = ReadUntil(caller, "<move along>", true);
    EXPECT_NE(welcome.find("<move along>"), std::string::npos) << welcome;
    close(caller);
    const std::string ended = ReadUntil(log[0], "Node 1: ended");
    EXPECT_NE(ended.find("Node 1: ended (exit code 0)."), std::string::npos) << ended;

    kill(listener.pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(listener.pid, &status, 0), listener.pid);
    listener.pid = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_NE(ReadUntil(log[0], "Listener stopped.").find("Listener stopped."), std::string::npos);
    close(log[0]);
}

}  // namespace
