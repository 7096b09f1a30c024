// The on-line battle as a caller plays it, on either node: he steps towards his foe as the
// field on his screen shows them, strikes when he stands beside him, and now and then runs
// early on.
// The node that decides the battle shows the spoils; they are checked against the records
// as they stood at the winner's last move before the final blow: the loser's coins, his
// bounty and the most-wanted reward (both made by the town) are the winner's gain.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/soak/call.h"
#include "bench/soak/soak.h"
#include "game/store/globals.h"
#include "game/store/records.h"

namespace soaking {
namespace {

const std::string kMovePrompt = "what's your move ? ";

// What a battle shows this node: its own move, or how it ended, each with the key-wait
// after it; the plain key-wait is the one after the attack's notice. A warrior whose blow
// felled his foe after he had been beaten himself waits a round for the foe's final turn;
// when none comes the battle ends without a word, at the menu of the place (the town's,
// or a place's own).
enum Shown { MOVE, WON, BEATEN, FOE_RAN, NOT_RESPONDING, REFUSED, KEY_WAIT, TOWN_MENU, MENU };
const std::vector<std::string> kBattleScreens = {
    kMovePrompt,
    "You recieve\x01<move along>",
    "Better luck next time.\x01<move along>",
    "has chickened out and ran away.\x01<move along>",
    "is not responding, try again later.\x01<move along>",
    "You can't collect the most wanted reward!\x01<move along>",
    "<move along>",
    "Your command",
    "your command?",
};
const char* const kEnds[] = {"",
                             "battles won",
                             "battles lost",
                             "foes who ran",
                             "foes not responding",
                             "rewards refused",
                             "",
                             "battles ended without a word",
                             "battles ended without a word"};

// One side in this many runs away, at a move of the first kRunWithin.
constexpr int kRunOneIn = 8;
constexpr int kRunWithin = 40;

struct Spot {
    int x = -1, y = -1;
};

// The two warriors on the field as this screen draws them: the own one in yellow, the foe
// in white. False when either is not to be seen.
bool FindWarriors(const harness::Screen& screen, Spot& own, Spot& foe) {
    own = foe = Spot{};
    for (int row = 6; row <= 12; ++row)
        for (int col = 59; col <= 76; ++col) {
            harness::Cell cell = screen.cell(row, col);
            if (cell.ch != '*') continue;
            if (cell.fg == 14) own = {col, row};
            if (cell.fg == 15) foe = {col, row};
        }
    return own.x >= 0 && foe.x >= 0;
}

int Sign(int n) {
    return (n > 0) - (n < 0);
}

// The keypad digit of a step: 7 8 9 up, 1 2 3 down, 4 and 6 sideways.
char StepKey(int dx, int dy) {
    return static_cast<char>('1' + (1 - dy) * 3 + (dx + 1));
}

// The next key: a strike beside the foe (once a turn), a step towards him, or, when the
// field cannot be read or he is beside him after the blow, any step.
char NextKey(Soak& soak, const harness::Screen& screen, bool struck) {
    Spot own, foe;
    if (FindWarriors(screen, own, foe)) {
        int dx = foe.x - own.x, dy = foe.y - own.y;
        bool beside = std::abs(dx) <= 1 && std::abs(dy) <= 1;
        if (beside && !struck) return '5';
        if (!beside) return StepKey(Sign(dx), Sign(dy));
    }
    static const char kSteps[] = "12346789";
    return kSteps[soak.Random(8)];
}

// The foe's name as the battle screen shows it (row 2, from column 11).
std::string FoeName(const harness::Screen& screen) {
    std::string row = screen.row(2);
    std::string name;
    for (size_t at = 10; at < row.size() && std::isalnum(static_cast<unsigned char>(row[at])); ++at)
        name += row[at];
    return name;
}

const Warrior* WarriorNamed(Soak& soak, const std::string& name) {
    for (const Warrior& w : soak.warriors)
        if (w.name == name) return &w;
    return nullptr;
}

// The number after `label` in `text`, or -1.
long NumberAfter(const std::string& text, const std::string& label) {
    size_t at = text.rfind(label);
    if (at == std::string::npos) return -1;
    return std::strtol(text.c_str() + at + label.size(), nullptr, 10);
}

// The records at the winner's last move: his own purse, and the foe's purse, artifacts
// and bounty as the final blow will find them.
struct Before {
    uint32_t own_coins = 0;
    uint32_t foe_coins = 0;
    int foe_artifacts = 0;
    int32_t foe_bounty = 0;
};

// The spoils shown on the winner's screen against the records: what the loser carried
// plus his bounty and the reward is what the winner gained; the loser carries nothing now.
void CheckSpoils(Soak& soak, const Warrior& me, const Warrior& foe, const Before& before,
                 const std::string& shown) {
    long received = NumberAfter(shown, "You recieve ");
    long artifacts = NumberAfter(shown, " coins and ");
    long reward = std::max(NumberAfter(shown, "Most wanted reward -> "), 0L);
    uint64_t owed = uint64_t{before.foe_coins} +
                    static_cast<uint64_t>(std::max(before.foe_bounty, 0)) +
                    static_cast<uint64_t>(reward);
    play winner = Resident(me.record), loser = Resident(foe.record);
    uint64_t gained = std::min<uint64_t>(uint64_t{before.own_coins} + owed, TOWN_CEILING);
    char line[320];
    std::snprintf(line, sizeof line,
                  "%s beat %s on line: shown %ld coins and %ld artifacts; %s carried %u coins "
                  "and %d artifacts with a bounty of %d, reward %ld; %s had %u coins, now %u; "
                  "%s now carries %u",
                  me.name.c_str(), foe.name.c_str(), received, artifacts, foe.name.c_str(),
                  before.foe_coins, before.foe_artifacts, before.foe_bounty, reward,
                  me.name.c_str(), before.own_coins, winner.coins, foe.name.c_str(), loser.coins);
    std::lock_guard<std::mutex> hold(soak.lock);
    soak.spoils_checked++;
    if (received < 0 || static_cast<uint64_t>(received) != owed || winner.coins != gained ||
        artifacts != before.foe_artifacts || loser.coins != 0) {
        if (soak.faults.size() < 50) soak.faults.push_back(std::string("spoils: ") + line);
    }
}

}  // namespace

// From the battle screen (after the attack's notice, or the attacker's own "Y") to its
// end on this node. The last key is typed and left unanswered: the menu the battle gives
// back answers it (Press with no keys awaits it). The loser's call ends with the game.
void FightBattle(Soak& soak, Call& call, const Warrior& me, size_t from) {
    int found = call.AwaitFrom(from, kBattleScreens);
    const Warrior* foe = nullptr;
    Before before;
    bool struck = false;
    int run_at = soak.Random(kRunOneIn) == 0 ? soak.Random(kRunWithin) : -1;
    for (int keys = 0; keys < 2000 && call.Alive(); ++keys) {
        if (found == KEY_WAIT) {
            found = call.Press(" ", kBattleScreens, false);
            continue;
        }
        if (found != MOVE) break;
        if (!foe) foe = WarriorNamed(soak, FoeName(call.Shown()));
        if (call.SinceKey().find("Waiting for opponents moves") != std::string::npos)
            struck = false;
        if (foe) {
            play own = Resident(me.record), other = Resident(foe->record);
            before = {own.coins, other.coins, other.artifact, other.flags[FLAG_BOUNTY]};
        }
        char key = keys == run_at ? '0' : NextKey(soak, call.Shown(), struck);
        if (key == '0') {
            call.Type("0");  // the place's menu comes back at once
            soak.Done("battles run from");
            return;
        }
        found = call.Press(std::string(1, key), kBattleScreens, false);
        if (key == '5' || call.SinceKey().find("only attack once") != std::string::npos)
            struck = true;
    }
    if (found == TOWN_MENU || found == MENU) return soak.Done(kEnds[found]);
    if (found < MOVE || found > REFUSED) return;
    if (found == MOVE) {
        // A battle that goes on for ever (two warriors who cannot hurt each other).
        call.Type("0");
        return;
    }
    soak.Done(kEnds[found]);
    if (found == WON && foe) CheckSpoils(soak, me, *foe, before, call.SinceKey());
    if (found == BEATEN) {
        call.beaten_on_line = true;
        call.TypeAndEnd(" ");
    } else
        call.Type(" ");
}

}  // namespace soaking
