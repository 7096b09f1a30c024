// The town proper and the residential district: the menus that send a warrior to the
// locations. Places reached from them add their own keys (AddEntrance, location.h).
#pragma once

#include "game/core/location.h"

// The town proper. Its menu lists every place of the town; a key leads somewhere once
// the place behind it has added its entrance.
extern const Location TOWN;
// The residential district, entered from the town with R.
extern const Location RESIDENTIAL;

// The town loop: runs until the warrior's play for this call is over.
void town();
// The residential district's menu.
void residential();
