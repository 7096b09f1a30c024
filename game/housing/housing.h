// The homes of the residential district: the housing authority that rents houses out,
// the neighbourhood that lists them, a warrior's own house and a visit to a neighbour's.
// The house files themselves are game/store/houses.h.
#pragma once

#include "game/core/location.h"

// The neighbourhood, entered from the residential district. The own house and the visit
// add their keys to it (E and V).
extern const Location NEIGHBOURHOOD;

// The housing authority: viewing and renting the house types, upgrades and guard dogs.
void buyhouse();
// The neighbourhood's menu.
void hoods();
// The warrior's own house; leaves at once, after a message, when he has none.
void house();
// A visit to a neighbour's house, whose number the warrior types.
void vhouse();
