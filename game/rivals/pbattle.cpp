// The battle between two residents on PBATTLE.DSP, and what a decided fight changes in
// both records.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "door/terminal.h"
#include "game/combat/bar.h"
#include "game/core/menu.h"
#include "game/core/play.h"
#include "game/core/status.h"
#include "game/keep/keep.h"
#include "game/mail/mail.h"
#include "game/rivals/duel.h"
#include "game/rivals/rivals.h"
#include "game/rivals/spoils.h"
#include "game/store/dice.h"
#include "game/store/globals.h"
#include "game/store/log.h"
#include "game/store/places.h"
#include "game/store/roster.h"
#include "game/store/share.h"

namespace {

constexpr const char* kRunLine = "\x1b[37m[\x1b[35mR\x1b[37m]\x1b[35mun.";
// Blanks over the rest of a line as long as the longest move prompt, then the next line.
constexpr const char* kWipeToLineEnd = "                              \n";

std::string Name(const play& resident) {
    return ShownField(resident.name, sizeof resident.name);
}

struct Duel {
    play& opponent;
    HitBar player_bar;
    HitBar opponent_bar;
};

void DrawScreen(Duel& duel) {
    const play& opponent = duel.opponent;
    // A hurt opponent starts with a shorter bar.
    DrawBattlePanel({"PBATTLE.DSP", duel.player_bar, duel.opponent_bar,
                     HitBarLength(duel.opponent_bar.scale, opponent.hitpoints), Name(opponent),
                     LevelTitle(LevelIndex(opponent)), opponent.hitpoints});
    PrintAt(61, 9, 13, kRunLine);
    // A remark on experience alone; who lands first is decided by each exchange.
    if (opponent.experience < DMK.experience)
        PrintAt(1, 17, 12, "Your experience allows you first strike.");
}

void PlayerTakes(Duel& duel, int32_t blow) {
    DMK.hitpoints = HitPointsAfter(DMK.hitpoints, blow);
    ShowPlayerHitPoints();
    HitBarShrink(duel.player_bar, DMK.hitpoints);
}

void OpponentTakes(Duel& duel, int32_t blow) {
    TDGotoXY(40, 5);
    TDSetColor(4, 0);
    TDPrintf("%-5ld", static_cast<long>(blow));  // a blow of 0 is shown as 0, never a miss
    duel.opponent.hitpoints = HitPointsAfter(duel.opponent.hitpoints, blow);
    ShowFoeHitPoints(duel.opponent.hitpoints);
    HitBarShrink(duel.opponent_bar, duel.opponent.hitpoints);
}

// Both blows are thrown and both land, the first to land being the fighter with more
// experience and luck (the opponent on equal sums); the dice of the one landing second
// are thrown first.
void Exchange(Duel& duel) {
    if (StrikesFirst(DMK, duel.opponent)) {
        int32_t back = take(duel.opponent);
        int32_t blow = hit(duel.opponent);
        OpponentTakes(duel, blow);
        PlayerTakes(duel, back);
    } else {
        int32_t blow = hit(duel.opponent);
        int32_t back = take(duel.opponent);
        PlayerTakes(duel, back);
        OpponentTakes(duel, blow);
    }
}

// Exchanges until somebody falls or a key waits (read afterwards as the next command).
void ToDeath(Duel& duel) {
    while (!TDKeyPressed() && duel.opponent.hitpoints > 0 && DMK.hitpoints > 0) Exchange(duel);
}

int16_t Victory(Duel& duel) {
    play& opponent = duel.opponent;
    TDGotoXY(1, 15);
    bool wanted = false, refused = false;
    uint32_t reward = ClaimReward(opponent, wanted, refused);
    if (refused) {
        TDSetColor(12, 0);
        TDPuts("You can't collect the most wanted reward!\n");
        keywait();
        return 0;
    }
    char news[96];
    if (wanted) {
        snprintf(news, sizeof news, "%s has beaten %s the Overlords most wanted!!", DMK.name,
                 opponent.name);
        // On the line of the move prompt, wiping what is left of it, with the victory
        // lines below it.
        TDSetColor(15, 0);
        TDPrintf("\nMost wanted reward -> %ld", static_cast<long>(reward));
        TDPuts(kWipeToLineEnd);
    } else {
        snprintf(news, sizeof news, "%s has beaten %s!!", DMK.name, opponent.name);
    }
    happen(news);
    std::string beaten = Name(opponent);
    Spoils spoils;
    int32_t bounty = 0;
    // Both records change under one hold of the whole roster: no other node ever sees the
    // spoils in both purses or in neither.
    SharedFile roster = ShareOpen(ROSTER_FILE, OPEN_UPDATE, SHARE_EXCLUSIVE);
    if (TakeSpoils(opponent, spoils, bounty))
        notice("Message Center", -1, MailboxName(opponent.record).c_str(),
               "You have been bested in battle and lost 10% of your experience.");
    WinnerTotals totals = AddVictory(DMK, spoils, bounty, reward);
    ShowCeilingReached(totals);
    roster::pwrite(DMK);
    ShareClose(roster);
    unsigned long received = CoinsReceived(spoils, reward, bounty);
    TDSetColor(10, 0);
    TDPrintf("You have beaten %s!!                               \n", beaten.c_str());
    TDPrintf("You recieve %lu coins and %d artifacts.            \n", received, spoils.artifacts);
    TDPrintf("And your experience is increased by %lu.           \n",
             static_cast<unsigned long>(spoils.experience));
    keywait();
    return 1;
}

// The beaten warrior's coins, artifacts and a tenth of his experience go to the opponent
// as the roster holds him now, who keeps the damage of the fight. The winner keeps his
// date: a fight he did not start is no play of his, and his next call still begins a day.
void RewardOpponent(play& opponent, const Spoils& spoils) {
    int32_t fought_to = opponent.hitpoints;
    RosterAmend(opponent.record, [&](play& stored) {
        if (std::strcmp(stored.name, opponent.name) != 0) return false;
        AddDefence(stored, spoils);
        stored.hitpoints = fought_to;
        opponent = stored;
        return true;
    });
}

int16_t Defeat(Duel& duel) {
    play& opponent = duel.opponent;
    TDGotoXY(1, 15);
    ShowBeaten(Name(opponent));
    char news[96];
    snprintf(news, sizeof news, "%s has been beaten by %s!!", DMK.name, opponent.name);
    happen(news);
    SharedFile roster = ShareOpen(ROSTER_FILE, OPEN_UPDATE, SHARE_EXCLUSIVE);  // as in a victory
    Spoils spoils = Forfeit(DMK);
    roster::pwrite(DMK);
    RewardOpponent(opponent, spoils);
    ShareClose(roster);
    keywait();
    DONE = 1;
    return 0;
}

}  // namespace

int16_t pbattle(play& opponent, char btype) {
    TDSetColor(14, 0);
    TDPrintf("\n\nYou find %s with his %s.\n\n", Name(opponent).c_str(),
             ShownField(opponent.weapon, sizeof opponent.weapon).c_str());
    keywait();
    if (DMK.pfight < 1) {
        TDSetColor(15, 0);
        TDPuts("\n\nBut you are to tired to fight, try tomorrow.\n\n");
        keywait();
        return 0;
    }
    DMK.pfight--;
    Duel duel{opponent,
              {7, static_cast<float>(DMK.maxhitpoints)},
              {11, static_cast<float>(opponent.maxhitpoints)}};
    DrawScreen(duel);
    while (!DONE) {
        TDGotoXY(1, 16);
        TDSetColor(9, 0);
        TDPrintf("%s, what's your move ? ", DMK.name);
        int key = TDGetch();
        key = key >= 0 && key < 256 ? std::toupper(key) : 0;
        if (key == 'A') {
            Exchange(duel);
        } else if (key == 'T') {
            ToDeath(duel);
        } else if (key == 'R') {
            if (btype != FIGHT_CHALLENGE) return 0;
            // Under the move prompt, which is drawn again at once: the refusal stays in
            // sight until the next command.
            PrintAt(1, 17, 14, "You can not run from a challenge!                 ");
        }
        // The opponent falling decides it, even when the warrior fell in the same exchange.
        if (opponent.hitpoints < 1) return Victory(duel);
        if (DMK.hitpoints < 1) return Defeat(duel);
    }
    return 0;
}
