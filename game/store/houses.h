// The rented houses: one file "HS<n>.DAT" per house, n the owner's roster record number,
// holding one HOUSE record of 684 bytes.
//
// An owner at home and a visitor on another node change one house at the same time, and
// coins or items move between a warrior's record in the roster and the house. So every
// change is made under one exclusive hold of the house file, on the record as the file
// holds it then, and a change that moves something between the warrior and the house is
// written as one step that a node killed half way can never leave with coins or items
// made or lost:
//
//   1. the move file "HMOVE.DAT" is held exclusively (every change of a house passes
//      through it, one at a time, so a move left behind is always finished first);
//   2. the house file is held and read;
//   3. under the hold of the warrior's own record the move is worked out, the house as
//      it will be is written to the move file together with the next number of the
//      warrior's move count (play::flags[FLAG_HOUSE_MOVES]), and the warrior's record
//      is written with that count: this write is the move's point of no return;
//   4. the house is written and the move file emptied.
//
// A node that finds the move file not empty while it holds it knows the node that wrote
// it died: when the warrior's record carries the move's count, the move reached him and
// the house is written as the move file has it; otherwise nothing of the move happened
// and the house stays as it is. Either way the move file is emptied.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/store/records.h"

inline constexpr const char* HOUSE_MOVE_FILE = "HMOVE.DAT";
// HOUSE::flags element that is 1 while the owner stays the night at home.
inline constexpr int HOUSE_AT_HOME = 0;

// The house file of record `record`: "HS12.DAT".
std::string HouseFile(int32_t record);

// A day's rent of a house for a warrior of `level`: (level + 1) x the rent per level step,
// counted without overflow; a negative rent step (a damaged record) counts as none.
int64_t RentADay(int level, int16_t rent);
// The deposit that renting asks, paid once and never returned: two days' rent.
int64_t RentDeposit(int level, int16_t rent);
// What one guard dog costs a warrior of `level`: 50 x (level + 1).
int64_t DogPrice(int level);

// The house a warrior rents: his record number and name, the type's name, rent, dogs and
// defence, and the combination; no coins, every bin empty, nobody at home.
HOUSE NewHouse(const play& owner, const H& type, int16_t combo);

// House n as its file holds it now, read under a shared hold (a move a dead node left is
// finished first). False when there is no house n: no file, or one that is not a whole
// record.
bool HouseRead(int32_t n, HOUSE& out);
// True when house n exists as a whole record.
bool HouseExists(int32_t n);
// The numbers of every house file in the game directory ("HS<n>.DAT" for n 0 to 149),
// smallest first, at most ROSTER_MAX of them.
std::vector<int32_t> HouseNumbers();

enum class HouseResult {
    DONE,      // the change was written
    DECLINED,  // the change saw the house or the warrior as they stand and changed nothing
    NO_HOUSE,  // there is no house n
};

// House n changed alone: `change` gets the record as the file holds it under the hold and
// returns false to leave it as it is.
HouseResult HouseAmend(int32_t n, const std::function<bool(HOUSE&)>& change);
// House n and the caller's own warrior (DMK) changed as one step (see above): `change`
// gets the house as the file holds it and the warrior as the roster holds him, merged
// with DMK; it returns false to change neither. DMK holds the warrior as written.
HouseResult HouseMove(int32_t n, const std::function<bool(HOUSE&, play&)>& change);
// The caller's own house made anew, as one step with his record: `change` gets the house
// he has now (`old`, nullptr when he has none), fills `fresh` (zeroed) and changes the
// warrior; it returns false to change nothing. The file is created when missing.
HouseResult HouseRent(const std::function<bool(const HOUSE* old, HOUSE& fresh, play&)>& change);
// Removes house n (foreclosure, purge, a newcomer's slot), a move left behind finished
// first. True once there is no house n.
bool HouseRemove(int32_t n);

// The house's texts made safe to show: each ends inside its width and holds no control
// characters; the bins likewise.
void HouseRecordClean(HOUSE& house);
