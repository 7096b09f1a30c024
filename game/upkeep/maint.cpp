#include "game/upkeep/maint.h"

#include <cerrno>
#include <string>

#include "door/terminal.h"
#include "game/core/menu.h"
#include "game/core/play.h"
#include "game/rivals/rivals.h"
#include "game/store/challenge.h"
#include "game/store/globals.h"
#include "game/store/roster.h"
#include "game/store/share.h"
#include "game/store/upkeep.h"
#include "platform/clock.h"

namespace {

void ShowEasyTargets(const UpkeepReport& report) {
    TDSetColor(10, 0);
    TDPuts("\n\nLets see who we can find for easy targets!\n\n");
    TDSetColor(2, 0);
    for (const EasyTarget& target : report.easy_targets)
        TDPrintf("%s, worth %d coins.\n", target.name.c_str(), target.bounty);
    if (report.easy_targets.empty()) {
        TDSetColor(15, 0);
        TDPuts("Sorry, no easy targets today.\n\n");
    }
    keywait();
}

// The defender takes the fight that has come due: under one hold of the challenge it is
// checked once more and cleared, so it is fought once, even when he calls again before it
// would have run out. The challenger's number, or -1 when there is no fight for him.
long ClaimTheFight(bool upkeep_ran) {
    long challenger = -1;
    ChallengeChange([&](Challenge& challenge) {
        if (!ChallengeFightDue(challenge, upkeep_ran) || challenge.chd != DMK.record) return false;
        challenger = challenge.chr;
        challenge = Challenge{};
        return true;
    });
    return challenger;
}

// `upkeep_ran`: this play ran today's upkeep, which has moved the day count on already.
// A defender whose play has already ended (dead since earlier today) cannot fight: the
// challenge waits for a call of his that can.
void ChallengeFight(bool upkeep_ran) {
    if (!ChallengeFightDue(ChallengeReadOrNone(), upkeep_ran)) return;
    TDClrScr();
    if (DONE) return;
    long number = ClaimTheFight(upkeep_ran);
    if (number < 0) return;
    play challenger{};
    if (number >= ROSTER_MAX || !RosterRead(static_cast<int>(number), challenger)) {
        errno = EINVAL;
        ShareFail(ROSTER_FILE);
    }
    TDClrScr();
    TDSetColor(15, 0);
    TDPrintf("%s, the day has come for the challenge!!\n",
             ShownField(DMK.name, sizeof DMK.name).c_str());
    TDPuts("PREPARE FOR BATTLE......\n\n");
    TDSetColor(9, 0);
    TDPuts("You will be healed before battle.\n\n");
    keywait();
    DMK.hitpoints = DMK.maxhitpoints;
    char winner = pbattle(challenger, FIGHT_CHALLENGE) ? 'D' : 'C';
    BetsPay(winner);
}

}  // namespace

bool purge() {
    UpkeepReport report = UpkeepRun(ClockLocalTime());
    if (report.ran) ShowEasyTargets(report);
    return report.ran;
}

void maint() {
    bool upkeep_ran = purge();
    ChallengeFight(upkeep_ran);
}
