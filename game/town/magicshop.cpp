// The magic shop: one spell at a time from "MAGIC.LST". A warrior is worthy of spell n
// only above level n, the shop sells spells 1 to 12 of the 19 it shows, and the buyer
// names the class of monster the spell acts on unless it works on every class.
#include <cctype>
#include <cstring>
#include <string>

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

constexpr int kSpellsForSale = 12;

std::string SpellName(const MAGIC& spell) {
    return std::string(spell.magic, strnlen(spell.magic, sizeof spell.magic));
}

std::string WarriorName() {
    return ShownField(DMK.name, sizeof DMK.name);
}

void SpellLine(long number, const MAGIC& spell) {
    std::string name = SpellName(spell);
    std::string carried(DMK.magic, strnlen(DMK.magic, sizeof DMK.magic));
    long cost = spell.cost;
    if (name != carried && ListedAsAffordable(DMK.coins, DMK.coinbank, spell.cost)) {
        TDSetColor(11, 0);
        TDPrintf("  %-4ld", number);
        TDSetColor(15, 0);
        TDPrintf("%-24s", name.c_str());
        TDSetColor(3, 0);
        TDPrintf("%ld\n", cost);
        return;
    }
    TDSetColor(name == carried ? 7 : 8, 0);
    TDPrintf("  %-4ld%-24s%ld\n", number, name.c_str(), cost);
}

// The class letter the buyer gives the spell, asked for until it is a letter.
char PickClass(const std::string& spell) {
    for (;;) {
        TDSetColor(15, 0);
        TDPrintf("\nPick a Class effect for your %s magic (A-Z)?", spell.c_str());
        int key = MenuKey();
        if (key >= 'A' && key <= 'Z') return static_cast<char>(key);
        TDSetColor(14, 0);
        TDPuts("\nThe Class effect has to be a letter A to Z!\n");
    }
}

void Purchase() {
    TDClrScr();
    TDSetColor(2, 0);
    TDPuts("      Magic                   Cost\n");
    TDSetColor(7, 0);
    TDPuts((ArrowRule(9) + "  " + ArrowRule(5) + "\n").c_str());
    // The list is read whole in one open, so that no file stays held while the warrior
    // makes up his mind; a number beyond it names an empty spell.
    MAGIC spells[MAGIC_COUNT];
    MagicList(spells);
    for (int n = 1; n <= MAGIC_COUNT; n++)
        if (SpellName(spells[n - 1]).size() > 2) SpellLine(n, spells[n - 1]);
    TDSetColor(10, 0);
    TDPrintf("\nYou have %lu coins, which magic ? ", static_cast<unsigned long>(DMK.coins));
    TDSetColor(15, 0);
    char typed[3] = {};
    TDGets(typed, sizeof typed);
    int64_t n = TypedNumber(typed);
    MAGIC spell{};
    if (n >= 1 && n <= MAGIC_COUNT) spell = spells[n - 1];
    std::string name = SpellName(spell);

    if (n >= DMK.level) {
        TDSetColor(15, 0);
        TDPrintf("Well %s, I can not show you %s, your are not worthy.\n\n", WarriorName().c_str(),
                 name.c_str());
    } else if (name.size() < 2 || n < 1 || n > kSpellsForSale) {
        TDSetColor(15, 0);
        TDPrintf("Well %s, come back when you know what you want.\n\n", WarriorName().c_str());
    } else if (!CanPay(DMK.coins, spell.cost)) {
        TDSetColor(12, 0);
        TDPrintf("You are kidding right? You only have %lu coins. NOT ENOUGH!",
                 static_cast<unsigned long>(DMK.coins));
        TDPuts("\n\n");
    } else {
        char effect = spell.effect == '*' ? '*' : PickClass(name);
        TDSetColor(4, 0);
        TDPrintf("\nThat'll be %lu coins, plus you must turn in your old Magic.\n",
                 static_cast<unsigned long>(spell.cost));
        TDSetColor(12, 0);
        TDPrintf("Ya' still want the %s? ", name.c_str());
        if (MenuKey() == 'Y') {
            DMK.coins = PurseAfter(DMK.coins, -static_cast<int64_t>(spell.cost));
            DMK.effect = effect;
            DMK.damage = spell.damage;
            CopyText(DMK.magic, sizeof DMK.magic, name.c_str());
            // The new spell takes the old one's place; the casts left are not reset.
            DMK.flags[FLAG_MAGIC_USES] = CountAfter(DMK.flags[FLAG_MAGIC_USES], 1);
        }
        TDPuts("\n\n");
    }
    keywait();
}

constexpr MenuItem kMagicItems[] = {
    {'P', "Purchase a magic."},
    {'Y', "Your Stats."},
    {'R', "Return to the town proper."},
};

void DrawMagicMenu() {
    MT("Magician shop");
    for (const MenuItem& item : kMagicItems) MI(item.pick, item.text);
    TDSetColor(7, 0);
    TDPrintf("\nCoins= %lu\n", static_cast<unsigned long>(DMK.coins));
    MC();
}

const LocationKey kMagicKeys[] = {
    {'P', Purchase},
};

const Location MAGIC_SHOP = {
    .where = Place::MAGIC_SHOP,
    .menu = "magic",
    .draw = DrawMagicMenu,
    .keys = kMagicKeys,
};

}  // namespace

void magician() {
    Visit(MAGIC_SHOP);
}

[[maybe_unused]] const bool kMagicianOnTheWharf = AddEntrance(WHARF, 'M', magician);
