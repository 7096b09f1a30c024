// The residential district: resident fights, the neighbourhoods, the housing authority
// and the visitors' centre, each adding its own key as it is built.
#include "game/core/location.h"
#include "game/store/globals.h"
#include "game/town/town.h"

namespace {

constexpr MenuItem kResidentialItems[] = {
    {'L', "Look for Residents."}, {'N', "Neighborhoods."},         {'H', "Housing authority."},
    {'V', "Visitors Center."},    {'R', "Return to Town proper."},
};

}  // namespace

// The district is only a way through: the record is not written while its menu shows,
// and the town writes it again on the way back.
const Location RESIDENTIAL = {
    .where = Place::RESIDENTIAL,
    .menu = "RESID",
    .title = "Residential district",
    .items = kResidentialItems,
    .writes_record = false,
    .sets_place_once = true,
};

void residential() {
    Visit(RESIDENTIAL);
}

[[maybe_unused]] const bool kResidentialInTown = AddEntrance(TOWN, 'R', residential);
