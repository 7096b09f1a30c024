// The places and the texts a record stores for them in "PEOPLE.DAT".
#include "game/store/places.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

// The texts as other nodes and older records hold them, written out by hand: a place must
// store these very bytes, and a record holding them must read back as the place.
TEST(Places, EachPlaceStoresItsTextAndIsKnownByIt) {
    struct Case {
        Place place;
        const char* text;
    } const cases[] = {
        {Place::TOWN, "Town Proper"},
        {Place::RESIDENTIAL, "Residential"},
        {Place::POST_OFFICE, "Post Office"},
        {Place::KEEP, "OverLord's Keep"},
        {Place::OFFICE, "OverLord's Office"},
        {Place::ARENA, "Fellgard"},
        {Place::INN, "GrayBar Inn"},
        {Place::TAVERN, "Tavern"},
        {Place::CASINO, "Casino"},
        {Place::GYPSY, "Gypsy Wagon"},
        {Place::GATE, "Front Gate"},
        {Place::TUNDRA, "IceWind Tundra"},
        {Place::FOREST, "BlackWater Forest"},
        {Place::DESERT, "RedSands Desert"},
        {Place::ISLAND, "Death Island"},
        {Place::UNDERWORLD, "UnderWorld"},
        {Place::CAMP, "Camp"},
        {Place::AREA_HEALER, "Area Healer"},
        {Place::TOWN_HEALER, "Town Healer"},
        {Place::CHURCH, "Church"},
        {Place::SCHOOL, "School"},
        {Place::BANK, "Bank"},
        {Place::WHARF, "Wharf"},
        {Place::DOCK, "Dock"},
        {Place::ARMOUR_SHOP, "Armour Shop"},
        {Place::WEAPONS_SHOP, "Weapons Shop"},
        {Place::MAGIC_SHOP, "Magic Shop"},
        {Place::OUTFITTER, "Oufitter"},
        {Place::HOUSING, "Housing Authority"},
        {Place::NEIGHBORHOOD, "Neighborhood"},
        {Place::HOUSES, "Houses"},
        {Place::HOME, "Home"},
        {Place::VISITOR, "Visitor Center"},
        {Place::FIGHTING, "Fighting"},
        {Place::QUITTING, "Quiting"},
    };
    std::set<Place> seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_STREQ(PlaceText(c.place), c.text);
        play record{};
        std::memcpy(record.where, c.text, std::strlen(c.text));
        EXPECT_EQ(PlaceOf(record), c.place);
        // Whatever an older program left after the text's end is not part of it.
        std::memset(record.where + std::strlen(c.text) + 1, 'x',
                    sizeof record.where - std::strlen(c.text) - 1);
        EXPECT_EQ(PlaceOf(record), c.place);
        seen.insert(c.place);
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(Place::QUITTING)) << "every place but UNKNOWN";
}

TEST(Places, AnyOtherTextIsUnknown) {
    for (const char* text :
         {"", "Town", "town proper", "Town Proper ", " Home", "Elsewhere", "Bank\x1b[2J"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(PlaceOf(text, std::strlen(text) + 1), Place::UNKNOWN);
    }
    EXPECT_STREQ(PlaceText(Place::UNKNOWN), "");
    // A field filled to its end without a NUL is read no further than its width.
    char full[20];
    std::memset(full, 'A', sizeof full);
    EXPECT_EQ(PlaceOf(full, sizeof full), Place::UNKNOWN);
    char bank[4] = {'B', 'a', 'n', 'k'};
    EXPECT_EQ(PlaceOf(bank, sizeof bank), Place::BANK);
}

}  // namespace
