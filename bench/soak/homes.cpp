// What callers do with houses: rent one at the housing authority, add upgrades and dogs,
// fill and empty the bins and the coin box at home, and visit a neighbour's house, with
// the right combination or a wrong one that brings out the dogs, to take what is there
// or leave something. The traders keep their coins and their marked gear in houses of
// their own, rented before the soak, and visit only each other's: whatever moves between
// them must be neither made nor lost.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "bench/soak/call.h"
#include "bench/soak/soak.h"
#include "game/store/globals.h"
#include "game/store/houses.h"
#include "game/store/roster.h"

namespace soaking {
namespace {

const std::string kMoveAlong = "<move along>";

std::string Combo(int record) {
    return std::to_string(ComboOf(record));
}

// A combination that does not open the house of `record`.
std::string WrongCombo(int record) {
    return std::to_string(ComboOf(record) == 999 ? 998 : ComboOf(record) + 1);
}

// Into the residential district's place at `key`, whose menu is `menu`.
bool IntoDistrict(Call& call, char key, const std::string& menu) {
    call.Press("R", {kResidential});
    return call.Press(std::string(1, key), {menu}) == 0;
}

// Answers key-waits until the place's `menu` shows again; false when it does not.
bool BackTo(Call& call, int found, const std::string& menu) {
    for (int waits = 0; waits < 20 && found == 1; ++waits)
        found = call.Press(" ", {menu, kMoveAlong});
    return found == 0;
}

// ---- Inside a house: the owner's own or a visited one, whose menu is `menu` ----

// A bin action (1, 2, 4 or 5) on `bin`, answered yes; true when the house said it was done.
bool BinAction(Call& call, char key, int bin, const std::string& menu) {
    static const char* const kDone[] = {"Weapon Stored.", "Armour Stored.", "", "Weapon retrieved.",
                                        "Armour retrieved."};
    int found = call.Press(std::string(1, key), {"Enter bin number->", kMoveAlong});
    if (found == 0) found = call.Press(std::to_string(bin) + "\r", {" bin #", kMoveAlong});
    if (found != 0) {
        BackTo(call, found, menu);
        return false;
    }
    found =
        call.Press("Y", {std::string(kDone[key - '1']) + "\x01" + kMoveAlong, kMoveAlong, menu});
    if (found == 2) return false;
    BackTo(call, 1, menu);
    return found == 0;
}

// Coins into the coin box (3) or out of it (6); true when the house said they moved.
bool CoinAction(Call& call, char key, uint32_t amount, const std::string& menu) {
    int asked = call.Press(std::string(1, key), {"Enter amount to", kMoveAlong});
    if (asked != 0) {
        BackTo(call, asked, menu);
        return false;
    }
    int found = call.Press(
        std::to_string(amount) + "\r",
        {"coins stored.\x01" + kMoveAlong, "coins retrieved.\x01" + kMoveAlong, kMoveAlong});
    BackTo(call, 1, menu);
    return found == 0 || found == 1;
}

// A bin of `bins` that is empty (`full` false) or holds something (`full` true); -1 none.
template <typename Bin>
int BinThat(Soak& soak, const Bin (&bins)[10], bool full, const char* (*name)(const Bin&)) {
    int start = soak.Random(10);
    for (int i = 0; i < 10; ++i) {
        int b = (start + i) % 10;
        if ((name(bins[b])[0] != '\0') == full) return b;
    }
    return -1;
}
const char* WeaponName(const WEAPON& bin) {
    return bin.weapon;
}
const char* ArmourName(const ARMOUR& bin) {
    return bin.armour;
}

// A weapon out of house `n`, from a bin that held one a moment ago: a caller is never
// left without one (two warriors who cannot hurt each other fight an arena challenge
// without end). True when he took it.
bool TakeWeapon(Soak& soak, Call& call, int n, const std::string& menu) {
    HOUSE house{};
    int bin = House(n, house) ? BinThat(soak, house.WP, true, WeaponName) : -1;
    return bin >= 0 && BinAction(call, '4', bin, menu);
}

// A caller's random doing in house `n`: armour and coins either way, a weapon taken, or
// his own stored and one taken back at once.
void RandomInside(Soak& soak, Call& call, int n, const std::string& menu) {
    char key = static_cast<char>('1' + soak.Random(6));
    if (key == '3' || key == '6') {
        if (CoinAction(call, key, 1 + static_cast<uint32_t>(soak.Random(40)), menu))
            soak.Done(key == '3' ? "coins stored" : "coins taken");
    } else if (key == '2' || key == '5') {
        if (BinAction(call, key, soak.Random(10), menu))
            soak.Done(key == '2' ? "items stored" : "items taken");
    } else if (key == '1' && BinAction(call, key, soak.Random(10), menu)) {
        soak.Done("items stored");
        if (TakeWeapon(soak, call, n, menu)) soak.Done("items taken");
    } else if (key == '4' && TakeWeapon(soak, call, n, menu)) {
        soak.Done("items taken");
    }
}

// After the second wrong try: the dogs, one fight each, and the owner if he is at home,
// until the house opens (true), or the visit ends back in the neighbourhood (he ran or
// lost) or with his day (he died).
bool PastTheDogs(Call& call, const std::string& keys) {
    return call.UntilAny(keys, {kVisitHome, kHoods}) == 0;
}

// The visit's way in: house `n`, the right combination at the first or second try, or two
// wrong ones and the dogs and the owner at home. True once inside.
bool VisitInside(Soak& soak, Call& call, int n, bool right_first, bool right_second) {
    call.Press("V", {"Enter house number to visit ->"});
    int found = call.Press(std::to_string(n) + "\r", {"Enter a combination ->", kMoveAlong});
    if (found != 0) {
        BackTo(call, found, kHoods);
        return false;
    }
    found = call.Press((right_first ? Combo(n) : WrongCombo(n)) + "\r",
                       {kVisitHome, "Enter a combination ->"});
    if (found == 1) {
        // The second try; after a wrong one the dogs come, then the owner if at home.
        if (right_second) {
            found = call.Press(Combo(n) + "\r", {kVisitHome});
        } else if (PastTheDogs(call, WrongCombo(n) + "\r")) {
            soak.Done("ways in past the dogs");
            found = 0;
        } else {
            found = -1;
        }
    }
    return found == 0;
}

// From 1 to `coins` coins, and no more than 100.
uint32_t SomeOf(Soak& soak, uint32_t coins) {
    return 1 + static_cast<uint32_t>(soak.Random(static_cast<int>(std::min<uint32_t>(coins, 100))));
}

// A trader inside trader house `n` (his own or another's): he leaves what he carries in
// an empty bin, takes a stored item when his hands are empty (so that nothing he carries
// is lost), or moves some coins, each as the house and his record stand just now.
void TraderInside(Soak& soak, Call& call, const Warrior& me, int n, const std::string& menu) {
    play self = Resident(me.record);
    HOUSE house{};
    if (!House(n, house)) return;
    int bin = -1;
    switch (soak.Random(6)) {
        case 0:
            bin = BinThat(soak, house.WP, self.weapond == 0, WeaponName);
            if (bin >= 0 && BinAction(call, self.weapond == 0 ? '4' : '1', bin, menu))
                soak.Done(self.weapond == 0 ? "trader items taken" : "trader items stored");
            break;
        case 1:
            bin = BinThat(soak, house.AM, self.armourd == 0, ArmourName);
            if (bin >= 0 && BinAction(call, self.armourd == 0 ? '5' : '2', bin, menu))
                soak.Done(self.armourd == 0 ? "trader items taken" : "trader items stored");
            break;
        case 2:
        case 3:
            if (self.coins > 0 && CoinAction(call, '3', SomeOf(soak, self.coins), menu))
                soak.Done("trader coins stored");
            break;
        default:
            if (house.coins > 0 && CoinAction(call, '6', SomeOf(soak, house.coins), menu))
                soak.Done("trader coins taken");
            break;
    }
}

}  // namespace

std::mutex store_lock;

play Resident(int record) {
    std::lock_guard<std::mutex> hold(store_lock);
    play p{};
    RosterRead(record, p);
    return p;
}

bool House(int record, HOUSE& house) {
    std::lock_guard<std::mutex> hold(store_lock);
    return HouseRead(record, house);
}

// ---- The traders' houses, rented before the soak ----

namespace {

WEAPON MarkedWeapon(const std::string& name, std::set<std::string>& marked) {
    WEAPON item{};
    CopyText(item.weapon, sizeof item.weapon, name.c_str());
    item.weapond = 1, item.weapons = 6;
    marked.insert(name);
    return item;
}

ARMOUR MarkedArmour(const std::string& name, std::set<std::string>& marked) {
    ARMOUR item{};
    CopyText(item.armour, sizeof item.armour, name.c_str());
    item.armourd = 1, item.armours = 4;
    marked.insert(name);
    return item;
}

}  // namespace

void TraderHouse(Soak& soak, int record) {
    play trader = Resident(record);
    const std::string mark(trader.name, strnlen(trader.name, sizeof trader.name));
    H strongroom{};
    CopyText(strongroom.type, sizeof strongroom.type, "Strongroom");
    DMK = trader;
    DMKBase = trader;
    HouseRent([&](const HOUSE*, HOUSE& fresh, play& owner) {
        fresh = NewHouse(owner, strongroom, static_cast<int16_t>(ComboOf(record)));
        fresh.WP[0] = MarkedWeapon(mark + "'s Axe", soak.marked);
        fresh.AM[0] = MarkedArmour(mark + "'s Helm", soak.marked);
        WEAPON blade = MarkedWeapon(mark + "'s Blade", soak.marked);
        ARMOUR mail = MarkedArmour(mark + "'s Mail", soak.marked);
        CopyText(owner.weapon, sizeof owner.weapon, blade.weapon);
        owner.weapond = blade.weapond, owner.weapons = blade.weapons, owner.weaponb = 0;
        CopyText(owner.armour, sizeof owner.armour, mail.armour);
        owner.armourd = mail.armourd, owner.armours = mail.armours, owner.armourb = 0;
        owner.flags[FLAG_RENT] = 0;
        return true;
    });
}

// ---- The housing authority ----

void RentHouse(Soak& soak, Call& call, const Warrior& me) {
    if (IntoDistrict(call, 'H', kAuthority) && call.Press("V", {"[S]top."}) == 0) {
        // One of the five cheapest types, which a new warrior's purse pays for.
        int found = 0;
        for (int skip = soak.Random(5); skip > 0 && found == 0; --skip)
            found = call.Press("C", {"[S]top."});
        if (found == 0 && call.Press("R", {"Rent this house?", kMoveAlong}) == 0) {
            const std::vector<std::string> asked = {"Enter a three digit combination->",
                                                    "Move all of it into the new house?"};
            found = call.Press("Y", asked);
            if (found == 1) found = call.Press("Y", asked);
            if (found == 0 &&
                call.Press(Combo(me.record) + "\r", {"no house is rented\x01" + kMoveAlong,
                                                     "Don't forget it!\x01" + kMoveAlong}) == 1)
                soak.Done("houses rented");
        }
    }
    call.UntilTown(" ");
}

void Upgrade(Soak& soak, Call& call, const Warrior&) {
    if (IntoDistrict(call, 'H', kAuthority) &&
        call.Press("U", {"Enter item number to add?", kMoveAlong}) == 0 &&
        call.Press(std::to_string(1 + soak.Random(5)), {"Add to house?"}) == 0) {
        int found = call.Press("Y", {kAuthority, kMoveAlong});
        if (found == 0) soak.Done("upgrades");
        return (void)call.UntilTown(found == 0 ? "R" : " ");
    }
    call.UntilTown(" ");
}

void BuyDogs(Soak& soak, Call& call, const Warrior&) {
    if (IntoDistrict(call, 'H', kAuthority) &&
        call.Press("B", {"How many dogs you wish to buy->", kMoveAlong}) == 0) {
        int found = call.Press(std::to_string(1 + soak.Random(2)) + "\r", {kAuthority, kMoveAlong});
        if (found == 0) soak.Done("dogs bought");
        return (void)call.UntilTown(found == 0 ? "R" : " ");
    }
    call.UntilTown(" ");
}

// ---- The callers' doings at home and in the neighbourhood ----

void AtHome(Soak& soak, Call& call, const Warrior& me) {
    if (IntoDistrict(call, 'N', kHoods)) {
        if (call.Press("E", {kHome, kMoveAlong}) == 0) {
            switch (soak.Random(5)) {
                case 4:
                    // Now and then the night at home, which ends the call; his next call
                    // wakes him here, and until then visitors who fail at the door meet him.
                    // A house foreclosed meanwhile is told at a key-wait, and the house's
                    // menu comes back instead.
                    if (soak.Random(3) == 0 &&
                        call.Press("S", {"You want to stay here for the night?"}) == 0) {
                        if (call.UntilAny("Y", {kHome}) == 0) break;
                        soak.Done("nights at home");
                        return;
                    }
                    break;
                case 0:
                    // A house foreclosed meanwhile is told at a key-wait instead.
                    if (call.Press("C", {"Enter a new combination->", kMoveAlong}) == 0 &&
                        BackTo(call, call.Press(Combo(me.record) + "\r", {kHome, kMoveAlong}),
                               kHome))
                        soak.Done("combinations set");
                    break;
                case 1:
                    if (BackTo(call, call.Press("H", {kHome, kMoveAlong}), kHome))
                        soak.Done("house stats");
                    break;
                default:
                    RandomInside(soak, call, me.record, kHome);
                    break;
            }
        }
    }
    // Out of the house, or past the key-wait of a warrior who has none, and back to town.
    call.UntilTown("R");
}

void ListHouses(Soak& soak, Call& call, const Warrior&) {
    if (IntoDistrict(call, 'N', kHoods) &&
        BackTo(call, call.Press("L", {kHoods, kMoveAlong}), kHoods))
        soak.Done("house lists");
    call.UntilTown("R");
}

void VisitNeighbour(Soak& soak, Call& call, const Warrior& me) {
    if (IntoDistrict(call, 'N', kHoods)) {
        // Any caller but himself: he may have no house at all.
        int n = Another(soak, me, false).record;
        if (VisitInside(soak, call, n, soak.Random(2) == 0, soak.Random(2) == 0)) {
            soak.Done("houses entered");
            if (soak.Random(6) == 0) {
                // The owner, if he is at home, fights; the visit goes on afterwards.
                if (call.Until("A", kVisitHome)) soak.Done("owners attacked");
            } else {
                RandomInside(soak, call, n, kVisitHome);
            }
        }
    }
    call.UntilTown("R");
}

// ---- The traders' actions ----

void TraderAtHome(Soak& soak, Call& call, const Warrior& me) {
    if (IntoDistrict(call, 'N', kHoods)) {
        if (call.Press("E", {kHome, kMoveAlong}) == 0)
            TraderInside(soak, call, me, me.record, kHome);
    }
    call.UntilTown("R");
}

void TraderVisit(Soak& soak, Call& call, const Warrior& me) {
    if (IntoDistrict(call, 'N', kHoods)) {
        int n = Another(soak, me, true).record;
        // The traders' houses have no dogs and nobody at home: the wrong combinations
        // twice let a trader in as well.
        if (VisitInside(soak, call, n, soak.Random(3) != 0, soak.Random(3) != 0)) {
            soak.Done("trader visits");
            TraderInside(soak, call, me, n, kVisitHome);
        }
    }
    call.UntilTown("R");
}

}  // namespace soaking
