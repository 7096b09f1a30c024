/*
 * Settles a decided fight between residents: the most-wanted reward is claimed from its file, the
 * beaten record is stripped inside a roster update, and the lines each side sees are printed.
 * Reward and spoils come from the files as they stand now, not from the copies the battle began
 * with.
 */
#include "game/rivals/spoils.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "door/terminal.h"
#include "game/keep/keep.h"
#include "game/store/globals.h"
#include "game/store/log.h"
#include "game/store/places.h"
#include "game/store/roster.h"
#include "game/store/share.h"

uint32_t ClaimReward(const play& beaten, bool& wanted, bool& refused) {
    wanted = refused = false;
    NoticeNewOverlord();
    // The exclusive hold lasts until ShareRemoveHeld below, so reading the entry and deleting it
    // happen as one step.
    SharedFile file = ShareTryOpen(WANTED_FILE, OPEN_UPDATE, SHARE_EXCLUSIVE);
    std::string text;
    if (!file || !ShareReadText(file, text)) {  // nobody is wanted
        LogNotRead("most wanted not read", WANTED_FILE);
        return 0;
    }
    Wanted entry = WantedParse(text);
    // An entry naming someone else stays untouched and pays nothing, with wanted still false.
    if (entry.record != beaten.record) return 0;
    wanted = true;
    if (IsOverlord(DMK)) {
        refused = true;
        return 0;
    }
    // The reward is paid only when the held entry was actually deleted.
    return ShareRemoveHeld(file) ? entry.reward : 0;
}

bool TakeSpoils(play& opponent, Spoils& spoils, int32_t& bounty) {
    int32_t fought_to = opponent.hitpoints;
    return RosterUpdate(opponent.record, [&](play& stored) {
        // Returning false takes nothing: spoils and bounty keep whatever they held before.
        if (std::strcmp(stored.name, opponent.name) != 0) return false;
        spoils = Forfeit(stored);
        bounty = stored.flags[FLAG_BOUNTY];  // paid, and left on his head
        // The stored hitpoints give way to the fought copy's, which carry the fight's damage.
        stored.hitpoints = fought_to;
        CopyText(stored.where, sizeof stored.where, PlaceText(Place::TOWN));
        // The caller's copy becomes the stored record, so later writes of it keep what others
        // changed.
        opponent = stored;
        return true;
    });
}

void ShowCeilingReached(const WinnerTotals& totals) {
    TDSetColor(9, 0);
    if (totals.coins_capped)
        TDPuts("You are carrying all the coins you can hold. Either deposit some or spend some.\n");
    if (totals.experience_capped)
        TDPuts("You have all the experience you can have. Why don't you kill the OverLord!!\n");
}

unsigned long CoinsReceived(const Spoils& spoils, uint32_t reward, int32_t bounty) {
    return static_cast<unsigned long>(spoils.coins) + static_cast<unsigned long>(reward) +
           static_cast<unsigned long>(std::max<int32_t>(bounty, 0));
}

void ShowBeaten(const std::string& winner) {
    TDSetColor(15, 0);
    TDPrintf("You have been beaten by %s!!\n", winner.c_str());
    TDSetColor(14, 0);
    TDPuts("\nAll your coins and artifacts are given to your opponent.\n");
    TDPuts("You can play again tomorrow.\n");
    TDSetColor(12, 0);
    TDPuts("\nBetter luck next time.\n\n");
}
