// battle_bench: pairs of warriors on line fight on-line battles through the real screens of
// dmk2, all pairs at once on one game directory, and the time a turn takes from one node
// to the other is measured.
//
// In each pair one warrior attacks from the arena and the other is taken over at his next
// menu; both make one step a turn, up and down on their own edge of the field, so that the
// battle lasts as long as the bench wants. The battle goes in lockstep: a node plays its
// next turn once the opponent's last one has arrived. The warrior who moves first waits for
// every turn of the other: the time from the other's key written to the first node's line
// to the turn shown on the first node's screen (its next move prompt, drawn after the
// opponent's "*" moved) is one sample. In half of the pairs the attacker moves first, in
// the other half the defender, so both ways are measured.
//
// Reported: median, p90, p99 and max of those times; then the CPU time of a node that
// waits for its opponent's turn while the opponent's caller does nothing (each round of
// waiting it runs out gives it another turn, which the bench plays at once, so it is kept
// waiting all along). The settings come from the environment (kUsage below).
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/crowd.h"
#include "bench/soak/call.h"
#include "game/store/records.h"
#include "game/store/roster.h"
#include "game/store/share.h"
#include "tests/harness/gamedir.h"
#include "tests/harness/session.h"
#include "tools/usage.h"

namespace {

using Clock = std::chrono::steady_clock;
using soaking::Call;

constexpr const char* kUsage =
    "usage: battle_bench\n"
    "  pairs of nodes of dmk2 fight on-line battles at once; prints how long a turn takes\n"
    "  from the key written to one node to the turn shown on the other's screen, and the\n"
    "  CPU of a node waiting for an idle opponent. Set by the environment:\n"
    "    BATTLE_PAIRS          pairs of nodes at once (16, i.e. 32 nodes)\n"
    "    BATTLE_TURNS          turns each warrior of a pair plays (100)\n"
    "    BATTLE_IDLE_SECONDS   how long the waiting node's CPU is measured (60)\n";

const std::string kMovePrompt = "what's your move ? ";

struct Settings {
    int pairs = 16;
    int turns = 100;
    int idle_seconds = 60;
};

int EnvInt(const char* name, int fallback, int least, int most) {
    const char* text = std::getenv(name);
    return std::clamp(text && *text ? std::atoi(text) : fallback, least, most);
}

// Warrior `n` of the bench: a resident who played yesterday, with one move a turn.
std::string WarriorName(int n) {
    char name[24];
    std::snprintf(name, sizeof name, "Fighter%03d", n + 1);
    return name;
}
std::string UserName(int n) {
    return "Battle Caller " + std::to_string(n + 1);
}

void SeedWarriors(int count) {
    for (int n = 0; n < count; ++n) {
        play warrior{};
        int record =
            RosterClaim(warrior, WarriorName(n).c_str(), UserName(n).c_str(), "Bench Hill", "");
        if (record < 0) {
            std::fprintf(stderr, "battle_bench: cannot seed %s (%d)\n", WarriorName(n).c_str(),
                         record);
            std::exit(1);
        }
        RosterUpdate(record, [](play& p) {
            p.experience = 100000;  // never an easy target
            p.hitpoints = p.maxhitpoints = 150;
            p.flags[FLAG_MOVES] = 1;
            return true;
        });
    }
}

// What the pairs measured.
struct Results {
    std::mutex lock;
    std::vector<double> turn_ms;
    std::vector<std::string> failures;

    void Add(const std::vector<double>& samples, const std::string& failure) {
        std::lock_guard<std::mutex> hold(lock);
        turn_ms.insert(turn_ms.end(), samples.begin(), samples.end());
        if (!failure.empty()) failures.push_back(failure);
    }
};

// One node of a pair: its session, its caller and where its line was read up to.
struct Node {
    std::unique_ptr<harness::Session> door;
    std::unique_ptr<Call> call;
    size_t mark = 0;

    Node(harness::GameDir& dir, int node, int warrior) {
        harness::Options options;
        options.seed = static_cast<unsigned>(node);
        options.program = harness::dmk2_program();
        options.args = {crowd::WriteNode(dir, node, UserName(warrior))};
        options.link = harness::Link::Socket;
        options.env = {{"FELLGARD_DELAY_SCALE", "0"}};
        door = std::make_unique<harness::Session>(dir, options);
        call = std::make_unique<Call>(*door);
    }

    // Types `key`, from here on the line is read for what follows.
    void Type(const std::string& key) {
        mark = door->raw().size();
        door->type(key);
    }
    // Waits until `text` shows on the line after the mark; false when it does not.
    bool Shows(const std::string& text, std::chrono::milliseconds patience = soaking::kPatience) {
        return door->wait_until(
            [&] {
                return crowd::PlainText(std::string_view(door->raw()).substr(mark)).find(text) !=
                       std::string::npos;
            },
            text, patience);
    }
};

// The step of turn `turn`: up, then down again, on the warrior's own edge of the field.
std::string Step(int turn) {
    return turn % 2 == 0 ? "8" : "2";
}

std::string Failure(const std::string& what, const Node& node) {
    return what + ": " + node.call->Screen();
}

// From both callers' logons to the battle screens: the attacker's F at the arena, then
// a key at the defender's town menu brings the attack.
std::string StartBattle(Node& attacker, Node& defender, const std::string& defender_name) {
    for (Node* node : {&defender, &attacker}) {
        Call& call = *node->call;
        if (!(call.Await({"<move along>"}) == 0 && call.Press(" ", {"[Q]uit back to BBS."}) == 0 &&
              call.UntilTown("E")))
            return Failure("no town", *node);
    }
    Call& call = *attacker.call;
    if (call.Press("F", {"[F]ight online player."}) != 0 ||
        call.Press("F", {"Who do you wish to fight ? "}) != 0 ||
        call.Press(defender_name + "\r", {"Are you sure you want to fight"}) != 0 ||
        call.Press("Y", {kMovePrompt}) != 0)
        return Failure("no attack", attacker);
    defender.Type(" ");
    if (!defender.Shows("You are being attack by another online resident!"))
        return Failure("no attack shown", defender);
    defender.Type(" ");
    if (!defender.Shows(kMovePrompt)) return Failure("no battle screen", defender);
    return "";
}

// The turns of one pair: `first` moves first and waits for every turn of `second`.
std::string PlayTurns(Node& first, Node& second, int turns, std::vector<double>& samples) {
    first.Type(Step(0));
    if (!first.Shows("Waiting for opponents moves")) return Failure("no wait", first);
    for (int turn = 0; turn < turns; ++turn) {
        Clock::time_point sent = Clock::now();
        second.Type(Step(turn));
        if (!first.Shows(kMovePrompt)) return Failure("the turn never came", first);
        samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        // The second node took the first one's turn at once and asks for its next move.
        if (!second.Shows(kMovePrompt)) return Failure("no next move", second);
        first.Type(Step(turn + 1));
        if (!first.Shows("Waiting for opponents moves")) return Failure("no wait", first);
    }
    return "";
}

// The CPU time of `waiting`, whose turn went out, while `idle`'s caller types nothing for
// `seconds`. A round run out gives `waiting` another turn: played at once.
double WaitingCpu(Node& waiting, int seconds, int& rounds) {
    double before = crowd::CpuMs(waiting.door->pid());
    auto until = Clock::now() + std::chrono::seconds(seconds);
    rounds = 0;
    while (Clock::now() < until) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        if (waiting.Shows(kMovePrompt, std::max(left, std::chrono::milliseconds(1)))) {
            rounds++;
            waiting.Type(Step(rounds));
        }
    }
    return crowd::CpuMs(waiting.door->pid()) - before;
}

}  // namespace

int main(int argc, char** argv) {
    usage::AnswerHelp(argc, argv, kUsage);
    if (argc > 1) usage::Refuse(kUsage);
    Settings s;
    s.pairs = EnvInt("BATTLE_PAIRS", s.pairs, 1, 70);
    s.turns = EnvInt("BATTLE_TURNS", s.turns, 1, 100000);
    s.idle_seconds = EnvInt("BATTLE_IDLE_SECONDS", s.idle_seconds, 1, 3600);

    harness::GameDir dir;
    crowd::MakeTown(dir);
    dir.write_upkeep_done();
    if (chdir(dir.path().c_str()) != 0) return 1;
    share_hooks.notice = [](const char*) {};
    SeedWarriors(2 * s.pairs);
    std::printf("%d pairs of nodes (%d nodes) in on-line battles, %d turns measured a pair\n",
                s.pairs, 2 * s.pairs, s.turns);
    std::fflush(stdout);

    std::vector<std::unique_ptr<Node>> nodes;
    for (int n = 0; n < 2 * s.pairs; ++n) nodes.push_back(std::make_unique<Node>(dir, n + 1, n));
    Results results;
    Clock::time_point start = Clock::now();
    std::vector<std::thread> pairs;
    for (int p = 0; p < s.pairs; ++p)
        pairs.emplace_back([&, p] {
            Node& attacker = *nodes[2 * p];
            Node& defender = *nodes[2 * p + 1];
            std::vector<double> samples;
            std::string failure = StartBattle(attacker, defender, WarriorName(2 * p + 1));
            if (failure.empty()) {
                bool attacker_first = p % 2 == 0;
                failure = attacker_first ? PlayTurns(attacker, defender, s.turns, samples)
                                         : PlayTurns(defender, attacker, s.turns, samples);
            }
            results.Add(samples, failure);
        });
    for (std::thread& pair : pairs) pair.join();
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    const std::vector<double>& ms = results.turn_ms;
    std::printf("turn from one node's key to the other's screen: %zu turns in %.1f s\n", ms.size(),
                seconds);
    std::printf("  median %.1f ms, p90 %.1f ms, p99 %.1f ms, max %.1f ms\n",
                crowd::Percentile(ms, 0.5), crowd::Percentile(ms, 0.9), crowd::Percentile(ms, 0.99),
                crowd::Percentile(ms, 1.0));
    for (size_t i = 0; i < results.failures.size() && i < 3; ++i)
        std::printf("  a pair stopped short: %s\n", results.failures[i].c_str());
    std::fflush(stdout);

    // The first pair's first mover has just sent a turn: he waits while the other is idle.
    int rounds = 0;
    Node& waiting = *nodes[0];
    double cpu = results.failures.empty() ? WaitingCpu(waiting, s.idle_seconds, rounds) : -1;
    std::printf(
        "CPU of a node waiting %d s for an idle opponent's turn: %.0f ms (%d rounds ran out "
        "and were played)\n",
        s.idle_seconds, cpu, rounds);
    for (std::unique_ptr<Node>& node : nodes) node->door->hangup();
    std::map<int, int> codes;
    for (std::unique_ptr<Node>& node : nodes) codes[node->door->wait_exit(soaking::kPatience)]++;
    std::printf("exit codes after the hang-up (nodes x code): %s\n",
                crowd::ExitCodes(codes).c_str());
    return results.failures.empty() ? 0 : 1;
}
