// The wharf district, entered from the town with W, and the shops along it. Places of
// the wharf add their own keys to it (AddEntrance, location.h).
#pragma once

#include <string>

#include "game/core/location.h"

extern const Location WHARF;

// The wharf's menu.
void warf();
// The armour shop and the weapon shop (the same design on two list files).
void armoury();
void weaponer();
// The magic shop: one spell at a time from "MAGIC.LST".
void magician();
// The dock: the ships in port ("SHIP.LST") and the sysop's scripts they run.
void ship();
// The outfitter: tents, the cabin kit and the travel gear, priced by "OUTFIT.LST".
void outfit();

// The keepers' rule under a list's header: the arrow triple (code page 437) `times` times.
std::string ArrowRule(int times);
