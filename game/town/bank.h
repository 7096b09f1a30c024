// The town bank: deposits, withdrawals, loans and their repayment, transfers between
// residents and the hold-up. The sums are in banking.h; bank() is the place itself.
#pragma once

#include <cstdint>

#include "game/store/banking.h"
#include "game/store/records.h"

// A robber's take after beating the guard: every resident's stored record but the purged
// slots loses a share of his carried coins, the robber's own record included, and gets the
// bank's notice "<robber> has robbed the bank and you lost <share>!" (a share of 0 too).
// Each record is changed in place under the roster's hold, so residents on line elsewhere
// lose exactly their share, and keeps its date: a victim's next call is still a new day.
// Returns the sum of the shares.
uint64_t HoldUpHaul(const char* robber);

// The bank, entered from the town.
void bank();
