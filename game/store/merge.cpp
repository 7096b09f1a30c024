#include "game/store/merge.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// An amount: what each side moved it by since the base counts. Only when both moved it
// does the sum need bounds.
int64_t Add(int64_t base, int64_t ours, int64_t stored, int64_t low, int64_t high) {
    if (ours == base) return stored;
    if (stored == base) return ours;
    return std::clamp(stored + (ours - base), low, high);
}

// Coins and experience stay within the town's ceiling, unless a side had already passed
// it (some ways of the game do not cap); then they only never wrap.
uint32_t AddUnsigned(uint32_t base, uint32_t ours, uint32_t stored) {
    int64_t high = std::max<int64_t>({TOWN_CEILING, ours, stored}) > TOWN_CEILING
                       ? int64_t{UINT32_MAX}
                       : TOWN_CEILING;
    return static_cast<uint32_t>(Add(base, ours, stored, 0, high));
}

int16_t AddCount16(int16_t base, int16_t ours, int16_t stored) {
    return static_cast<int16_t>(Add(base, ours, stored, 0, INT16_MAX));
}

// The record is packed, so its fields are read and written by name, never through a
// pointer or a reference, which would assume an alignment the fields do not have.
template <size_t N>
bool Same(const char (&a)[N], const char (&b)[N]) {
    return std::strncmp(a, b, N) == 0;
}

// A text set as a whole: ours when this node changed it, else what is stored.
template <size_t N>
void LatestText(char (&merged)[N], const char (&base)[N], const char (&ours)[N]) {
    if (!Same(base, ours)) std::memcpy(merged, ours, N);
}

// A number set as a whole: ours when this node changed it, else what is stored.
template <typename T>
T LatestNumber(T base, T ours, T stored) {
    return ours != base ? ours : stored;
}

// The weapon and the armour are each one item: when this node changed any of an item's
// fields, all of them come from this node, so a name never goes with another's dice. An
// item is its name and the three dice fields that follow each other in the record; they
// are reached by their offsets as bytes, which assumes no alignment.
struct Item {
    size_t name;
    size_t dice;
};
constexpr Item kWeapon = {offsetof(play, weapon), offsetof(play, weapond)};
constexpr Item kArmour = {offsetof(play, armour), offsetof(play, armourd)};
constexpr size_t kItemName = sizeof play::weapon;
constexpr size_t kItemDice = 3 * sizeof(int16_t);
static_assert(sizeof play::armour == kItemName);
static_assert(offsetof(play, weaponb) + sizeof(int16_t) == kWeapon.dice + kItemDice);
static_assert(offsetof(play, armourb) + sizeof(int16_t) == kArmour.dice + kItemDice);

const char* Bytes(const play& record) {
    return reinterpret_cast<const char*>(&record);
}

bool ItemChanged(const Item& item, const play& a, const play& b) {
    return std::strncmp(Bytes(a) + item.name, Bytes(b) + item.name, kItemName) != 0 ||
           std::memcmp(Bytes(a) + item.dice, Bytes(b) + item.dice, kItemDice) != 0;
}

void CopyItem(const Item& item, play& to, const play& from) {
    char* bytes = reinterpret_cast<char*>(&to);
    std::memcpy(bytes + item.name, Bytes(from) + item.name, kItemName);
    std::memcpy(bytes + item.dice, Bytes(from) + item.dice, kItemDice);
}

// A warrior killed by another node while on line stays dead, whatever else he did.
int16_t MergeAlive(int16_t base, int16_t ours, int16_t stored) {
    if (ours == base) return stored;
    if (stored == base) return ours;
    return ours == ALIVE_DEAD || stored == ALIVE_DEAD ? int16_t{ALIVE_DEAD} : ours;
}

// Marks set as a whole (ours when changed, else stored) and counts (added).
void MergeFlags(play& m, const play& base, const play& ours, const play& stored) {
    for (int i : {FLAG_GYPSY, FLAG_BOUNTY, FLAG_MOVES, FLAG_RESERVED4, FLAG_RENT, FLAG_HOUSE_MOVES})
        if (ours.flags[i] != base.flags[i]) m.flags[i] = ours.flags[i];
    for (int i : {FLAG_DAYS, FLAG_CASINO, FLAG_LOAN})
        m.flags[i] = AddCount16(base.flags[i], ours.flags[i], stored.flags[i]);
    // flags[FLAG_MAGIC_USES] goes with the magic item.
}

void MergeEquipment(play& m, const play& base, const play& ours, const play& stored) {
    for (int i : {EQUIP_HELDUP, EQUIP_CABIN, EQUIP_PARKA, EQUIP_WATERSKIN, EQUIP_COMPASS,
                  EQUIP_ENEMYCALLER, EQUIP_RESERVED9})
        if (ours.equipment[i] != base.equipment[i]) m.equipment[i] = ours.equipment[i];
    for (int i : {EQUIP_TENTS, EQUIP_SKIFF, EQUIP_LOCKPICKS})
        m.equipment[i] = AddCount16(base.equipment[i], ours.equipment[i], stored.equipment[i]);
}

void MergeMagic(play& m, const play& base, const play& ours) {
    bool changed = !Same(base.magic, ours.magic) || base.effect != ours.effect ||
                   base.damage != ours.damage ||
                   base.flags[FLAG_MAGIC_USES] != ours.flags[FLAG_MAGIC_USES];
    if (!changed) return;
    std::memcpy(m.magic, ours.magic, sizeof m.magic);
    m.effect = ours.effect;
    m.damage = ours.damage;
    m.flags[FLAG_MAGIC_USES] = ours.flags[FLAG_MAGIC_USES];
}

}  // namespace

play PlayMerge(const play& base, const play& ours, const play& stored) {
    play m = stored;
    m.record = ours.record;
    std::memcpy(m.player, ours.player, sizeof m.player);
    std::memcpy(m.where, ours.where, sizeof m.where);
    LatestText(m.name, base.name, ours.name);
    LatestText(m.from, base.from, ours.from);
    m.nextlevel = LatestNumber(base.nextlevel, ours.nextlevel, stored.nextlevel);
    for (const Item& item : {kWeapon, kArmour})
        if (ItemChanged(item, base, ours)) CopyItem(item, m, ours);
    MergeMagic(m, base, ours);

    m.coins = AddUnsigned(base.coins, ours.coins, stored.coins);
    m.coinbank = AddUnsigned(base.coinbank, ours.coinbank, stored.coinbank);
    m.experience = AddUnsigned(base.experience, ours.experience, stored.experience);
    m.fights = AddCount16(base.fights, ours.fights, stored.fights);
    m.pfight = AddCount16(base.pfight, ours.pfight, stored.pfight);
    m.artifact = AddCount16(base.artifact, ours.artifact, stored.artifact);
    m.level = static_cast<int16_t>(Add(base.level, ours.level, stored.level, 0, LEVEL_COUNT - 1));
    m.luck = static_cast<int16_t>(Add(base.luck, ours.luck, stored.luck, INT16_MIN, INT16_MAX));
    m.maxhitpoints = static_cast<int32_t>(
        Add(base.maxhitpoints, ours.maxhitpoints, stored.maxhitpoints, INT32_MIN, INT32_MAX));
    int32_t most_hitpoints = m.maxhitpoints;  // a copy: std::max takes references
    m.hitpoints = static_cast<int32_t>(
        Add(base.hitpoints, ours.hitpoints, stored.hitpoints, 0, std::max(most_hitpoints, 0)));
    m.bet = static_cast<int32_t>(Add(base.bet, ours.bet, stored.bet, 0, INT32_MAX));
    MergeFlags(m, base, ours, stored);
    MergeEquipment(m, base, ours, stored);

    m.alive = MergeAlive(base.alive, ours.alive, stored.alive);
    if (base.month != ours.month || base.day != ours.day || base.year != ours.year) {
        m.month = ours.month;
        m.day = ours.day;
        m.year = ours.year;
    }
    return m;
}
