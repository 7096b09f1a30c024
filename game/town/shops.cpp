// The armour shop and the weapon shop: one design on two list files. Each sells from
// three stocks of its list (the price list, a better stock for a warrior who bribes the
// keeper, and a back room opened by luck or by level), and buys the carried item back at
// 35 percent of its list price, as a trade-in or as a plain sale.
#include <cstring>
#include <string>
#include <vector>

#include "door/terminal.h"
#include "game/core/location.h"
#include "game/core/menu.h"
#include "game/core/play.h"
#include "game/store/globals.h"
#include "game/store/lists.h"
#include "game/store/prices.h"
#include "game/store/records.h"
#include "game/store/roster.h"
#include "game/town/wharf.h"

namespace {

// One item of a shop's list, armour or weapon alike.
struct ShopItem {
    std::string name;
    int16_t dice = 0, sides = 0, bonus = 0;
    int32_t cost = 0;
};

// The back room: opened by luck at the armoury and by level at the weapon shop. The
// menu offers it only above these marks, but the keeper opens it at the mark itself.
bool ArmouryBackRoomShown() {
    return DMK.luck > 19;
}
bool ArmouryBackRoomOpen() {
    return DMK.luck >= 19;
}
bool WeaponerBackRoomShown() {
    return DMK.level > 15;
}
bool WeaponerBackRoomOpen() {
    return DMK.level >= 15;
}

const char* ArmouryMenu() {
    return ArmouryBackRoomShown() ? "armoury2" : "armoury1";
}
const char* WeaponerMenu() {
    return WeaponerBackRoomShown() ? "weapon2" : "weapon1";
}

// Where the two shops differ.
struct Shop {
    bool armour;  // the armour shop; else the weapon shop
    Place where;
    const char* (*menu_now)();  // the sysop's menu file, with or without the back room
    bool (*back_room_shown)();  // the built-in menu offers the back room
    bool (*back_room_open)();   // the keeper opens it
    const char* title;
    const char* purchase_item;
    const char* sell_item;
    const char* header;
    const char* item_prompt;
    int short_colour;  // "NOT ENOUGH!" and "GET OUT!" outside the back room
    const char* bribe_prompt;
    int64_t bribe_per_level;
    const char* bribe_accepted;
    const char* bad_choice_after_bribe;
    const char* bare;  // what the warrior holds after selling
};

const Shop kArmoury = {
    .armour = true,
    .where = Place::ARMOUR_SHOP,
    .menu_now = ArmouryMenu,
    .back_room_shown = ArmouryBackRoomShown,
    .back_room_open = ArmouryBackRoomOpen,
    .title = "Armoury",
    .purchase_item = "Purchase a Armour.",
    .sell_item = "Sell your Armour.",
    .header = "      Armour                  Cost\n",
    .item_prompt = "\nYou have %lu coins, which armour ? ",
    .short_colour = 4,
    .bribe_prompt = "\nI'm not cheap. How much you want to slip me ? ",
    .bribe_per_level = 1525,
    .bribe_accepted = "We have a deal then!",
    .bad_choice_after_bribe = "%s, if you can't decide then leave.\n\n",
    .bare = "Bare Skin",
};

const Shop kWeaponer = {
    .armour = false,
    .where = Place::WEAPONS_SHOP,
    .menu_now = WeaponerMenu,
    .back_room_shown = WeaponerBackRoomShown,
    .back_room_open = WeaponerBackRoomOpen,
    .title = "Weapon Shop",
    .purchase_item = "Purchase a weapon.",
    .sell_item = "Sell your Weapon.",
    .header = "      Weapon                  Cost\n",
    .item_prompt = "\nYou have %lu coins, which weapon ? ",
    .short_colour = 12,
    .bribe_prompt = "\nSo how much coinage ya' got to bribe me ? ",
    .bribe_per_level = 1202,
    .bribe_accepted = "We have a deal then!\n\n",
    .bad_choice_after_bribe =
        "%s, if you can't decide then leave.\nAnd yes I am keeping your coins.\n\n",
    .bare = "Hands",
};

std::string FieldText(const char* field, size_t width) {
    return std::string(field, strnlen(field, width));
}

std::string WarriorName() {
    return ShownField(DMK.name, sizeof DMK.name);
}

// The whole list as the shop's stocks and its trade-in see it, read in one open.
std::vector<ShopItem> ReadShopList(const Shop& shop) {
    std::vector<ShopItem> list;
    if (shop.armour) {
        ARMOUR records[ARMOUR_COUNT];
        ArmourList(records);
        for (const ARMOUR& r : records)
            list.push_back(
                {FieldText(r.armour, sizeof r.armour), r.armourd, r.armours, r.armourb, r.cost});
    } else {
        WEAPON records[WEAPON_COUNT];
        WeaponList(records);
        for (const WEAPON& r : records)
            list.push_back(
                {FieldText(r.weapon, sizeof r.weapon), r.weapond, r.weapons, r.weaponb, r.cost});
    }
    return list;
}

std::string CarriedName(const Shop& shop) {
    return shop.armour ? FieldText(DMK.armour, sizeof DMK.armour)
                       : FieldText(DMK.weapon, sizeof DMK.weapon);
}

void Carry(const Shop& shop, const ShopItem& item) {
    if (shop.armour) {
        CopyText(DMK.armour, sizeof DMK.armour, item.name.c_str());
        DMK.armourd = item.dice, DMK.armours = item.sides, DMK.armourb = item.bonus;
    } else {
        CopyText(DMK.weapon, sizeof DMK.weapon, item.name.c_str());
        DMK.weapond = item.dice, DMK.weapons = item.sides, DMK.weaponb = item.bonus;
    }
}

// What the keeper offers for the carried item: the last record of the list that bears its
// name exactly, else nothing.
int64_t OfferFor(const std::string& carried, const std::vector<ShopItem>& list) {
    int64_t value = 0;
    for (const ShopItem& item : list)
        if (item.name == carried) value = TradeInValue(item.cost);
    return value;
}

// One visit of a shop: which shop, and the keeper's offer for the carried item as he
// reckoned it on this pass.
struct ShopVisit {
    const Shop& shop;
    int64_t trade_in = 0;
};

// Every pass of a shop reads its list before the warrior can press a key: a list that
// cannot be read ends his play right at the shop's menu, before a bribe or a trade can
// take a coin. What the keeper offers is worked out on the same reading.
void ReckonTradeIn(ShopVisit& visit) {
    visit.trade_in = OfferFor(CarriedName(visit.shop), ReadShopList(visit.shop));
}

// One line of a stock: bright when the warrior could pay for it with all his money, grey
// for the item he carries, dark for what is beyond him (or never sold).
void StockLine(long number, const ShopItem& item, const std::string& carried) {
    long cost = item.cost;
    if (item.name != carried && ListedAsAffordable(DMK.coins, DMK.coinbank, item.cost)) {
        TDSetColor(11, 0);
        TDPrintf("  %-4ld", number);
        TDSetColor(15, 0);
        TDPrintf("%-24s", item.name.c_str());
        TDSetColor(3, 0);
        TDPrintf("%ld\n", cost);
        return;
    }
    TDSetColor(item.name == carried ? 7 : 8, 0);
    TDPrintf("  %-4ld%-24s%ld\n", number, item.name.c_str(), cost);
}

// Shows one stock and asks which item; returns the typed item number. In the price list
// an empty answer names nothing (-1).
int64_t ChooseFromStock(const Shop& shop, const Stock& stock, const std::vector<ShopItem>& list,
                        bool clear) {
    if (clear) TDClrScr();
    TDSetColor(2, 0);
    TDPuts(shop.header);
    TDSetColor(7, 0);
    TDPuts((ArrowRule(9) + "  " + ArrowRule(5) + "\n").c_str());
    std::string carried = CarriedName(shop);
    for (int record = stock.first; record <= stock.last; record++)
        if (list[record].name.size() > 2) StockLine(record - stock.base, list[record], carried);
    TDSetColor(10, 0);
    TDPrintf(shop.item_prompt, static_cast<unsigned long>(DMK.coins));
    TDSetColor(15, 0);
    char typed[3] = {};
    TDGets(typed, sizeof typed);
    if (&stock == &REGULAR_STOCK && typed[0] == '\0') return -1;
    return static_cast<int16_t>(TypedNumber(typed));
}

void RefuseChoice(const Shop& shop, const Stock& stock) {
    TDSetColor(15, 0);
    std::string name = WarriorName();
    if (&stock == &REGULAR_STOCK)
        TDPrintf("Well %s, come back when you know what you want.\n\n", name.c_str());
    else if (&stock == &BRIBED_STOCK)
        TDPrintf(shop.bad_choice_after_bribe, name.c_str());
    else
        TDPrintf("Fine %s, I bring you to the back and you want something else. Go.\n\n",
                 name.c_str());
}

void RefuseShortPurse(const Shop& shop, const Stock& stock) {
    bool bribed = &stock == &BRIBED_STOCK;
    TDSetColor(&stock == &BACK_ROOM_STOCK ? 12 : shop.short_colour, 0);
    TDPrintf("You are kidding right? You only have %lu coins. %s",
             static_cast<unsigned long>(DMK.coins), bribed ? "GET OUT!" : "NOT ENOUGH!");
    TDPuts("\n\n");
}

// A stock of `list` shown, an item chosen, and the trade made when the warrior agrees: the
// price less what the keeper gives for the item he carries.
void BuyFrom(const ShopVisit& visit, const Stock& stock, const std::vector<ShopItem>& list,
             bool clear) {
    const Shop& shop = visit.shop;
    const int64_t trade_in = visit.trade_in;
    int record = StockRecord(stock, ChooseFromStock(shop, stock, list, clear));
    if (record < 0 || list[record].name.size() < 2) {
        RefuseChoice(shop, stock);
        keywait();
        return;
    }
    const ShopItem& item = list[record];
    if (!CanPay(DMK.coins, item.cost)) {
        RefuseShortPurse(shop, stock);
        keywait();
        return;
    }
    std::string carried = CarriedName(shop);
    TDSetColor(4, 0);
    TDPrintf("\nThe %s will be %ld coins.\n", item.name.c_str(), static_cast<long>(item.cost));
    TDPrintf("And I'll give you %ld for your %s.\n\n", static_cast<long>(trade_in),
             ShownField(carried.c_str(), carried.size() + 1).c_str());
    TDSetColor(12, 0);
    TDPrintf("Ya' still want the %s? ", item.name.c_str());
    if (MenuKey() == 'Y') {
        DMK.coins = PurseAfter(DMK.coins, trade_in - item.cost);
        Carry(shop, item);
    }
    TDPuts("\n\n");
    keywait();
}

// The same from the list as it stands now.
void BuyFrom(const ShopVisit& visit, const Stock& stock, bool clear) {
    BuyFrom(visit, stock, ReadShopList(visit.shop), clear);
}

void OfferBribe(const ShopVisit& visit) {
    const Shop& shop = visit.shop;
    TDSetColor(9, 0);
    TDPuts(shop.bribe_prompt);
    TDSetColor(15, 0);
    char typed[18] = {};
    TDGets(typed, sizeof typed);
    int64_t offered = TypedNumber(typed);
    long shown = static_cast<long>(offered);
    switch (JudgeBribe(DMK.coins, offered, SmallestBribe(shop.bribe_per_level, DMK.level))) {
        case Bribe::MORE_THAN_CARRIED:
            TDSetColor(12, 0);
            TDPrintf("\nGet OUT of my FACE! You DON'T have %ld coins!\n\n", shown);
            keywait();
            return;
        case Bribe::TOO_SMALL:
            TDSetColor(12, 0);
            TDPrintf("Get out! %ld coins is NOT ENOUGH!\n\n", shown);
            keywait();
            return;
        case Bribe::ACCEPTED:
            break;
    }
    // The better stock is read before the coins change hands: a list gone since the menu
    // ends the play with the bribe still in the warrior's purse.
    std::vector<ShopItem> list = ReadShopList(shop);
    TDSetColor(14, 0);
    TDClrScr();
    TDPuts(shop.bribe_accepted);
    // The bribe is the keeper's now, whatever the warrior goes on to choose.
    DMK.coins = PurseAfter(DMK.coins, -offered);
    BuyFrom(visit, BRIBED_STOCK, list, false);
}

void Sell(const ShopVisit& visit) {
    const Shop& shop = visit.shop;
    std::string carried = CarriedName(shop);
    int64_t offer = visit.trade_in;
    if (offer < 1) {
        TDSetColor(14, 0);
        TDPuts("\n\nYou do not have anything worth anything!\n\n");
        keywait();
        return;
    }
    TDSetColor(10, 0);
    TDPrintf("\n\nI will give you %ld coins for your %s.\n", static_cast<long>(offer),
             ShownField(carried.c_str(), carried.size() + 1).c_str());
    TDSetColor(14, 0);
    TDPuts("Deal [Y/N]?");
    if (MenuKey() == 'Y') {
        TDSetColor(10, 0);
        TDPuts("\n\nGreat, here's your coins!\n\n");
        DMK.coins = PurseAfter(DMK.coins, offer);
        Carry(shop, {shop.bare});
    } else {
        TDSetColor(2, 0);
        TDPuts("\n\nCome back when your ready to sell\n\n");
    }
    keywait();
}

void DrawShopMenu(const Shop& shop) {
    MT(shop.title);
    MI('P', shop.purchase_item);
    MI('O', "Offer to bribe the keeper.");
    MI('S', shop.sell_item);
    MI('Y', "Your Stats.");
    MI('R', "Return to the Wharf.");
    if (shop.back_room_shown()) MI('B', "Back room!");
    TDSetColor(7, 0);
    TDPrintf("\nCoins= %lu\n", static_cast<unsigned long>(DMK.coins));
    MC();
}

void VisitShop(const Shop& shop) {
    ShopVisit visit{shop};
    const LocationKey keys[] = {
        {'P', [&] { BuyFrom(visit, REGULAR_STOCK, true); }},
        {'O', [&] { OfferBribe(visit); }},
        {'B',
         [&] {
             if (shop.back_room_open()) BuyFrom(visit, BACK_ROOM_STOCK, true);
         }},
        {'S', [&] { Sell(visit); }},
    };
    Visit({
        .where = shop.where,
        .menu_now = shop.menu_now,
        .draw = [&] { DrawShopMenu(shop); },
        .keys = keys,
        .each_pass = [&] { ReckonTradeIn(visit); },
    });
}

}  // namespace

void armoury() {
    VisitShop(kArmoury);
}

void weaponer() {
    VisitShop(kWeaponer);
}

[[maybe_unused]] const bool kArmouryOnTheWharf = AddEntrance(WHARF, 'A', armoury);
[[maybe_unused]] const bool kWeaponerOnTheWharf = AddEntrance(WHARF, 'W', weaponer);
