// The binary price lists: "WEAPON.LST", "ARMOUR.LST" (weapons.txt, armour.txt),
// "MAGIC.LST" (magic.txt) and the house types of "HOUSE.LST" (houses.txt).
#include <map>

#include "tools/worldgen/worldgen.h"

// The shop lines read weapons and armour names against the weapon name's size, so both name fields
// must be the same size for an armour name to fit.
static_assert(sizeof(WEAPON::weapon) == sizeof(ARMOUR::armour));

namespace {

// Takes a record number once; reports a number out of range or used twice.
bool TakeRecord(const SourceLine& line, int count, std::map<int64_t, int>& taken, int64_t& record,
                Problems& problems) {
    // A record outside 0 to count-1 fails here and is never entered in `taken`.
    if (!ParseNumber(line, 0, "record", 0, count - 1, record, problems)) return false;
    // emplace keeps the first line's number, so a duplicate is reported against the line that
    // claimed the record first.
    auto [it, fresh] = taken.emplace(record, line.number);
    if (!fresh) {
        problems.At(line, "record " + std::to_string(record) + " is already on line " +
                              std::to_string(it->second));
    }
    // Only the first claim is accepted: a later line with the same record is skipped, and the
    // earlier item stays in the list.
    return fresh;
}

// The shops sell records 0-18 (the price list), 21-30 (after a bribe) and 31-49 (the back
// room); an item anywhere else could never be bought.
bool SoldByShops(int64_t record) {
    // Records 19, 20 and 50 upward are refused, so 19 gives false and 25 gives true.
    return record <= 18 || (record >= 21 && record <= 49);
}

// A name the shops find the warrior's item by (for the trade-in): one record per name.
bool TakeName(const SourceLine& line, const std::string& name, std::map<std::string, int>& names,
              Problems& problems) {
    auto [it, fresh] = names.emplace(name, line.number);
    if (!fresh)
        problems.At(line, "\"" + name + "\" is already on line " + std::to_string(it->second));
    return fresh;
}

// One shop item: record | name | dice | bonus | cost. The name has 3 characters at least,
// since the shops list only longer names.
bool ParseShopItem(const SourceLine& line, std::map<int64_t, int>& taken,
                   std::map<std::string, int>& names, int64_t& record, std::string& name,
                   int16_t& dice, int16_t& sides, int64_t& bonus, int64_t& cost,
                   Problems& problems) {
    // Weapons and armour both check their record against WEAPON_COUNT here, whichever list they
    // fill.
    bool ok = TakeRecord(line, WEAPON_COUNT, taken, record, problems);
    if (ok && !SoldByShops(record)) {
        problems.At(line, "record " + std::to_string(record) + " is never offered by the shops");
        ok = false;
    }
    // `&&` claims the name only when its text parses; `&=` lets the later fields still be checked,
    // so every bad field of a line is reported at once. The upper limit is one byte less than the
    // field.
    ok &= ParseText(line, 1, "name", 3, sizeof(WEAPON::weapon) - 1, name, problems) &&
          TakeName(line, name, names, problems);
    ok &= ParseDice(line, 2, "dice", dice, sides, problems);
    // These ranges are the limits of the int16_t and int32_t casts made when the item is filled.
    ok &= ParseNumber(line, 3, "bonus", 0, INT16_MAX, bonus, problems);
    ok &= ParseNumber(line, 4, "cost", 0, INT32_MAX, cost, problems);
    return ok;
}

void RequireRecordZero(const std::vector<SourceLine>& lines, const std::map<int64_t, int>& taken,
                       const char* file, Problems& problems) {
    // A record enters `taken` as soon as its number parses, even if the line's other fields fail;
    // those failures are reported anyway.
    if (!taken.count(0)) {
        // With no lines there is no source file name to take, so the caller's file name is used
        // instead.
        problems.In(lines.empty() ? file : lines.front().file,
                    "record 0 (the item every new warrior starts with) is missing");
    }
}

}  // namespace

namespace {

// A shop's price list: each source line fills one record through `fill`.
template <typename Item, typename Fill>
std::vector<Item> BuildShopList(const std::vector<SourceLine>& lines, int count, const char* file,
                                Problems& problems, Fill fill) {
    // Records that no line fills stay value-initialised.
    std::vector<Item> list(count, Item{});
    std::map<int64_t, int> taken;
    std::map<std::string, int> names;
    for (const SourceLine& line : lines) {
        int64_t record = 0, bonus = 0, cost = 0;
        int16_t dice = 0, sides = 0;  // aligned copies for the packed record
        std::string name;
        if (!ParseShopItem(line, taken, names, record, name, dice, sides, bonus, cost, problems)) {
            continue;
        }
        Item item{};
        fill(item, name, dice, sides, static_cast<int16_t>(bonus), static_cast<int32_t>(cost));
        // TakeRecord has already kept `record` below `count`, and SoldByShops has limited it to
        // the shops' ranges.
        list[record] = item;
    }
    RequireRecordZero(lines, taken, file, problems);
    return list;
}

}  // namespace

std::vector<WEAPON> BuildWeapons(const std::vector<SourceLine>& lines, Problems& problems) {
    return BuildShopList<WEAPON>(lines, WEAPON_COUNT, "weapons.txt", problems,
                                 [](WEAPON& w, const std::string& name, int16_t dice, int16_t sides,
                                    int16_t bonus, int32_t cost) {
                                     SetField(w.weapon, sizeof w.weapon, name);
                                     w.weapond = dice;
                                     w.weapons = sides;
                                     w.weaponb = bonus;
                                     w.cost = cost;
                                 });
}

std::vector<ARMOUR> BuildArmours(const std::vector<SourceLine>& lines, Problems& problems) {
    return BuildShopList<ARMOUR>(lines, ARMOUR_COUNT, "armour.txt", problems,
                                 [](ARMOUR& a, const std::string& name, int16_t dice, int16_t sides,
                                    int16_t bonus, int32_t cost) {
                                     SetField(a.armour, sizeof a.armour, name);
                                     a.armourd = dice;
                                     a.armours = sides;
                                     a.armourb = bonus;
                                     a.cost = cost;
                                 });
}

std::vector<MAGIC> BuildMagic(const std::vector<SourceLine>& lines, Problems& problems) {
    // Unused magic slots differ from a zeroed record only in their effect, which is a space.
    MAGIC empty{};
    empty.effect = ' ';
    std::vector<MAGIC> list(MAGIC_COUNT, empty);
    std::map<int64_t, int> taken;
    std::map<std::string, int> names;
    for (const SourceLine& line : lines) {
        MAGIC m{};
        int64_t record = 0, damage = 0, cost = 0;
        std::string name;
        // Unlike the shop lists, magic has no shop-range check, and no record is required.
        bool ok = TakeRecord(line, MAGIC_COUNT, taken, record, problems);
        // A name that fails to parse is never claimed, so it cannot make a later line count as a
        // duplicate.
        ok &= ParseText(line, 1, "name", 3, sizeof m.magic - 1, name, problems) &&
              TakeName(line, name, names, problems);
        ok &= ParseNumber(line, 2, "damage", 0, INT32_MAX, damage, problems);
        ok &= ParseNumber(line, 3, "cost", 0, INT32_MAX, cost, problems);
        // ParseClass writes straight into `m.effect`. A failed line is dropped whole, so a partly
        // filled `m` is never stored.
        ok &= ParseClass(line, 4, true, m.effect, problems);
        if (!ok) continue;
        SetField(m.magic, sizeof m.magic, name);
        m.damage = static_cast<int32_t>(damage);
        m.cost = static_cast<int32_t>(cost);
        list[record] = m;
    }
    return list;
}

std::vector<H> BuildHouses(const std::vector<SourceLine>& lines, Problems& problems) {
    H empty{};
    // Unused house types hold a space as their type and each description, instead of empty text.
    SetField(empty.type, sizeof empty.type, " ");
    for (auto& desc : empty.desc) SetField(desc, sizeof desc, " ");
    std::vector<H> list(HOUSE_TYPE_COUNT, empty);
    std::map<int64_t, int> taken;
    for (const SourceLine& line : lines) {
        // Each line starts from the empty house, so fields the line does not set keep the empty
        // house's values.
        H h = empty;
        int64_t record = 0, rent = 0, dogs = 0, basedef = 0;
        std::string type, desc[4];
        bool ok = TakeRecord(line, HOUSE_TYPE_COUNT, taken, record, problems);
        // A type needs at least one character; a description may be empty, since its minimum is 0.
        ok &= ParseText(line, 1, "type", 1, sizeof h.type - 1, type, problems);
        ok &= ParseNumber(line, 2, "rent", 0, INT16_MAX, rent, problems);
        ok &= ParseNumber(line, 3, "dogs", 0, INT16_MAX, dogs, problems);
        ok &= ParseNumber(line, 4, "defence", 0, INT16_MAX, basedef, problems);
        for (int i = 0; i < 4; i++) {
            ok &= ParseText(line, 5 + i, "description", 0, sizeof h.desc[i] - 1, desc[i], problems);
        }
        // Only a line whose fields all parse replaces the empty slot at its record.
        if (!ok) continue;
        SetField(h.type, sizeof h.type, type);
        for (int i = 0; i < 4; i++) SetField(h.desc[i], sizeof h.desc[i], desc[i]);
        h.rent = static_cast<int16_t>(rent);
        h.dogs = static_cast<int16_t>(dogs);
        h.basedef = static_cast<int16_t>(basedef);
        list[record] = h;
    }
    // The housing authority shows the types in a loop that finds no end without one.
    if (taken.empty())
        problems.In(lines.empty() ? "houses.txt" : lines.front().file, "holds no house type");
    // Problems go to the caller through `problems`; the list comes back whole either way, with any
    // slot no line filled still holding the empty house.
    return list;
}
