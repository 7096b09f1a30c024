// Every place of the town in one shape: a description of the place and one routine that
// runs its loop the same way everywhere.
//
// Adding a place takes one new file: its description, its entry function and one line
// that puts its key into the place it is reached from. The town and the other places
// never list their neighbours by hand, so two new places never touch the same lines:
//
//     const Location BANK = {.where = Place::BANK, .menu = "bank1", ...};
//     void bank() { Visit(BANK); }
//     [[maybe_unused]] const bool kBankInTown = AddEntrance(TOWN, 'B', bank);
//
// A place that knows something for the length of one visit (the prices read on the way
// in) describes itself on entry instead, its keys holding those values, so that nothing
// of a visit outlives it:
//
//     void outfit() {
//         const OutfitPrices prices = ReadPrices();
//         const LocationKey keys[] = {{'P', [&] { Purchase(prices); }}};
//         Visit({.where = Place::OUTFITTER, .menu = "outfit", .keys = keys, ...});
//     }
//
// A key of a place that has not been built yet simply does nothing.
#pragma once

#include <functional>
#include <span>

#include "game/store/places.h"

// How a place is entered: one plain function, named where its entrance is added.
using LocationAction = void (*)();
// What a key, the menu or a pass of a place does; it may hold the values of one visit.
using VisitAction = std::function<void()>;

// One item of a built-in menu. Its key is the first character of `text`; a `pick` of '*'
// draws that key highlighted. An item with `shown` is drawn only while `shown` returns
// true, and its key does nothing while it is hidden (the door to Death Island stays shut
// below level 11, whichever menu the caller sees).
struct MenuItem {
    char pick;
    const char* text;
    bool (*shown)() = nullptr;
};

// A key of the place itself and what it does; the loop goes on afterwards, unless the
// key `leaves` the place once it is done (the school's trial).
struct LocationKey {
    int key;
    VisitAction act;
    bool leaves = false;
};

// Keys that lead out of most places.
inline constexpr const char* LEAVE_R_OR_ENTER = "R\r";

// A place of the town. Fields are given with designated initializers; what is left out
// takes the usual behaviour.
struct Location {
    Place where;                          // DMK.where while the warrior is here
    const char* menu = nullptr;           // the sysop's menu file for this place ...
    const char* (*menu_now)() = nullptr;  // ... or chosen by the warrior's state
    const char* title = nullptr;          // the built-in menu: a title and its items ...
    std::span<const MenuItem> items = {};
    VisitAction draw = nullptr;              // ... or drawn whole by the place itself
    std::span<const LocationKey> keys = {};  // the place's own keys
    const char* leave = LEAVE_R_OR_ENTER;    // keys that leave the place; nullptr: none
    bool writes_record = true;               // DMK is written to the roster at every pass
    bool sets_place_once = false;            // `where` set on the way in, not at every pass
    VisitAction each_pass = nullptr;         // after the record is written, before the menu
    // In place of the one key: the place's own question after the menu (the dock asks
    // for a ship's number), acted on by the place itself; false leaves the place.
    std::function<bool()> question = nullptr;
};

// The keys every place shares: "!" switches expert mode and "Y" shows the stats screen.
// Returns true when `key` was one of them and has been acted on.
bool CommonKey(int key);

// Runs a place until the warrior leaves it or his play for this call is over (DONE). Each
// pass: `where` set and the record written (as the place says), what the place brings at
// every pass (`each_pass`: the town's gypsy), the menu file, the built-in menu or the
// expert prompt, then one key: "!" and "Y" as everywhere, then the place's own keys, then
// the entrances into other places, then the keys that leave. A place with a `question`
// asks it instead of reading the key.
void Visit(const Location& place);

// Makes `key` in the place `from` (one that stays for the whole program) lead into another
// place through `enter`. Called once
// per entrance while the program starts (see the example above); returns true so that
// its result can initialise a constant.
bool AddEntrance(const Location& from, int key, LocationAction enter);
// Where `key` leads from the place `from`, or nullptr when it leads nowhere yet.
LocationAction EntranceOf(const Location& from, int key);

// One entrance as it was added.
struct Entrance {
    const Location* from;
    int key;
    LocationAction enter;
};
// Every entrance added, in no particular order.
std::span<const Entrance> Entrances();
