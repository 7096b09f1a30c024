// The bank's sums: deposits, withdrawals, loans and their repayment, transfers between
// residents, a victim's share of a hold-up and the daily interest. Plain functions on a
// record, so that every limit can be tried without a caller on the line and the balance
// tool banks as the bank does.
#pragma once

#include <cstdint>
#include <vector>

#include "game/store/records.h"

// What the warrior typed at an amount prompt, read the way the bank always has: blanks,
// a sign and digits, anything after them ignored; empty or non-numeric text is 0. A
// negative amount or one past 32 bits counts as more than anyone has (4,294,967,295), so
// it is refused instead of wrapping into a small one.
uint32_t BankAmount(const char* typed);

// The coins a warrior of this level may owe the bank at most: 1000 at level 0, 20,000 at
// level 19.
int32_t LoanLimit(int16_t level);

// How an action of the bank ended.
enum BankOutcome {
    BANK_CANCELLED,   // the amount 0: nothing happens and nothing is said
    BANK_DONE,        // the amount asked was moved
    BANK_ALL,         // everything was moved ("1" means all)
    BANK_CAPPED,      // only what fits under the bank's ceiling was moved
    BANK_TOO_MUCH,    // more than the warrior has: nothing moved
    BANK_OVER_LIMIT,  // the loan would pass the limit
    BANK_NO_LOAN,     // a repayment without a loan
    BANK_PARTLY,      // all coins on hand went to a loan larger than them
};

// The outcome and the coins actually moved.
struct BankResult {
    BankOutcome outcome;
    uint32_t amount;
};

// Coins on hand into the bank. "1" puts in all of them, a larger amount exactly that
// many; either way the balance stops at TOWN_CEILING and the rest stays on hand.
BankResult Deposit(play& warrior, uint32_t amount);
// Coins out of the bank onto the warrior ("1" is all); he carries at most TOWN_CEILING,
// whatever would pass it stays in the bank.
BankResult Withdraw(play& warrior, uint32_t amount);
// A loan: the coins go into the bank and the debt grows; the debt may not pass the
// limit of the warrior's level, and the balance stops at TOWN_CEILING (only what fits is
// lent).
BankResult Borrow(play& warrior, uint32_t amount);
// A repayment from the coins on hand ("1" pays what can be paid of the whole loan). A
// payment larger than the loan pays the loan and no more.
BankResult Repay(play& warrior, uint32_t amount);

// The amount a transfer moves out of the bank: 0 cancels, "1" is the whole balance.
// False when the warrior does not have `amount` in the bank (tested before anything
// else, so "1" with an empty account is refused).
bool TransferAmount(const play& warrior, uint32_t typed, uint32_t& amount);
// The coins of a transfer that the recipient's balance can still take under the ceiling.
uint32_t TransferFits(const play& recipient, uint32_t amount);
// The resident a transfer goes to: the first in roster order whose name begins with
// `typed`, ignoring case, passing over purged slots, nameless ones and the sender's own
// record (coins sent there would vanish). Its index in `roster`, or -1.
int TransferRecipient(const std::vector<play>& roster, const char* typed, int32_t sender);

// A victim's share of a hold-up: `roll` hundredths (0 to 99) of the coins he carries,
// rounded down, counted exactly in whole numbers.
uint32_t HoldUpShare(uint32_t coins, int roll);
// The balance after a day's interest of 2 percent, the fraction dropped; the daily upkeep
// adds it. It never passes TOWN_CEILING (a balance already past it is left as it is).
uint32_t BalanceAfterInterest(uint32_t coinbank);
