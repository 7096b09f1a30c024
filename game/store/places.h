// The places a warrior can be at. A record keeps its place in `where` as the place's text
// ("Town Proper"), which other nodes, the office and the stats screen show as it stands;
// the game itself decides by the value, and this table is the only one that knows the
// texts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/store/records.h"

enum class Place : uint8_t {
    UNKNOWN,  // a text no place of the town stores: another program's, or a damaged field
    TOWN,
    RESIDENTIAL,
    POST_OFFICE,
    KEEP,
    OFFICE,
    ARENA,
    INN,
    TAVERN,
    CASINO,
    GYPSY,
    GATE,
    TUNDRA,
    FOREST,
    DESERT,
    ISLAND,
    UNDERWORLD,
    CAMP,
    AREA_HEALER,
    TOWN_HEALER,
    CHURCH,
    SCHOOL,
    BANK,
    WHARF,
    DOCK,
    ARMOUR_SHOP,
    WEAPONS_SHOP,
    MAGIC_SHOP,
    OUTFITTER,
    HOUSING,
    NEIGHBORHOOD,
    HOUSES,
    HOME,
    VISITOR,
    FIGHTING,
    QUITTING,
};

// The text a record stores for `place`; "" for UNKNOWN, which has none of its own.
const char* PlaceText(Place place);
// The place whose text a `where` field of `width` bytes holds (the text may fill the field
// without an ending NUL). Any other text, the empty one included, is UNKNOWN: the warrior
// is at no place the town knows, so he is neither in town nor asleep at the inn or at
// home, and his text is still shown as it stands.
Place PlaceOf(const char* where, size_t width);
// The place of the warrior of `record`.
Place PlaceOf(const play& record);
