// The outfitter: the supplies that open parts of the land (tents and a cabin for
// camping, the parka and the canteen for the tundra and the desert, lock picks, the
// compass, the skiff). Prices come from the sysop's "OUTFIT.LST" and grow with the
// warrior's level; they are read on the way in and hold for the whole visit.
#include <string>

#include "door/terminal.h"
#include "game/core/location.h"
#include "game/core/menu.h"
#include "game/core/play.h"
#include "game/store/globals.h"
#include "game/store/lists.h"
#include "game/store/prices.h"
#include "game/store/records.h"
#include "game/town/wharf.h"

namespace {

// The sysop's price list; ReadPrices loads it only through ListLines, so its name is the one place
// this shop names the file.
constexpr const char* kOutfitFile = "OUTFIT.LST";

// Stock numbers are also places in the warrior's equipment (records.h); 0 and 9 are
// neither shown nor sold, and the Call (8) is shown but never sold.
constexpr const char* kStockNames[OUTFIT_STOCK] = {
    "Nothing", "Single use Tent", "Cabin Kit", "Parka", "Canteen",
    "Skiff",   "Lock Pick",       "Compass",   "Call",  "",
};
// Stocks 1 to 8 are listed, but Purchase accepts only 1 to 7, so the Call (8) appears with a price
// yet gets the out-of-stock reply.
constexpr int kFirstShown = 1, kLastShown = 8, kLastSold = 7;
// The cabin's stock number is also its equipment slot, but that slot holds an area (1 to 3) rather
// than a count, which is why Purchase sends it to BuyCabin instead of BuySupplies.
constexpr int kCabinKit = EQUIP_CABIN;

std::string WarriorName() {
    return ShownField(DMK.name, sizeof DMK.name);
}

// Each line gets its newline back before parsing, so the last line ends with one too; the base
// prices are then scaled by the level the warrior has at the door.
OutfitPrices ReadPrices() {
    std::string text;
    for (const std::string& line : ListLines(kOutfitFile)) text += line + "\n";
    return OutfitPricesFor(OutfitBasePrices(text), DMK.level);
}

void ShowStock(const OutfitPrices& prices) {
    TDSetColor(15, 0);
    TDClrScr();
    TDPuts("Purchase Supplies :\n\n");
    TDSetColor(1, 0);
    TDPuts("Stock #          Item                    Cost\n");
    TDSetColor(7, 0);
    TDPuts((ArrowRule(18) + "\n\n").c_str());
    for (int s = kFirstShown; s <= kLastShown; s++) {
        TDSetColor(11, 0);
        TDPrintf("   %d", s);
        TDSetColor(3, 0);
        TDPrintf("             %s", kStockNames[s]);
        // Puts each cost in column 42 of its item's row: the title, a blank line, the header, the
        // rule and a blank line come first, so stock 1 lands on row 6 and stock s on row s + 5.
        TDGotoXY(42, s + 5);
        TDSetColor(11, 0);
        TDPrintf("%lld\n", static_cast<long long>(prices[s]));
    }
}

void NotEnough() {
    TDSetColor(12, 0);
    TDPuts("\n\nYOU DO NOT HAVE ENOUGH- LEAVE!\n\n");
}

// Index 0 is left empty so that the area number typed (1 to 3) indexes the name directly.
constexpr const char* kCabinPlaces[] = {"", "IceWind Tundra", "BlackWater Forest",
                                        "RedSands Desert"};

// One cabin per warrior: a kit for another area gives up the cabin he has.
void BuyCabin(const OutfitPrices& prices) {
    // The price is checked before the area is asked, but it is only taken after a valid new area
    // is chosen.
    int64_t price = prices[kCabinKit];
    if (!CanPay(DMK.coins, price)) {
        NotEnough();
        keywait();
        return;
    }
    TDClrScr();
    TDSetColor(10, 0);
    TDPuts("\n\nCabin kits, wise purchase. A Cabin can be\n");
    TDPuts("built in an area outside of town and stayed in at\n");
    TDPuts("the end of each day. One cabin per player is all\n");
    TDPuts("that is allowed.");
    TDSetColor(2, 0);
    TDPuts("\n\n[1] IceWind Tundra.");
    TDPuts("\n[2] BlackWater Forest.");
    TDPuts("\n[3] RedSands Desert.");
    TDPuts("\nAny other key to change mind.\n\n");
    TDSetColor(11, 0);
    TDPrintf("%s, where do you want the Cabin built ? ", WarriorName().c_str());
    int key = TDGetch();
    // Any other key backs out without a charge and without waiting for a keypress.
    if (key < '1' || key > '3') return;
    int area = key - '0';
    // Only the same area is refused; a different one overwrites the slot, so the old cabin is
    // given up and the full price is paid again.
    if (DMK.equipment[EQUIP_CABIN] == area) {
        TDSetColor(15, 0);
        TDPrintf("\n\n%s, there is a cabin there already.\n\n", WarriorName().c_str());
        keywait();
        return;
    }
    DMK.coins = PurseAfter(DMK.coins, -price);
    DMK.equipment[EQUIP_CABIN] = static_cast<int16_t>(area);
    TDSetColor(15, 0);
    TDPrintf("\n\nYour cabin will be built in %s.\n", kCabinPlaces[area]);
    TDPuts("Should be done before you leave here!\n\n");
    TDSetColor(14, 0);
    TDPuts("Thank you!\n\n");
    keywait();
}

void BuySupplies(const OutfitPrices& prices, int s) {
    const char* item = kStockNames[s];
    TDSetColor(10, 0);
    TDPrintf("\n\n%s, a good choice.\n", WarriorName().c_str());
    TDPrintf("And how many %s's you be wantin ? ", item);
    TDSetColor(15, 0);
    char typed[10] = {};
    TDGets(typed, sizeof typed);
    // A request above OUTFIT_MOST is cut down to it, and that reduced quantity is what gets priced
    // and sold.
    int quantity = OutfitQuantity(TypedNumber(typed));
    if (quantity > OUTFIT_MOST) {
        TDSetColor(14, 0);
        TDPuts("I only have 20 to sell now.\n");
        quantity = OUTFIT_MOST;
    }
    // For example, 3 items at 150 coins cost 450; affordability is judged separately by
    // OutfitPayable from the unit price and quantity.
    int64_t total = prices[s] * quantity;
    TDSetColor(11, 0);
    TDPrintf("\nThat'll be... %lld coins. Ya want 'em ? ", static_cast<long long>(total));
    if (MenuKey() != 'Y') {
        TDSetColor(15, 0);
        TDPuts("\n\nWell come back when you want it then.\n\n");
    } else if (!OutfitPayable(DMK.coins, prices[s], quantity)) {
        NotEnough();
    } else {
        TDSetColor(14, 0);
        TDPrintf("\n\nGREAT!!! Heres your %ss... Come again.", item);
        DMK.coins = PurseAfter(DMK.coins, -total);
        // The stock number doubles as the equipment slot, so the bought quantity is added to
        // whatever count is already held there.
        DMK.equipment[s] = CountAfter(DMK.equipment[s], quantity);
        TDPuts("\n\n");
    }
    keywait();
}

// `prices` are those of this visit, read as the warrior came in.
void Purchase(const OutfitPrices& prices) {
    ShowStock(prices);
    TDSetColor(1, 0);
    TDPrintf("\nCoins= %lu", static_cast<unsigned long>(DMK.coins));
    TDSetColor(9, 0);
    TDPrintf("\nSo %s, whatcha be needin ? ", WarriorName().c_str());
    TDSetColor(15, 0);
    char typed[3] = {};
    TDGets(typed, sizeof typed);
    int64_t s = TypedNumber(typed);
    // A typed 0 leaves politely; any number outside 1 to 7, including 8 and negatives, gets the
    // out-of-stock reply instead.
    if (s == 0) {
        TDSetColor(15, 0);
        TDPrintf("\n\nWell %s, come back when you want something.\n\n", WarriorName().c_str());
        keywait();
    } else if (s < kFirstShown || s > kLastSold) {
        TDSetColor(14, 0);
        TDPuts("\nI do not have that item in stock!\n\n");
        keywait();
    } else if (s == kCabinKit) {
        BuyCabin(prices);
    } else {
        BuySupplies(prices, static_cast<int>(s));
    }
}

constexpr MenuItem kOutfitItems[] = {
    {'P', "Purchase supplies."},
    {'Y', "Your stats."},
    {'R', "Return to town."},
};

void DrawOutfitMenu() {
    MT("Outfitters");
    for (const MenuItem& item : kOutfitItems) MI(item.pick, item.text);
    TDSetColor(7, 0);
    TDPrintf("Coins= %lu\n", static_cast<unsigned long>(DMK.coins));
    MC();
}

}  // namespace

void outfit() {
    // Read once per visit; the key lambda captures it by reference, which holds because Visit
    // returns before outfit does.
    const OutfitPrices prices = ReadPrices();
    const LocationKey keys[] = {{'P', [&] { Purchase(prices); }}};
    Visit({
        .where = Place::OUTFITTER,
        .menu = "outfit",
        .draw = DrawOutfitMenu,
        .keys = keys,
    });
}

// Runs at static initialisation to add 'O' to the wharf's entrances; the bool exists only so the
// call has somewhere to happen.
[[maybe_unused]] const bool kOutfitterOnTheWharf = AddEntrance(WHARF, 'O', outfit);
