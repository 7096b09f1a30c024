// soak: many nodes of dmk2 on one game directory for a set time, each a caller through the
// real screens doing random things (hunting, banking, transfers, letters, resident fights,
// challenges and wagers, the casino, tavern talk, the gypsy, quitting and calling again),
// while the town's days go by and nodes are killed with SIGKILL at random moments. Then it
// checks what must hold whatever happened:
//   - no node ended with exit code 3 or a crash (only the kills of the soak itself);
//   - no node stuck: every key was answered in time;
//   - the roster is a whole number of records with unique names;
//   - the upkeep ran exactly once per day: a resident who never plays has his interest
//     once for every day the town lived through;
//   - coins that residents transfer to each other are neither created nor destroyed;
//   - every mailbox is well formed, and the tavern's talk too;
//   - no presence file is left that blocks a later caller: every warrior whose node was
//     killed calls again and reaches the town.
// and prints the figures: nodes, minutes, calls, actions, kills, key-to-screen latency,
// the nodes' waits for files held by others.
//
//   SOAK_NODES         nodes at once (32)
//   SOAK_SECONDS       how long the callers play (300)
//   SOAK_DAY_SECONDS   real seconds per town day (30): callers who come in later live in
//                      the next day
//   SOAK_KILL_SECONDS  mean real seconds between two kills (4; 0: no kills)
//   SOAK_SCALE         FELLGARD_DELAY_SCALE of the nodes (0)
//   SOAK_SEED          the soak's own random choices (the time)
//
// Exit code 0 when everything held, 1 when something did not (each fault is printed).
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/crowd.h"
#include "game/core/records.h"
#include "game/core/roster.h"
#include "game/mail/mail.h"
#include "tests/harness/gamedir.h"
#include "tests/harness/session.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds(60);  // longer than any wait is a stuck node
constexpr int kTraders = 6;
constexpr uint32_t kTraderCoins = 1000;
// The traders' banked coins stay below 50 in all, so the bank's interest of 2 % (rounded
// down) never touches them and their coins must add up to the same sum at the end.
constexpr int kTraderBankCap = 45;
constexpr uint32_t kBankerSavings = 1000000;

struct Settings {
    int nodes = 32;
    int seconds = 300;
    int day_seconds = 30;
    double kill_seconds = 4;
    std::string scale = "0";
    unsigned seed = static_cast<unsigned>(time(nullptr));
};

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

struct Warrior {
    int record = -1;
    std::string user;  // the caller's name on the board
    std::string name;  // the warrior's name
    bool trader = false;
    bool busy = false;
    bool killed = false;  // his node was killed at least once
};

// Everything the nodes share while they play.
struct Soak {
    Settings settings;
    harness::GameDir dir;
    std::mutex lock;
    std::vector<Warrior> warriors;
    std::mt19937 rng;
    std::atomic<int> day{0};
    std::atomic<bool> playing{true};
    std::atomic<int> trader_deposits{0};
    // Figures.
    std::vector<double> latencies_ms;
    std::map<int, int> exit_codes;
    std::vector<std::string> faults;
    std::set<std::string> dates_launched, dates_in_town;
    int calls = 0, actions = 0, kills = 0;
    std::map<std::string, int> done;  // actions seen through to their answer, by kind

    void Done(const std::string& what) {
        std::lock_guard<std::mutex> hold(lock);
        done[what]++;
    }

    void Fault(const std::string& text) {
        std::lock_guard<std::mutex> hold(lock);
        if (faults.size() < 50) faults.push_back(text);
    }
    int Random(int n) {
        std::lock_guard<std::mutex> hold(lock);
        return static_cast<int>(rng() % static_cast<unsigned>(n));
    }
};

// The town's date, as a node started with `day` days of shift sees it now.
std::string TownDate(int day) {
    time_t t = time(nullptr) + static_cast<time_t>(day) * 86400;
    struct tm local;
    localtime_r(&t, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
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
// two letters, which nobody can pick a fight with), the banker who never plays, and the
// callers of the nodes.
int MakeResidents(Soak& soak) {
    crowd::MakeTown(soak.dir);
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd) || chdir(soak.dir.path().c_str()) != 0) std::exit(1);
    for (int t = 0; t < kTraders; ++t)
        Seed(soak, "Soak Trader " + std::to_string(t + 1), std::string("T") + char('a' + t),
             kTraderCoins, 0, true);
    int banker = static_cast<int>(RosterLoad().size());
    Seed(soak, "Soak Banker", "Moneybags", 0, kBankerSavings, false);
    int callers = std::min(soak.settings.nodes * 3 / 2, 140 - kTraders - 1);
    for (int n = 0; n < callers; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "Soaker%03d", n + 1);
        Seed(soak, "Soak Caller " + std::to_string(n + 1), name, 500, 500, false);
    }
    if (chdir(cwd) != 0) std::exit(1);
    return banker;
}

// ---- One caller on the line ----

// Where `answer` ends in `text`, or npos. An answer "A\x01B" is A with B after it (a place's
// menu and then its prompt).
size_t FoundEnd(const std::string& text, const std::string& answer) {
    size_t at = 0;
    size_t from = 0;
    while (from <= answer.size()) {
        size_t cut = answer.find('\x01', from);
        std::string part = answer.substr(from, cut == std::string::npos ? cut : cut - from);
        at = text.find(part, at);
        if (at == std::string::npos) return at;
        at += part.size();
        if (cut == std::string::npos) break;
        from = cut + 1;
    }
    return at;
}

// The places' menus, each followed by its prompt.
const std::string kTown = "Cobbled streets\x01 Your command";
const std::string kResidential = "Quiet lanes\x01 Your command";
const std::string kWharf = "Gulls, tar\x01 Your command";
const std::string kGate = "Three roads lead\x01 Your command";

class Call {
   public:
    explicit Call(harness::Session& door) : door_(door) {}

    std::atomic<bool> kill_request{false};
    bool killed() const { return killed_; }
    bool ended() const { return ended_; }
    const std::string& failure() const { return failure_; }
    std::vector<double> latencies_ms;

    // Waits for one of `answers` in what the door sent since the last key: its index, or
    // -1 (the node was killed, ended, or stuck).
    int Await(const std::vector<std::string>& answers) {
        if (!Alive()) return -1;
        int found = -1;
        auto seen = [&] {
            if (kill_request && !killed_) {
                door_.send_signal(SIGKILL);
                killed_ = true;
            }
            if (killed_) return true;
            std::string text = crowd::PlainText(std::string_view(door_.raw()).substr(mark_));
            size_t latest = 0;
            for (size_t i = 0; i < answers.size(); ++i) {
                size_t end = FoundEnd(text, answers[i]);
                if (end != std::string::npos && (found < 0 || end > latest)) {
                    found = static_cast<int>(i);
                    latest = end;
                }
            }
            return found >= 0;
        };
        // In short slices, so a kill asked for meanwhile is carried out at once.
        auto deadline = Clock::now() + kPatience;
        while (!door_.wait_until(seen, "an answer", std::chrono::milliseconds(200))) {
            if (door_.exited() || Clock::now() > deadline) {
                if (!killed_) failure_ = "no \"" + answers[0] + "\" after: " + Last();
                return -1;
            }
        }
        return killed_ ? -1 : found;
    }

    // Types `keys` and waits for one of `answers`; the time it took counts as one key.
    int Press(const std::string& keys, const std::vector<std::string>& answers) {
        if (!Alive()) return -1;
        mark_ = door_.raw().size();
        Clock::time_point sent = Clock::now();
        door_.type(keys);
        int found = Await(answers);
        if (found >= 0)
            latencies_ms.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        return found;
    }

    // Still in the game: not killed, not stuck, and the play has not ended.
    bool Alive() const { return failure_.empty() && !killed_ && !ended_; }

    // Answers whatever stands between here and `stop`: key-waits, questions, a fight, the
    // menus of the places on the way back to town. False when the play
    // ended (the warrior is dead for today) or the node is gone.
    bool Until(const std::string& keys, const std::string& stop) {
        struct Reply {
            std::string seen, keys;
        };
        static const std::vector<Reply> replies = {
            {"Try again tomorrow", ""},
            {"Returning to", ""},
            {"<move along>", " "},
            {"<S>top, <N>onstop", "N"},
            {"How much you want to wager?", "0\r"},
            {"Pick a number ->", "50\r"},
            {"to do some dealing ?", "Y"},  // the gypsy
            {"Your choice ?", "L"},
            {"[Y/N]?", "Y"},
            {"(Y/N)", "N"},
            {"[W]ait til later.", "W"},
            {"[S]ave.\x01your command?", "A"},
            {"[C]ontinue.\x01your command?", "C"},
            {kResidential, "R"},
            {kWharf, "R"},
            {kGate, "R"},
            {"your command?", "R"},  // a place with a built-in menu: its R goes back
            {"what's your move ?", "A"},
            {"Your command", "A"},  // a monster fight
            {"(Esc to Send)", "\x1b"},
        };
        std::vector<std::string> answers = {stop};
        for (const Reply& reply : replies) answers.push_back(reply.seen);
        int found = Press(keys, answers);
        // A fight is fought blow by blow; one that nobody can win (two warriors who cannot
        // hurt each other) is left by running after 400 exchanges.
        int exchanges = 0;
        for (int step = 0; step < 1000 && found >= 3; ++step) {
            std::string reply = replies[static_cast<size_t>(found - 1)].keys;
            if (reply == "A" && ++exchanges > 400) reply = "R";
            found = Press(reply, answers);
        }
        if (found == 1 || found == 2) ended_ = true;
        return found == 0;
    }
    bool UntilTown(const std::string& keys) { return Until(keys, kTown); }

    std::string Last() const { return crowd::LastLine(door_.screen()); }

   private:
    harness::Session& door_;
    size_t mark_ = 0;
    bool killed_ = false;
    bool ended_ = false;  // the game said goodbye: dead for today, or beaten
    std::string failure_;
};

// ---- What callers do in town; each starts and ends at the town's menu ----

// Another warrior of the same kind (trader or not); `idle`: one who is not on line.
std::string SomeoneElse(Soak& soak, const Warrior& me, bool trader, bool idle = false);

// What one kind of action is called in the figures, and how a caller does it.
struct Action {
    const char* kind;
    void (*run)(Soak& soak, Call& call, const Warrior& me);
};

void Stats(Soak&, Call& call, const Warrior&) {
    call.Press("Y", {"<move along>"});
    call.UntilTown(" ");
}

void ListResidents(Soak&, Call& call, const Warrior&) {
    call.Press("P", {"[M]ost wanted."});
    if (call.Press("L", {"<S>top, <N>onstop", "<move along>"}) == 0)
        call.Press("N", {"<move along>"});
    call.UntilTown(" ");
}

void ReadMail(Soak&, Call& call, const Warrior&) {
    call.Press("P", {"[M]ost wanted."});
    call.UntilTown("G");
}

void SendLetter(Soak& soak, Call& call, const Warrior& me) {
    call.Press("P", {"[M]ost wanted."});
    call.Press("S", {"Who do you wish to send mail to ?"});
    std::string to = SomeoneElse(soak, me, false);
    if (call.Press(to + "\r", {"You want to mail", "does not seem to be around"}) == 0) {
        call.Press("Y", {"(Esc to Send)"});
        call.Press("A soak of " + std::to_string(soak.settings.nodes) + " nodes says hello.\r",
                   {"2: "});
        call.Press("\x1b", {"[S]ave."});
        if (call.Press("S", {"Mail sent to"}) == 0) soak.Done("letters sent");
    }
    call.UntilTown(" ");
}

// At the bank: an amount typed at the prompt of `key`, then back to town.
void AtTheBank(Call& call, char key, const std::string& prompt, int amount) {
    call.Press("B", {"[T]ransfer coins."});
    call.Press(std::string(1, key), {prompt});
    call.UntilTown(std::to_string(amount) + "\r");
}

void Deposit(Soak& soak, Call& call, const Warrior&) {
    AtTheBank(call, 'D', "how much do you want to deposit (1=All) ?", 2 + soak.Random(50));
}

void Withdraw(Soak& soak, Call& call, const Warrior&) {
    AtTheBank(call, 'W', "how much do you want to withdraw (1=ALL) ?", 2 + soak.Random(50));
}

// A trader banks a few coins, as long as the traders' bank stays small.
void TraderDeposit(Soak& soak, Call& call, const Warrior&) {
    int amount = 2 + soak.Random(4);
    if (soak.trader_deposits.fetch_add(amount) + amount > kTraderBankCap) return;
    AtTheBank(call, 'D', "how much do you want to deposit (1=All) ?", amount);
}

void TraderTransfer(Soak& soak, Call& call, const Warrior& me) {
    call.Press("B", {"[T]ransfer coins."});
    call.Press("T", {"how much do you want to transfer (1=ALL) ?"});
    int found = call.Press(std::to_string(2 + soak.Random(3)) + "\r",
                           {"[T]ransfer coins.", "<move along>", "And to whom do you wish"});
    if (found == 2 && call.Press(SomeoneElse(soak, me, true) + "\r",
                                 {"[T]ransfer coins.", "You want to tranfer"}) == 1) {
        if (call.Press("Y", {"[T]ransfer coins.", "have been transfered to"}) == 1)
            soak.Done("transfers");
        call.UntilTown(" ");
    } else {
        call.UntilTown(found == 1 ? " " : "R");
    }
}

// A few hunts in the forest, then home.
void Hunt(Soak& soak, Call& call, const Warrior&) {
    const std::string forest = "[H]unt in forest.\x01your command?";
    call.Press("G", {kGate});
    if (!call.Until("E", forest)) return;
    int hunts = 1 + soak.Random(3);
    for (int h = 0; h < hunts; ++h)
        if (!call.Until("H", forest)) return;
    call.UntilTown("R");
}

// An attack on another resident at the fighting ground.
void Fight(Soak& soak, Call& call, const Warrior& me) {
    call.Press("R", {kResidential});
    call.Press("L", {"[A]ttack resident."});
    call.Press("A", {"Who do you wish to fight ?"});
    int asked = call.Press(SomeoneElse(soak, me, false, true) + "\r",
                           {"Are you sure you want to fight", "<move along>"});
    if (asked == 0) {
        if (call.Press("Y", {"<move along>", "[A]ttack resident."}) == 0 &&
            call.Press(" ", {"what's your move ?", "<move along>"}) == 0) {
            soak.Done("resident fights");
            call.UntilTown("A");
            return;
        }
    }
    call.UntilTown(" ");
}

// A game of number guessing at the casino: a small wager and five guesses.
void Casino(Soak& soak, Call& call, const Warrior&) {
    call.Press("W", {kWharf});
    if (call.Press("C", {"[N]umber Guess.", "<move along>"}) == 0 &&
        call.Press("N", {"How much you want to wager?", "<move along>"}) == 0) {
        int found = call.Press(std::to_string(1 + soak.Random(5)) + "\r",
                               {"Pick a number ->", "<move along>"});
        for (int guess = 0; guess < 5 && found == 0; ++guess)
            found = call.Press(std::to_string(soak.Random(100)) + "\r",
                               {"Pick a number ->", "<move along>"});
        if (found == 1) soak.Done("casino games");
    }
    call.UntilTown(" ");
}

// At the arena: a challenge issued to another warrior, one accepted, or a wager on the
// challenge that stands. The challenge is fought when the defender calls some days later.
const std::string kArena = "[I]ssue a Challenge.\x01your command?";

void IssueChallenge(Soak& soak, Call& call, const Warrior& me) {
    call.Press("F", {kArena});
    int found = call.Press("I", {"do you wish to challenge?", "<move along>", kArena});
    if (found == 0)
        found = call.Press("Y", {"Who do you wish to challenge?", "<move along>", kArena});
    for (int page = 0; page < 20 && found == 1; ++page)
        found = call.Press(" ", {"Who do you wish to challenge?", "<move along>", kArena});
    if (found == 0 && call.Press(SomeoneElse(soak, me, false) + "\r",
                                 {"Do you wish to challenge", "<move along>", kArena}) == 0) {
        if (call.Press("Y", {"You cleave a gash\x01<move along>", "<move along>", kArena}) == 0)
            soak.Done("challenges issued");
    }
    call.UntilTown(" ");
}

void AcceptChallenge(Soak& soak, Call& call, const Warrior&) {
    call.Press("F", {kArena});
    if (call.Press("A", {"do you accept this challenge?", "<move along>", kArena}) == 0) {
        soak.Done("challenges accepted");
        call.UntilTown("Y");
        return;
    }
    call.UntilTown(" ");
}

void Wager(Soak& soak, Call& call, const Warrior&) {
    call.Press("F", {kArena});
    if (call.Press("V", {"care to place a bet?", "<move along>", kArena}) == 0 &&
        call.Press("Y", {"[C] [D]", "<move along>", kArena}) == 0 &&
        call.Press(soak.Random(2) ? "C" : "D",
                   {"How much ya wanna bet?", "<move along>", kArena}) == 0 &&
        call.Press(std::to_string(1 + soak.Random(20)) + "\r",
                   {"That is if your warrior wins.\x01<move along>", "<move along>", kArena}) == 0)
        soak.Done("wagers");
    call.UntilTown(" ");
}

// A remark left in the tavern's talk.
void Talk(Soak& soak, Call& call, const Warrior& me) {
    call.Press("T", {"[T]alk to Residents.\x01your command?"});
    if (call.Press("T", {"[A]dd to Conversation", "<move along>"}) == 0 &&
        call.Press("A", {"Add to the conversation."}) == 0 &&
        call.Press(me.name + " was here on node soak.\r", {"<move along>"}) == 0)
        soak.Done("remarks");
    call.UntilTown(" ");
}

const Action kCallerActions[] = {
    {"stats", Stats},
    {"resident lists", ListResidents},
    {"mail reads", ReadMail},
    {"letters", SendLetter},
    {"deposits", Deposit},
    {"withdrawals", Withdraw},
    {"hunts", Hunt},
    {"hunts", Hunt},
    {"fight visits", Fight},
    {"casino visits", Casino},
    {"arena visits", IssueChallenge},
    {"arena visits", AcceptChallenge},
    {"arena visits", Wager},
    {"tavern visits", Talk},
};

const Action kTraderActions[] = {
    {"trader deposits", TraderDeposit},
    {"trader bank visits", TraderTransfer},
    {"trader bank visits", TraderTransfer},
    {"stats", Stats},
};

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

std::string SomeoneElse(Soak& soak, const Warrior& me, bool trader, bool idle) {
    std::lock_guard<std::mutex> hold(soak.lock);
    for (int tries = 0;; ++tries) {
        const Warrior& other = soak.warriors[soak.rng() % soak.warriors.size()];
        if (other.record != me.record && other.trader == trader &&
            (!idle || !other.busy || tries > 1000))
            return other.name;
    }
}

harness::Options NodeOptions(const Soak& soak, const std::string& config, int day) {
    harness::Options options;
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
    int code = call.killed() ? 137 : door.wait_exit(kPatience);
    std::lock_guard<std::mutex> hold(soak.lock);
    soak.calls++;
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
                                  ": stuck or ended early: " + call.failure());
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

// The nodes' waits for files held by other nodes, from the lines they left as they ended
// (a killed node leaves none).
std::string LockWaits(const Soak& soak) {
    if (!soak.dir.exists("WAITS.TXT")) return "no node waited for a file";
    std::istringstream lines(soak.dir.read("WAITS.TXT"));
    long waits = 0, count = 0;
    long long total = 0, longest = 0, ms = 0, most = 0;
    std::string word;
    while (lines >> word >> count >> word >> ms >> word >> most) {
        waits += count;
        total += ms;
        longest = std::max(longest, most);
    }
    char text[128];
    std::snprintf(text, sizeof text,
                  "%ld waits for files held by other nodes, %lld ms in all, "
                  "the longest %lld ms",
                  waits, total, longest);
    return text;
}

// ---- What must hold afterwards ----

std::vector<play> Roster(Soak& soak, size_t& bytes) {
    std::string all = soak.dir.read("PEOPLE.DAT");
    bytes = all.size();
    std::vector<play> roster(all.size() / sizeof(play));
    if (!roster.empty()) std::memcpy(roster.data(), all.data(), roster.size() * sizeof(play));
    return roster;
}

void CheckRoster(Soak& soak, const std::vector<play>& roster, size_t bytes) {
    if (bytes % sizeof(play) != 0)
        soak.Fault("the roster is " + std::to_string(bytes) + " bytes, not whole records");
    std::set<std::string> names;
    for (const play& p : roster) {
        std::string name(p.name, strnlen(p.name, sizeof p.name));
        if (name.empty() || name == "DELETED") continue;
        std::string key = name;
        std::transform(key.begin(), key.end(), key.begin(), ::tolower);
        if (!names.insert(key).second) soak.Fault("two residents are named " + name);
    }
}

// The banker never plays: every upkeep adds his 2 % interest once, rounded down.
void CheckUpkeeps(Soak& soak, const play& banker, int& upkeeps) {
    size_t least = soak.dates_in_town.size(), most = soak.dates_launched.size();
    double savings = kBankerSavings;
    upkeeps = -1;
    for (size_t days = 0; days <= most + 1; ++days) {
        if (static_cast<uint32_t>(savings) == banker.coinbank) upkeeps = static_cast<int>(days);
        savings = std::floor(savings * 1.02);
    }
    if (upkeeps < static_cast<int>(least) || upkeeps > static_cast<int>(most))
        soak.Fault("the banker's " + std::to_string(banker.coinbank) +
                   " coins are not his interest for " + std::to_string(least) + " to " +
                   std::to_string(most) + " days of upkeep");
}

void CheckTraders(Soak& soak, const std::vector<play>& roster, uint64_t& held) {
    held = 0;
    for (const Warrior& w : soak.warriors)
        if (w.trader && w.record < static_cast<int>(roster.size()))
            held += uint64_t{roster[w.record].coins} + roster[w.record].coinbank;
    if (held != uint64_t{kTraderCoins} * kTraders)
        soak.Fault("the traders hold " + std::to_string(held) + " coins, not " +
                   std::to_string(uint64_t{kTraderCoins} * kTraders));
}

void CheckMailboxes(Soak& soak, const std::vector<play>& roster) {
    for (size_t n = 0; n < roster.size(); ++n) {
        std::string box = MailboxName(static_cast<int32_t>(n));
        if (!soak.dir.exists(box)) continue;
        bool open = false;
        for (const MailPiece& piece : MailPieces(soak.dir.read(box))) {
            if (piece.kind == MailPiece::HEADING) {
                if (open) soak.Fault(box + ": a message starts inside another");
                open = true;
            } else if (piece.kind == MailPiece::END) {
                if (!open) soak.Fault(box + ": a message ends that never started");
                open = false;
            }
        }
        if (open) soak.Fault(box + ": the last message has no end");
    }
}

// The talk keeps at most fifteen remarks, each a whole line as the game writes it.
void CheckTalk(Soak& soak) {
    if (!soak.dir.exists("TALK.DAT")) return soak.Fault("TALK.DAT is gone");
    std::istringstream lines(soak.dir.read("TALK.DAT"));
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count)
        if (line.rfind("\x1b[34m", 0) != 0) soak.Fault("TALK.DAT holds a broken line: " + line);
    if (count > 15) soak.Fault("TALK.DAT holds " + std::to_string(count) + " remarks");
}

// Every warrior whose node was killed calls once more and must reach the town.
void CallAgain(Soak& soak, int& survived) {
    survived = 0;
    for (Warrior& warrior : soak.warriors) {
        if (!warrior.killed) continue;
        std::string config = crowd::WriteNode(soak.dir, 1, warrior.user);
        harness::Session door(soak.dir, NodeOptions(soak, config, soak.day));
        Call call(door);
        bool in_town = call.Await({"<move along>"}) == 0 &&
                       call.Press(" ", {"[Q]uit back to BBS."}) == 0 && call.UntilTown("E");
        if (in_town) {
            call.Press("Q", {"what is your decision? (Y/N)"});
            call.Press("Y", {"you alone control your destiny!"});
            door.type(" ");
        }
        int code = door.wait_exit(kPatience);
        // The calls again may come on a day no call came on before: its upkeep counts too.
        soak.dates_launched.insert(TownDate(soak.day));
        if (in_town) soak.dates_in_town.insert(TownDate(soak.day));
        if (in_town && code == 0)
            survived++;
        else if (!(call.ended() && code == 0))  // a warrior dead for today is told so
            soak.Fault(warrior.name + " cannot call again after his node was killed: " +
                       call.failure() + " (exit " + std::to_string(code) + ")");
    }
}

}  // namespace

int main() {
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
    uint64_t traders = 0;
    CallAgain(soak, survived);
    size_t bytes = 0;
    std::vector<play> roster = Roster(soak, bytes);
    CheckRoster(soak, roster, bytes);
    if (banker < static_cast<int>(roster.size())) CheckUpkeeps(soak, roster[banker], upkeeps);
    CheckTraders(soak, roster, traders);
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
    std::printf("lock waits: %s\n", LockWaits(soak).c_str());
    std::printf("kills: %d, warriors killed who called again and reached the town: %d\n",
                soak.kills, survived);
    std::printf("traders' coins: %llu of %llu; log lines: %zu\n",
                static_cast<unsigned long long>(traders),
                static_cast<unsigned long long>(uint64_t{kTraderCoins} * kTraders),
                static_cast<size_t>(std::count(log.begin(), log.end(), '\n')));
    if (!log.empty()) std::printf("FELLGARD.LOG:\n%s", log.c_str());
    for (const std::string& fault : soak.faults) std::printf("FAULT: %s\n", fault.c_str());
    std::printf(soak.faults.empty() ? "everything held\n" : "%zu faults\n", soak.faults.size());
    return soak.faults.empty() ? 0 : 1;
}
