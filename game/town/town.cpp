// The town proper: the main menu of the game, one key per location.
#include "game/town/town.h"

#include <cstdint>

#include "door/terminal.h"
#include "game/core/location.h"
#include "game/core/menu.h"
#include "game/core/play.h"
#include "game/core/travel.h"
#include "game/games/gypsy.h"
#include "game/store/globals.h"
#include "game/store/roster.h"

namespace {

// Death Island opens to warriors above level 10.
bool IslandOpen() {
    return DMK.level > 10;
}

const char* TownMenuName() {
    return IslandOpen() ? "main2" : "main1";
}

// The quit dialogue; 1 when the caller confirms leaving.
int quit() {
    SetWhere(Place::QUITTING);
    roster::pwrite(DMK);
    if (!menusys("quit1")) {
        TDSetColor(14, 0);
        TDClrScr();
        TDPuts("Maybe you should get a room at the Inn.\n");
        TDPuts("Are you sure you want to return to reality this way?\n\n");
        TDSetColor(15, 0);
        TDPrintf("%s, what is your decision? (Y/N)", ShownField(DMK.name, sizeof DMK.name).c_str());
    }
    if (DONE) return 1;  // beaten in an on-line battle that took him over here
    if (MenuKey() != 'Y') return 0;
    SetWhere(Place::TOWN);
    export_player();
    TDSetColor(10, 0);
    TDPrintf("\n%s, you alone control your destiny!",
             ShownField(DMK.name, sizeof DMK.name).c_str());
    TDPuts("\n\n");
    keywait();
    return 1;
}

void QuitToBBS() {
    DONE = static_cast<int16_t>(quit());
}

constexpr MenuItem kTownItems[] = {
    {'K', "Keep of the OverLord."},
    {'F', "Fellgard."},
    {'I', "Inn of GrayBar."},
    {'T', "Tavern."},
    {'G', "Gate to hunting areas."},
    {'C', "Church."},
    {'S', "School."},
    {'B', "Bank."},
    {'H', "Healers."},
    {'P', "Post Office."},
    {'W', "Wharf district."},
    {'R', "Residential district."},
    {'*', "Door to Death Island.", IslandOpen},
    {'Q', "Quit to BBS."},
};

const LocationKey kTownKeys[] = {
    {'Q', QuitToBBS},
};

}  // namespace

// No key leaves the town: Q asks whether the caller really wants to go.
const Location TOWN = {
    .where = Place::TOWN,
    .menu_now = TownMenuName,
    .title = "Town proper",
    .items = kTownItems,
    .keys = kTownKeys,
    .leave = nullptr,
    .each_pass = GypsyChance,
};

void town() {
    Visit(TOWN);
}
