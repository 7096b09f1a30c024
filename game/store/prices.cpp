/*
 * Does every shop sum in 64 bits and narrows only at the end, clamping into the field's own type:
 * PurseAfter into the purse, CountAfter and OutfitQuantity into 16 bits, OutfitBasePrices into 32
 * bits through TypedNumber.
 */
#include "game/store/prices.h"

#include <algorithm>
#include <cctype>
#include <limits>

// A price of 99 gives 3465 / 100 = 34; -99 gives -34.
int64_t TradeInValue(int32_t cost) {
    // Exact hundredths: 35 percent of a price is never a coin short through rounding.
    return static_cast<int64_t>(cost) * 35 / 100;
}

bool CanPay(uint32_t coins, int64_t price) {
    return price >= 0 && price <= static_cast<int64_t>(coins);
}

bool ListedAsAffordable(uint32_t coins, uint32_t coinbank, int64_t cost) {
    // Strictly above: 60 on hand and 40 banked against a cost of 100 is not listed bright.
    return cost >= 0 && static_cast<int64_t>(coins) + coinbank > cost;
}

uint32_t PurseAfter(uint32_t coins, int64_t change) {
    int64_t purse = static_cast<int64_t>(coins) + change;
    if (purse < 0) return 0;
    // A fall is only floored at 0, so a purse already past the ceiling may stay there; a rise is
    // capped at the ceiling or the old purse, whichever is larger.
    int64_t most = std::max<int64_t>(TOWN_CEILING, coins);
    return static_cast<uint32_t>(change > 0 ? std::min(purse, most) : purse);
}

int64_t TypedNumber(const char* text) {
    const unsigned char* c = reinterpret_cast<const unsigned char*>(text);
    while (*c != '\0' && std::isspace(*c)) c++;
    bool negative = *c == '-';
    if (*c == '-' || *c == '+') c++;
    int64_t limit = std::numeric_limits<int64_t>::max();
    int64_t value = 0;
    for (; std::isdigit(*c); c++) {
        int digit = *c - '0';
        // Tests value * 10 + digit > limit without overflowing. For "-9223372036854775808" the
        // last digit finds 922337203685477580 above 922337203685477579 and returns -limit - 1, the
        // one value -value cannot reach.
        if (value > (limit - digit) / 10) return negative ? -limit - 1 : limit;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

int StockRecord(const Stock& stock, int64_t n) {
    int64_t record = stock.base + n;
    // With BRIBED_STOCK, n = 1 names record 21 and n = 0 names 20, which lies below first and
    // gives -1.
    return record >= stock.first && record <= stock.last ? static_cast<int>(record) : -1;
}

int64_t SmallestBribe(int64_t per_level, int level) {
    return per_level * (static_cast<int64_t>(level) + 1);
}

Bribe JudgeBribe(uint32_t coins, int64_t offered, int64_t smallest) {
    if (offered < 0 || offered > static_cast<int64_t>(coins)) return Bribe::MORE_THAN_CARRIED;
    if (offered < smallest) return Bribe::TOO_SMALL;
    return Bribe::ACCEPTED;
}

OutfitPrices OutfitBasePrices(const std::string& text) {
    OutfitPrices base{};
    size_t at = 0;
    for (int64_t& price : base) {
        at = text.find_first_not_of(" \t\r\n\f\v", at);
        if (at == std::string::npos) break;
        size_t end = text.find_first_of(" \t\r\n\f\v", at);
        std::string token = text.substr(at, end == std::string::npos ? end : end - at);
        price = std::clamp<int64_t>(TypedNumber(token.c_str()), INT32_MIN, INT32_MAX);
        at = end;
    }
    return base;
}

OutfitPrices OutfitPricesFor(const OutfitPrices& base, int level) {
    OutfitPrices prices{};
    for (int i = 0; i < OUTFIT_STOCK; i++) prices[i] = base[i] * level;
    return prices;
}

int16_t OutfitQuantity(int64_t typed) {
    return static_cast<int16_t>(std::clamp<int64_t>(typed, INT16_MIN, INT16_MAX));
}

bool OutfitPayable(uint32_t coins, int64_t price, int quantity) {
    return quantity >= 0 && CanPay(coins, price * quantity);
}

int16_t CountAfter(int16_t count, int64_t added) {
    return static_cast<int16_t>(std::clamp<int64_t>(count + added, INT16_MIN, INT16_MAX));
}
