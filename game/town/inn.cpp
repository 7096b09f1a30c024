// The inn of GrayBar: rooms for the night in the register "INN.DAT", the wall
// "INNWALL.DAT" with the last scrawl, the historian's "PLAYER.DSP", and the doors of the
// sleepers for a warrior who carries lock picks.
#include "game/town/inn.h"

#include <string>

#include "door/terminal.h"
#include "game/core/location.h"
#include "game/core/menu.h"
#include "game/core/play.h"
#include "game/core/travel.h"
#include "game/multinode/presence.h"
#include "game/rivals/rivals.h"
#include "game/store/globals.h"
#include "game/store/innrooms.h"
#include "game/store/log.h"
#include "game/store/places.h"
#include "game/store/prices.h"
#include "game/store/roster.h"
#include "game/store/share.h"
#include "game/town/town.h"
#include "platform/files.h"
#include "platform/pctext.h"

namespace {

constexpr const char* kWall = "INNWALL.DAT";

}  // namespace

int64_t RoomPrice(int16_t level) {
    return 250 * static_cast<int64_t>(level) + 250;
}

int DoorPicked(const char* typed) {
    int64_t door = TypedNumber(typed);
    return door >= 0 && door < INN_ROOMS ? static_cast<int>(door) : -1;
}

std::string WallText(const char* name, const char* scrawl) {
    return PlainText(name) + " has scrawled :\n" +
           PlainText(std::string(scrawl).substr(0, SCRAWL_LENGTH)) + "\n";
}

namespace {

void AllFull() {
    TDPuts("Sorry they be all full.\n\n");
    keywait();
}

void GetRoom() {
    InnRooms rooms = InnRead();
    TDSetColor(11, 0);
    TDPuts("\n\nSo ya be wantin a room would ya?\n");
    int free = FreeRoomCount(rooms);
    if (free == 0) return AllFull();
    TDPrintf("I be havin %d rooms open.\n", free);
    int64_t price = RoomPrice(DMK.level);
    TDSetColor(3, 0);
    TDPrintf("\nRooms be running %lld, ya want one ? ", static_cast<long long>(price));
    if (MenuKey() != 'Y') return;
    if (!CanPay(DMK.coins, price)) {
        TDSetColor(14, 0);
        TDPuts("\n\nYou be not havin enough coins to stay here.\n\n");
        keywait();
        return;
    }
    // The room is drawn from the register as it stands now, under one hold: a room that
    // another node let meanwhile is never given twice.
    int room = InnTakeRoom(DMK.record);
    if (room < 0) {
        TDSetColor(11, 0);
        TDPuts("\n\n");
        return AllFull();
    }
    TDSetColor(9, 0);
    TDPrintf("\n\nWonderful I'll be given ya room #%d.\n", room);
    TDSetColor(15, 0);
    TDPuts("\nHave a good rest. You'll be safe here unless\n");
    TDPuts("someone happens to pick the lock on your room.\n\n");
    DMK.coins = PurseAfter(DMK.coins, -price);
    roster::pwrite(DMK);  // asleep at the inn, paid, even if the line drops now
    export_player();
    keywait();
    DONE = 1;
}

// The scrawl is typed first and the wall rewritten afterwards in one step, so that no
// other reader waits on the wall while this caller thinks of what to write.
void Scrawl() {
    TDSetColor(15, 0);
    TDPuts("\n\nWhat do ya wanna say...\n\n");
    TDSetColor(14, 0);
    char typed[SCRAWL_LENGTH + 1] = "";
    TDGets(typed, sizeof typed);
    std::string text = WallText(ShownField(DMK.name, sizeof DMK.name).c_str(), typed);
    {
        SharedFile wall = ShareOpen(kWall, OPEN_CREATE, SHARE_EXCLUSIVE);
        if (!ShareReplace(wall, text)) ShareFail(kWall);
    }
    keywait();
}

// Line `n` (from 0) of the wall's text, without its newline; "" past the end.
std::string WallLine(const std::string& text, int n) {
    size_t start = 0;
    for (int i = 0; i < n; i++) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) return "";
        start = end + 1;
    }
    return text.substr(start, text.find('\n', start) - start);
}

// A wall that cannot be read, for whatever reason, is a blank wall: only writing on it
// must succeed. A reason other than a wall never written goes to the sysop's log (a wait
// given up is logged by the wait itself).
void ExamineWall() {
    std::string text;
    bool read = false;
    {
        SharedFile wall = ShareTryOpen(kWall, OPEN_READ, SHARE_DENYWRITE);
        // A folder by the wall's name opens but does not read.
        read = wall && ShareReadText(wall, text);
        if (!read) LogNotRead("wall not read", kWall);
    }
    if (!read) {
        TDSetColor(15, 0);
        TDPuts("\n\nNo one has scrawled anything yet.\n\n");
        keywait();
        return;
    }
    TDPuts("\n\n");
    TDSetColor(15, 0);
    TDPuts(PlainText(WallLine(text, 0)).c_str());
    TDPuts("\n\n");
    TDSetColor(14, 0);
    TDPuts(PlainText(WallLine(text, 1)).c_str());
    TDPuts("\n\n");
    keywait();
}

void Historian() {
    TDSetColor(3, 0);
    TDClrScr();
    TDDisplayBreakableFile(FindFileNoCase("", "PLAYER.DSP").c_str());
    TDSetColor(1, 0);
    TDPuts("\n\n");
    keywait();
}

bool CarriesPicks() {
    return DMK.equipment[EQUIP_LOCKPICKS] > 0;
}

void WastedPick() {
    TDSetColor(14, 0);
    TDPuts("\nHey, that was an empty room. Too bad you\n");
    TDPuts("wasted a pick on that one.\n\n");
    keywait();
}

// What became of the resident a door's room lists, as the roster and the town show him
// now: he is asleep there only while his record says he is at the inn and he is not on
// line. His record as read is left in `sleeper`.
Sleeper JudgeSleeper(int door, long record, play& sleeper) {
    if (!RosterRead(static_cast<int>(record), sleeper))
        EndGame(3, ROSTER_FILE,
                "room " + std::to_string(door) + " holds a resident past the roster");
    if (online(sleeper.record)) return SLEEPER_ON_LINE;
    return PlaceOf(sleeper) == Place::INN ? SLEEPER_ASLEEP : SLEEPER_GONE;
}

// The sleeper behind the door is judged under the register's hold and fought as the
// roster holds him; beaten, he loses his room. A room whose resident no longer sleeps
// there is an empty room. The register is changed under one hold as it stands then, so a
// room that another node let or freed meanwhile stays as that node left it.
void PickLock() {
    if (!CarriesPicks()) return;
    TDSetColor(15, 0);
    TDPrintf("\n\nBefore you stands %d locked doors. Knowing you are\n", INN_ROOMS);
    TDPuts("pretty handy with your pick, want to try a door ? ");
    if (MenuKey() != 'Y') return;
    DMK.equipment[EQUIP_LOCKPICKS]--;
    TDSetColor(12, 0);
    TDPrintf("\n\nWhich door would would like to pick the lock on [0-%d] ? ", INN_ROOMS - 1);
    TDSetColor(15, 0);
    char typed[4] = "";
    TDGets(typed, sizeof typed);
    int door = DoorPicked(typed);
    if (door < 0) {
        TDSetColor(14, 0);
        TDPrintf("\n\nThere are ten rooms to pick...[0-%d]\n\n", INN_ROOMS - 1);
        keywait();
        return;
    }
    play sleeper{};
    long asleep =
        InnSleeper(door, [&](long record) { return JudgeSleeper(door, record, sleeper); });
    if (asleep == ROOM_FREE) return WastedPick();
    if (pbattle(sleeper, FIGHT_ATTACK)) InnFreeRooms({sleeper.record});
}

constexpr MenuItem kInnItems[] = {
    {'G', "Get a room."},
    {'Y', "Your stats."},
    {'S', "Scrawl on wall."},
    {'E', "Examine wall."},
    {'H', "Historian."},
    {'R', "Return to town proper."},
    {'P', "Pick lock.", CarriesPicks},
};

const LocationKey kInnKeys[] = {
    {'G', GetRoom}, {'S', Scrawl}, {'E', ExamineWall}, {'H', Historian}, {'P', PickLock},
};

const Location INN = {
    .where = Place::INN,
    .menu = "inn",
    .title = "GreyBar Inn",
    .items = kInnItems,
    .keys = kInnKeys,
};

}  // namespace

void inn() {
    Visit(INN);
}

[[maybe_unused]] const bool kInnInTown = AddEntrance(TOWN, 'I', inn);
