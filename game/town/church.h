// The church: an artifact offered for a blessing of the weapon or the armour, or for a
// prayer that brings luck.
#pragma once

#include "game/store/blessing.h"

// The church, entered from the town.
void church();
