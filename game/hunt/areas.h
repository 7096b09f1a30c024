// What the keys of the hunting areas do, shared by the files of the hunting grounds.
#pragma once

// One hunt where the warrior stands (DMK.where): a chance encounter, or one area fight
// on a monster of the place and his level.
void HuntHere();
// The deep hunt: an area fight on a monster of the place for a warrior three levels
// higher, with no chance encounter; closed above level 16.
void DeepHuntHere();
