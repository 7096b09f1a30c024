// The arithmetic of the wharf's shops: what a keeper offers for the item a warrior
// carries, what a purchase, a sale or a bribe leaves in his purse, which stock a typed
// number names, and the outfitter's prices. Plain functions, so that every sum can be
// checked without a caller on the line. Every product is taken at its true size (64
// bits): a price never wraps into a bargain, and coins never wrap or fall below 0.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "game/store/records.h"

// What a keeper offers for an item whose list price is `cost`: 35 percent of it, the
// fraction dropped (toward zero for a negative price).
int64_t TradeInValue(int32_t cost);

// True when `coins` on hand pay `price`. A negative price (a list file edited by hand)
// counts as more than any purse, as it always has: nobody is paid to take an item.
bool CanPay(uint32_t coins, int64_t price);

// True when a shop lists an item of `cost` in its bright colours: the warrior's `coins` on
// hand and `coinbank` together are above the cost. An item of negative cost is listed as
// one he cannot pay for, since no keeper sells it (CanPay).
bool ListedAsAffordable(uint32_t coins, uint32_t coinbank, int64_t cost);

// The purse after it changes by `change` (negative: paid out): never below 0, and a rise
// never takes it past TOWN_CEILING (or past what it already held, when that was more).
uint32_t PurseAfter(uint32_t coins, int64_t change);

// A whole number typed by the caller, read the way the town always read numbers: blanks
// skipped, an optional sign, then digits up to the first other character; no digits read
// as 0. Far too many digits stay at the largest (or smallest) 64-bit value.
int64_t TypedNumber(const char* text);

// One of the three stocks of a shop's list file.
struct Stock {
    int base;   // a typed item number n names record base + n
    int first;  // records first .. last belong to the stock
    int last;
};
inline constexpr Stock REGULAR_STOCK = {0, 0, 18};
inline constexpr Stock BRIBED_STOCK = {20, 21, 30};
inline constexpr Stock BACK_ROOM_STOCK = {30, 31, 49};

// The record that item number `n` names in `stock`, or -1 when it lies outside the stock.
int StockRecord(const Stock& stock, int64_t n);

// What a keeper makes of a bribe.
enum class Bribe { MORE_THAN_CARRIED, TOO_SMALL, ACCEPTED };
// The smallest bribe a keeper takes: `per_level` coins for every level from 0 up to the
// warrior's own.
int64_t SmallestBribe(int64_t per_level, int level);
// A bribe of `offered` coins: refused when the warrior does not carry it (a negative
// offer is never carried), refused when below `smallest`, else accepted.
Bribe JudgeBribe(uint32_t coins, int64_t offered, int64_t smallest);

// The outfitter's stock numbers 0 .. 9 and their base prices.
inline constexpr int OUTFIT_STOCK = 10;
using OutfitPrices = std::array<int64_t, OUTFIT_STOCK>;
// The base prices in the text of "OUTFIT.LST": ten tokens between white space, each read
// as TypedNumber reads it and kept within 32 bits; a token the file does not hold is 0.
OutfitPrices OutfitBasePrices(const std::string& text);
// The prices a warrior of `level` pays: each base price times the level.
OutfitPrices OutfitPricesFor(const OutfitPrices& base, int level);
// A quantity typed at the outfitter, brought into 16 bits.
int16_t OutfitQuantity(int64_t typed);
// The most of one supply the outfitter sells at once; a larger wish is cut to it.
inline constexpr int OUTFIT_MOST = 20;
// True when `coins` pay `quantity` supplies at `price` each. A negative total (or a
// negative quantity) counts as more than any purse, as a negative price does.
bool OutfitPayable(uint32_t coins, int64_t price, int quantity);
// A count of the warrior's equipment after `added` more, kept within 16 bits.
int16_t CountAfter(int16_t count, int64_t added);
