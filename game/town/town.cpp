// The town proper: the main menu of the game, one key per location.
#include "game/town/town.h"

#include <cstdint>

#include "game/core/flow.h"
#include "game/core/location.h"
#include "game/games/gypsy.h"
#include "game/store/globals.h"

namespace {

// Death Island opens to warriors above level 10.
bool IslandOpen() {
    return DMK.level > 10;
}

const char* TownMenuName() {
    return IslandOpen() ? "main2" : "main1";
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

constexpr LocationKey kTownKeys[] = {
    {'Q', QuitToBBS},
};

}  // namespace

// No key leaves the town: Q asks whether the caller really wants to go.
const Location TOWN = {
    .where = WHERE_TOWN,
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
