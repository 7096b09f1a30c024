// soak: many nodes of dmk2 on one game directory for a set time, each a caller through the
// real screens doing random things (hunting, banking, transfers, letters, resident fights,
// challenges and wagers, the casino, tavern talk, the gypsy, renting and upgrading houses,
// filling, emptying, visiting and raiding them, pages, the chat, on-line battles, quitting
// and calling again; a page or an attack from another node is met wherever it finds him),
// while the town's days go by and nodes are killed with SIGKILL at random moments. Then it
// checks what must hold whatever happened:
//   - no node ended with exit code 3 or a crash (only the kills of the soak itself);
//   - no node stuck: every key was answered in time;
//   - the roster is a whole number of records with unique names;
//   - the upkeep ran exactly once per day: a resident who never plays has his interest
//     once for every day the town lived through;
//   - coins that residents transfer to each other, store in and take from each other's
//     houses are neither created nor destroyed;
//   - every house file is a whole record owned by a resident, and no marked piece of gear
//     is in two places at once;
//   - every mailbox is well formed, and the tavern's talk too;
//   - no presence file is left that blocks a later caller: every warrior whose node was
//     killed calls again and reaches the town;
//   - every decided on-line battle moved what the loser carried, his bounty and any
//     most-wanted reward to the winner, and the loser carries nothing after his call;
//   - no marker of a node that is gone counts: a caller after the run finds nobody else in
//     who is in town nor in the chat's list, and no chat marker is left, nor a battle
//     marker that its warrior's next call met.
// and prints the figures: nodes, minutes, calls, actions, kills, key-to-screen latency,
// the nodes' waits for files held by others. The settings come from the environment
// (kUsage below).
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/crowd.h"
#include "bench/soak/call.h"
#include "bench/soak/soak.h"
#include "game/store/nodefiles.h"
#include "game/store/records.h"
#include "game/store/roster.h"
#include "game/store/share.h"
#include "tests/harness/gamedir.h"
#include "tests/harness/session.h"
#include "tools/usage.h"

namespace soaking {
namespace {

constexpr const char* kUsage =
    "usage: soak\n"
    "  many nodes of dmk2 on one new game directory for a set time, with the days going by\n"
    "  and nodes killed at random, then the checks of what must hold. Set by the\n"
    "  environment:\n"
    "    SOAK_NODES         nodes at once (32)\n"
    "    SOAK_SECONDS       how long the callers play (300)\n"
    "    SOAK_DAY_SECONDS   real seconds per town day (30): callers who come in later\n"
    "                       live in the next day\n"
    "    SOAK_KILL_SECONDS  mean real seconds between two kills (4; 0: no kills)\n"
    "    SOAK_SCALE         FELLGARD_DELAY_SCALE of the nodes (0)\n"
    "    SOAK_SEED          the soak's random choices and the nodes' seeds (the time);\n"
    "                       the run prints it, to run it again\n"
    "  Exit code 0 when everything held, 1 when something did not (each fault printed).\n";

int EnvInt(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::atoi(text) : fallback;
}

Settings ReadSettings() {
    Settings s;
    s.nodes = std::clamp(EnvInt("SOAK_NODES", s.nodes), 1, 140);
    s.seconds = std::max(5, EnvInt("SOAK_SECONDS", s.seconds));
    s.day_seconds = std::max(5, EnvInt("SOAK_DAY_SECONDS", s.day_seconds));
    if (const char* k = std::getenv("SOAK_KILL_SECONDS")) s.kill_seconds = std::atof(k);
    if (const char* scale = std::getenv("SOAK_SCALE")) s.scale = scale;
    s.seed = static_cast<unsigned>(EnvInt("SOAK_SEED", static_cast<int>(s.seed)));
    return s;
}

// ---- The town the soak plays in ----

void Seed(Soak& soak, const std::string& user, const std::string& name, uint32_t coins,
          uint32_t banked, bool trader) {
    play warrior{};
    int record = RosterClaim(warrior, name.c_str(), user.c_str(), "Soak Hill", "");
    if (record < 0) {
        std::fprintf(stderr, "soak: cannot seed %s (%d)\n", name.c_str(), record);
        std::exit(1);
    }
    RosterUpdate(record, [&](play& p) {
        // Neither purged nor an easy target at the upkeep, however many fights he loses.
        p.experience = 100000;
        p.hitpoints = p.maxhitpoints = 150;  // a soaker lives through most hunts
        p.coins = coins;
        p.coinbank = banked;
        // The banker sleeps out of town, where no caller without a compass finds him.
        if (user == "Soak Banker") CopyText(p.where, sizeof p.where, "Camp");
        // Last seen yesterday: his first call is a new day, with its fights.
        time_t yesterday = time(nullptr) - 86400;
        struct tm local;
        localtime_r(&yesterday, &local);
        p.month = static_cast<int16_t>(local.tm_mon + 1);
        p.day = static_cast<int16_t>(local.tm_mday);
        p.year = static_cast<int16_t>(local.tm_year + 1900);
        return true;
    });
    if (!user.empty() && user != "Soak Banker")
        soak.warriors.push_back({record, user, name, trader, false, false});
}

// The default world and its initializer, then the soak's residents: the traders (names of
// two letters, which nobody can pick a fight with) with their houses, the banker who never
// plays, and the callers of the nodes. The soak stays in the game directory, where its own
// reads of the roster and the houses look.
int MakeResidents(Soak& soak) {
    crowd::MakeTown(soak.dir);
    if (chdir(soak.dir.path().c_str()) != 0) std::exit(1);
    // The soak's own reads wait for the nodes like any node, without counting down aloud.
    share_hooks.notice = [](const char*) {};
    for (int t = 0; t < kTraders; ++t)
        Seed(soak, "Soak Trader " + std::to_string(t + 1), std::string("T") + char('a' + t),
             kTraderCoins - kTraderBankFloor, kTraderBankFloor, true);
    for (const Warrior& trader : soak.warriors) TraderHouse(soak, trader.record);
    int banker = static_cast<int>(RosterLoad().size());
    Seed(soak, "Soak Banker", "Moneybags", 0, kBankerSavings, false);
    int callers = std::min(soak.settings.nodes * 3 / 2, 140 - kTraders - 1);
    for (int n = 0; n < callers; ++n) {
        std::string number = std::to_string(n + 1);
        std::string name =
            "Soaker" + std::string(3 - std::min<size_t>(number.size(), 3), '0') + number;
        Seed(soak, "Soak Caller " + number, name, 500, 500, false);
    }
    return banker;
}

// ---- A node: callers one after another until the soak ends ----

int ClaimWarrior(Soak& soak) {
    std::lock_guard<std::mutex> hold(soak.lock);
    for (int tries = 0; tries < 1000; ++tries) {
        int w = static_cast<int>(soak.rng() % soak.warriors.size());
        if (!soak.warriors[w].busy) {
            soak.warriors[w].busy = true;
            return w;
        }
    }
    return -1;
}

// A node of the town; its game's dice are seeded from the soak's own choices, so that one
// seed stands for the whole run.
harness::Options NodeOptions(Soak& soak, const std::string& config, int day) {
    harness::Options options;
    options.seed = static_cast<unsigned>(soak.Random(1 << 30));
    options.program = harness::dmk2_program();
    options.args = {config};
    options.link = harness::Link::Socket;
    options.gypsy = true;
    options.env = {{"FELLGARD_DELAY_SCALE", soak.settings.scale},
                   {"FELLGARD_CLOCK_SHIFT", std::to_string(day * 86400)},
                   {"FELLGARD_SHARE_STATS", soak.dir.file("WAITS.TXT")}};
    return options;
}

// The calls a node is on at the moment, for the killer.
std::mutex calls_lock;
std::vector<Call*> live_calls;

// One call: the warrior logs on, does a few things and quits, unless he is killed.
void PlayOnce(Soak& soak, int node, int w) {
    Warrior& warrior = soak.warriors[w];
    std::string config = crowd::WriteNode(soak.dir, node, warrior.user);
    int day = soak.day;
    std::string date = TownDate(day);
    harness::Session door(soak.dir, NodeOptions(soak, config, day));
    Call call(door);
    call.on_attacked = [&](size_t from) { FightBattle(soak, call, warrior, from); };
    {
        std::lock_guard<std::mutex> hold(calls_lock);
        live_calls.push_back(&call);
    }
    int actions = 0;
    bool in_town = false;
    if (call.Await({"<move along>"}) == 0 && call.Press(" ", {"[Q]uit back to BBS."}) == 0 &&
        call.UntilTown("E")) {
        in_town = true;
        int wanted = 2 + soak.Random(6);
        for (; actions < wanted && call.Alive(); ++actions) {
            const Action& action =
                warrior.trader
                    ? kTraderActions[soak.Random(static_cast<int>(std::size(kTraderActions)))]
                    : kCallerActions[soak.Random(static_cast<int>(std::size(kCallerActions)))];
            action.run(soak, call, warrior);
            if (call.Alive()) soak.Done(action.kind);
        }
        if (call.Alive()) {
            call.Press("Q", {"what is your decision? (Y/N)"});
            call.Press("Y", {"you alone control your destiny!"});
            if (call.Alive()) door.type(" ");
        }
    }
    {
        std::lock_guard<std::mutex> hold(calls_lock);
        live_calls.erase(std::find(live_calls.begin(), live_calls.end(), &call));
    }
    int code = call.WaitExit();
    // A warrior beaten on line carries nothing: his node's own writes of his record
    // after the battle must not bring back what the winner took.
    if (call.beaten_on_line && Resident(warrior.record).coins != 0)
        soak.Fault(warrior.name + " was beaten on line and carries " +
                   std::to_string(Resident(warrior.record).coins) + " coins after his call");
    std::lock_guard<std::mutex> hold(soak.lock);
    soak.calls++;
    if (call.pages_read > 0) soak.done["pages read"] += call.pages_read;
    soak.actions += actions;
    soak.exit_codes[code]++;
    soak.latencies_ms.insert(soak.latencies_ms.end(), call.latencies_ms.begin(),
                             call.latencies_ms.end());
    soak.dates_launched.insert(date);
    if (in_town) soak.dates_in_town.insert(date);
    if (call.killed()) {
        soak.kills++;
        warrior.killed = true;
    } else if (!call.failure().empty()) {
        if (soak.faults.size() < 50)
            soak.faults.push_back("node " + std::to_string(node) + ", " + warrior.name +
                                  ": stuck or ended early (exit " + std::to_string(code) +
                                  "): " + call.failure());
    } else if (code != 0) {
        soak.faults.push_back("node " + std::to_string(node) + ", " + warrior.name +
                              ": ended with exit code " + std::to_string(code));
    }
    warrior.busy = false;
}

void Node(Soak& soak, int node) {
    while (soak.playing) {
        int w = ClaimWarrior(soak);
        if (w < 0) break;
        PlayOnce(soak, node, w);
    }
}

// Kills a node at random moments, and moves the town's days on.
void Killer(Soak& soak) {
    std::exponential_distribution<double> pause(1.0 / std::max(soak.settings.kill_seconds, 0.01));
    while (soak.playing) {
        double seconds;
        {
            std::lock_guard<std::mutex> hold(soak.lock);
            seconds = pause(soak.rng);
        }
        auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (soak.playing && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::lock_guard<std::mutex> hold(calls_lock);
        if (!soak.playing || live_calls.empty()) continue;
        live_calls[static_cast<size_t>(soak.Random(static_cast<int>(live_calls.size())))]
            ->kill_request = true;
    }
}

// One call of `warrior` after the soak, on node 1: he logs on and, once in town, does
// `in_town` and quits. True when he reached the town; `code` is the node's exit code.
bool CallOnce(Soak& soak, Warrior& warrior, const std::function<void(Call&)>& in_town, int& code) {
    std::string config = crowd::WriteNode(soak.dir, 1, warrior.user);
    harness::Session door(soak.dir, NodeOptions(soak, config, soak.day));
    Call call(door);
    bool reached = call.Await({"<move along>"}) == 0 &&
                   call.Press(" ", {"[Q]uit back to BBS."}) == 0 && call.UntilTown("E");
    if (reached) {
        in_town(call);
        call.Press("Q", {"what is your decision? (Y/N)"});
        call.Press("Y", {"you alone control your destiny!"});
        if (call.Alive()) door.type(" ");
    }
    code = call.WaitExit();
    // The calls again may come on a day no call came on before: its upkeep counts too.
    soak.dates_launched.insert(TownDate(soak.day));
    if (reached) soak.dates_in_town.insert(TownDate(soak.day));
    if (!reached && !(call.ended() && code == 0))  // a warrior dead for today is told so
        soak.Fault(warrior.name + " cannot call again: " + call.failure() + " (exit " +
                   std::to_string(code) + ")");
    return reached && code == 0;
}

// Every warrior whose node was killed calls once more and must reach the town.
void CallAgain(Soak& soak, int& survived) {
    survived = 0;
    for (Warrior& warrior : soak.warriors) {
        int code = 0;
        if (warrior.killed && CallOnce(
                                  soak, warrior, [](Call&) {}, code))
            survived++;
    }
}

// The lines a list shows between `heading` and its key-wait, those with text.
std::vector<std::string> Listed(const std::string& text, const std::string& heading) {
    std::vector<std::string> lines;
    size_t at = text.rfind(heading);
    if (at == std::string::npos) return lines;
    at += heading.size();
    std::istringstream shown(text.substr(at, text.find("<move along>", at) - at));
    for (std::string line; std::getline(shown, line);)
        if (line.find_first_not_of(' ') != std::string::npos) lines.push_back(line);
    return lines;
}

// After the soak no node runs: the markers dead nodes left must not count. Every warrior
// whose battle marker is left calls once (his first menu meets it); then one caller looks
// who is in town and who is in the chat, where nobody but himself may be listed. No
// chat marker may be left then, nor a battle marker of a warrior whose call met it.
void CheckMarkers(Soak& soak, std::string& found) {
    int oat_left = 0, oat_dead = 0;
    for (int32_t record : NodeFileRecords(".OAT")) {
        oat_left++;
        for (Warrior& warrior : soak.warriors) {
            int code = 0;
            if (warrior.record != record) continue;
            if (!CallOnce(
                    soak, warrior, [](Call&) {}, code))
                oat_dead++;  // dead for today: no menu of his meets it
            else if (soak.dir.exists(NodeFile(record, ".OAT")))
                soak.Fault(NodeFile(record, ".OAT") + " is left after " + warrior.name +
                           "'s call met it");
        }
    }
    int looked = 0;
    for (Warrior& warrior : soak.warriors) {
        int code = 0;
        if (warrior.trader || looked > 0) continue;
        auto look = [&](Call& call) {
            if (call.Press("R", {kResidential}) != 0 || call.Press("V", {kVisitors}) != 0 ||
                call.Press("W", {"You find...\x01<move along>"}) != 0)
                return;
            looked++;
            for (const std::string& line : Listed(call.SinceKey(), "You find..."))
                if (line.find(" " + warrior.name + ", ") == std::string::npos)
                    soak.Fault("who is in town lists a warrior with no node on: " + line);
            if (call.Press(" ", {kVisitors}) != 0 ||
                call.Press("C", {"People in chat...\x01<move along>"}) != 0)
                return;
            for (const std::string& line : Listed(call.SinceKey(), "People in chat..."))
                if (line != warrior.name + ".")
                    soak.Fault("the chat lists a warrior with no node on: " + line);
            if (call.Press(" ", {"?"}) == 0 && call.Press("/q\r", {kVisitors}) == 0) looked++;
            call.UntilTown("R");
        };
        CallOnce(soak, warrior, look, code);
    }
    if (looked < 2) soak.Fault("no caller looked who is in town and in the chat after the soak");
    int ich_left = static_cast<int>(NodeFileRecords(".ICH").size());
    if (ich_left > 0)
        soak.Fault(std::to_string(ich_left) + " chat markers left after the chat's list");
    found = std::to_string(oat_left) + " battle markers left by dead nodes (" +
            std::to_string(oat_dead) + " of warriors dead for today), " + std::to_string(ich_left) +
            " chat markers";
}

}  // namespace
}  // namespace soaking

using namespace soaking;

int main(int argc, char** argv) {
    usage::AnswerHelp(argc, argv, kUsage);
    if (argc > 1) usage::Refuse(kUsage);
    Soak soak;
    soak.settings = ReadSettings();
    const Settings& s = soak.settings;
    soak.rng.seed(s.seed);
    int banker = MakeResidents(soak);
    std::printf(
        "soak: %d nodes, %d s, a town day every %d s, a kill every %.1f s on average, "
        "delay scale %s, seed %u\n",
        s.nodes, s.seconds, s.day_seconds, s.kill_seconds, s.scale.c_str(), s.seed);
    std::fflush(stdout);

    Clock::time_point start = Clock::now();
    std::vector<std::thread> nodes;
    for (int n = 1; n <= s.nodes; ++n) nodes.emplace_back(Node, std::ref(soak), n);
    std::thread killer;
    if (s.kill_seconds > 0) killer = std::thread(Killer, std::ref(soak));
    while (Clock::now() - start < std::chrono::seconds(s.seconds)) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start);
        soak.day = static_cast<int>(elapsed.count() / s.day_seconds);
    }
    soak.playing = false;
    for (std::thread& node : nodes) node.join();
    if (killer.joinable()) killer.join();
    double minutes = std::chrono::duration<double>(Clock::now() - start).count() / 60;

    int survived = 0, upkeeps = 0;
    std::string traders, houses;
    CallAgain(soak, survived);
    std::string markers;
    CheckMarkers(soak, markers);
    FinishHouseMoves();
    size_t bytes = 0;
    std::vector<play> roster = Roster(soak, bytes);
    CheckRoster(soak, roster, bytes);
    if (banker < static_cast<int>(roster.size())) CheckUpkeeps(soak, roster[banker], upkeeps);
    CheckTraders(soak, roster, traders);
    CheckHouses(soak, roster, houses);
    CheckMailboxes(soak, roster);
    CheckTalk(soak);
    std::string log = soak.dir.exists("FELLGARD.LOG") ? soak.dir.read("FELLGARD.LOG") : "";

    std::string codes;
    for (const auto& [code, count] : soak.exit_codes)
        codes += (codes.empty() ? "" : ", ") + std::to_string(count) + " x " + std::to_string(code);
    std::printf("%.1f minutes, %d calls, %d actions, %d town days, %d upkeeps, exit codes: %s\n",
                minutes, soak.calls, soak.actions, static_cast<int>(soak.dates_launched.size()),
                upkeeps, codes.c_str());
    std::printf("key-to-screen latency: %zu keys, p50 %.1f ms, p99 %.1f ms, max %.1f ms\n",
                soak.latencies_ms.size(), crowd::Percentile(soak.latencies_ms, 0.5),
                crowd::Percentile(soak.latencies_ms, 0.99),
                crowd::Percentile(soak.latencies_ms, 1.0));
    std::string kinds;
    for (const auto& [what, count] : soak.done)
        kinds += (kinds.empty() ? "" : ", ") + std::to_string(count) + " " + what;
    std::printf("actions through to their answer: %s\n", kinds.c_str());
    std::printf("lock waits: %s\n", crowd::LockWaits(soak.dir, "WAITS.TXT").c_str());
    std::printf("kills: %d, warriors killed who called again and reached the town: %d\n",
                soak.kills, survived);
    std::printf("on-line battles whose spoils were checked: %d; %s\n", soak.spoils_checked,
                markers.c_str());
    std::printf("traders' coins: %s; %s; log lines: %zu\n", traders.c_str(), houses.c_str(),
                static_cast<size_t>(std::count(log.begin(), log.end(), '\n')));
    if (!log.empty()) std::printf("FELLGARD.LOG:\n%s", log.c_str());
    for (const std::string& fault : soak.faults) std::printf("FAULT: %s\n", fault.c_str());
    std::printf(soak.faults.empty() ? "everything held\n" : "%zu faults\n", soak.faults.size());
    return soak.faults.empty() ? 0 : 1;
}
