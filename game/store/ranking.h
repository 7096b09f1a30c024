// The ranking of the town's residents by experience: the order the game lists them in and
// the text of "RANK.ANS" the caller pages at the post office and the tavern. The sysop's
// status command ranks with the same order.
#pragma once

#include <string>
#include <vector>

#include "game/store/records.h"

// The roster slots the ranking lists, in its order: slots that are "DELETED" or nameless
// are passed over, the others are listed by experience, highest first, residents with
// equal experience in roster order. The pointers point into `roster`.
std::vector<const play*> RankOrder(const std::vector<play>& roster);

// The text of "RANK.ANS" for these roster records (in roster order), in RankOrder: a
// header naming the Overlord (OVR), then one coloured line per resident with his name,
// '+' alive or '-' dead, his level title, experience and home board. Lines end in "\n".
std::string RankText(const std::vector<play>& roster);
