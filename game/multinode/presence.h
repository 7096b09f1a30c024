// A warrior's presence in the town as the other nodes see it: the file N.MUL (N the
// record number) exists while the warrior is on line, and pages wait in N.PGE.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/store/nodefiles.h"

// Announces the current warrior on this node: creates N.MUL holding his name and this
// node's number (a line each) and keeps it open under a lock until the program ends; from
// now on the caller's keys keep the file's modification time current.
void multi();
// 1 when the warrior of record `record` is on line: his R.MUL exists and a running node
// holds it (a file left by a node that died counts as off line), else 0. Lists of the
// warriors on line go through this too.
int online(int32_t record);
// The record numbers of every warrior on line, in roster order (stale files left out).
std::vector<int32_t> WarriorsOnline();
// Leaves the page `text` (header, lines and closing line, whole) in the file of record
// `record` for the warrior named `name`, in one append under the file's exclusive hold.
// It is written only when that warrior is still on line at that moment and the roster
// still names him so. A warrior who left (or a newcomer who took his record
// number since) gets nothing, so no page waits for a later owner of the number. True
// when the page was left.
bool LeavePage(int32_t record, const std::string& name, const std::string& text);
