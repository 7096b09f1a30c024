// The streets of the wharf can be searched with S, a key its menu does not show.
#include "game/encounters/encounters.h"
#include "game/town/wharf.h"

[[maybe_unused]] const bool kSearchOnWharf = AddEntrance(WHARF, 'S', search);
