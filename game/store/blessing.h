// What the church gives for an artifact: a blessing of the weapon or the armour, or luck.
#pragma once

#include "game/store/records.h"

// What an artifact is offered for.
enum Offering { WEAPON_BLESSING, ARMOUR_BLESSING, PRAYER };

// Takes one artifact and adds one to the weapon bonus, the armour bonus or luck. There is
// no limit but the field's own: a bonus already at 32,767 stays there. False when the
// warrior has no artifact (nothing changes).
bool Bless(play& warrior, Offering offering);
