// The wharf's arithmetic: trade-in offers, purses after a trade, bribes, the stocks'
// numbering and the outfitter's prices, at the edges where sums used to wrap.
#include "game/store/prices.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(Prices, TradeInIsThirtyFivePercentWithTheFractionDropped) {
    struct Case {
        int32_t cost;
        int64_t offer;
    } cases[] = {
        {0, 0},     {2, 0},
        {3, 1},     {25, 8},
        {20, 7},    {100, 35},
        {330, 115}, {INT32_MAX, 751619276},
        {-25, -8},  {INT32_MIN, -751619276},
    };
    for (const Case& c : cases) EXPECT_EQ(TradeInValue(c.cost), c.offer) << c.cost;
}

TEST(Prices, PaymentsNeverWrapAndNegativePricesAreNeverPaid) {
    EXPECT_TRUE(CanPay(330, 330));
    EXPECT_FALSE(CanPay(329, 330));
    EXPECT_TRUE(CanPay(0, 0));
    EXPECT_FALSE(CanPay(UINT32_MAX, -1));
    EXPECT_FALSE(CanPay(UINT32_MAX, int64_t{UINT32_MAX} + 1));

    struct Case {
        uint32_t coins;
        int64_t change;
        uint32_t after;
    } cases[] = {
        {5000, 8 - 330, 4678},                       // a dagger for a stick
        {100, -100, 0},                              // all of it
        {100, -101, 0},                              // never below 0
        {3999999990u, 115, 4000000000u},             // a sale stops at the most carried
        {4100000000u, 115, 4100000000u},             // a fuller purse is never cut
        {4100000000u, -115, 4099999885u},            // and still pays
        {UINT32_MAX, INT64_C(1) << 40, UINT32_MAX},  // nothing wraps
    };
    for (const Case& c : cases)
        EXPECT_EQ(PurseAfter(c.coins, c.change), c.after) << c.coins << " " << c.change;
}

// The bright lines of a shop's list are those the warrior could pay for with the coins on
// hand and in the bank together; what he cannot pay for, or nobody sells, is dark.
TEST(Prices, ListsShowBrightOnlyWhatAllHisMoneyPays) {
    struct Case {
        uint32_t coins, coinbank;
        int64_t cost;
        bool bright;
    } cases[] = {
        {500, 0, 485, true},
        {100, 400, 485, true},    // the bank counts for the list, not for the purchase
        {485, 0, 485, false},     // exactly all of it: listed dark, yet sold
        {0, 0, 0, false},         // a free item to a warrior with nothing
        {1, 0, 0, true},          // and to one with a coin
        {5000, 5000, -1, false},  // a negative price is never sold, so never bright
        {UINT32_MAX, UINT32_MAX, INT32_MIN, false},
        {UINT32_MAX, UINT32_MAX, int64_t{UINT32_MAX} + 1, true},  // the sum does not wrap
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListedAsAffordable(c.coins, c.coinbank, c.cost), c.bright)
            << c.coins << " + " << c.coinbank << " for " << c.cost;
}

TEST(Prices, TypedNumbersReadLikeTheTownAlwaysDid) {
    struct Case {
        const char* typed;
        int64_t value;
    } cases[] = {
        {"", 0},
        {"abc", 0},
        {"12", 12},
        {" 7x", 7},
        {"-3", -3},
        {"+9", 9},
        {"1525", 1525},
        {"99999999999999999", 99999999999999999},
        {"99999999999999999999999", INT64_MAX},
        {"-99999999999999999999999", INT64_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(TypedNumber(c.typed), c.value) << c.typed;
}

TEST(Prices, StocksNumberTheirRecords) {
    struct Case {
        const Stock* stock;
        int64_t typed;
        int record;
    } cases[] = {
        {&REGULAR_STOCK, -1, -1},   {&REGULAR_STOCK, 0, 0},     {&REGULAR_STOCK, 18, 18},
        {&REGULAR_STOCK, 19, -1},   {&BRIBED_STOCK, 0, -1},     {&BRIBED_STOCK, 1, 21},
        {&BRIBED_STOCK, 10, 30},    {&BRIBED_STOCK, 11, -1},    {&BACK_ROOM_STOCK, 1, 31},
        {&BACK_ROOM_STOCK, 19, 49}, {&BACK_ROOM_STOCK, 20, -1}, {&BACK_ROOM_STOCK, -9, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StockRecord(*c.stock, c.typed), c.record) << c.stock->base << "+" << c.typed;
}

TEST(Prices, BribesAtTheirEdges) {
    EXPECT_EQ(SmallestBribe(1525, 0), 1525);
    EXPECT_EQ(SmallestBribe(1202, 19), 24040);
    struct Case {
        uint32_t coins;
        int64_t offered;
        int64_t smallest;
        Bribe answer;
    } cases[] = {
        {5000, 1525, 1525, Bribe::ACCEPTED},
        {5000, 1524, 1525, Bribe::TOO_SMALL},
        {1000, 1525, 1525, Bribe::MORE_THAN_CARRIED},
        {5000, -1, 1525, Bribe::MORE_THAN_CARRIED},  // a negative offer is never carried
        {UINT32_MAX, INT64_C(99999999999999999), 1525, Bribe::MORE_THAN_CARRIED},
        {5000, 0, 1525, Bribe::TOO_SMALL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JudgeBribe(c.coins, c.offered, c.smallest), c.answer) << c.offered;
}

TEST(Prices, OutfitListReadsMissingPricesAsNothing) {
    OutfitPrices full = OutfitBasePrices("0\n15\n2000\n40\n30\n120\n60\n250\n5000\n0\n");
    EXPECT_EQ(full, (OutfitPrices{0, 15, 2000, 40, 30, 120, 60, 250, 5000, 0}));
    // Fewer than ten tokens, blanks of every kind, a token that is no number, one too
    // large for 32 bits.
    OutfitPrices short_list = OutfitBasePrices(" 5\t7\r\n x9  99999999999");
    EXPECT_EQ(short_list, (OutfitPrices{5, 7, 0, INT32_MAX, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(OutfitBasePrices(""), OutfitPrices{});

    EXPECT_EQ(OutfitPricesFor(full, 0), OutfitPrices{});
    EXPECT_EQ(OutfitPricesFor(OutfitPrices{0, 25}, 10)[1], 250);
    // The true product, far beyond 32 bits, at the highest level.
    EXPECT_EQ(OutfitPricesFor(OutfitPrices{0, INT32_MAX}, 19)[1], int64_t{INT32_MAX} * 19);
}

TEST(Prices, OutfitQuantitiesAndTotals) {
    EXPECT_EQ(OutfitQuantity(50), 50);  // the shop cuts it to 20 and says so
    EXPECT_EQ(OutfitQuantity(123456789), INT16_MAX);
    EXPECT_EQ(OutfitQuantity(-123456789), INT16_MIN);

    struct Case {
        uint32_t coins;
        int64_t price;
        int quantity;
        bool payable;
    } cases[] = {
        {40, 40, 1, true},
        {79, 40, 2, false},
        {0, 40, 0, true},       // none costs nothing
        {1000, 40, -1, false},  // nobody sells back
        {1000, -40, 2, false},
        {1000, -40, -2, false},
        {UINT32_MAX, int64_t{INT32_MAX} * 19, 20, false},  // the true total is too much
        {0, 0, 20, true},                                  // a level-0 warrior pays nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(OutfitPayable(c.coins, c.price, c.quantity), c.payable)
            << c.coins << " " << c.price << " x" << c.quantity;

    EXPECT_EQ(CountAfter(2, 20), 22);
    EXPECT_EQ(CountAfter(INT16_MAX - 5, 20), INT16_MAX);
}

}  // namespace
