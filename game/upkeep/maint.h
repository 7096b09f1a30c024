// The upkeep as a caller meets it at the start of his play: the day's upkeep when he is
// the first of a new day, its easy targets on his screen, and the arena's challenge fight
// when he is the defender and its day has come.
#pragma once

// Called once per play, after the news.
void maint();
// Today's upkeep if it has not run yet, with its easy targets shown. True when this play
// ran it.
bool purge();
