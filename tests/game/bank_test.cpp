// The bank's sums: amounts as typed, deposits, withdrawals, loans, repayments and the
// choice of a transfer's recipient, with the ceilings that keep every sum inside 32 bits.
#include "game/town/bank.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/core/play.h"
#include "game/mail/mail.h"
#include "game/store/random.h"
#include "game/store/roster.h"
#include "roster_support.h"

namespace {

play Warrior(uint32_t coins, uint32_t banked, int16_t loan = 0, int16_t level = 0) {
    play warrior{};
    warrior.coins = coins;
    warrior.coinbank = banked;
    warrior.flags[FLAG_LOAN] = loan;
    warrior.level = level;
    return warrior;
}

TEST(Bank, AmountsAsTyped) {
    struct Case {
        const char* typed;
        uint32_t amount;
    } cases[] = {
        {"", 0},
        {"abc", 0},
        {"0", 0},
        {"-0", 0},
        {"1", 1},
        {"  250", 250},
        {"+250", 250},
        {"250 coins", 250},
        {"4294967295", 4294967295u},
        {"4294967296", 4294967295u},  // past 32 bits: too much, never a wrapped small sum
        {"9999999999999999999", 4294967295u},
        {"-1", 4294967295u},           // negative: more than anyone has
        {"-4294967295", 4294967295u},  // never wraps round to "1" (all)
    };
    for (const Case& c : cases) EXPECT_EQ(BankAmount(c.typed), c.amount) << '"' << c.typed << '"';
}

TEST(Bank, DepositsAndWithdrawals) {
    using Move = BankResult (*)(play&, uint32_t);
    struct Case {
        const char* what;
        Move move;
        uint32_t coins, banked, typed;
        BankOutcome outcome;
        uint32_t moved, coins_after, banked_after;
    } cases[] = {
        {"deposit", Deposit, 500, 0, 0, BANK_CANCELLED, 0, 500, 0},
        {"deposit", Deposit, 500, 10, 1, BANK_ALL, 500, 0, 510},
        {"deposit", Deposit, 0, 10, 1, BANK_ALL, 0, 0, 10},
        {"deposit", Deposit, 500, 10, 200, BANK_DONE, 200, 300, 210},
        {"deposit", Deposit, 500, 10, 500, BANK_DONE, 500, 0, 510},
        {"deposit", Deposit, 500, 10, 501, BANK_TOO_MUCH, 501, 500, 10},
        {"deposit", Deposit, 500, 10, 4294967295u, BANK_TOO_MUCH, 4294967295u, 500, 10},
        // All coins, past the ceiling: the bank fills up and the rest stays on hand.
        {"deposit", Deposit, 3000000000u, 2000000000u, 1, BANK_CAPPED, 2000000000u, 1000000000u,
         4000000000u},
        // A part, past the ceiling: the same, never a wrap.
        {"deposit", Deposit, 3000000000u, 2000000000u, 2500000000u, BANK_CAPPED, 2000000000u,
         1000000000u, 4000000000u},
        {"deposit", Deposit, 3000000000u, 1000000000u, 1, BANK_ALL, 3000000000u, 0, 4000000000u},
        // A balance already past the ceiling takes nothing and keeps what it holds.
        {"deposit", Deposit, 100, 4100000000u, 1, BANK_CAPPED, 0, 100, 4100000000u},
        {"withdrawal", Withdraw, 5, 500, 0, BANK_CANCELLED, 0, 5, 500},
        {"withdrawal", Withdraw, 5, 500, 1, BANK_ALL, 500, 505, 0},
        {"withdrawal", Withdraw, 5, 0, 1, BANK_ALL, 0, 5, 0},
        {"withdrawal", Withdraw, 5, 500, 300, BANK_DONE, 300, 305, 200},
        {"withdrawal", Withdraw, 5, 500, 501, BANK_TOO_MUCH, 501, 5, 500},
        // He carries at most the ceiling; the rest stays in the bank.
        {"withdrawal", Withdraw, 3000000000u, 3000000000u, 1, BANK_CAPPED, 1000000000u, 4000000000u,
         2000000000u},
        {"withdrawal", Withdraw, 3000000000u, 3000000000u, 1500000000u, BANK_CAPPED, 1000000000u,
         4000000000u, 2000000000u},
    };
    for (const Case& c : cases) {
        play warrior = Warrior(c.coins, c.banked);
        BankResult result = c.move(warrior, c.typed);
        SCOPED_TRACE(testing::Message() << c.what << " of " << c.typed << " with " << c.coins
                                        << " on hand, " << c.banked << " banked");
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.amount, c.moved);
        EXPECT_EQ(+warrior.coins, c.coins_after);
        EXPECT_EQ(+warrior.coinbank, c.banked_after);
    }
}

TEST(Bank, LoanLimitGrowsWithLevel) {
    EXPECT_EQ(LoanLimit(0), 1000);
    EXPECT_EQ(LoanLimit(1), 2000);
    EXPECT_EQ(LoanLimit(19), 20000);
    // A level no warrior can have is read as the nearest one.
    EXPECT_EQ(LoanLimit(-4), 1000);
    EXPECT_EQ(LoanLimit(300), 20000);
}

TEST(Bank, ADaysInterestOnTheBalance) {
    const struct {
        uint32_t balance, after;
    } cases[] = {
        {0, 0},
        {100, 102},
        {49, 49},  // 49.98: the fraction is dropped
        {3000000000u, 3060000000u},
        {3950000000u, 4000000000u},  // the ceiling is never passed
        {4100000000u, 4100000000u},  // a balance already past it neither grows nor shrinks
    };
    for (const auto& c : cases) EXPECT_EQ(BalanceAfterInterest(c.balance), c.after) << c.balance;
}

TEST(Bank, Loans) {
    struct Case {
        int16_t level, loan;
        uint32_t banked, typed;
        BankOutcome outcome;
        uint32_t amount;
        int16_t loan_after;
        uint32_t banked_after;
    } cases[] = {
        {0, 0, 0, 0, BANK_CANCELLED, 0, 0, 0},
        {0, 0, 0, 1000, BANK_DONE, 1000, 1000, 1000},
        {0, 0, 0, 1001, BANK_OVER_LIMIT, 1000, 0, 0},
        {0, 600, 50, 400, BANK_DONE, 400, 1000, 450},
        {0, 600, 50, 401, BANK_OVER_LIMIT, 1000, 600, 50},
        {19, 0, 0, 20000, BANK_DONE, 20000, 20000, 20000},
        {19, 0, 0, 4294967295u, BANK_OVER_LIMIT, 20000, 0, 0},
        // A debt below nothing (a damaged record) still lends no more than the limit.
        {0, -5000, 0, 3000, BANK_TOO_MUCH, 1000, -5000, 0},
        // The balance stops at the ceiling: only what fits is lent and owed.
        {5, 0, 3999999000u, 2500, BANK_CAPPED, 1000, 1000, 4000000000u},
    };
    for (const Case& c : cases) {
        play warrior = Warrior(0, c.banked, c.loan, c.level);
        BankResult result = Borrow(warrior, c.typed);
        EXPECT_EQ(result.outcome, c.outcome) << c.level << " " << c.loan << " " << c.typed;
        EXPECT_EQ(result.amount, c.amount) << c.typed;
        EXPECT_EQ(+warrior.flags[FLAG_LOAN], c.loan_after) << c.typed;
        EXPECT_EQ(+warrior.coinbank, c.banked_after) << c.typed;
        EXPECT_EQ(+warrior.coins, 0u);
    }
}

TEST(Bank, Repayments) {
    struct Case {
        int16_t loan;
        uint32_t coins, typed;
        BankOutcome outcome;
        uint32_t paid;
        int16_t loan_after;
        uint32_t coins_after;
    } cases[] = {
        {0, 500, 100, BANK_NO_LOAN, 0, 0, 500},
        {-3, 500, 1, BANK_NO_LOAN, 0, -3, 500},
        {500, 200, 0, BANK_CANCELLED, 0, 500, 200},
        {500, 200, 1, BANK_PARTLY, 200, 300, 0},
        {500, 800, 1, BANK_ALL, 500, 0, 300},
        {500, 800, 300, BANK_DONE, 300, 200, 500},
        {500, 200, 300, BANK_TOO_MUCH, 300, 500, 200},
        // More than the loan repays the loan and no more.
        {500, 800, 700, BANK_DONE, 500, 0, 300},
        {500, 4000000000u, 70000, BANK_DONE, 500, 0, 3999999500u},
        {500, 4000000000u, 4294967295u, BANK_TOO_MUCH, 4294967295u, 500, 4000000000u},
    };
    for (const Case& c : cases) {
        play warrior = Warrior(c.coins, 77, c.loan);
        BankResult result = Repay(warrior, c.typed);
        EXPECT_EQ(result.outcome, c.outcome) << c.loan << " " << c.coins << " " << c.typed;
        EXPECT_EQ(result.amount, c.paid) << c.typed;
        EXPECT_EQ(+warrior.flags[FLAG_LOAN], c.loan_after) << c.typed;
        EXPECT_EQ(+warrior.coins, c.coins_after) << c.typed;
        EXPECT_EQ(+warrior.coinbank, 77u) << "repayments never touch the balance";
    }
}

TEST(Bank, TransferAmounts) {
    struct Case {
        uint32_t banked, typed;
        bool allowed;
        uint32_t amount;
    } cases[] = {
        {0, 1, false, 0},  // "1" with an empty account is refused before meaning "all"
        {0, 0, true, 0},       {300, 0, true, 0},     {300, 1, true, 300},
        {300, 120, true, 120}, {300, 300, true, 300}, {300, 301, false, 0},
    };
    for (const Case& c : cases) {
        play warrior = Warrior(0, c.banked);
        uint32_t amount = 0;
        EXPECT_EQ(TransferAmount(warrior, c.typed, amount), c.allowed)
            << c.banked << " " << c.typed;
        if (c.allowed) {
            EXPECT_EQ(amount, c.amount) << c.typed;
        }
    }
    EXPECT_EQ(TransferFits(Warrior(0, 100), 500), 500u);
    EXPECT_EQ(TransferFits(Warrior(0, 3999999800u), 500), 200u);
    EXPECT_EQ(TransferFits(Warrior(0, 4100000000u), 500), 0u);
}

TEST(Bank, TransferRecipients) {
    std::vector<play> roster(6);
    const char* names[] = {"DELETED", "Brakka", "", "Bramble", "brandt", "Quint"};
    for (size_t n = 0; n < roster.size(); ++n) {
        roster[n].record = static_cast<int32_t>(n);
        std::strcpy(roster[n].name, names[n]);
    }
    struct Case {
        const char* typed;
        int32_t sender;
        int found;
    } cases[] = {
        {"bra", 5, 1},                    // first in roster order, any case
        {"BRAM", 5, 3},   {"bra", 1, 3},  // the sender's own record is passed over
        {"", 1, 3},        // an empty name: the first other resident, purged slots passed
        {"DEL", 5, -1},    // a purged slot is nobody
        {"Quint", 5, -1},  // only himself
        {"Zed", 1, -1},   {"brandtx", 1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TransferRecipient(roster, c.typed, c.sender), c.found)
            << '"' << c.typed << "\" from " << c.sender;
}

TEST(Bank, HoldUpShares) {
    struct Case {
        uint32_t coins;
        int roll;
        uint32_t share;
    } cases[] = {
        {100, 29, 29},  // exact hundredths, where 29 * 0.01 * 100 in floating point gives 28
        {100, 0, 0},      {0, 99, 0},
        {99, 99, 98},     {4000000000u, 99, 3960000000u},  // the product needs more than 32 bits
        {1000, 150, 990},  // a roll outside the die reads as its top face
    };
    for (const Case& c : cases)
        EXPECT_EQ(HoldUpShare(c.coins, c.roll), c.share) << c.coins << " " << c.roll;
}

TEST(Bank, HoldUpTakesEachResidentsShareAndTellsHim) {
    TempGameDir dir;
    ResetGameState();
    play roster[4];
    NewWarrior(roster[0], 0, "Computer1", "Quint", "Lantern Hill");
    NewWarrior(roster[1], 1, "Gone", DELETED_NAME, "Lantern Hill");
    NewWarrior(roster[2], 2, "Test Caller", "Brakka", "Lantern Hill");
    NewWarrior(roster[3], 3, "Computer2", "Mira", "Lantern Hill");
    uint32_t coins[] = {1000, 500, 200, 0};
    for (int n = 0; n < 4; n++) roster[n].coins = coins[n];
    // Quint was beaten on a day gone by: the robbery must not make that day his today.
    roster[0].month = 2;
    roster[0].day = 27;
    roster[0].year = 2026;
    roster[0].alive = ALIVE_DEAD;
    WriteBytes(ROSTER_FILE, std::string(reinterpret_cast<const char*>(roster), sizeof roster));

    dice::ScriptRolls({50, 10, 99});  // the purged slot draws no share
    EXPECT_EQ(HoldUpHaul("Brakka"), 520u);

    uint32_t left[] = {500, 500, 180, 0};
    for (int n = 0; n < 4; n++) {
        play stored{};
        ASSERT_TRUE(RosterRead(n, stored));
        EXPECT_EQ(+stored.coins, left[n]) << n;
    }
    play quint{};
    ASSERT_TRUE(RosterRead(0, quint));
    EXPECT_EQ(+quint.month, 2);
    EXPECT_EQ(+quint.day, 27);
    EXPECT_EQ(+quint.year, 2026);
    EXPECT_EQ(+quint.alive, ALIVE_DEAD);
    EXPECT_EQ(ReadBytes("M0.DAT"),
              NoticeBytes("The Bank", -1, "Brakka has robbed the bank and you lost 500!"));
    EXPECT_EQ(ReadBytes("M2.DAT"),
              NoticeBytes("The Bank", -1, "Brakka has robbed the bank and you lost 20!"));
    EXPECT_EQ(ReadBytes("M3.DAT"),
              NoticeBytes("The Bank", -1, "Brakka has robbed the bank and you lost 0!"));
    EXPECT_FALSE(std::filesystem::exists("M1.DAT"));
    ResetGameState();
}

}  // namespace
