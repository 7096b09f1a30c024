/*
 * Translates between Place values and the exact texts records store, both ways through the one
 * table below, by a linear walk. PlaceOf measures a field that may lack a NUL and needs an exact
 * match, so neither a prefix nor a longer text counts.
 */
#include "game/store/places.h"

#include <cstring>

namespace {

struct PlaceEntry {
    Place place;
    const char* text;
};

// The texts as the town has always stored them, its own spellings ("Oufitter", "Quiting")
// included: other nodes and older records hold these very bytes.
constexpr PlaceEntry kPlaces[] = {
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

}  // namespace

// Every other value has an entry in the table, so only UNKNOWN reaches the final return.
const char* PlaceText(Place place) {
    for (const PlaceEntry& entry : kPlaces)
        if (entry.place == place) return entry.text;
    return "";
}

Place PlaceOf(const char* where, size_t width) {
    // strnlen stops at `width`, so a full field without a NUL measures `width` bytes instead of
    // reading past it. "Town Proper" (11 bytes) then matches only a field whose first 11 bytes are
    // those and whose 12th is NUL or past the end; "Town" or "Town Proper2" does not.
    size_t length = strnlen(where, width);
    for (const PlaceEntry& entry : kPlaces)
        if (std::strlen(entry.text) == length && std::memcmp(entry.text, where, length) == 0)
            return entry.place;
    return Place::UNKNOWN;
}

Place PlaceOf(const play& record) {
    return PlaceOf(record.where, sizeof record.where);
}
