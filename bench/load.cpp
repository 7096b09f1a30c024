// load_bench: a full town of callers at once on one game directory, through the real
// screens of dmk2, at delay scale 0 and 1.
//
// The game directory is made as the sysop makes it: the default world and the initializer,
// which seeds five residents. 145 callers arrive as newcomers and create warriors, which
// fills the town's 150 places, and the initializer's five residents return as callers of
// their own. Each caller: start-up, the welcome key-wait and menu, his warrior (a new name
// typed letter by letter, or the returning one found), the news, the town menu, the stats
// screen (Y), the post office and its list of residents, back to town, and quit.
//
// Reported for each scale:
//   - the nodes' exit codes (every node must end with 0, none with 3);
//   - key-to-screen latency p50 / p99 / max over the keys whose answer has no cosmetic
//     delay of its own (menu keys, the stats screen, typed letters), from the key sent to
//     the answer complete on the caller's screen;
//   - the same latency of an echo baseline: as many doortest sessions at once through the
//     same harness, each typing as many keys, each key answered by a line of text.
// And once: the CPU time of a node that waits two seconds for a roster held elsewhere
// while its caller types a flood of keys (goal: about 0; a wait never spins).
// The settings come from the environment (kUsage below).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/crowd.h"
#include "tests/harness/gamedir.h"
#include "tests/harness/session.h"
#include "tools/usage.h"

namespace {

using crowd::CpuMs;
using crowd::LastLine;
using crowd::MakeTown;
using crowd::Percentile;

constexpr const char* kUsage =
    "usage: load_bench\n"
    "  a full town of callers at once through the real screens of dmk2, at each delay\n"
    "  scale, next to an echo baseline; prints key-to-screen latency and exit codes.\n"
    "  Set by the environment:\n"
    "    LOAD_CALLERS   callers at once (150)\n"
    "    LOAD_SCALES    the delay scales to run, e.g. \"0 1\" (the default)\n"
    "    LOAD_THINK_MS  a caller's pause between seeing an answer and typing the next key\n"
    "                   (0: keys back to back, which keeps both cores busy all the time)\n";

using Clock = std::chrono::steady_clock;
constexpr harness::Timeout kPatience{180000};  // a full town on two cores is slow to start
constexpr int kTownPlaces = 150;
constexpr int kSeededResidents = 5;
int think_ms = 0;

// What one run measured.
struct Results {
    std::mutex lock;
    std::vector<double> latencies_ms;
    std::map<int, int> exit_codes;  // code -> nodes
    std::vector<std::string> failures;
    double seconds = 0;

    void Add(const std::vector<double>& keys, int code, const std::string& failure) {
        std::lock_guard<std::mutex> hold(lock);
        latencies_ms.insert(latencies_ms.end(), keys.begin(), keys.end());
        exit_codes[code]++;
        if (!failure.empty()) failures.push_back(failure);
    }
};

// One caller at the keyboard: types keys and times each until its answer is on screen.
struct Keyboard {
    harness::Session& door;
    std::vector<double> latencies_ms;
    std::string failure;

    // Waits until one of `answers` is on the caller's screen: its index, or -1.
    int Await(std::initializer_list<std::string> answers) {
        int found = -1;
        auto seen = [&] {
            int index = 0;
            for (const std::string& answer : answers) {
                if (door.screen().contains(answer)) {
                    found = index;
                    return true;
                }
                ++index;
            }
            return false;
        };
        if (!door.wait_until(seen, "an answer", kPatience) && failure.empty())
            failure = "no \"" + *answers.begin() + "\" after: " + LastLine(door.screen());
        return found;
    }
    // Types `keys` and waits for the answer; the time it took counts as one key.
    int Press(const std::string& keys, std::initializer_list<std::string> answers) {
        if (!failure.empty()) return -1;
        if (think_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(think_ms));
        Clock::time_point sent = Clock::now();
        door.type(keys);
        int found = Await(answers);
        if (found >= 0)
            latencies_ms.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        return found;
    }
};

struct Caller {
    int node;
    std::string user;     // the caller's name on the board
    std::string warrior;  // a newcomer's warrior name; empty for a returning resident
};

std::vector<Caller> Callers(int count) {
    std::vector<Caller> callers;
    int newcomers = std::min(count, kTownPlaces - kSeededResidents);
    for (int n = 0; n < count; ++n) {
        char warrior[24];
        std::snprintf(warrior, sizeof warrior, "Hunter%03d", n + 1);
        if (n < newcomers)
            callers.push_back({n + 1, "Load Caller" + std::to_string(n + 1), warrior});
        else
            callers.push_back({n + 1, "Computer" + std::to_string(n - newcomers + 1), ""});
    }
    return callers;
}

std::string WriteNode(const harness::GameDir& dir, const Caller& caller) {
    return crowd::WriteNode(dir, caller.node, caller.user);
}

// One caller's visit, key by key.
void Visit(Keyboard& keys, const Caller& caller) {
    keys.Await({"<move along>"});  // start-up to the welcome screen is not a key
    keys.Press(" ", {"[Q]uit back to BBS."});
    if (caller.warrior.empty()) {
        keys.Press("E", {"Fellgard happenings"});
    } else {
        keys.Press("E", {"What would you like to be called ->"});
        std::string typed;
        for (char letter : caller.warrior) {
            typed += letter;
            keys.Press(std::string(1, letter), {"-> " + typed});
        }
        keys.Press("\r", {"You want to be known as"});
        keys.Press("Y", {"<move along>"});
        keys.Press(" ", {"Fellgard happenings"});
    }
    keys.Press(" ", {"Your command"});
    keys.Press("Y", {"<move along>"});
    keys.Press(" ", {"Your command"});
    keys.Press("P", {"[M]ost wanted."});
    if (keys.Press("L", {"<S>top, <N>onstop", "<move along>"}) == 0)
        keys.Press("N", {"<move along>"});
    keys.Press(" ", {"[M]ost wanted."});
    keys.Press("R", {"Your command"});
    keys.Press("Q", {"what is your decision? (Y/N)"});
    keys.Press("Y", {"you alone control your destiny!"});
    if (keys.failure.empty()) keys.door.type(" ");
}

harness::Options GameOptions(const std::string& config, const std::string& scale) {
    harness::Options options;
    options.program = harness::dmk2_program();
    options.args = {config};
    options.link = harness::Link::Socket;
    options.env = {{"FELLGARD_DELAY_SCALE", scale}};
    return options;
}

// Runs `visit` for every caller at once, each on a thread of its own.
template <typename Visit>
void Crowd(int count, Results& results, Visit visit) {
    std::vector<std::thread> threads;
    Clock::time_point start = Clock::now();
    for (int n = 0; n < count; ++n) threads.emplace_back([&, n] { visit(n); });
    for (std::thread& thread : threads) thread.join();
    results.seconds = std::chrono::duration<double>(Clock::now() - start).count();
}

void RunGame(int count, const std::string& scale, Results& results) {
    harness::GameDir dir;
    MakeTown(dir);
    dir.write_upkeep_done();  // the callers measure the town, not the day's upkeep
    std::vector<Caller> callers = Callers(count);
    std::vector<std::string> configs;
    for (const Caller& caller : callers) configs.push_back(WriteNode(dir, caller));
    Crowd(count, results, [&](int n) {
        harness::Session door(dir, GameOptions(configs[n], scale));
        Keyboard keys{door, {}, {}};
        Visit(keys, callers[n]);
        int code = door.wait_exit(kPatience);
        results.Add(keys.latencies_ms, code, keys.failure);
    });
}

// The same number of keys per session as a newcomer types, each echoed by a line.
constexpr int kEchoKeys = 27;

void RunEcho(int count, const std::string& scale, Results& results) {
    harness::GameDir dir;
    std::string script;
    for (int key = 0; key < kEchoKeys; ++key)
        script += "getch\nputs <E" + std::to_string(key) + ">\\n\n";
    dir.write(".doortest-script", script);
    std::vector<Caller> callers = Callers(count);
    std::vector<std::string> configs;
    for (const Caller& caller : callers) configs.push_back(WriteNode(dir, caller));
    Crowd(count, results, [&](int n) {
        harness::Options options;
        options.program = harness::doortest_program();
        options.args = {configs[n]};
        options.link = harness::Link::Socket;
        options.env = {{"FELLGARD_DOORTEST_SCRIPT", dir.file(".doortest-script")},
                       {"FELLGARD_DELAY_SCALE", scale}};
        harness::Session door(dir, options);
        Keyboard keys{door, {}, {}};
        for (int key = 0; key < kEchoKeys; ++key)
            keys.Press("x", {"<E" + std::to_string(key) + ">"});
        int code = door.wait_exit(kPatience);
        results.Add(keys.latencies_ms, code, keys.failure);
    });
}

void PrintRow(const char* what, const std::string& scale, Results& results) {
    std::printf("%-6s %-5s %6zu %8.1f %8.1f %8.1f %7.1f  %s\n", what, scale.c_str(),
                results.latencies_ms.size(), Percentile(results.latencies_ms, 0.5),
                Percentile(results.latencies_ms, 0.99),
                results.latencies_ms.empty()
                    ? 0.0
                    : *std::max_element(results.latencies_ms.begin(), results.latencies_ms.end()),
                results.seconds, crowd::ExitCodes(results.exit_codes).c_str());
    for (size_t i = 0; i < results.failures.size() && i < 3; ++i)
        std::printf("  a caller stopped short: %s\n", results.failures[i].c_str());
    if (results.failures.size() > 3)
        std::printf("  ... and %zu more callers stopped short\n", results.failures.size() - 3);
    std::fflush(stdout);
}

// A node in town waits for the roster that another program holds, while its caller
// sends more keys than the node's receive ring takes.
void WaitingNodeCpu() {
    harness::GameDir dir;
    MakeTown(dir);
    dir.write_upkeep_done();  // the callers measure the town, not the day's upkeep
    Caller caller{1, "Computer1", ""};
    harness::Options options = GameOptions(WriteNode(dir, caller), "1");
    options.console = true;
    harness::Session door(dir, options);
    Keyboard keys{door, {}, {}};
    keys.Await({"<move along>"});
    keys.Press(" ", {"[Q]uit back to BBS."});
    keys.Press("E", {"Fellgard happenings"});
    keys.Press(" ", {"Your command"});
    int held = open(dir.file("PEOPLE.DAT").c_str(), O_RDWR | O_CLOEXEC);
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (held < 0 || fcntl(held, F_OFD_SETLK, &lock) != 0) {
        std::printf("cannot hold the roster\n");
        return;
    }
    door.type("!");
    door.wait_for_console("Waiting for Write access to PEOPLE.DAT...0", kPatience);
    door.type(std::string(5000, 'x'));
    double before = CpuMs(door.pid());
    std::this_thread::sleep_for(std::chrono::seconds(2));
    double after = CpuMs(door.pid());
    close(held);
    door.hangup();
    int code = door.wait_exit(kPatience);
    std::printf(
        "CPU of a node waiting 2 s for a held roster while its caller types 5000 keys: "
        "%.0f ms (goal: about 0); after the hang-up it ended with %d\n",
        after - before, code);
}

}  // namespace

int main(int argc, char** argv) {
    usage::AnswerHelp(argc, argv, kUsage);
    if (argc > 1) usage::Refuse(kUsage);
    const char* callers_env = std::getenv("LOAD_CALLERS");
    int callers = callers_env ? std::atoi(callers_env) : kTownPlaces;
    if (callers < 1 || callers > kTownPlaces) callers = kTownPlaces;
    const char* scales_env = std::getenv("LOAD_SCALES");
    std::istringstream scales_in(scales_env ? scales_env : "0 1");
    std::vector<std::string> scales{std::istream_iterator<std::string>(scales_in), {}};
    if (const char* think = std::getenv("LOAD_THINK_MS")) think_ms = std::max(0, std::atoi(think));

    std::printf("%d callers at once (%d newcomers, %d returning residents)\n", callers,
                std::min(callers, kTownPlaces - kSeededResidents),
                std::max(0, callers - (kTownPlaces - kSeededResidents)));
    std::printf("key-to-screen latency in ms over the keys without a cosmetic delay; ");
    std::printf("%d ms between an answer and the next key\n\n", think_ms);
    std::printf("%-6s %-5s %6s %8s %8s %8s %7s  %s\n", "run", "scale", "keys", "p50", "p99", "max",
                "secs", "exit codes (nodes x code)");
    for (const std::string& scale : scales) {
        Results echo, game;
        RunEcho(callers, scale, echo);
        PrintRow("echo", scale, echo);
        RunGame(callers, scale, game);
        PrintRow("game", scale, game);
        double ratio = Percentile(game.latencies_ms, 0.99) /
                       std::max(Percentile(echo.latencies_ms, 0.99), 0.001);
        std::printf(
            "  scale %s: p99 game / echo = %.2f (goal: 2 or less); nodes ending with 3: %d\n",
            scale.c_str(), ratio, game.exit_codes.count(3) ? game.exit_codes[3] : 0);
    }
    std::printf("\n");
    WaitingNodeCpu();
    return 0;
}
