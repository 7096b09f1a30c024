// The wharf district: a street of shops down by the water. Its shops, the casino and the
// docks add their keys as they open; S, which the menu does not show, searches the
// streets (game/encounters/streets.cpp).
#include "game/town/wharf.h"

#include "game/store/records.h"
#include "game/town/town.h"

namespace {

constexpr MenuItem kWharfItems[] = {
    {'A', "Armoury."}, {'W', "Weaponer."}, {'O', "Outfitter."},  {'M', "Magician."},
    {'C', "Casino."},  {'D', "Docks."},    {'Y', "Your Stats."}, {'R', "Return to town proper."},
};

}  // namespace

const Location WHARF = {
    .where = Place::WHARF,
    .menu = "wharf",
    .title = "Wharf District",
    .items = kWharfItems,
};

void warf() {
    Visit(WHARF);
}

[[maybe_unused]] const bool kWharfInTown = AddEntrance(TOWN, 'W', warf);

std::string ArrowRule(int times) {
    std::string rule;
    for (int i = 0; i < times; i++) rule += "\xAE\xC4\xAF";
    return rule;
}
