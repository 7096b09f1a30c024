// What a decided fight between two residents moves: the most-wanted reward and the
// beaten resident's spoils, taken as the files hold them at that moment. The resident
// battle and the on-line battle both decide through these, each on one node only.
#pragma once

#include <cstdint>
#include <string>

#include "game/rivals/duel.h"
#include "game/store/records.h"

// The reward for `beaten` when he is the Overlord's most wanted: the entry is read and
// deleted under one exclusive hold, so two winners never both collect it. `refused` when
// the winner holds the title as the list has it now (it may have passed on another node
// since he came in): the entry then stays.
uint32_t ClaimReward(const play& beaten, bool& wanted, bool& refused);

// Takes the spoils from the beaten opponent as the roster holds him now, keeping the
// damage of the fight, and hands back what was taken and his bounty. False when the slot
// belongs to somebody else by now (purged and taken again): nothing is taken then. A
// beaten resident stays dead until his next day, so his record is written with today's
// date; he is sent back to the town proper.
bool TakeSpoils(play& opponent, Spoils& spoils, int32_t& bounty);

// What the winner is shown of the town's ceiling, in colour 9: a line for the coins and
// one for the experience, each only when the victory reached it.
void ShowCeilingReached(const WinnerTotals& totals);
// The coins a victory brought: the spoils, the reward and the bounty (one below 0 is none).
unsigned long CoinsReceived(const Spoils& spoils, uint32_t reward, int32_t bounty);
// The beaten warrior's lines from where the cursor stands: beaten by `winner`, what is
// lost, and the day over.
void ShowBeaten(const std::string& winner);
