// The neighbourhood: the list of every rented house, and the ways into the warrior's own
// house and a neighbour's, which add their keys here.
#include <vector>

#include "door/terminal.h"
#include "game/core/location.h"
#include "game/core/menu.h"
#include "game/core/play.h"
#include "game/housing/housing.h"
#include "game/store/houses.h"
#include "game/town/town.h"

namespace {

constexpr int kLinesAPage = 16;

// Every house in the directory, by number, read as its file holds it now. A file that is
// not a whole house (one being rented this moment) is left out.
void ListHouses() {
    MT("Houses");
    std::vector<int32_t> numbers = HouseNumbers();
    int shown = 0;
    for (int32_t n : numbers) {
        HOUSE house;
        if (!HouseRead(n, house)) continue;
        TDSetColor(15, 0);
        TDPrintf("House #%ld: ", static_cast<long>(house.owner));
        TDSetColor(2, 0);
        TDPrintf("%s, owned by ", house.type);
        TDSetColor(10, 0);
        TDPrintf("%s.\n", house.name);
        if (++shown % kLinesAPage == 0) keywait();
    }
    if (shown == 0) {
        TDSetColor(15, 0);
        TDPuts("No houses in area.\n");
    }
    TDPuts("\n");
    keywait();
}

constexpr MenuItem kNeighbourhoodItems[] = {
    {'E', "Enter your house."},
    {'L', "List houses."},
    {'V', "Visit Neighbor."},
    {'R', "Return to town."},
};

const LocationKey kNeighbourhoodKeys[] = {{'L', ListHouses}};

}  // namespace

const Location NEIGHBOURHOOD = {
    .where = Place::NEIGHBORHOOD,
    .menu = "hoods",
    .title = "Neighborhood",
    .items = kNeighbourhoodItems,
    .keys = kNeighbourhoodKeys,
};

void hoods() {
    Visit(NEIGHBOURHOOD);
}

[[maybe_unused]] const bool kNeighbourhoodInDistrict = AddEntrance(RESIDENTIAL, 'N', hoods);
