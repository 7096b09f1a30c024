// The fighting ground: residents look for each other here and attack one who is off
// line. Residents on line are sent to the arena, where fights between nodes are offered.
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "door/terminal.h"
#include "game/core/location.h"
#include "game/core/menu.h"
#include "game/core/play.h"
#include "game/core/status.h"
#include "game/keep/keep.h"
#include "game/multinode/presence.h"
#include "game/rivals/rivals.h"
#include "game/store/globals.h"
#include "game/store/places.h"
#include "game/store/roster.h"
#include "game/town/town.h"

namespace {

constexpr int kListPage = 15;  // residents a page of the list shows

// A resident the warrior can reach here: up and about, not the Overlord, with a name of
// more than two letters, and in the town proper unless the warrior owns the compass.
bool InReach(const play& resident) {
    if (resident.alive <= 0 || IsOverlord(resident)) return false;
    if (std::strlen(resident.name) <= 2) return false;
    return DMK.equipment[EQUIP_COMPASS] != 0 || PlaceOf(resident) == Place::TOWN;
}

const char* Title(const play& resident) {
    return LevelTitle(LevelIndex(resident));
}

// The first of `named` in reach, or nullptr.
const play* FirstInReach(const std::vector<play>& named) {
    for (const play& resident : named)
        if (InReach(resident)) return &resident;
    return nullptr;
}

// Asks before the fight, then fights the resident as the roster holds him now: one
// beaten or gone meanwhile is no longer here.
void Challenge(const play& found, const char* typed) {
    TDSetColor(14, 0);
    TDPrintf("\nAre you sure you want to fight %s ? ", found.name);
    int key = TDGetch();
    if (key < 0 || key > 255 || std::toupper(key) != 'Y') return;
    NoticeNewOverlord();
    play resident{};
    if (!RosterRead(found.record, resident) || std::strcmp(resident.name, found.name) != 0 ||
        !InReach(resident)) {
        TDSetColor(14, 0);
        TDPrintf("\n%s does not seem to be around here.\n\n", typed);
        keywait();
        return;
    }
    pbattle(resident, FIGHT_ATTACK);
}

void Attack() {
    // The roster is read whole and let go at once: no node waits on it while the warrior
    // makes up his mind.
    const NameAsked asked = AskForResidents("\nWho do you wish to fight ? ");
    const char* typed = asked.typed.c_str();
    NoticeNewOverlord();  // the Overlord is out of reach: whoever holds the title now
    const play* found = FirstInReach(asked.residents);
    if (found == nullptr) {
        TDSetColor(14, 0);
        TDPrintf("\n%s does not seem to be around here.\n\n", typed);
        keywait();
        return;
    }
    const play& resident = *found;
    if (std::strcmp(resident.name, DMK.name) == 0) {
        TDSetColor(15, 0);
        TDPuts("\n\nYou deem it unwise to attack yourself.\n\n");
        keywait();
    } else if (online(resident.record)) {
        TDSetColor(15, 0);
        TDPrintf("\n\nThe %s %s is online!!\n", Title(resident), resident.name);
        TDSetColor(10, 0);
        TDPuts("You'll need to fight at the Fellgard.\n\n");
        keywait();
    } else {
        Challenge(resident, typed);
    }
}

void ListHeading(const char* heading) {
    TDClrScr();
    TDSetColor(15, 0);
    TDPuts(heading);
}

void List() {
    ListHeading("\n\nResidents in Town today :\n\n");
    int shown = 0, on_page = 0;
    NoticeNewOverlord();
    for (const play& resident : RosterLoad()) {
        if (!InReach(resident) || resident.record == DMK.record) continue;
        if (std::strcmp(resident.name, DELETED_NAME) == 0) continue;
        TDSetColor(4, 0);
        TDPrintf("A %s, ", Title(resident));
        TDSetColor(12, 0);
        TDPrintf("%s", resident.name);
        TDSetColor(4, 0);
        TDPrintf(" with %s and %s armour.\n", resident.weapon, resident.armour);
        shown++;
        if (++on_page == kListPage) {
            keywait();
            ListHeading("Residents in Town today :\n\n");
            TDSetColor(2, 0);
            on_page = 0;
        }
    }
    if (shown == 0) {
        TDSetColor(10, 0);
        TDPuts("Looks as if there is no one around here.\n");
    }
    keywait();
}

constexpr MenuItem kFightItems[] = {
    {'A', "Attack resident."},
    {'L', "List residents."},
    {'Y', "Your Stats."},
    {'R', "Return to town."},
};

const LocationKey kFightKeys[] = {
    {'A', Attack},
    {'L', List},
};

const Location FIGHTING = {
    .where = Place::FIGHTING,
    .menu = "fight",
    .title = "Fight",
    .items = kFightItems,
    .keys = kFightKeys,
};

}  // namespace

void fight() {
    NoticeNewOverlord();  // a title lost on another node opens the ground to him again
    if (IsOverlord(DMK)) {
        TDSetColor(15, 0);
        TDPuts("\n\nBeing the OverLord, you decide that it is not worth your time\n");
        TDPuts("to stoop to getting blood on your clothing. Better to put a reward\n");
        TDPuts("out for someone, to coax people into doing your dirty work.\n\n");
        keywait();
        return;
    }
    Visit(FIGHTING);
}

[[maybe_unused]] const bool kFightInResidential = AddEntrance(RESIDENTIAL, 'L', fight);
