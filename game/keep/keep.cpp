// The Overlord's keep: a challenger's attack on the title, donations for mercy, and the
// Overlord's announcements; the door to his office.
#include "game/keep/keep.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "door/terminal.h"
#include "game/combat/battle.h"
#include "game/core/menu.h"
#include "game/core/play.h"
#include "game/core/status.h"
#include "game/store/globals.h"
#include "game/store/lists.h"
#include "game/store/mailbox.h"
#include "game/store/prices.h"
#include "game/store/roster.h"
#include "game/store/share.h"
#include "game/town/town.h"

namespace {

constexpr const char* kMessageCenter = "Message Center";
constexpr int kAnnouncementTyped = 80;  // room for an announcement as typed

std::string WarriorName() {
    return ShownField(DMK.name, sizeof DMK.name);
}

std::string OverlordName() {
    return ShownField(OVR.name, sizeof OVR.name);
}

bool OverlordHere() {
    return IsOverlord(DMK);
}

bool UnderworldOpen() {
    return DMK.level >= UNDERWORLD_LEVEL;
}

const char* KeepMenuName() {
    if (OverlordHere()) return "over3";
    return UnderworldOpen() ? "over2" : "over1";
}

// The first resident in roster order who holds the name `name` exactly, or -1; nobody
// holds an empty name.
int ResidentNamed(const std::vector<play>& roster, const char* name) {
    if (name[0] == '\0') return -1;
    for (const play& resident : roster)
        if (std::strncmp(resident.name, name, sizeof resident.name) == 0) return resident.record;
    return -1;
}

// The former Overlord's own record is thrown back to a beginner's state, in place in the
// roster, so that a former Overlord on line elsewhere keeps the loss.
void DethroneResident(const char* former) {
    int record = ResidentNamed(RosterLoad(), former);
    if (record < 0 || record == DMK.record) return;
    // His date stays: losing the title is no play of his, and his next call still starts a
    // new day with its fights.
    RosterAmend(record, [&](play& resident) {
        if (std::strncmp(resident.name, former, sizeof resident.name) != 0) return false;
        Dethrone(resident);
        return true;
    });
}

// The challenger has won: the Overlord's record in the list is his from now on. The list
// is read and written under one hold, so the resident dethroned, and named as beaten, is
// whoever held the title at that moment, even when another node passed it on during this
// fight.
void TakeTitle() {
    enemy crowned = Crowned(DMK, OVR);
    enemy former = EnemyExchange(ENEMY_OVERLORD, crowned);
    OVR = crowned;
    DethroneResident(former.name);
    const std::string beaten = ShownField(former.name, sizeof former.name);

    TDSetColor(15, 0);
    TDPrintf("\n\nCongradulations, you have beaten the Overlord %s.\n", beaten.c_str());
    TDSetColor(10, 0);
    TDPuts("\nYou are now the Overlord, the BEST in the lands. You better\n");
    TDPuts("watch your back now. People will be out to kill you!\n\n");
    char news[96];
    snprintf(news, sizeof news, "%s has become the Overlord by besting %s in battle!",
             WarriorName().c_str(), beaten.c_str());
    keywait();
    happen(news);
}

void Attack() {
    if (OverlordHere()) {
        TDSetColor(15, 0);
        TDPuts("\n\nYou decide you better not attack yourself.\n\n");
        keywait();
        return;
    }
    TDSetColor(15, 0);
    TDPrintf("\n\nIf you attack, and you successfuly defeat OverLord %s,\n",
             OverlordName().c_str());
    TDPuts("you then become the OverLord. Being the OverLord gives you access to\n");
    TDPuts("certain functions that only the OverLord can do. However there is a price\n");
    TDPuts("to pay, if and when you are defeated you will be forced to start over.\n\n");
    TDSetColor(11, 0);
    TDPrintf("Do you wish to attack the OverLord %s ? ", OverlordName().c_str());
    if (MenuKey() != 'Y') {
        TDSetColor(14, 0);
        TDPuts("\n\nWell maybe when you feel stronger!<wimp>\n\n");
        keywait();
        return;
    }
    if (battle(OVR) == BATTLE_WON) TakeTitle();
}

void NoticeToOverlord(int record, const char* text) {
    notice(kMessageCenter, -1, MailboxName(record).c_str(), text);
}

// Moves up to `amount` coins from the warrior to the Overlord's stored record, as far as
// the warrior still carries them and the Overlord's purse holds them, so that an Overlord
// on line elsewhere keeps them. Both records are written under one hold of the whole
// roster, so no other node ever sees the coins in both purses or in neither. The coins
// moved (0 when his purse is full or the warrior's empty), or -1 when the record no longer
// holds the Overlord.
int64_t GiveToOverlord(int record, uint32_t amount) {
    SharedFile roster = ShareOpen(ROSTER_FILE, OPEN_UPDATE, SHARE_EXCLUSIVE);
    roster::pwrite(DMK);  // the purse as it stands now, other nodes' changes included
    amount = std::min(amount, uint32_t{DMK.coins});
    int64_t moved = -1;
    // The Overlord's date stays: a gift is no play of his.
    RosterAmend(record, [&](play& overlord) {
        if (!IsOverlord(overlord)) return false;
        uint32_t after = PurseAfter(overlord.coins, amount);
        moved = after > overlord.coins ? after - overlord.coins : 0;
        overlord.coins = after;
        return true;
    });
    if (moved <= 0) return moved;
    DMK.coins -= static_cast<uint32_t>(moved);
    roster::pwrite(DMK);
    return moved;
}

void DoesNotWantCoins() {
    TDSetColor(15, 0);
    TDPrintf("\n\nThe OverLord %s does not want your coins.\n\n", OverlordName().c_str());
    keywait();
}

void NotThatMuch() {
    TDSetColor(12, 0);
    TDPuts("\n\nYou do not have that much!!\n\n");
}

void Donate() {
    const int overlord = ResidentNamed(RosterLoad(), OVR.name);
    if (overlord < 0) {
        DoesNotWantCoins();
        return;
    }
    const std::string lord = OverlordName();
    TDClrScr();
    TDSetColor(15, 0);
    TDPrintf("Donate to OverLord %s :\n\n", lord.c_str());
    TDSetColor(11, 0);
    TDPrintf("To have the OverLord %s to have mercy,\n", lord.c_str());
    TDPuts("you decide to offer some coins.\n\n");
    TDSetColor(3, 0);
    TDPuts("How much you want to give ? ");
    TDSetColor(15, 0);
    char typed[20] = "";
    TDGets(typed, sizeof typed);
    const int64_t offered = TypedNumber(typed);
    roster::pwrite(DMK);  // the purse as it stands now, other nodes' changes included
    char text[96];
    switch (JudgeDonation(DMK.coins, offered)) {
        case Donation::BACKED_OUT:
            TDSetColor(15, 0);
            TDPuts("\n\nYou decide not to give any coins.\n");
            TDSetColor(12, 0);
            TDPrintf("Of course the OverLord %s will be notified.\n\n", lord.c_str());
            snprintf(text, sizeof text, "%s went to make offer then backed out.\n",
                     WarriorName().c_str());
            NoticeToOverlord(overlord, text);
            break;
        case Donation::TOO_MUCH:
            NotThatMuch();
            break;
        case Donation::GIVEN: {
            const int64_t moved = GiveToOverlord(overlord, static_cast<uint32_t>(offered));
            if (moved < 0) {
                DoesNotWantCoins();
                return;
            }
            if (moved == 0) {  // nothing changed hands: there is nothing to tell him
                if (DMK.coins == 0) {
                    NotThatMuch();
                } else {
                    TDSetColor(12, 0);
                    TDPrintf("\n\nThe OverLord %s's coffers cannot hold any more.\n\n",
                             lord.c_str());
                }
                break;
            }
            snprintf(text, sizeof text, "%s made a donation of %ld.\n", WarriorName().c_str(),
                     static_cast<long>(moved));
            NoticeToOverlord(overlord, text);
            TDPrintf("\n\nThe OverLord %s will be notified.\n\n", lord.c_str());
            break;
        }
    }
    keywait();
}

void Announce() {
    const std::string typed = Ask(15, "\n\nMake your announcement :\n", 11, kAnnouncementTyped);
    // Every caller reads the news: nothing typed here may steer their terminals.
    std::string said = ShownField(typed.c_str(), kAnnouncementTyped);
    char news[160];
    snprintf(news, sizeof news, "The OverLord %s announces: %s\n", WarriorName().c_str(),
             said.c_str());
    happen(news);
}

constexpr MenuItem kKeepItems[] = {
    {'A', "Attack The Overlord."},
    {'D', "Donation for mercy to OverLord."},
    {'Y', "Your Stats."},
    {'R', "Return to Town Proper."},
    {'E', "Enter the UnderWorld.", UnderworldOpen},
    {'M', "Make announcement to all.", OverlordHere},
    {'O', "Overlord's Menu.", OverlordHere},
};

const LocationKey kKeepKeys[] = {
    {'A', Attack},
    {'D', Donate},
    {'M', Announce},
    {'O', omenu},
};

}  // namespace

void NoticeNewOverlord() {
    enemy stored;
    EnemyRead(ENEMY_OVERLORD, stored);
    if (std::strncmp(stored.name, OVR.name, sizeof OVR.name) != 0) OVR = stored;
}

const Location KEEP = {
    .where = Place::KEEP,
    .menu_now = KeepMenuName,
    .title = "Overlord's Keep",
    .items = kKeepItems,
    .keys = kKeepKeys,
    .each_pass = NoticeNewOverlord,
};

void over() {
    Visit(KEEP);
}

[[maybe_unused]] const bool kKeepInTown = AddEntrance(TOWN, 'K', over);
