// The bank's sums on a warrior's record: the amounts he types, his balance, his loan and
// what a transfer or a hold-up moves.
#include "game/store/banking.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "game/store/roster.h"

uint32_t BankAmount(const char* typed) {
    const char* p = typed;
    while (isspace(static_cast<unsigned char>(*p))) p++;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    uint64_t value = 0;
    for (; isdigit(static_cast<unsigned char>(*p)); p++)
        value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(*p - '0'), UINT32_MAX + 1ull);
    if (value == 0) return 0;
    if (negative || value > UINT32_MAX) return UINT32_MAX;
    return static_cast<uint32_t>(value);
}

int32_t LoanLimit(int16_t level) {
    return 1000 * ClampIndex(level, LEVEL_COUNT) + 1000;
}

namespace {

// Coins that `held` can still grow by before it reaches the ceiling.
uint32_t RoomUnder(uint32_t held) {
    return held >= TOWN_CEILING ? 0 : TOWN_CEILING - held;
}

}  // namespace

namespace {

// Moves coins from one of the warrior's purses to the other ("1" is all of them), never
// filling the other past the ceiling: what does not fit stays where it was.
BankResult MoveCoins(uint32_t& from, uint32_t& to, uint32_t amount) {
    if (amount == 0) return {BANK_CANCELLED, 0};
    bool all = amount == 1;
    if (!all && amount > from) return {BANK_TOO_MUCH, amount};
    uint32_t wanted = all ? from : amount;
    uint32_t moved = std::min(wanted, RoomUnder(to));
    from -= moved;
    to += moved;
    if (moved < wanted) return {BANK_CAPPED, moved};
    return {all ? BANK_ALL : BANK_DONE, moved};
}

}  // namespace

// The record is packed: its purses are copied out, moved between and copied back.
BankResult Deposit(play& warrior, uint32_t amount) {
    uint32_t coins = warrior.coins, banked = warrior.coinbank;
    BankResult result = MoveCoins(coins, banked, amount);
    warrior.coins = coins;
    warrior.coinbank = banked;
    return result;
}

BankResult Withdraw(play& warrior, uint32_t amount) {
    uint32_t coins = warrior.coins, banked = warrior.coinbank;
    BankResult result = MoveCoins(banked, coins, amount);
    warrior.coins = coins;
    warrior.coinbank = banked;
    return result;
}

BankResult Borrow(play& warrior, uint32_t amount) {
    if (amount == 0) return {BANK_CANCELLED, 0};
    int64_t limit = LoanLimit(warrior.level);
    int64_t owed = warrior.flags[FLAG_LOAN];
    if (owed + amount > limit) return {BANK_OVER_LIMIT, static_cast<uint32_t>(limit)};
    if (amount > limit) return {BANK_TOO_MUCH, static_cast<uint32_t>(limit)};
    uint32_t lent = std::min(amount, RoomUnder(warrior.coinbank));
    warrior.flags[FLAG_LOAN] = static_cast<int16_t>(owed + lent);
    warrior.coinbank += lent;
    return {lent < amount ? BANK_CAPPED : BANK_DONE, lent};
}

BankResult Repay(play& warrior, uint32_t amount) {
    int16_t loan = warrior.flags[FLAG_LOAN];
    if (loan < 1) return {BANK_NO_LOAN, 0};
    if (amount == 0) return {BANK_CANCELLED, 0};
    uint32_t owed = static_cast<uint32_t>(loan);
    uint32_t coins = warrior.coins;
    if (amount != 1 && amount > coins) return {BANK_TOO_MUCH, amount};
    // "1" pays what the coins cover of the whole loan; a larger amount no more than the loan.
    uint32_t paid = std::min(owed, amount == 1 ? coins : amount);
    warrior.flags[FLAG_LOAN] = static_cast<int16_t>(owed - paid);
    warrior.coins = coins - paid;
    if (amount == 1) return {paid < owed ? BANK_PARTLY : BANK_ALL, paid};
    return {BANK_DONE, paid};
}

bool TransferAmount(const play& warrior, uint32_t typed, uint32_t& amount) {
    if (typed > warrior.coinbank) return false;
    amount = typed == 1 ? warrior.coinbank : typed;
    return true;
}

uint32_t TransferFits(const play& recipient, uint32_t amount) {
    return std::min(amount, RoomUnder(recipient.coinbank));
}

int TransferRecipient(const std::vector<play>& roster, const char* typed, int32_t sender) {
    size_t length = std::strlen(typed);
    for (size_t n = 0; n < roster.size(); ++n) {
        const play& resident = roster[n];
        if (resident.record == sender || resident.name[0] == '\0') continue;
        if (std::strcmp(resident.name, DELETED_NAME) == 0) continue;
        if (strncasecmp(resident.name, typed, length) == 0) return static_cast<int>(n);
    }
    return -1;
}

uint32_t HoldUpShare(uint32_t coins, int roll) {
    return static_cast<uint32_t>(uint64_t{coins} * static_cast<uint64_t>(ClampIndex(roll, 100)) /
                                 100);
}
uint32_t BalanceAfterInterest(uint32_t coinbank) {
    uint64_t grown = uint64_t{coinbank} * 102 / 100;
    uint64_t most = std::max<uint64_t>(TOWN_CEILING, coinbank);
    return static_cast<uint32_t>(std::min(grown, most));
}
