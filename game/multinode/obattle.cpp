// The on-line battle on OBATTLE.DSP. Each node keeps both warriors' places and hit points
// as it knows them: its own moves count at once, the opponent's when his turn arrives. The
// node whose blow brings the opponent down decides the battle and moves the spoils under
// one hold of the roster; the beaten warrior's node learns it from the final turn and its
// next write of his record brings the loss in, so nothing is counted twice.
#include "game/multinode/obattle.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "door/terminal.h"
#include "game/combat/bar.h"
#include "game/core/menu.h"
#include "game/core/play.h"
#include "game/multinode/battlefield.h"
#include "game/rivals/duel.h"
#include "game/rivals/spoils.h"
#include "game/store/battlefiles.h"
#include "game/store/globals.h"
#include "game/store/news.h"
#include "game/store/nodefiles.h"
#include "game/store/roster.h"
#include "game/store/share.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/filewatch.h"

namespace {

constexpr int kRoundSeconds = 21;
constexpr int kRoundsAllowed = 5;  // a failed second after six rounds ends the battle
constexpr const char* kEightTabs = "\t\t\t\t\t\t\t\t\r";

struct Battle {
    play foe;
    Field field;
    HitBar own_bar;
    HitBar foe_bar;
    int moves_left = 0;
    bool attacked = false;  // the one blow of this turn has been struck
    int rounds = 0;         // rounds of waiting the opponent let pass, in the whole battle
};

enum class After { GO_ON, OVER };

std::string Name(const play& warrior) {
    return ShownField(warrior.name, sizeof warrior.name);
}

// A warrior trained to no moves could not even run away: he has one.
int MovesPerTurn() {
    return std::max<int>(DMK.flags[FLAG_MOVES], 1);
}

void DrawWarrior(Cell at, int colour, const char* mark) {
    TDGotoXY(at.x + 59, at.y + 6);
    TDSetColor(colour, 0);
    TDPuts(mark);
}

// The cells a move left are blanked and both warriors drawn again, the own one last: a
// warrior who leaves a cell never wipes the other standing there too.
void DrawMove(const Field& before, const Field& after) {
    if (!(before.own == after.own)) DrawWarrior(before.own, 7, " ");
    if (!(before.foe == after.foe)) DrawWarrior(before.foe, 7, " ");
    DrawWarrior(after.foe, 15, "*");
    DrawWarrior(after.own, 14, "*");
}

void ShowMovesLeft(const Battle& b) {
    TDGotoXY(43, 3);
    TDSetColor(14, 0);
    TDPrintf("%-3d", b.moves_left);
}

void DrawScreen(Battle& b) {
    TDClrScr();
    TDSetColor(7, 0);
    TDDisplayFile(FindFileNoCase("", "OBATTLE.DSP").c_str());
    TDGotoXY(1, 16);
    TDDisplayFile(FindFileNoCase("", "MOVES.DSP").c_str());
    HitBarDraw(b.own_bar, HitBarLength(b.own_bar.scale, DMK.hitpoints));
    HitBarDraw(b.foe_bar, HitBarLength(b.foe_bar.scale, b.foe.hitpoints));
    TDSetColor(10, 0);
    TDGotoXY(11, 2);
    TDPuts(Name(b.foe).c_str());
    TDGotoXY(11, 3);
    TDPuts(LevelTitle(LevelIndex(b.foe)));
    TDGotoXY(71, 2);
    TDPrintf("%d", DMK.fights);
    TDGotoXY(71, 3);
    TDPrintf("%d", DMK.pfight);
    TDGotoXY(43, 2);
    TDPrintf("%d", DMK.flags[FLAG_MAGIC_USES]);
    ShowMovesLeft(b);
    ShowPlayerHitPoints();
    ShowFoeHitPoints(b.foe.hitpoints);
    DrawMove(b.field, b.field);
}

// Wide enough to wipe the longest message before it; the key legend begins further right.
void Refused(const char* text) {
    TDGotoXY(1, 17);
    TDSetColor(13, 0);
    TDPrintf("%-36s", text);
}

// One move of either warrior, drawn; 1 when it was made (for "5": the opponent is in
// reach), 0 when it was refused or is no move.
int obmove(Battle& b, int key, char side) {
    Field before = b.field;
    Move result = side == 'Y' ? MoveOwn(b.field, key) : MoveFoe(b.field, key);
    switch (result) {
        case Move::MADE:
            DrawMove(before, b.field);
            return 1;
        case Move::IN_REACH:
            return 1;
        case Move::OFF_FIELD:
            Refused("You can't go that way.");
            return 0;
        case Move::ONTO_FOE:
            Refused(key == '4' ? "Hey...None of that here." : "You can not mount your opponent.");
            return 0;
        case Move::NOT_IN_REACH:
            Refused("You are not close enough to attack.");
            return 0;
        case Move::NOT_A_MOVE:
            return 0;
    }
    return 0;
}

void ShowOwnHitPoints(Battle& b) {
    ShowPlayerHitPoints();
    HitBarShrink(b.own_bar, DMK.hitpoints);
}

// The stored record never holds hit points below 0, whatever the screen showed. A plain
// comparison: the record's fields are packed, so no reference may bind to one.
void KeepHitPointsInRange() {
    if (DMK.hitpoints < 0) DMK.hitpoints = 0;
}

enum class Decided { WON, REFUSED, BEATEN_FIRST };

// Both blows of one moment can land on the two nodes before either hears of the other's:
// the first to stand over a beaten opponent under the roster's hold decides the battle,
// and the other finds himself beaten already.
bool StillStanding() {
    play stored;
    return RosterRead(DMK.record, stored) && stored.alive != ALIVE_DEAD;
}

// The final turn (`turn` with the blow, and "X") goes out as soon as the spoils are moved
// and the news told: the beaten warrior's node learns it while the winner reads his
// screen, and never takes another turn meanwhile.
Decided Victory(Battle& b, const std::string& turn) {
    TDGotoXY(1, 16);
    SharedFile roster = ShareOpen(ROSTER_FILE, OPEN_UPDATE, SHARE_EXCLUSIVE);
    if (!StillStanding()) return Decided::BEATEN_FIRST;
    bool wanted = false, refused = false;
    uint32_t reward = ClaimReward(b.foe, wanted, refused);
    if (refused) {
        ShareClose(roster);
        TDSetColor(12, 0);
        TDPuts("\n\nYou can't collect the most wanted reward!\n");
        keywait();
        return Decided::REFUSED;
    }
    std::string beaten = Name(b.foe);
    Spoils spoils;
    int32_t bounty = 0;
    TakeSpoils(b.foe, spoils, bounty);
    WinnerTotals totals = AddVictory(DMK, spoils, bounty, reward);
    KeepHitPointsInRange();
    roster::pwrite(DMK);
    ShareClose(roster);

    char news[128];
    if (wanted) {
        snprintf(news, sizeof news, "%s has beaten %s the OverLord %s's most wanted!",
                 Name(DMK).c_str(), beaten.c_str(), ShownField(OVR.name, sizeof OVR.name).c_str());
        TDSetColor(15, 0);
        TDPrintf("\n\nMost wanted reward -> %ld", static_cast<long>(reward));
    } else {
        snprintf(news, sizeof news, "%s has beaten %s in an Online battle.", Name(DMK).c_str(),
                 beaten.c_str());
    }
    happen(news);
    TurnSend(DMK.record, b.foe.record, turn + "X");
    ShowCeilingReached(totals);
    unsigned long received = CoinsReceived(spoils, reward, bounty);
    TDSetColor(10, 0);
    TDPrintf("\n\nYou have beaten %s!!\n", beaten.c_str());
    TDPrintf("You recieve %lu coins and %d artifacts.\n", received, spoils.artifacts);
    TDPrintf("And your experience is increased by %lu.\n",
             static_cast<unsigned long>(spoils.experience));
    keywait();
    return Decided::WON;
}

// The opponent's node moved the spoils before it sent the final blow: writing the own
// record now brings the loss in.
void Defeat(const Battle& b) {
    TDGotoXY(1, 15);
    ShowBeaten(Name(b.foe));
    char news[96];
    snprintf(news, sizeof news, "%s has been beaten by %s!!", Name(DMK).c_str(),
             Name(b.foe).c_str());
    happen(news);
    KeepHitPointsInRange();
    roster::pwrite(DMK);
    keywait();
    DONE = 1;
}

// The own blow: rolled, written into the turn, taken from the opponent's hit points.
// OVER when it decided the battle or must end it.
After Strike(Battle& b, std::string& turn) {
    b.attacked = true;
    b.moves_left--;
    int32_t blow = hit(b.foe);
    turn += "5\n" + std::to_string(blow) + "\n";
    b.foe.hitpoints = std::max<int32_t>(b.foe.hitpoints - blow, 0);
    ShowFoeHitPoints(b.foe.hitpoints);
    HitBarShrink(b.foe_bar, b.foe.hitpoints);
    if (b.foe.hitpoints > 0) return After::GO_ON;
    switch (Victory(b, turn)) {
        case Decided::WON:
            return After::OVER;
        case Decided::REFUSED:
            return After::OVER;  // nothing reaches the opponent's node
        case Decided::BEATEN_FIRST:
            b.moves_left = 0;  // the turn goes out; the opponent's final one is on its way
            return After::GO_ON;
    }
    return After::OVER;
}

After OwnTurn(Battle& b) {
    std::string turn;
    b.moves_left = MovesPerTurn();
    while (b.moves_left > 0) {
        if (DONE) return After::OVER;
        ShowMovesLeft(b);
        TDGotoXY(1, 15);
        TDSetColor(10, 0);
        TDPuts((std::string(71, ' ') + "\r").c_str());
        TDPrintf("%s, what's your move ? ", Name(DMK).c_str());
        int key = MenuKey();
        if (key == '0') {
            obmove(b, key, 'Y');
            TurnSend(DMK.record, b.foe.record, turn + "00");
            return After::OVER;
        }
        if (key == '5' && b.attacked) {
            TDGotoXY(1, 15);
            TDSetColor(15, 0);
            TDPuts(kEightTabs);
            TDPrintf("\n\n%-36s", "You can only attack once per turn.");
        } else if (key == '5') {
            if (obmove(b, key, 'Y') && Strike(b, turn) == After::OVER) return After::OVER;
        } else if (obmove(b, key, 'Y')) {
            b.moves_left--;
            turn += static_cast<char>(key);
        }
    }
    ShowMovesLeft(b);
    TurnSend(DMK.record, b.foe.record, turn);
    b.attacked = false;
    return After::GO_ON;
}

After NotResponding(const Battle& b) {
    TDGotoXY(1, 15);
    TDPuts(kEightTabs);
    TDSetColor(12, 0);
    TDPrintf("\n\n%s is not responding, try again later.\n\n", Name(b.foe).c_str());
    keywait();
    return After::OVER;
}

// The damage written after a "5" at `at`: "\n<number>\n". `at` ends past it.
int32_t ReadDamage(const std::string& moves, size_t& at) {
    while (at + 1 < moves.size() && moves[at + 1] == '\n') at++;
    size_t begin = at + 1, end = begin;
    while (end < moves.size() && moves[end] >= '0' && moves[end] <= '9') end++;
    at = end;
    unsigned long long damage =
        std::strtoull(moves.substr(begin, end - begin).c_str(), nullptr, 10);
    return static_cast<int32_t>(std::min<unsigned long long>(damage, INT32_MAX));
}

// The opponent's turns, played out on this screen in the order he made them.
After PlayTurns(Battle& b, const std::string& moves) {
    for (size_t at = 0; at < moves.size(); at++) {
        char c = moves[at];
        if (c == '0') {
            TDGotoXY(1, 15);
            TDSetColor(14, 0);
            TDPuts(kEightTabs);
            TDPrintf("%s has chickened out and ran away.\n\n", Name(b.foe).c_str());
            keywait();
            return After::OVER;
        }
        if (c == '5') {
            // Shown as it falls, below 0 too; never stored so.
            int64_t left = static_cast<int64_t>(DMK.hitpoints) - ReadDamage(moves, at);
            DMK.hitpoints = static_cast<int32_t>(std::max<int64_t>(left, INT32_MIN));
            ShowOwnHitPoints(b);
        } else if (c == 'X') {
            Defeat(b);
        } else {
            obmove(b, c, 'X');
        }
    }
    return DONE ? After::OVER : After::GO_ON;
}

// Waits for the opponent's turn, woken the moment his node finishes writing it. Every
// second without it shows " ."; after 21 of them the round is over and the warrior takes
// another turn. An opponent whose node is gone, or who left the battle, ends it at once.
// A warrior whose blow felled the foe only to find himself beaten first takes no more
// turns: he waits for the foe's final one, for the rest of the round.
After AwaitTurn(Battle& b, FileWatch& watch) {
    TDGotoXY(1, 15);
    TDSetColor(8, 0);
    TDPuts("\t  \t\t\t\t\t\t\r");
    TDPuts("Waiting for opponents moves");
    const int64_t start = ClockNowMs();
    int seconds = 0;
    for (;;) {
        // Looked at before the file: an opponent seen gone has written all he will.
        bool engaged = OpponentEngaged(DMK.record, b.foe.record);
        std::string moves;
        if (TurnsTake(DMK.record, b.foe.record, moves)) {
            if (PlayTurns(b, moves) == After::OVER) return After::OVER;
            if (!engaged) return NotResponding(b);  // those were his last
            // A foe felled on this screen beat the warrior first on his own: his final
            // turn, with the blow that decided it, is still on its way.
            if (b.foe.hitpoints > 0) return After::GO_ON;
            continue;
        }
        if (!engaged) return NotResponding(b);
        while (seconds < (ClockNowMs() - start) / 1000) {
            if (b.rounds > kRoundsAllowed) return NotResponding(b);
            TDPuts(" .");
            if (++seconds % kRoundSeconds == 0) {
                b.rounds++;
                b.attacked = false;
                // Felled here but no final turn within the round: the warrior was dead
                // in the roster before this battle decided anything (the arena's
                // challenge fought by the upkeep, say). Nothing more is coming; the
                // next place he passes tells him he is dead.
                return b.foe.hitpoints > 0 ? After::GO_ON : After::OVER;
            }
        }
        int64_t next_second = start + (seconds + 1) * 1000LL - ClockNowMs();
        int ms = static_cast<int>(std::clamp<int64_t>(next_second, 1, 1000));
        if (watch.every_ms > 0) ms = std::min(ms, watch.every_ms);
        if (TDAwaitOther(watch.fd, ms)) FileWatchTake(watch);
    }
}

}  // namespace

void obattle(int32_t opponent, bool opponent_healed) {
    play foe;
    if (!RosterRead(opponent, foe)) EndGame(3, ROSTER_FILE, "the opponent's record cannot be read");
    if (opponent_healed) foe.hitpoints = foe.maxhitpoints;
    roster::pwrite(DMK);  // the warrior who fights is the one the roster holds
    Battle b{foe,
             Field{},
             {7, static_cast<float>(DMK.maxhitpoints)},
             {11, static_cast<float>(foe.maxhitpoints)}};
    FileWatch watch;
    FileWatchStart(watch, ".", NodeFile(DMK.record, ".BTL"));
    DrawScreen(b);
    while (OwnTurn(b) == After::GO_ON && AwaitTurn(b, watch) == After::GO_ON) {
    }
    BattleEnd(DMK.record);
    KeepHitPointsInRange();
}

void onlineattack() {
    if (!PlayerLoaded) return;
    int32_t attacker = AttackTakeUp(DMK.record);
    if (attacker < 0) return;
    TDSetColor(3, 0);
    TDPuts("\n\nYou are being attack by another online resident!\n");
    TDPuts("You will be healed before battle.\n\n");
    DMK.hitpoints = DMK.maxhitpoints;
    keywait();
    obattle(attacker, false);
}

[[maybe_unused]] const bool kAttackedBeforeMenus = BeforeEveryMenu(onlineattack);
