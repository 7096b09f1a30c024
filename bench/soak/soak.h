// What the soak's pieces share: its settings, the warriors it plays, the figures it keeps,
// the kinds of things a caller does and the checks afterwards.
#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "game/store/records.h"
#include "tests/harness/gamedir.h"

namespace soaking {

using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds(60);  // longer than any wait is a stuck node
constexpr int kTraders = 6;
constexpr uint32_t kTraderCoins = 1000;
// The traders' banked coins stay below 50 in all, so the bank's interest of 2 % (rounded
// down) never touches them and their coins must add up to the same sum at the end: each
// starts with 1 coin in the bank (see kTraderBankFloor) and they deposit 40 more at most.
constexpr int kTraderBankCap = 40;
// A trader never lets his bank fall below this: the upkeep forecloses on a house whose
// owner's balance is not above its rent, and a trader's house asks none.
constexpr uint32_t kTraderBankFloor = 1;
constexpr uint32_t kBankerSavings = 1000000;

struct Settings {
    int nodes = 32;
    int seconds = 300;
    int day_seconds = 30;
    double kill_seconds = 4;
    std::string scale = "0";
    unsigned seed = static_cast<unsigned>(time(nullptr));
};

// The door combination of the house of `record`: every caller knows every combination, and
// types a wrong one on purpose to meet the dogs.
inline int ComboOf(int record) {
    return 100 + (record * 37) % 900;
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
    int spoils_checked = 0;           // decided on-line battles whose spoils were checked
    std::map<std::string, int> done;  // actions seen through to their answer, by kind
    std::set<std::string> marked;     // the names of the traders' gear, each made once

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
inline std::string TownDate(int day) {
    time_t t = time(nullptr) + static_cast<time_t>(day) * 86400;
    struct tm local;
    localtime_r(&t, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

class Call;

// What one kind of action is called in the figures, and how a caller does it.
struct Action {
    const char* kind;
    void (*run)(Soak& soak, Call& call, const Warrior& me);
};

// What callers do in town (actions.cpp); traders only bank, transfer, look at their stats
// and keep coins and gear in their houses and each other's (homes.cpp).
extern const std::vector<Action> kCallerActions;
extern const std::vector<Action> kTraderActions;

// Another warrior of the kind asked for (trader or not), or his name; `idle`: one who is
// not on line.
const Warrior& Another(Soak& soak, const Warrior& me, bool trader, bool idle = false);
std::string SomeoneElse(Soak& soak, const Warrior& me, bool trader, bool idle = false);

// The homes (homes.cpp): the callers' and the traders' doings with houses, and the soak's
// own reads of a resident and a house as the game directory holds them now (the soak
// works in the game directory once the town is made).
void RentHouse(Soak& soak, Call& call, const Warrior& me);
void Upgrade(Soak& soak, Call& call, const Warrior& me);
void BuyDogs(Soak& soak, Call& call, const Warrior& me);
void AtHome(Soak& soak, Call& call, const Warrior& me);
void ListHouses(Soak& soak, Call& call, const Warrior& me);
void VisitNeighbour(Soak& soak, Call& call, const Warrior& me);
void TraderAtHome(Soak& soak, Call& call, const Warrior& me);
void TraderVisit(Soak& soak, Call& call, const Warrior& me);
play Resident(int record);
bool House(int record, HOUSE& house);
// Trader `record`'s house, rented before the soak for no rent and with no dogs, and his
// gear marked with his name, two pieces carried and two in the house's bins.
void TraderHouse(Soak& soak, int record);

// Meetings across nodes (meetings.cpp): pages, the chat and the on-line battle, and a
// warrior whose caller is on at the moment (not a trader, never `me`).
void Page(Soak& soak, Call& call, const Warrior& me);
void Chat(Soak& soak, Call& call, const Warrior& me);
void AttackOnLine(Soak& soak, Call& call, const Warrior& me);
const Warrior& OnLine(Soak& soak, const Warrior& me);
// The on-line battle on the screen of `me`'s node from `from` (a place in what the door
// sent) to its end, played from the field as the screen shows it (battle.cpp). The winner
// checks the spoils against the records.
void FightBattle(Soak& soak, Call& call, const Warrior& me, size_t from);

// What must hold afterwards (checks.cpp): each fault found is added to the soak's list.
std::vector<play> Roster(Soak& soak, size_t& bytes);
void CheckRoster(Soak& soak, const std::vector<play>& roster, size_t bytes);
void CheckUpkeeps(Soak& soak, const play& banker, int& upkeeps);
// The houses first: every house read once, so that a move a killed node left is finished
// before anything is counted.
void FinishHouseMoves();
void CheckTraders(Soak& soak, const std::vector<play>& roster, std::string& held);
void CheckHouses(Soak& soak, const std::vector<play>& roster, std::string& found);
void CheckMailboxes(Soak& soak, const std::vector<play>& roster);
void CheckTalk(Soak& soak);

}  // namespace soaking
