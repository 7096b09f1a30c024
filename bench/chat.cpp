// chat_bench: the Visitor Center's chat with many nodes at once, through the real screens
// of dmk2.
//
// CHAT_NODES newcomers make warriors and walk into the chat (R, V, C from the town); one
// more newcomer stays at the town menu. Reported:
//   - the CPU time (user + system) each node spends over CHAT_IDLE_SECONDS while nobody
//     types: the nodes in the chat (median and most) next to the node at the town menu
//     (goal: 0 ms, as the idle town);
//   - then CHAT_LINES chat lines, spoken in turn by every node in the chat, one every
//     CHAT_GAP_MS: the time from the write of a line's Enter to the speaker's node until
//     the line's text is read from each of the other nodes in the chat (every listener
//     counts), as median, p90, p99 and most (goal: p99 under 100 ms with 32 nodes).
// Each node has a thread of its own that reads its output all the time, so no node ever
// stalls on a full line and every line is seen as soon as its node sends it.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <map>
#include <mutex>
#include <numeric>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/crowd.h"
#include "tests/harness/gamedir.h"
#include "tests/harness/session.h"
#include "tools/usage.h"

namespace {

using crowd::Percentile;
using crowd::PlainText;

constexpr const char* kUsage =
    "usage: chat_bench\n"
    "  many nodes in the Visitor Center's chat through the real screens of dmk2: the CPU\n"
    "  of a node in the chat while nobody types, next to a node at the town menu, and the\n"
    "  time a chat line takes from its Enter on one node to the screen of every other.\n"
    "  Set by the environment:\n"
    "    CHAT_NODES            nodes in the chat (32)\n"
    "    CHAT_IDLE_SECONDS     the quiet time measured (60; at most 170, as three silent\n"
    "                          minutes end a call)\n"
    "    CHAT_LINES            chat lines, spoken by each node in turn (200)\n"
    "    CHAT_GAP_MS           the time between two lines (100)\n"
    "    FELLGARD_DELAY_SCALE  the nodes' delay scale (0)\n";

using Clock = std::chrono::steady_clock;
constexpr harness::Timeout kPatience{180000};  // many newcomers on two cores are slow to start
constexpr harness::Timeout kLook{50};          // how often a waiting thread looks at the others
constexpr const char* kMark = "line#";         // each line's number follows, in 4 digits
constexpr size_t kMarkDigits = 4;
constexpr const char* kWaitsFile = "WAITS.TXT";  // the nodes' waits for files, as they end

struct Settings {
    int nodes = 32;
    int idle_seconds = 60;
    int lines = 200;
    int gap_ms = 100;
    std::string scale = "0";
};

// What the threads of the nodes share. Each element of `sent` and `seen` is written by
// one thread only and read after all have ended.
struct Run {
    Settings settings;
    std::vector<std::string> configs;
    std::vector<pid_t> pids;
    std::atomic<int> gathered{0};  // nodes at their place
    std::atomic<int> ready{0};     // nodes waiting afresh for a key, the quiet time begins
    std::atomic<bool> talking{false};
    Clock::time_point talk_start;         // set before `talking`
    std::atomic<int> finished{0};         // nodes done with the talk
    std::atomic<bool> counted{false};     // their CPU over the talk is taken: they may go
    std::vector<Clock::time_point> sent;  // line -> its Enter written
    std::vector<std::vector<Clock::time_point>> seen;  // node -> line -> its text read
    std::mutex lock;
    std::map<int, int> exit_codes;  // code -> nodes
    std::vector<std::string> failures;

    int total() const { return settings.nodes + 1; }  // the last node stays in town
};

// One node's caller: types keys and waits for what the node sends back.
struct Caller {
    harness::Session& door;
    std::string failure;

    // Waits until `answer` is in what the node sent after the first `from` bytes, escape
    // sequences left out; the index of the answer found in `answers`, or -1.
    int Await(size_t from, std::initializer_list<std::string> answers) {
        int found = -1;
        auto seen = [&] {
            std::string text = PlainText(std::string_view(door.raw()).substr(from));
            int index = 0;
            for (const std::string& answer : answers) {
                if (text.find(answer) != std::string::npos) return found = index, true;
                ++index;
            }
            return false;
        };
        if (!door.wait_until(seen, "an answer", kPatience) && failure.empty())
            failure = "no \"" + *answers.begin() + "\" after: " + crowd::LastLine(door.screen());
        return found;
    }
    int Press(const std::string& keys, std::initializer_list<std::string> answers) {
        if (!failure.empty()) return -1;
        size_t from = door.raw().size();
        door.type(keys);
        return Await(from, answers);
    }
    // Reads the node's output until `done`, looking at `done` at least every kLook.
    void DrainUntil(const std::function<bool()>& done) {
        while (!done() && !door.exited()) door.wait_until(done, "the other nodes", kLook);
    }
};

std::string WarriorName(int node) {
    char name[24];
    std::snprintf(name, sizeof name, "Talker%02d", node);
    return name;
}

// From the welcome screen to the news a newcomer reads before the town menu.
void MakeWarrior(Caller& caller, int node) {
    caller.Await(0, {"<move along>"});
    caller.Press(" ", {"[Q]uit back to BBS."});
    caller.Press("E", {"What would you like to be called ->"});
    caller.Press(WarriorName(node) + "\r", {"You want to be known as"});
    caller.Press("Y", {"<move along>"});
    caller.Press(" ", {"Fellgard happenings"});
}

// From the town menu into the chat, past the list of who is in it, a page at a time.
void EnterChat(Caller& caller) {
    caller.Press("R", {"Your command"});  // the residential district
    caller.Press("V", {"Your command"});  // the Visitor Center
    caller.Press("C", {"<move along>"});
    while (caller.Press(" ", {"?", "<move along>"}) == 1) continue;
}

std::string LineText(int line) {
    char text[48];
    std::snprintf(text, sizeof text, "Hello all, this is %s%0*d.", kMark,
                  static_cast<int>(kMarkDigits), line);
    return text;
}

// Notes the time of every other node's line whose text has come in since `from`;
// `from` moves past what was looked at. Returns how many lines were new.
int SpotLines(const std::string& raw, size_t& from, int node, Run& run) {
    const size_t mark = std::string_view(kMark).size();
    int spotted = 0;
    for (;;) {
        size_t at = raw.find(kMark, from);
        if (at == std::string::npos) {
            from = std::max(from, raw.size() < mark ? 0 : raw.size() - mark + 1);
            return spotted;
        }
        if (at + mark + kMarkDigits > raw.size()) {
            from = at;  // the rest of the line is still on its way
            return spotted;
        }
        int line = std::atoi(raw.substr(at + mark, kMarkDigits).c_str());
        from = at + mark + kMarkDigits;
        if (line < 0 || line >= run.settings.lines || line % run.settings.nodes == node) continue;
        Clock::time_point& seen = run.seen[node][static_cast<size_t>(line)];
        if (seen == Clock::time_point{}) seen = Clock::now(), ++spotted;
    }
}

// Speaks this node's lines at their times and notes when each other node's line shows.
void Talk(Caller& caller, int node, Run& run) {
    const Settings& settings = run.settings;
    const int others =
        settings.lines - (settings.lines - node + settings.nodes - 1) / settings.nodes;
    const auto gap = std::chrono::milliseconds(settings.gap_ms);
    const Clock::time_point give_up = run.talk_start + gap * settings.lines + kPatience / 6;
    size_t scanned = caller.door.raw().size();
    int heard = 0;
    int next = node;  // this node's next line
    auto done = [&] {
        heard += SpotLines(caller.door.raw(), scanned, node, run);
        return next >= settings.lines && heard == others;
    };
    while (!done() && !caller.door.exited()) {
        Clock::time_point now = Clock::now();
        if (next < settings.lines && now >= run.talk_start + gap * next) {
            run.sent[static_cast<size_t>(next)] = Clock::now();
            caller.door.type(LineText(next) + "\r");
            next += settings.nodes;
            continue;
        }
        Clock::time_point until = next < settings.lines ? run.talk_start + gap * next : give_up;
        if (now >= give_up) break;
        auto wait = std::chrono::ceil<std::chrono::milliseconds>(until - now);
        caller.door.wait_until(done, "the chat lines", wait);
    }
}

harness::Options NodeOptions(const std::string& config, const std::string& scale,
                             const std::string& waits) {
    harness::Options options;
    options.program = harness::dmk2_program();
    options.args = {config};
    options.link = harness::Link::Socket;
    options.env = {{"FELLGARD_DELAY_SCALE", scale}, {"FELLGARD_SHARE_STATS", waits}};
    return options;
}

// One node from its start to its hang-up; the last node stays at the town menu.
void PlayNode(const harness::GameDir& dir, int node, Run& run) {
    harness::Session door(dir, NodeOptions(run.configs[static_cast<size_t>(node)],
                                           run.settings.scale, dir.file(kWaitsFile)));
    run.pids[static_cast<size_t>(node)] = door.pid();
    Caller caller{door, {}};
    const bool in_chat = node < run.settings.nodes;
    MakeWarrior(caller, node + 1);
    if (in_chat) {
        caller.Press(" ", {"Your command"});
        EnterChat(caller);
    }
    run.gathered++;
    caller.DrainUntil([&] { return run.gathered == run.total(); });
    // The last key before the quiet time, so that every node's wait for a key begins
    // afresh: an empty line in the chat, the news ended at the town menu.
    if (in_chat)
        caller.Press("\r", {"?"});
    else
        caller.Press(" ", {"Your command"});
    run.ready++;
    caller.DrainUntil([&] { return run.talking.load(); });
    if (in_chat && caller.failure.empty()) Talk(caller, node, run);
    run.finished++;
    caller.DrainUntil([&] { return run.counted.load(); });
    door.hangup();
    int code = door.wait_exit(kPatience);
    std::lock_guard<std::mutex> hold(run.lock);
    run.exit_codes[code]++;
    if (!caller.failure.empty())
        run.failures.push_back("node " + std::to_string(node + 1) + ": " + caller.failure);
}

void WaitFor(const std::atomic<int>& count, int total) {
    while (count < total) std::this_thread::sleep_for(kLook);
}

int Setting(const char* name, int fallback, int least, int most) {
    const char* value = std::getenv(name);
    return value ? std::clamp(std::atoi(value), least, most) : fallback;
}

void PrintIdle(const std::vector<double>& cpu_ms, const Settings& settings) {
    std::vector<double> chat(cpu_ms.begin(), cpu_ms.end() - 1);
    std::printf("CPU in ms over %d s with nobody typing (goal: 0)\n", settings.idle_seconds);
    std::printf("  %12s %12s %12s %12s\n", "town menu", "chat median", "chat most", "chat total");
    std::printf("  %12.0f %12.0f %12.0f %12.0f\n\n", cpu_ms.back(), Percentile(chat, 0.5),
                *std::max_element(chat.begin(), chat.end()),
                std::accumulate(chat.begin(), chat.end(), 0.0));
}

void PrintLatency(const Run& run) {
    std::vector<double> latencies_ms;
    int missing = 0;
    const Settings& settings = run.settings;
    for (int node = 0; node < settings.nodes; ++node) {
        for (int line = 0; line < settings.lines; ++line) {
            if (line % settings.nodes == node) continue;
            Clock::time_point seen = run.seen[static_cast<size_t>(node)][static_cast<size_t>(line)];
            if (seen == Clock::time_point{}) {
                ++missing;
                continue;
            }
            latencies_ms.push_back(std::chrono::duration<double, std::milli>(
                                       seen - run.sent[static_cast<size_t>(line)])
                                       .count());
        }
    }
    std::printf("chat line latency in ms, Enter on the speaker's line to the text on every\n");
    std::printf("other chat node's line (goal: p99 under 100 ms with 32 nodes)\n");
    std::printf("  %6s %8s %8s %8s %8s %8s %8s\n", "lines", "samples", "missing", "median", "p90",
                "p99", "most");
    std::printf(
        "  %6d %8zu %8d %8.1f %8.1f %8.1f %8.1f\n\n", settings.lines, latencies_ms.size(), missing,
        Percentile(latencies_ms, 0.5), Percentile(latencies_ms, 0.9),
        Percentile(latencies_ms, 0.99),
        latencies_ms.empty() ? 0.0 : *std::max_element(latencies_ms.begin(), latencies_ms.end()));
}

}  // namespace

int main(int argc, char** argv) {
    usage::AnswerHelp(argc, argv, kUsage);
    if (argc > 1) usage::Refuse(kUsage);
    Run run;
    Settings& settings = run.settings;
    settings.nodes = Setting("CHAT_NODES", 32, 2, 140);
    settings.idle_seconds = Setting("CHAT_IDLE_SECONDS", 60, 1, 170);
    settings.lines = Setting("CHAT_LINES", 200, 1, 9999);
    settings.gap_ms = Setting("CHAT_GAP_MS", 100, 0, 60000);
    if (const char* scale = std::getenv("FELLGARD_DELAY_SCALE")) settings.scale = scale;
    std::printf("%d nodes in the chat and 1 at the town menu, delay scale %s, %u cores\n\n",
                settings.nodes, settings.scale.c_str(), std::thread::hardware_concurrency());
    std::fflush(stdout);

    harness::GameDir dir;
    crowd::MakeTown(dir);
    dir.write_upkeep_done();  // the nodes measure the chat, not the day's upkeep
    for (int node = 0; node < run.total(); ++node)
        run.configs.push_back(
            crowd::WriteNode(dir, node + 1, "Chat Caller" + std::to_string(node + 1)));
    run.pids.assign(static_cast<size_t>(run.total()), 0);
    run.sent.assign(static_cast<size_t>(settings.lines), Clock::time_point{});
    run.seen.assign(static_cast<size_t>(settings.nodes),
                    std::vector<Clock::time_point>(static_cast<size_t>(settings.lines)));

    std::vector<std::thread> threads;
    for (int node = 0; node < run.total(); ++node)
        threads.emplace_back([&, node] { PlayNode(dir, node, run); });

    WaitFor(run.ready, run.total());
    std::vector<double> cpu_ms;
    for (pid_t pid : run.pids) cpu_ms.push_back(crowd::CpuMs(pid));
    std::this_thread::sleep_for(std::chrono::seconds(settings.idle_seconds));
    for (size_t node = 0; node < run.pids.size(); ++node)
        cpu_ms[node] = crowd::CpuMs(run.pids[node]) - cpu_ms[node];

    std::vector<double> talk_cpu_ms;
    for (pid_t pid : run.pids) talk_cpu_ms.push_back(crowd::CpuMs(pid));
    run.talk_start = Clock::now() + std::chrono::milliseconds(200);
    run.talking = true;
    WaitFor(run.finished, run.total());
    const double talk_seconds =
        std::chrono::duration<double>(Clock::now() - run.talk_start).count();
    for (size_t node = 0; node < run.pids.size(); ++node)
        talk_cpu_ms[node] = crowd::CpuMs(run.pids[node]) - talk_cpu_ms[node];
    run.counted = true;
    for (std::thread& thread : threads) thread.join();

    PrintIdle(cpu_ms, settings);
    PrintLatency(run);
    std::printf(
        "CPU of all the nodes in the chat over the talk: %.0f ms in %.1f s, %.1f ms a line\n",
        std::accumulate(talk_cpu_ms.begin(), talk_cpu_ms.end() - 1, 0.0), talk_seconds,
        std::accumulate(talk_cpu_ms.begin(), talk_cpu_ms.end() - 1, 0.0) / settings.lines);
    std::printf("lock waits over the whole run: %s\n", crowd::LockWaits(dir, kWaitsFile).c_str());
    std::printf("nodes' exit codes (nodes x code): %s\n", crowd::ExitCodes(run.exit_codes).c_str());
    for (const std::string& failure : run.failures)
        std::printf("  a node stopped short: %s\n", failure.c_str());
    return run.failures.empty() ? 0 : 1;
}
