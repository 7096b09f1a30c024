// The setup pages for sysops (docs/boards) played as they stand: each page's command line,
// DOOR.CFG and drop file are read from the page itself, its paths moved into a scratch
// town, and a new caller goes through the welcome menu into the town, handed over as the
// page's board hands him over. A page whose recipe no longer plays fails here.
//
// A page marks what is taken with a comment before a fenced block:
//   <!-- recipe NAME: command -->      the command line, run with /bin/sh -c
//   <!-- recipe NAME: file PATH -->    a file the sysop or the board writes at PATH
//   <!-- recipe NAME: env -->          NAME=VALUE lines the board sets for the door
// A block that serves several recipes names them all: <!-- recipe one two: file PATH -->.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/harness/gamedir.h"
#include "tests/harness/session.h"

namespace {

using harness::GameDir;
using harness::Link;
using harness::Options;
using harness::Session;

struct Block {
    std::string kind;  // command, file or env
    std::string argument;
    std::string text;
};

// The blocks of recipe `name` on `page`, in the page's order.
std::vector<Block> RecipeBlocks(const std::string& page, const std::string& name) {
    std::ifstream in(std::string(FELLGARD_SOURCE_DIR) + "/docs/boards/" + page);
    EXPECT_TRUE(in.good()) << "no page " << page;
    const std::regex marker(R"(<!-- recipe ([\w ]+): (\w+) ?(.*?) -->)");
    std::vector<Block> blocks;
    std::string line;
    std::smatch found;
    while (std::getline(in, line)) {
        if (!std::regex_match(line, found, marker)) continue;
        std::istringstream names(found[1]);
        bool ours = false;
        for (std::string one; names >> one;) ours = ours || one == name;
        if (!ours) continue;
        Block block{found[2], found[3], ""};
        EXPECT_TRUE(std::getline(in, line) && line.starts_with("```"))
            << page << ": no fenced block after " << found[0];
        while (std::getline(in, line) && !line.starts_with("```")) block.text += line + "\n";
        blocks.push_back(block);
    }
    return blocks;
}

// The page's paths and placeholders for a board in `dir`. A page shows node 1; the test
// plays node 2, which is no program's default, so a node that does not come from where
// the page says it does shows.
std::string Placed(std::string text, const GameDir& dir) {
    const std::pair<std::string, std::string> places[] = {
        {"/usr/games/dmk2", harness::dmk2_program()},
        {"/var/games/fellgard", dir.path()},
        {"/srv/bbs/node1", dir.file("bbs/node2")},
        {"/srv/bbs", dir.file("bbs")},
        {"NODE1.CFG", "NODE2.CFG"},
        {"%DROPDIR%", dir.file("bbs/node2")},
        {"%NODE%", "2"},
        {"%SOCKET%", "3"},                // the harness hands the socket over as descriptor 3
        {"0.0.0.0:2323", "127.0.0.1:0"},  // the listener on a free port of this machine
    };
    for (const auto& [from, to] : places)
        for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
            text.replace(at, from.size(), to);
    return text;
}

// Writes the recipe's files into `dir` and returns its command line; the board's
// environment goes to `env`.
std::string Prepare(const std::string& page, const std::string& name, const GameDir& dir,
                    std::vector<std::pair<std::string, std::string>>& env) {
    std::string command;
    for (const Block& block : RecipeBlocks(page, name)) {
        if (block.kind == "command") {
            command = Placed(block.text, dir);
        } else if (block.kind == "file") {
            std::string path = Placed(block.argument, dir);
            EXPECT_TRUE(path.starts_with(dir.path() + "/")) << page << ": " << block.argument;
            dir.write(path.substr(dir.path().size() + 1), Placed(block.text, dir));
        } else if (block.kind == "env") {
            std::istringstream lines(Placed(block.text, dir));
            for (std::string line; std::getline(lines, line);)
                if (size_t eq = line.find('='); eq != std::string::npos)
                    env.emplace_back(line.substr(0, eq), line.substr(eq + 1));
        } else {
            ADD_FAILURE() << page << ": unknown block " << block.kind;
        }
    }
    EXPECT_FALSE(command.empty()) << page << ": no command line for recipe " << name;
    return command;
}

// From the welcome menu into the town as a new warrior, up to the town's prompt.
void EnterAsNewWarrior(Session& door, const char* typed) {
    ASSERT_TRUE(door.wait_for("<move along>")) << door.describe();
    door.type(" ");
    ASSERT_TRUE(door.wait_for("[Q]uit back to BBS.")) << door.describe();
    door.type("E");
    ASSERT_TRUE(door.wait_for("What would you like to be called ->")) << door.describe();
    door.type(typed);
    ASSERT_TRUE(door.wait_for("You want to be known as")) << door.describe();
    door.type("Y");
    for (const char* text : {"Good hunting.", "Fellgard happenings"}) {
        ASSERT_TRUE(door.wait_for(text)) << door.describe();
        door.type(" ");
    }
    ASSERT_TRUE(door.wait_for("Your command")) << door.describe();
}

struct Recipe {
    const char* page;
    const char* name;
    Link link;   // how the board hands the caller over
    bool utf8;   // the caller's terminal reads UTF-8
    bool logon;  // no drop file: the caller gives his name first
    int node;    // the node he plays on
};

void PrintTo(const Recipe& recipe, std::ostream* out) {
    *out << recipe.page << " " << recipe.name;
}

// The town as dmkstatus --json shows it from outside, while the caller plays.
std::string Status(const GameDir& dir) {
    std::string status;
    FILE* pipe = popen(
        (FELLGARD_BUILD_DIR "/tools/status/dmkstatus --json '" + dir.path() + "'").c_str(), "r");
    if (!pipe) return status;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) status.append(buffer, n);
    pclose(pipe);
    return status;
}

// The caller is on line at `node` in the status, under his warrior's name.
testing::AssertionResult OnLine(const GameDir& dir, int node) {
    std::string status = Status(dir);
    std::regex on_line(R"(\{"node": )" + std::to_string(node) +
                       R"(, "record": \d+, "name": "Annwyn")");
    if (std::regex_search(status, on_line)) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "Annwyn is not on line at node " << node << ":\n"
                                       << status;
}

const Recipe kRecipes[] = {
    {"socket-door32.md", "socket", Link::Socket, false, false, 2},
    {"stdio-doorsys.md", "doorsys", Link::Stdio, false, false, 2},
    {"stdio-chain.md", "chain", Link::Stdio, false, false, 2},
    {"bbsdev.md", "bbsdev", Link::Stdio, true, false, 2},
    {"no-bbs.md", "login", Link::Stdio, true, true, 21},
};

class BoardPage : public testing::TestWithParam<Recipe> {};

TEST_P(BoardPage, PlaysACallerIntoTheTown) {
    const Recipe& recipe = GetParam();
    GameDir dir;
    ASSERT_TRUE(harness::MakeDefaultTown(dir));
    Options options;
    options.program = "/bin/sh";
    options.args = {"-c", Prepare(recipe.page, recipe.name, dir, options.env)};
    options.link = recipe.link;
    options.link_switches = false;
    options.utf8 = recipe.utf8;
    Session door(dir, options);
    if (recipe.logon) {
        ASSERT_TRUE(door.wait_for("Please enter your name:")) << door.describe();
        door.type("Ann Lee\r");
    }
    ASSERT_NO_FATAL_FAILURE(EnterAsNewWarrior(door, "Annwyn\r"));
    // The page's character set reached the caller: the screens' boxes in UTF-8 for a
    // terminal that reads it, byte for byte for one that reads code page 437.
    EXPECT_EQ(door.raw().find("\xE2\x95") != std::string::npos, recipe.utf8);
    EXPECT_TRUE(OnLine(dir, recipe.node));
    door.hangup();
    EXPECT_EQ(door.wait_exit(), 0) << door.describe();
    EXPECT_NE(dir.read("PEOPLE.DAT").find("Annwyn"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Recipes, BoardPage, testing::ValuesIn(kRecipes),
                         [](const testing::TestParamInfo<Recipe>& info) {
                             return std::string(info.param.name);
                         });

// The login script of the no-BBS page gives a second caller the next node while the first
// plays, and the first one's node again once he has gone.
TEST(BoardPages, LoginRecipeGivesEachCallerANodeOfHisOwn) {
    GameDir dir;
    ASSERT_TRUE(harness::MakeDefaultTown(dir));
    Options options;
    options.program = "/bin/sh";
    options.args = {"-c", Prepare("no-bbs.md", "login", dir, options.env)};
    options.link_switches = false;
    options.utf8 = true;
    auto log_on = [&](Session& door, const char* name) {
        ASSERT_TRUE(door.wait_for("Please enter your name:")) << door.describe();
        door.type(std::string(name) + "\r");
    };
    auto node_of = [&](const char* name) {
        std::smatch found;
        std::string status = Status(dir);
        std::regex entry(std::string(R"(\{"node": (\d+), "record": \d+, "name": ")") + name + "\"");
        return std::regex_search(status, found, entry) ? std::stoi(found[1]) : 0;
    };
    {
        Session first(dir, options);
        ASSERT_NO_FATAL_FAILURE(log_on(first, "Ann Lee"));
        ASSERT_NO_FATAL_FAILURE(EnterAsNewWarrior(first, "Annwyn\r"));
        Session second(dir, options);
        ASSERT_NO_FATAL_FAILURE(log_on(second, "Bo Dee"));
        ASSERT_NO_FATAL_FAILURE(EnterAsNewWarrior(second, "Bodo\r"));
        EXPECT_EQ(node_of("Annwyn"), 21);
        EXPECT_EQ(node_of("Bodo"), 22);
        first.hangup();
        EXPECT_EQ(first.wait_exit(), 0) << first.describe();
        Session third(dir, options);
        ASSERT_NO_FATAL_FAILURE(log_on(third, "Cy Fox"));
        ASSERT_NO_FATAL_FAILURE(EnterAsNewWarrior(third, "Cyfox\r"));
        EXPECT_EQ(node_of("Cyfox"), 21);
    }
}

// What the listener's caller reads, without the colours and cursor moves between words;
// a cursor query is answered as a UTF-8 terminal answers the door's probe.
class TelnetCaller {
   public:
    explicit TelnetCaller(int fd) : fd_(fd) {}
    ~TelnetCaller() {
        if (fd_ >= 0) close(fd_);
    }
    // Reads until `text` has come; a generous limit keeps a broken door from hanging the test.
    testing::AssertionResult wait_for(const std::string& text) {
        for (;;) {
            if (text_.find(text, seen_) != std::string::npos) {
                seen_ = text_.find(text, seen_) + text.size();
                return testing::AssertionSuccess();
            }
            struct pollfd p = {fd_, POLLIN, 0};
            char buffer[4096];
            ssize_t n = poll(&p, 1, 20000) > 0 ? read(fd_, buffer, sizeof buffer) : 0;
            if (n <= 0)
                return testing::AssertionFailure() << "no \"" << text << "\" in:\n" << text_;
            std::string got(buffer, static_cast<size_t>(n));
            if (got.find("\x1b[6n") != std::string::npos) type("\x1b[1;2R");
            pending_ += got;
            Strip();
        }
    }
    void type(const std::string& keys) {
        EXPECT_EQ(write(fd_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }
    void hangup() {
        close(fd_);
        fd_ = -1;
    }

   private:
    // Moves what has come whole from pending_ to text_, leaving out escape sequences and
    // telnet commands; a sequence cut by the read waits for its end.
    void Strip() {
        size_t i = 0;
        while (i < pending_.size()) {
            unsigned char c = static_cast<unsigned char>(pending_[i]);
            size_t end = i + 1;
            if (c == 0x1b) {
                if (end < pending_.size() && pending_[end] == '[') end++;
                while (end < pending_.size() && (pending_[end] < '@' || pending_[end] > '~')) end++;
                if (end++ >= pending_.size()) break;
            } else if (c == 0xff) {
                if (end >= pending_.size()) break;
                unsigned char command = static_cast<unsigned char>(pending_[end++]);
                if (command >= 0xfb && command <= 0xfe && end++ >= pending_.size()) break;
            } else if (c != 0) {
                text_ += static_cast<char>(c);
            }
            i = end;
        }
        pending_.erase(0, i);
    }

    int fd_;
    std::string pending_, text_;
    size_t seen_ = 0;
};

// Reads the listener's log until `until` has come or it ends.
std::string ReadLog(int fd, const std::string& until) {
    std::string got;
    char buffer[512];
    while (got.find(until) == std::string::npos) {
        struct pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 20000) <= 0) break;
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        got.append(buffer, static_cast<size_t>(n));
    }
    return got;
}

// The listener of the no-BBS page, started as the page says on a free port, takes a telnet
// caller through his logon and the welcome menu into the town.
TEST(BoardPages, ListenerRecipePlaysACallerIntoTheTown) {
    GameDir dir;
    ASSERT_TRUE(harness::MakeDefaultTown(dir));
    std::vector<std::pair<std::string, std::string>> env;
    const std::string command = Prepare("no-bbs.md", "listener", dir, env);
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
        setenv("FELLGARD_NO_GYPSY", "1", 1);
        execl("/bin/sh", "sh", "-c", command.c_str(), nullptr);
        _exit(127);
    }
    close(log[1]);
    const std::string listening = ReadLog(log[0], ".\n");
    const size_t at = listening.find("127.0.0.1:");
    ASSERT_NE(at, std::string::npos) << listening;

    int fd = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(atoi(listening.c_str() + at + 10)));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    TelnetCaller caller(fd);
    ASSERT_TRUE(caller.wait_for("Please enter your name:"));
    caller.type("Ann Lee\r\n");
    ASSERT_TRUE(caller.wait_for("<move along>"));
    caller.type(" ");
    ASSERT_TRUE(caller.wait_for("[Q]uit back to BBS."));
    caller.type("E");
    ASSERT_TRUE(caller.wait_for("What would you like to be called ->"));
    caller.type("Annwyn\r\n");
    ASSERT_TRUE(caller.wait_for("You want to be known as"));
    caller.type("Y");
    for (const char* text : {"Good hunting.", "Fellgard happenings"}) {
        ASSERT_TRUE(caller.wait_for(text));
        caller.type(" ");
    }
    ASSERT_TRUE(caller.wait_for("Your command"));
    EXPECT_TRUE(OnLine(dir, 1));
    caller.hangup();
    const std::string ended = ReadLog(log[0], "Node 1: ended");
    EXPECT_NE(ended.find("Node 1: ended (exit code 0)."), std::string::npos) << ended;
    kill(listener.pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(listener.pid, &status, 0), listener.pid);
    listener.pid = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    close(log[0]);
    EXPECT_NE(dir.read("PEOPLE.DAT").find("Annwyn"), std::string::npos);
}

}  // namespace
