// The Overlord's office at the back of the keep: every resident's stats, demotions bought
// with the Overlord's coins, and a price on a resident's head.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "door/terminal.h"
#include "game/core/location.h"
#include "game/core/menu.h"
#include "game/core/play.h"
#include "game/core/status.h"
#include "game/core/travel.h"
#include "game/keep/keep.h"
#include "game/store/globals.h"
#include "game/store/mailbox.h"
#include "game/store/prices.h"
#include "game/store/roster.h"
#include "game/store/share.h"

namespace {

constexpr const char* kMessageCenter = "Message Center";

// True while the warrior holds the title as the list has it now: another node may have
// passed it on since he came into the office.
bool StillOverlord() {
    NoticeNewOverlord();
    return IsOverlord(DMK);
}

std::string Shown(const char (&field)[21]) {
    return ShownField(field, sizeof field);
}

// ---------------------------------------------------------------------------------------
// The viewer

void StatLine(const char* label, const std::string& value) {
    TDSetColor(2, 0);
    TDPuts(label);
    TDSetColor(10, 0);
    TDPuts(value.c_str());
}

std::string Format(const char* format, long a, long b = 0) {
    char text[64];
    snprintf(text, sizeof text, format, a, b);
    return text;
}

void ViewStats(const play& p) {
    TDClrScr();
    TDSetColor(15, 0);
    TDPrintf("%s's current stats :  ", Shown(p.name).c_str());
    TDSetColor(11, 0);
    TDPrintf("Located at %s\n\n", ShownField(p.where, sizeof p.where).c_str());
    StatLine("   Level      : ", std::string(LevelTitle(LevelIndex(p))) + "\n");
    StatLine("   Experience : ", std::to_string(p.experience) + "\n");
    // Signed, as the stats screen shows them: a count below 0 shows as it is.
    StatLine("   Hitpoints  : ", Format("%ld out of %ld\n\n", p.hitpoints, p.maxhitpoints));
    StatLine("   Area fights   : ", Format("%ld\n", p.fights));
    StatLine("   Player fights : ", Format("%ld\n\n", p.pfight));
    StatLine("   Weapon     : ", ShownField(p.weapon, sizeof p.weapon) + "\n");
    StatLine("   Offensive strength  : ", Format("%ldd%ld\n\n", p.weapond, p.weapons));
    StatLine("   Armour     : ", ShownField(p.armour, sizeof p.armour) + "\n");
    StatLine("   Defensive strength  : ", Format("%ldd%ld\n\n", p.armourd, p.armours));
    StatLine("   Coins      : ", std::to_string(p.coins) + "\n");
    StatLine("   Banked     : ", std::to_string(p.coinbank) + "\n");
    StatLine("   Betted     : ", Format("%ld\n\n", p.bet));
    StatLine("   Luck       : ", Format("%ld\n", p.luck));
    StatLine("   Artifacts  : ", Format("%ld", p.artifact));
}

void ViewEquipment(const play& p) {
    int16_t e[EQUIP_COUNT];  // a copy: the packed record's array may sit unaligned
    std::memcpy(e, p.equipment, sizeof e);
    TDGotoXY(45, 7);
    TDSetColor(11, 0);
    TDPuts("< Equipment >");
    TDSetColor(3, 0);
    auto line = [](int row, const std::string& text) {
        TDGotoXY(45, row);
        TDPuts(text.c_str());
    };
    if (e[EQUIP_TENTS] != 0) line(9, Format("Tents on hand  : %ld", e[EQUIP_TENTS]));
    if (const char* cabin = CabinText(e[EQUIP_CABIN])) line(10, cabin);
    if (e[EQUIP_LOCKPICKS] != 0) line(11, Format("Lock picks     : %ld", e[EQUIP_LOCKPICKS]));
    if (e[EQUIP_PARKA] != 0) line(12, "Parka for Tundra");
    if (e[EQUIP_WATERSKIN] != 0) line(13, "Water Skin for Desert");
    if (e[EQUIP_SKIFF] != 0) line(14, "Skiff for Death Island");
    if (e[EQUIP_COMPASS] != 0) line(15, "Compass to find people");
    if (e[EQUIP_ENEMYCALLER] != 0) line(16, "Enemy caller");
}

// Shows residents one at a time from record 1 (record 0 in a town of one), until Q.
void ViewResidents(int count) {
    int at = count > 1 ? 1 : 0;
    while (!DONE) {
        play resident;
        if (!RosterRead(at, resident)) ShareFail(ROSTER_FILE);
        ViewStats(resident);
        ViewEquipment(resident);
        TDGotoXY(5, 22);
        TDSetColor(1, 0);
        TDPuts("<[Q]uit  [N]ext  [P]revious>");
        int key = MenuKey();
        if (key == 'Q') return;
        if (key == 'N' && at + 1 < count) at++;
        if (key == 'P' && at > 0) at--;
    }
}

// ---------------------------------------------------------------------------------------
// Demotions and the most wanted

void NotEnoughCoins() {
    TDSetColor(14, 0);
    TDPuts("\n\nYou don't have enough coins!\n\n");
    keywait();
}

void NoticeTo(const play& resident, const char* text) {
    notice(kMessageCenter, -1, MailboxName(resident.record).c_str(), text);
}

// How a paid demotion ended.
enum class Demotion { DONE, TITLE_GONE, TOO_POOR, RESIDENT_GONE };

// Demotes the resident in his stored record, so a resident on line keeps the loss, and
// takes the cost from the Overlord's purse, both under one hold of the whole roster. The
// title, the purse and the slot are judged under that hold, as they stand now.
Demotion PaidDemotion(const play& chosen, int64_t cost) {
    SharedFile roster = ShareOpen(ROSTER_FILE, OPEN_UPDATE, SHARE_EXCLUSIVE);
    if (!StillOverlord()) return Demotion::TITLE_GONE;
    roster::pwrite(DMK);  // the purse as it stands now, other nodes' changes included
    if (cost > DMK.coins) return Demotion::TOO_POOR;
    // The resident's date stays: a demotion is no play of his, and his next call still
    // starts a new day.
    const bool demoted = RosterAmend(chosen.record, [&](play& resident) {
        if (std::strcmp(resident.name, chosen.name) != 0) return false;
        Demote(resident);
        return true;
    });
    if (!demoted) return Demotion::RESIDENT_GONE;
    DMK.coins -= static_cast<uint32_t>(cost);
    roster::pwrite(DMK);
    return Demotion::DONE;
}

// Asks about one match; true when the question is settled and the office takes over.
bool OfferDemotion(const play& resident) {
    const std::string name = Shown(resident.name);
    if (resident.level == 1) {
        TDSetColor(12, 0);
        TDPrintf("\n%s is already as low as they can go!\n\n", name.c_str());
        keywait();
        return true;
    }
    TDSetColor(14, 0);
    TDPrintf("\nYou want to demote %s ? ", name.c_str());
    if (MenuKey() != 'Y') return false;
    const int64_t cost = DemotionCost(resident.level);
    TDSetColor(12, 0);
    TDPrintf("\n\nDemoting %s will cost you %lld.\n\n", name.c_str(), static_cast<long long>(cost));
    TDSetColor(15, 0);
    TDPrintf("You still want to demote %s ? ", name.c_str());
    if (MenuKey() != 'Y') return true;
    switch (PaidDemotion(resident, cost)) {
        case Demotion::DONE:
            break;
        case Demotion::TOO_POOR:
            NotEnoughCoins();
            return true;
        case Demotion::TITLE_GONE:  // the office sees him out
        case Demotion::RESIDENT_GONE:
            return true;
    }
    const std::string lord = Shown(DMK.name);
    char text[96];
    snprintf(text, sizeof text, "The OverLord %s has demoted %s!", lord.c_str(), name.c_str());
    happen(text);
    snprintf(text, sizeof text, "The OverLord %s has demoted you!", lord.c_str());
    NoticeTo(resident, text);
    return true;
}

void DemoteResident() {
    const NameAsked asked = AskForResidents("\n\nWho do you wish to demote ? ");
    for (const play& resident : asked.residents)
        if (OfferDemotion(resident)) return;
}

// Replaces the most-wanted file under one exclusive hold: no reader ever sees it half
// written, and of two offers at once the later one stands whole.
void WriteWanted(int32_t record, int32_t reward) {
    const std::string text = WantedText(record, reward);
    SharedFile file = ShareOpen(WANTED_FILE, OPEN_CREATE, SHARE_EXCLUSIVE);
    ShareMustWriteAt(file, 0, text.data(), text.size());
}

void PutOnWanted(const play& resident) {
    const std::string name = Shown(resident.name);
    TDSetColor(15, 0);
    TDPuts("\n\nThe bank will match your reward offer.\n");
    TDPrintf("How much of a reward you want to put on %s ? ", name.c_str());
    char typed[22] = "";
    TDGets(typed, sizeof typed);
    const int64_t offered = TypedNumber(typed);
    if (!StillOverlord()) return;  // the office sees him out
    roster::pwrite(DMK);           // the purse as it stands now, other nodes' changes included
    switch (JudgeWantedOffer(DMK.coins, offered)) {
        case WantedOffer::CANCELLED:
            return;
        case WantedOffer::TOO_MUCH:
            NotEnoughCoins();
            return;
        case WantedOffer::OFFERED:
            break;
    }
    DMK.coins -= static_cast<uint32_t>(offered);
    roster::pwrite(DMK);
    const std::string lord = Shown(DMK.name);
    char text[96];
    snprintf(text, sizeof text, "The OverLord %s has made %s the most wanted!", lord.c_str(),
             name.c_str());
    happen(text);
    WriteWanted(resident.record, WantedReward(offered));
    snprintf(text, sizeof text, "The OverLord %s has made you most wanted!", lord.c_str());
    NoticeTo(resident, text);
}

void MostWanted() {
    const NameAsked asked = AskForResidents("\n\nWho do you wish to make most wanted ? ");
    for (const play& resident : asked.residents) {
        TDSetColor(10, 0);
        TDPrintf("\nYou want to make %s most wanted ? ", Shown(resident.name).c_str());
        if (MenuKey() != 'Y') continue;
        PutOnWanted(resident);
        return;
    }
}

// ---------------------------------------------------------------------------------------
// The office

// The title went to another while the warrior sat here: the office is no longer his.
void TitleGone() {
    TDSetColor(12, 0);
    TDPuts("\n\nThe title has passed to another: this office is no longer yours.\n\n");
    keywait();
}

void QuitAndStay() {
    TDSetColor(15, 0);
    TDPuts("\n\nYou find your favorite chair and sit back to relax\n");
    TDPuts("for the rest of the day.\n\n");
    export_player();
    keywait();
    DONE = 1;
    you();
}

void DrawOffice() {
    TDClrScr();
    TDSetColor(15, 0);
    TDPuts("OverLord's Menu :\n\n");
    TDSetColor(11, 0);
    TDPuts("The back office of the Keep is dark and dank. You however\n");
    TDPuts("prefer the privacy of this office to do your dealings.\n\n");
    TDSetColor(7, 0);
    TDPuts("[V] View residents stats.\n");
    TDPuts("[D] Demote resident status.\n");
    TDPuts("[M] Put resident on most wanted.\n");
    TDPuts("[Q] Quit and stay in Keep.\n");
    TDPuts("[R] Return to Keep\n\n");
    TDSetColor(3, 0);
    TDPuts("Whats your command ? ");
}

}  // namespace

void omenu() {
    const int residents = static_cast<int>(RosterLoad().size());
    while (!DONE) {
        SetWhere(Place::OFFICE);
        roster::pwrite(DMK);
        if (SlainElsewhere()) return;
        if (!StillOverlord()) {
            TitleGone();
            return;
        }
        DrawOffice();
        const int key = MenuKey();
        if (CommonKey(key)) continue;
        switch (key) {
            case 'V':
                ViewResidents(residents);
                break;
            case 'D':
                DemoteResident();
                break;
            case 'M':
                MostWanted();
                break;
            case 'Q':
                QuitAndStay();
                break;
            case 'R':
            case '\r':
                return;
            default:
                break;
        }
    }
}
