// The merge of the caller's own record with the roster.
//
// While a warrior is on line his record lives in memory (DMK), yet other nodes change the
// stored copy meanwhile: a bank transfer to him, a fight he loses, the upkeep's interest
// and rent, a wager's payout, the Overlord's demotion. Writing the memory copy back whole
// would undo all of that. So the own write is a three-way merge: `base` is the record as
// this node last read or wrote it, `ours` is the record in memory now, `stored` is what
// the roster holds now. Whatever only one side changed since the base comes from that
// side unchanged; what both changed is combined by the field's rule:
//
//   field                            rule     when both changed
//   ------------------------------   -------  ----------------------------------------
//   record, player                   ours     the slot and its caller are ours
//   where                            ours     where the warrior is, only he knows
//   name, from, nextlevel            latest   ours
//   weapon + weapond/s/b             latest   ours, as one item (never mixed)
//   armour + armourd/s/b             latest   ours, as one item
//   magic + effect, damage, flags[1] latest   ours, as one item with its uses
//   coins, coinbank, experience      add      stored + (ours - base), 0 .. 4,000,000,000
//                                             (up to 4,294,967,295 when a side was past
//                                             4,000,000,000 already), never wrapping
//   fights, pfight, artifact         add      0 .. 32,767
//   flags[5] days, [6] casino,       add      0 .. 32,767
//     [7] loan
//   equipment[1] tents, [5] skiffs,  add      0 .. 32,767
//     [6] lock picks
//   level                            add      0 .. 19 (a training and a demotion cancel)
//   luck                             add      -32,768 .. 32,767
//   maxhitpoints                     add      the 32-bit signed range
//   hitpoints                        add      0 .. the merged maxhitpoints
//   bet                              add      0 .. 2,147,483,647
//   flags[0] gypsy, [2] bounty,      latest   ours
//     [3] moves, [4], [8] rent, [9] house moves
//   equipment[0] held up, [2] cabin, latest   ours
//     [3] parka, [4] water skin,
//     [7] compass, [8] caller, [9]
//   alive                            death    dead (0) when either side is, else ours:
//                                             a warrior killed elsewhere stays dead
//   month, day, year                 latest   ours (the write stamps today anyway)
//
// "add" is for amounts that several nodes move up and down (coins paid in, coins taken),
// so both movements count; "latest" is for values set as a whole (a bought weapon, a
// bounty, a mark), where adding would make no sense and the owner's choice stands.
#pragma once

#include "game/store/records.h"

// The record to write for the caller's warrior: `ours` with every change that other
// nodes made to `stored` since `base` kept.
play PlayMerge(const play& base, const play& ours, const play& stored);
