// The warrior's own house: his bins and coin box, the door's combination, the house's
// stats, and a bed for the night, which ends his day at home.
#include <string>
#include <vector>

#include "door/terminal.h"
#include "game/core/location.h"
#include "game/core/menu.h"
#include "game/core/play.h"
#include "game/core/travel.h"
#include "game/housing/bins.h"
#include "game/housing/housing.h"
#include "game/store/globals.h"
#include "game/store/houses.h"
#include "game/store/prices.h"
#include "game/store/tenancy.h"

namespace {

void NoHouse() {
    TDSetColor(2, 0);
    TDPuts("\n\nYou do not have a house. Go to the Housing Authority.\n\n");
    keywait();
}

// The same line whenever the house went while he was in it (a foreclosure, a purge).
bool OwnHouse(HOUSE& house) {
    if (HouseRead(DMK.record, house)) return true;
    NoHouse();
    return false;
}

// A new combination, asked for until it is one of 100 to 999.
int16_t AskCombination(int16_t old) {
    for (;;) {
        TDClrScr();
        TDSetColor(10, 0);
        TDPuts("Your old combination-> ");
        TDSetColor(15, 0);
        TDPrintf("%d\n", old);
        std::string typed = Ask(2, "\nEnter a new combination->", 15, 4);
        if (int16_t combo = TypedCombination(typed.c_str())) return combo;
        TDSetColor(10, 0);
        TDPuts("\nYou combination must be between 100 and 999.\n");
    }
}

void ChangeCombination() {
    HOUSE house;
    if (!OwnHouse(house)) return;
    int16_t combo = AskCombination(house.combo);
    HouseResult result = HouseAmend(DMK.record, [combo](HOUSE& now) {
        now.combo = combo;
        return true;
    });
    if (result != HouseResult::DONE) return NoHouse();
    TDSetColor(2, 0);
    TDPuts("Your new combination is-> ");
    TDSetColor(15, 0);
    TDPrintf("%d", combo);
    TDSetColor(10, 0);
    TDPuts("\nDon't forget it!\n\n");
    keywait();
}

void HouseStats() {
    HOUSE house;
    if (!OwnHouse(house)) return;
    MT("House Stats");
    TDSetColor(10, 0);
    TDPrintf("Type: %s\n\n", house.type);
    TDPrintf("Rent: %lld\n", static_cast<long long>(RentADay(DMK.level, house.rent)));
    TDPrintf("Dogs: %d\n", house.dogs);
    TDPrintf("Base Defense: %d\n", house.basedef);
    TDPrintf("Combination : %d\n\n", house.combo);
    keywait();
}

// The night at home: the house marks him at home (visitors who fail the door meet him)
// and his day ends; his record keeps "Home", so his next call wakes him here.
void StayTheNight() {
    TDSetColor(15, 0);
    TDPuts("\n\nYou want to stay here for the night?");
    if (MenuKey() != 'Y') return;
    HouseResult result = HouseAmend(DMK.record, [](HOUSE& house) {
        house.flags[HOUSE_AT_HOME] = 1;
        return true;
    });
    if (result != HouseResult::DONE) return NoHouse();
    DONE = 1;
    export_player();
}

constexpr MenuItem kHomeItems[] = {
    {'1', "1 Store Weapon."},     {'2', "2 Store Armour."}, {'3', "3 Store Coins.\n"},
    {'4', "4 Get Weapon."},       {'5', "5 Get Armour."},   {'6', "6 Get Coins.\n"},
    {'C', "Change combination."}, {'S', "Stay in house."},  {'H', "House stats."},
    {'Y', "Your stats."},         {'R', "Return to town."},
};

}  // namespace

void house() {
    if (!HouseExists(DMK.record)) return NoHouse();
    std::vector<LocationKey> keys = BinKeys(DMK.record);
    keys.push_back({'C', ChangeCombination});
    keys.push_back({'H', HouseStats});
    keys.push_back({'S', StayTheNight});
    Visit({
        .where = Place::HOME,
        .menu = "home",
        .title = "Home",
        .items = kHomeItems,
        .keys = keys,
    });
    // Leaving the house leads into the town; a night at home keeps him there.
    if (!DONE) SetWhere(Place::TOWN);
}

[[maybe_unused]] const bool kHouseInNeighbourhood = AddEntrance(NEIGHBOURHOOD, 'E', house);
