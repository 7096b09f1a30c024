// The arena of the town, The Fellgard: challenges to a fight to the death between
// residents, their acceptance or refusal, the notice on the wall with the wagers placed on
// it, and who else is in town.
#pragma once

// The arena, entered from the town; runs until the warrior leaves it or his play ends.
void field();
