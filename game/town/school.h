// The training school: a warrior with the experience his level asks for fights the master
// of his level; a win raises him one level, a loss, a spell or running closes the school to
// him for the rest of the day.
#pragma once

#include "game/store/training.h"

// The school, entered from the town.
void school();
