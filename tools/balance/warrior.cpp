#include "tools/balance/warrior.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "game/combat/battle.h"
#include "game/store/banking.h"
#include "game/store/chance.h"
#include "game/store/fight.h"
#include "game/store/healing.h"
#include "game/store/houses.h"
#include "game/store/lists.h"
#include "game/store/pick.h"
#include "game/store/places.h"
#include "game/store/random.h"
#include "game/store/roster.h"
#include "game/store/upkeep.h"
#include "game/town/church.h"

namespace {

constexpr const char* kOutfitFile = "OUTFIT.LST";
constexpr int kFightsADay = 15;
constexpr int kIslandFromLevel = 11;  // Death Island opens above level 10
constexpr int kLastOnPriceList = 18;  // the regular stock: records 0 to 18
// A fight with no blow landing on either side for this long is given up by running.
constexpr int kLongestFight = 1000;
// An area is left for the rest of a level once this share of its fights ended in a run
// or a death, after enough fights there to tell.
constexpr int kFightsToJudge = 6;
constexpr double kLossesTolerated = 0.10;

std::string TextOf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// The hunting areas a warrior can choose, with what lets him in.
struct Area {
    Place where;
    int needs;  // the equipment that opens it, or -1
    int from_level;
};
constexpr Area kAreas[] = {
    {Place::FOREST, -1, 0},
    {Place::TUNDRA, EQUIP_PARKA, 0},
    {Place::DESERT, EQUIP_WATERSKIN, 0},
    {Place::ISLAND, -1, kIslandFromLevel},
};
constexpr int kAreaCount = static_cast<int>(std::size(kAreas));

enum class Outcome { WON, RAN, DIED };

// One warrior and what he has learnt about the areas at each level.
struct Run {
    const World& world;
    const Renting& renting;
    play w{};
    int house = -1;  // the house type he rents, -1 none
    Life life;
    int day = 0;
    int fought[LEVEL_COUNT][kAreaCount] = {};
    int lost[LEVEL_COUNT][kAreaCount] = {};
};

int Level(const play& w) {
    return ClampIndex(w.level, LEVEL_COUNT);
}

// The mean of one reward over a block of monsters: the experience is what the warrior
// hunts for, the coins what a day of hunting brings him.
// (The reward is read through a function: the record is packed, and its fields are read
// by name, never through a pointer that assumes their alignment.)
double BlockMean(const World& world, Place where, int level, int32_t (*reward)(const enemy&)) {
    MonsterSlots slots;
    if (!MonsterSlotsFor(where, level, slots)) return 0;
    double sum = 0;
    int count = 0;
    for (int s = slots.base; s < slots.base + slots.tries; s++) {
        const enemy& m = world.monsters[static_cast<size_t>(s)];
        if (!MonsterInSlot(m)) continue;
        sum += reward(m);
        count++;
    }
    return count == 0 ? 0 : sum / count;
}

bool AreaOpen(const Run& run, int a) {
    const Area& area = kAreas[a];
    if (run.w.level < area.from_level) return false;
    if (area.needs >= 0 && run.w.equipment[area.needs] == 0) return false;
    int level = Level(run.w);
    int fought = run.fought[level][a];
    return fought < kFightsToJudge || run.lost[level][a] <= kLossesTolerated * fought;
}

// The best paying area that is open to him and where he mostly wins.
int ChooseArea(const Run& run) {
    int best = 0;
    double best_pay = -1;
    for (int a = 0; a < kAreaCount; a++) {
        if (!AreaOpen(run, a)) continue;
        double pay = BlockMean(run.world, kAreas[a].where, Level(run.w),
                               [](const enemy& m) { return m.experience; });
        if (pay > best_pay) best = a, best_pay = pay;
    }
    return best;
}

// The monster the place gives, drawn as the hunt draws it.
enemy Meet(const Run& run, Place where) {
    MonsterSlots slots;
    MonsterSlotsFor(where, run.w.level, slots);
    std::span<const enemy> block(run.world.monsters.data() + slots.base,
                                 static_cast<size_t>(slots.tries));
    int pick = slots.fixed ? 0 : MonsterDraw(block);
    if (pick < 0) {
        std::fprintf(stderr, "balance: every slot of %s at level %d is empty\n", PlaceText(where),
                     run.w.level);
        std::exit(3);
    }
    return block[static_cast<size_t>(pick)];
}

// Attacks, and runs when badly hurt while the monster is still strong.
Outcome Fight(play& w, enemy m) {
    const int32_t monster_full = m.hitpoint;
    for (int exchange = 0;; exchange++) {
        bool hurt = static_cast<int64_t>(w.hitpoints) * 4 < w.maxhitpoints;
        bool strong = static_cast<int64_t>(m.hitpoint) * 2 > monster_full;
        if ((hurt && strong) || exchange == kLongestFight) {
            PartingBlow(w, m);
            if (w.hitpoints >= 1) return Outcome::RAN;
            LoseCarried(w);
            return Outcome::DIED;
        }
        ExchangeBlows(w, m);
        if (w.hitpoints < 1) {
            LoseCarried(w);
            return Outcome::DIED;
        }
        if (m.hitpoint < 1) {
            TakeReward(w, m);
            return Outcome::WON;
        }
    }
}

// The trial at the school: healed first, then a fight to the end with the master.
void Trial(Run& run) {
    play& w = run.w;
    w.hitpoints = w.maxhitpoints;
    enemy master = Meet(run, Place::SCHOOL);
    for (int exchange = 0; exchange < kLongestFight; exchange++) {
        ExchangeBlows(w, master);
        if (master.hitpoint < 1) {
            TakeReward(w, master);
            GainLevel(w, run.world.school);
            run.life.day_reached[Level(w)] = run.day;
            return;
        }
        if (w.hitpoints < 1) break;
    }
    FailTrial(w, w.hitpoints < 1 ? BATTLE_LOST : BATTLE_SCHOOL_RUN);
}

// The names of both lists, read the same way.
const char* ItemName(const WEAPON& item) {
    return item.weapon;
}
const char* ItemName(const ARMOUR& item) {
    return item.armour;
}

// The shop's item the warrior carries: the last record of its name, as the keeper finds it.
template <typename Item>
int Carried(const Item (&list)[WEAPON_COUNT], const char* name) {
    int found = -1;
    for (int r = 0; r < WEAPON_COUNT; r++)
        if (std::strcmp(ItemName(list[r]), name) == 0) found = r;
    return found;
}

// The best item of the price list that the coins on hand pay for, with the old item
// traded in, leaving `reserve`; -1 when none is better than what he carries.
template <typename Item>
int BestAffordable(const Item (&list)[WEAPON_COUNT], const char* carried, uint32_t coins,
                   int64_t reserve, int64_t& price) {
    int now = Carried(list, carried);
    int64_t offer = now < 0 ? 0 : TradeInValue(list[now].cost);
    for (int r = kLastOnPriceList; r > now; r--) {
        if (std::strlen(ItemName(list[r])) < 2) continue;
        price = list[r].cost - offer;
        if (CanPay(coins, list[r].cost) && static_cast<int64_t>(coins) - price >= reserve) return r;
    }
    return -1;
}

void BuyGear(Run& run, int64_t reserve) {
    play& w = run.w;
    int64_t price = 0;
    int r = BestAffordable(run.world.weapons, w.weapon, w.coins, reserve, price);
    if (r >= 0) {
        const WEAPON& item = run.world.weapons[r];
        w.coins = PurseAfter(w.coins, -price);
        CopyText(w.weapon, sizeof w.weapon, item.weapon);
        w.weapond = item.weapond, w.weapons = item.weapons, w.weaponb = item.weaponb;
    }
    r = BestAffordable(run.world.armour, w.armour, w.coins, reserve, price);
    if (r >= 0) {
        const ARMOUR& item = run.world.armour[r];
        w.coins = PurseAfter(w.coins, -price);
        CopyText(w.armour, sizeof w.armour, item.armour);
        w.armourd = item.armourd, w.armours = item.armours, w.armourb = item.armourb;
    }
}

// The parka and the canteen, each bought once, when the coins pay and leave `reserve`.
void BuyOutfit(Run& run, int64_t reserve) {
    play& w = run.w;
    OutfitPrices prices = OutfitPricesFor(run.world.outfit, w.level);
    for (int s : {EQUIP_PARKA, EQUIP_WATERSKIN}) {
        if (w.equipment[s] != 0) continue;
        int64_t price = prices[static_cast<size_t>(s)];
        if (!OutfitPayable(w.coins, price, 1) || static_cast<int64_t>(w.coins) - price < reserve)
            continue;
        w.coins = PurseAfter(w.coins, -price);
        w.equipment[s] = CountAfter(w.equipment[s], 1);
    }
}

// The coins a day of fights in the area he hunts brings on average.
double DayIncome(const Run& run) {
    int a = ChooseArea(run);
    return kFightsADay * BlockMean(run.world, kAreas[a].where, Level(run.w),
                                   [](const enemy& m) { return m.coins; });
}

// A type the housing authority shows: an empty slot's name begins with a blank.
bool Rentable(const H& type) {
    return type.type[0] != '\0' && !std::isspace(static_cast<unsigned char>(type.type[0])) &&
           type.rent > 0;
}

// The dearest house type whose day's rent stays within his share of a day's coins; -1
// when even the cheapest asks more.
int SensibleHouse(const Run& run) {
    double most = run.renting.share * DayIncome(run);
    int best = -1;
    for (int t = 0; t < HOUSE_TYPE_COUNT; t++) {
        const H& type = run.world.houses[t];
        if (!Rentable(type) || static_cast<double>(RentADay(run.w.level, type.rent)) > most)
            continue;
        if (best < 0 || type.rent > run.world.houses[best].rent) best = t;
    }
    return best;
}

// Sets aside from the coins on hand what the night's rent needs (the upkeep forecloses on
// a balance not above it), as far as they reach: those coins go back into the bank unspent.
void KeepRent(play& w, bool has_house, int64_t& kept) {
    int64_t needed = has_house ? DailyRent(w) + 1 : 0;
    int64_t more = std::min<int64_t>(w.coins, std::max<int64_t>(0, needed - kept));
    w.coins = PurseAfter(w.coins, -more);
    kept += more;
}

// Moves into a dearer house once one has become sensible and the deposit, paid from the
// coins on hand, still leaves `reserve` and the new house's first night.
void RentHouse(Run& run, int64_t reserve) {
    play& w = run.w;
    int t = SensibleHouse(run);
    if (t < 0) return;
    const H& type = run.world.houses[t];
    if (run.house >= 0 && type.rent <= run.world.houses[run.house].rent) return;
    int64_t deposit = RentDeposit(w.level, type.rent);
    if (static_cast<int64_t>(w.coins) - deposit < reserve + RentADay(w.level, type.rent) + 1)
        return;
    w.coins = PurseAfter(w.coins, -deposit);
    w.flags[FLAG_RENT] = type.rent;
    run.house = t;
    run.life.rentals++;
}

// Back in town between hunts: the coins out of the bank, the school when he is ready,
// the healers when he is down to half his hit points, the shops, the church for his
// artifacts, and every coin left into the bank. A renter spends nothing that the night's
// rent needs, and after the shops moves into a better house when one has become sensible.
void Errands(Run& run) {
    play& w = run.w;
    int64_t kept = 0;
    Withdraw(w, 1);
    while (w.level < TOP_LEVEL && w.alive == ALIVE_YES && ReadyForTrial(w)) Trial(run);
    KeepRent(w, run.house >= 0, kept);
    int32_t price = HealPrice(TOWN_HEALER, w.level);
    if (static_cast<int64_t>(w.hitpoints) * 2 < w.maxhitpoints) Heal(w, price);
    int64_t full_heal = static_cast<int64_t>(price) * w.maxhitpoints;
    BuyOutfit(run, full_heal);
    BuyGear(run, full_heal);
    if (run.renting.share > 0) {
        RentHouse(run, full_heal);
        KeepRent(w, run.house >= 0, kept);
    }
    while (w.artifact > 0) Bless(w, w.weaponb <= w.armourb ? WEAPON_BLESSING : ARMOUR_BLESSING);
    w.coins = PurseAfter(w.coins, kept);
    Deposit(w, 1);
}

// A new day: the night's upkeep as the town runs it (the bank's interest, the rent and
// a foreclosure when the balance does not cover it), then the day's allowances back.
void NewDay(Run& run) {
    play& w = run.w;
    if (run.day > 0) {
        bool has_house = run.house >= 0;
        int64_t rent = has_house ? DailyRent(w) : 0;
        if (UpkeepResident(w, has_house).foreclosed) {
            run.house = -1;
            w.flags[FLAG_RENT] = 0;
            run.life.foreclosures++;
        } else {
            run.life.rent_paid[static_cast<size_t>(Level(w))] += rent;
        }
    }
    run.day++;
    w.alive = ALIVE_YES;
    w.hitpoints = w.maxhitpoints;
    w.fights = kFightsADay;
}

// One hunt: a chance encounter may take the fight's place; else a fight is spent on the
// area's monster. False when the warrior died.
bool Hunt(Run& run) {
    play& w = run.w;
    int a = ChooseArea(run);
    switch (DrawHuntChance(w.luck)) {
        case HuntChance::ARTIFACT:
            w.artifact = Raised16(w.artifact, 1);
            return true;
        case HuntChance::DRUID:  // he bows, and takes what the druid gives
            DruidGift(w);
            return true;
        case HuntChance::JEWEL:  // he leaves the Jewel alone
            return true;
        case HuntChance::POUCH:  // without luck a pouch holds nothing, and the fight follows
        case HuntChance::HINT:
        case HuntChance::NOTHING:
            break;
    }
    w.fights--;
    CopyText(w.where, sizeof w.where, PlaceText(kAreas[a].where));
    int level = Level(w);
    uint32_t coins_before = w.coins;
    Outcome outcome = Fight(w, Meet(run, kAreas[a].where));
    if (outcome == Outcome::WON)
        run.life.coins_won[static_cast<size_t>(level)] += w.coins - coins_before;
    run.fought[level][a]++;
    if (outcome != Outcome::WON) run.lost[level][a]++;
    return outcome != Outcome::DIED;
}

}  // namespace

World LoadWorld() {
    World world;
    world.monsters = EnemyBlock(0, ENEMY_COUNT);
    WeaponList(world.weapons);
    ArmourList(world.armour);
    world.school = SchoolParse(TextOf(ListLines(SCHOOL_FILE)));
    world.outfit = OutfitBasePrices(TextOf(ListLines(kOutfitFile)));
    HouseList(world.houses);
    return world;
}

Life PlayLife(const World& world, const Renting& renting, unsigned seed, int days) {
    dice::RandomSeed(seed);
    Run run{world, renting, {}, -1, {}, 0, {}, {}};
    NewWarrior(run.w, 0, "balance", "Balance", "Balance");
    while (run.day < days && run.w.level < TOP_LEVEL) {
        NewDay(run);
        int level = Level(run.w);
        run.life.days_at[level]++;
        run.life.days++;
        Errands(run);
        bool alive = true;
        while (alive && run.w.fights > 0 && run.w.level < TOP_LEVEL) {
            alive = Hunt(run);
            if (alive) Errands(run);
        }
        if (run.house >= 0)
            run.life.house_days[static_cast<size_t>(level)][static_cast<size_t>(run.house)]++;
        if (!alive) {
            run.life.deaths++;
            run.life.deaths_at[level]++;
        }
    }
    return run.life;
}
