// A new warrior's first day, played by a remote caller through the real dmk2 on the
// default world: he is created, hunts in the forest (a win, a wound, a run, a spell),
// heals, wins two trials, buys a spell, a weapon and an armour with trade-ins and a parka,
// enters the tundra, banks and sends coins to another resident, whose mailbox tells him.
// His record on disk is checked after every step.
//
// The dice run from a fixed seed, but the test does not lean on where they fall: a hunt
// is followed through whatever it leads to (a hint, a find, the druid, the fight), and
// every number checked on disk is one the game showed or one of the test's own monsters.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "game/store/records.h"
#include "tests/game/steps.h"
#include "tests/harness/gamedir.h"
#include "tests/harness/session.h"

namespace {

using harness::GameDir;
using harness::Session;

constexpr int kNewcomer = 5;   // after the initializer's five residents
constexpr int kRecipient = 1;  // Quint, one of them
constexpr const char* kTownMenu = "Cobbled streets";
constexpr const char* kGateMenu = "Three roads lead into the wilds.";
constexpr const char* kBattlePrompt = "Your command Tamsin ? ";
constexpr const char* kAreaFooter = "Area fights : ";
constexpr const char* kSchoolMenu = "[Q]uestion Master.";
constexpr const char* kBankMenu = "ransfer coins.";  // after the key letter's colours

constexpr int32_t kBounty = 1000;  // coins of every forest monster below
constexpr int32_t kLessons = 250;  // and its experience

enemy Monster(const char* name, char effect, int32_t hitpoint, int16_t dice, int16_t sides) {
    enemy monster{};
    std::strcpy(monster.name, name);
    std::strcpy(monster.weapon, "Claws");
    monster.effect = effect;
    monster.hitpoint = hitpoint;
    monster.weapond = dice, monster.weapons = sides;
    monster.coins = kBounty, monster.experience = kLessons;
    return monster;
}

// The default world from the initializer, with the forest of levels 0 to 2 and the first
// two masters of the school made the test's own: imps that bite a little at levels 0 and
// 1, a toothless troll of the spell's class at level 2, masters that cannot strike back.
struct NewTown {
    GameDir dir;

    NewTown() {
        EXPECT_TRUE(harness::MakeDefaultTown(dir));
        std::string enemies = dir.read("ENEMY.LST");
        auto place = [&](int slot, const enemy& monster) {
            std::memcpy(&enemies[static_cast<size_t>(slot) * sizeof monster], &monster,
                        sizeof monster);
        };
        for (int slot = 0; slot < ENEMY_SLOTS; slot++) {
            place(1000 + slot, Monster("Bog Imp", 'F', 4, 1, 4));
            place(1050 + slot, Monster("Bog Imp", 'F', 4, 1, 4));
            place(1100 + slot, Monster("Marsh Troll", 'F', 10, 0, 0));
        }
        enemy master = Monster("Old Garrick", 'A', 1, 0, 0);
        master.coins = master.experience = 0;
        place(ENEMY_TRAINER, master);
        place(ENEMY_TRAINER + 1, master);
        dir.write("ENEMY.LST", enemies);
    }

    std::unique_ptr<Session> call() {
        harness::Options options = Dmk2Options(dir);
        options.seed = 2024;
        return std::make_unique<Session>(dir, options);
    }

    play stored(int record = kNewcomer) const {
        play p{};
        std::string roster = dir.read("PEOPLE.DAT");
        if (roster.size() >= (record + 1) * sizeof p)
            std::memcpy(&p, roster.data() + record * sizeof p, sizeof p);
        return p;
    }
};

// What the caller received after `mark` (an earlier size of raw()).
bool SentSince(const Session& door, size_t mark, const char* text) {
    return door.raw().find(text, mark) != std::string::npos;
}

// Types `keys` and waits until `text` arrives after them, as one piece of the line (a
// menu item's key letter comes in colours of its own, so look for the rest of it).
testing::AssertionResult TypeAndAwait(Session& door, const char* keys, const char* text) {
    size_t mark = door.raw().size();
    door.type(keys);
    return door.wait_until([&] { return SentSince(door, mark, text); }, text);
}

// The number the caller was last sent right after `label`, or -1.
long NumberAfter(const Session& door, const std::string& label) {
    size_t at = door.raw().rfind(label);
    if (at == std::string::npos) return -1;
    return std::atol(door.raw().c_str() + at + label.size());
}

// The number the caller's screen shows right after `label`, or -1.
long ShownNumber(const Session& door, const std::string& label) {
    for (int row = 1; row <= door.screen().rows(); row++) {
        std::string line = door.screen().row(row);
        size_t at = line.find(label);
        if (at != std::string::npos) return std::atol(line.c_str() + at + label.size());
    }
    return -1;
}

// One hunt in the area he stands in, followed through whatever it leads to: a hint, a
// find or the druid (he bows) before or in place of a fight. A fight gets `command`; a
// spell that leaves the monster standing is followed by To death. Returns whether a
// monster was fought, and fails the test if the warrior dies.
bool Hunt(Session& door, const char* command) {
    size_t mark = door.raw().size();
    door.type("H");
    for (;;) {
        bool seen = door.wait_until(
            [&] {
                return SentSince(door, mark, kBattlePrompt) ||
                       SentSince(door, mark, "<move along>") || SentSince(door, mark, "[Y/N]?") ||
                       SentSince(door, mark, kAreaFooter);
            },
            "what the hunt led to");
        EXPECT_TRUE(seen) << door.describe();
        if (!seen) return false;
        if (SentSince(door, mark, kBattlePrompt)) break;
        if (SentSince(door, mark, kAreaFooter)) return false;  // a find took the fight's place
        EXPECT_FALSE(SentSince(door, mark, "too tired")) << door.describe();
        // He bows to the druid, and leaves the Jewel alone.
        const char* answer = " ";
        if (SentSince(door, mark, "Do you bow [Y/N]?")) answer = "Y";
        if (SentSince(door, mark, "the jewel [Y/N]?")) answer = "N";
        mark = door.raw().size();
        door.type(answer);
    }
    mark = door.raw().size();
    door.type(command);
    bool ended = door.wait_until(
        [&] {
            return SentSince(door, mark, "<move along>") || SentSince(door, mark, kBattlePrompt);
        },
        "the fight's end");
    EXPECT_TRUE(ended) << door.describe();
    if (SentSince(door, mark, kBattlePrompt) && !SentSince(door, mark, "<move along>")) {
        EXPECT_TRUE(TypeAndAwait(door, "T", "<move along>"));
    }
    EXPECT_FALSE(SentSince(door, mark, "Better luck tomorrow!")) << door.describe();
    // The area's next pass writes the record before its menu is drawn.
    EXPECT_TRUE(TypeAndAwait(door, " ", kAreaFooter)) << door.describe();
    return true;
}

// Hunts with `command` until a monster has been fought.
void FightOnce(Session& door, const char* command) {
    for (int hunt = 0; hunt < 5; hunt++)
        if (Hunt(door, command)) return;
    ADD_FAILURE() << "five hunts without a monster";
}

// The area healer mends him when he is below `least` hit points.
void HealBelow(Session& door, const NewTown& town, int32_t least) {
    if (town.stored().hitpoints >= least) return;
    ASSERT_TRUE(TypeAndAwait(door, "V", "Hit points cost")) << door.describe();
    ASSERT_TRUE(TypeAndAwait(door, "H", "<move along>")) << door.describe();
    ASSERT_TRUE(TypeAndAwait(door, " R", kAreaFooter)) << door.describe();
}

// From the town menu into the forest.
#define TO_FOREST(door)                                                         \
    do {                                                                        \
        STEP(door, kTownMenu, "G");                                             \
        ASSERT_TRUE(TypeAndAwait(door, "E", kAreaFooter)) << (door).describe(); \
    } while (0)
// From the forest back to the town menu.
#define TO_TOWN(door) ASSERT_TRUE(TypeAndAwait(door, "RR", kTownMenu)) << (door).describe()

// A trial at the school against a master who cannot strike back: won, a level gained.
// The experience the next level asks, as the new stats show it, goes into `next`.
#define TRIAL(door, next)                                                                  \
    do {                                                                                   \
        STEP(door, kTownMenu, "S");                                                        \
        STEP(door, kSchoolMenu, "A");                                                      \
        STEP(door, "Your command Tamsin ?", "T");                                          \
        STEP(door, "You receive 0 coins and 0 experience.", " ");                          \
        ASSERT_TRUE((door).wait_for("Experience for next level...")) << (door).describe(); \
        EXPECT_TRUE((door).screen().contains("You have beaten your trainer!!!"));          \
        next = ShownNumber(door, "Experience for next level...");                          \
        ASSERT_TRUE(TypeAndAwait(door, " ", kTownMenu)) << (door).describe();              \
    } while (0)

TEST(PeasantScenario, ANewWarriorReachesLevelTwoOnHisFirstDay) {
    NewTown town;
    auto door = town.call();
    STEP(*door, "<move along>", " ");
    STEP(*door, "[Q]uit back to BBS.", "E");
    STEP(*door, "What would you like to be called ->", "Tamsin\r");
    STEP(*door, "You want to be known as", "Y");
    STEP(*door, "Good hunting.", " ");
    STEP(*door, "Fellgard happenings", " ");
    ASSERT_TRUE(door->wait_for(kTownMenu)) << door->describe();
    play tamsin = town.stored();
    ASSERT_STREQ(tamsin.name, "Tamsin");
    EXPECT_EQ(+tamsin.level, 0);
    EXPECT_EQ(+tamsin.fights, 15);
    EXPECT_EQ(+tamsin.hitpoints, +tamsin.maxhitpoints);
    const play newcomer = tamsin;
    play before = tamsin;

    // A win in the forest: one area fight, the imp's coins and experience.
    TO_FOREST(*door);
    FightOnce(*door, "T");
    play after = town.stored();
    EXPECT_LT(+after.fights, +newcomer.fights);
    EXPECT_GE(+after.coins, newcomer.coins + kBounty);
    EXPECT_GE(+after.experience, newcomer.experience + kLessons);
    EXPECT_STREQ(after.where, "BlackWater Forest");

    // He fights on until an imp has drawn blood.
    for (int hunt = 0; hunt < 8 && town.stored().hitpoints == town.stored().maxhitpoints; hunt++)
        Hunt(*door, "T");
    tamsin = town.stored();
    ASSERT_LT(+tamsin.hitpoints, +tamsin.maxhitpoints) << "eight fights without a wound";
    EXPECT_GT(+tamsin.hitpoints, 0);

    // A run: one fight spent, nothing won, the parting blow shown and taken.
    HealBelow(*door, town, 5);
    before = town.stored();
    FightOnce(*door, "R");
    after = town.stored();
    long parting = NumberAfter(*door, "and hits you for ");
    EXPECT_EQ(+after.fights, before.fights - 1);
    EXPECT_EQ(+after.experience, +before.experience);
    EXPECT_EQ(+after.coins, +before.coins);
    ASSERT_GE(parting, 0);
    EXPECT_EQ(+after.hitpoints, before.hitpoints - parting);

    // The area healer: the points shown, at the price shown.
    before = town.stored();
    if (before.hitpoints == before.maxhitpoints) {
        FightOnce(*door, "R");  // a run that missed him: another one
        before = town.stored();
    }
    ASSERT_LT(+before.hitpoints, +before.maxhitpoints);
    ASSERT_TRUE(TypeAndAwait(*door, "V", "to heal.")) << door->describe();
    long price = NumberAfter(*door, "Hit points cost ");
    ASSERT_TRUE(TypeAndAwait(*door, "H", "<move along>")) << door->describe();
    long healed = NumberAfter(*door, "You are healed for ");
    EXPECT_EQ(healed, before.maxhitpoints - before.hitpoints);
    ASSERT_TRUE(TypeAndAwait(*door, " R", kAreaFooter)) << door->describe();
    after = town.stored();
    EXPECT_EQ(+after.hitpoints, +after.maxhitpoints);
    EXPECT_EQ(+after.coins, before.coins - static_cast<uint32_t>(price * healed));
    EXPECT_STREQ(after.where, "BlackWater Forest");

    // The first trial: level 1.
    ASSERT_GE(+after.experience, +after.nextlevel);
    TO_TOWN(*door);
    long next = -1;
    TRIAL(*door, next);
    after = town.stored();
    EXPECT_EQ(+after.level, 1);
    EXPECT_EQ(+after.nextlevel, static_cast<uint32_t>(next));
    EXPECT_EQ(+after.maxhitpoints, newcomer.maxhitpoints + 10);

    // Back to the forest until the second trial is in reach, and level 2.
    TO_FOREST(*door);
    for (int hunt = 0; hunt < 8 && town.stored().experience < after.nextlevel; hunt++) {
        HealBelow(*door, town, 8);
        Hunt(*door, "T");
    }
    ASSERT_GE(+town.stored().experience, +after.nextlevel);
    TO_TOWN(*door);
    TRIAL(*door, next);
    after = town.stored();
    EXPECT_EQ(+after.level, 2);
    EXPECT_EQ(+after.nextlevel, static_cast<uint32_t>(next));

    // A spell of the troll's class at the magician's.
    before = after;
    STEP(*door, kTownMenu, "W");
    STEP(*door, "Gulls, tar", "M");
    STEP(*door, "[P]urchase a magic.", "P");
    STEP(*door, "which magic ?", "1\r");
    STEP(*door, "magic (A-Z)?", "F");
    ASSERT_TRUE(door->wait_for("Ya' still want the")) << door->describe();
    long spell_price = NumberAfter(*door, "That'll be ");
    ASSERT_TRUE(TypeAndAwait(*door, "Y", "<move along>")) << door->describe();
    ASSERT_TRUE(TypeAndAwait(*door, " ", "urchase a magic.")) << door->describe();
    after = town.stored();
    EXPECT_EQ(+after.coins, before.coins - static_cast<uint32_t>(spell_price));
    EXPECT_EQ(+after.effect, 'F');
    EXPECT_EQ(+after.flags[FLAG_MAGIC_USES], before.flags[FLAG_MAGIC_USES] + 1);
    EXPECT_GT(+after.damage, 0);

    // The spell in the forest: the troll falls to it, and the cast is spent.
    before = after;
    ASSERT_TRUE(TypeAndAwait(*door, "RR", kTownMenu)) << door->describe();
    TO_FOREST(*door);
    FightOnce(*door, "M");
    after = town.stored();
    EXPECT_TRUE(SentSince(*door, 0, "You have beaten Marsh Troll!!!"));
    EXPECT_EQ(+after.flags[FLAG_MAGIC_USES], before.flags[FLAG_MAGIC_USES] - 1);
    EXPECT_GE(+after.coins, before.coins + kBounty);
    TO_TOWN(*door);

    // A weapon and an armour, each with the old one traded in.
    struct Purchase {
        const char* shop;
        const char* number;
        const char* old;
    } purchases[] = {{"W", "1\r", "Stick"}, {"A", "1\r", "Cloth"}};
    STEP(*door, kTownMenu, "W");
    for (const Purchase& buy : purchases) {
        SCOPED_TRACE(buy.old);
        before = town.stored();
        STEP(*door, "Gulls, tar", buy.shop);
        STEP(*door, "Coins= ", "P");
        STEP(*door, "coins, which", buy.number);
        ASSERT_TRUE(door->wait_for("Ya' still want the")) << door->describe();
        long cost = NumberAfter(*door, " will be ");
        long offer = NumberAfter(*door, "And I'll give you ");
        ASSERT_GT(cost, 0);
        EXPECT_TRUE(door->screen().contains(std::string("for your ") + buy.old + "."));
        ASSERT_TRUE(TypeAndAwait(*door, "Y", "<move along>")) << door->describe();
        ASSERT_TRUE(TypeAndAwait(*door, " ", "Coins= ")) << door->describe();
        after = town.stored();
        EXPECT_EQ(+after.coins, before.coins - static_cast<uint32_t>(cost - offer));
        door->type("R");
    }
    EXPECT_STRNE(after.weapon, "Stick");
    EXPECT_STRNE(after.armour, "Cloth");

    // A parka, and the tundra opens.
    before = after;
    STEP(*door, "Gulls, tar", "O");
    STEP(*door, "Coins= ", "P");
    STEP(*door, "whatcha be needin ?", "3\r");
    STEP(*door, "And how many Parka's you be wantin ?", "1\r");
    ASSERT_TRUE(door->wait_for("Ya want 'em ?")) << door->describe();
    long parka = NumberAfter(*door, "That'll be... ");
    ASSERT_TRUE(TypeAndAwait(*door, "Y", "<move along>")) << door->describe();
    ASSERT_TRUE(TypeAndAwait(*door, " ", "Coins= ")) << door->describe();
    after = town.stored();
    EXPECT_EQ(+after.equipment[EQUIP_PARKA], 1);
    EXPECT_EQ(+after.coins, before.coins - static_cast<uint32_t>(parka));
    ASSERT_TRUE(TypeAndAwait(*door, "RR", kTownMenu)) << door->describe();
    STEP(*door, kTownMenu, "G");
    ASSERT_TRUE(TypeAndAwait(*door, "N", "unt in tundra.")) << door->describe();
    EXPECT_STREQ(town.stored().where, "IceWind Tundra");
    TO_TOWN(*door);

    // The bank: all his coins in, a hundred out, fifty to Quint.
    before = town.stored();
    const play quint = town.stored(kRecipient);
    STEP(*door, kTownMenu, "B");
    STEP(*door, kBankMenu, "D");
    STEP(*door, "how much do you want to deposit (1=All) ?", "1\r");
    ASSERT_TRUE(TypeAndAwait(*door, " ", kBankMenu)) << door->describe();
    after = town.stored();
    EXPECT_EQ(+after.coins, 0u);
    EXPECT_EQ(+after.coinbank, before.coinbank + before.coins);
    ASSERT_TRUE(TypeAndAwait(*door, "W", "how much do you want to withdraw (1=ALL) ?"));
    ASSERT_TRUE(TypeAndAwait(*door, "100\r", "<move along>")) << door->describe();
    ASSERT_TRUE(TypeAndAwait(*door, " ", kBankMenu)) << door->describe();
    before = after;
    after = town.stored();
    EXPECT_EQ(+after.coins, 100u);
    EXPECT_EQ(+after.coinbank, before.coinbank - 100);
    STEP(*door, kBankMenu, "T");
    STEP(*door, "how much do you want to transfer (1=ALL) ?", "50\r");
    STEP(*door, "And to whom do you wish to transfer it to ?", "quint\r");
    STEP(*door, "You want to tranfer 50 coins to Quint ?", "y");
    ASSERT_TRUE(door->wait_for("Tamsin, 50 coins have been transfered to Quint."))
        << door->describe();
    ASSERT_TRUE(TypeAndAwait(*door, " ", kBankMenu)) << door->describe();
    before = after;
    after = town.stored();
    EXPECT_EQ(+after.coinbank, before.coinbank - 50);
    EXPECT_EQ(+town.stored(kRecipient).coinbank, quint.coinbank + 50);
    EXPECT_EQ(+town.stored(kRecipient).day, +quint.day) << "a gift is no play of Quint's";
    EXPECT_NE(town.dir.read("M1.DAT").find("Tamsin has sent you 50 coins!"), std::string::npos);

    ASSERT_TRUE(TypeAndAwait(*door, "R", kTownMenu)) << door->describe();
    STEP(*door, kTownMenu, "Q");
    STEP(*door, "what is your decision? (Y/N)", "Y");
    STEP(*door, "you alone control your destiny!", " ");
    EXPECT_EQ(door->wait_exit(), 0) << door->describe();
    play last = town.stored();
    EXPECT_EQ(+last.level, 2);
    EXPECT_EQ(+last.coinbank, +after.coinbank);
    EXPECT_EQ(+last.alive, ALIVE_YES);
}

}  // namespace
