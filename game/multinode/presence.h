// A warrior's presence in the town as the other nodes see it: the file N.MUL (N the
// record number) exists while the warrior is on line, and pages wait in N.PGE.
#pragma once

#include <cstdint>

#include "game/store/nodefiles.h"

// Announces the current warrior on this node: creates N.MUL holding his name and keeps it
// open under a lock until the program ends.
void multi();
// 1 when the warrior of record `record` is on line: his R.MUL exists and a running node
// holds it (a file left by a node that died counts as off line), else 0. Lists of the
// warriors on line go through this too.
int online(int32_t record);
