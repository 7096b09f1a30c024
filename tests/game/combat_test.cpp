// The monster battle: thrown dice and the two blows, rewards and their cap, the monster
// picked for a place and level, and the fight itself on the local screen with the keys
// and the dice forced.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "door/console.h"
#include "door/screen.h"
#include "game/combat/battle.h"
#include "game/core/play.h"
#include "game/store/dice.h"
#include "game/store/globals.h"
#include "game/store/pick.h"
#include "game/store/random.h"
#include "tests/harness/gamedir.h"

namespace {

class CombatTest : public ::testing::Test {
   protected:
    void SetUp() override { ResetGameState(); }
    void TearDown() override { ResetGameState(); }
};

// ---- Dice and blows ----

TEST_F(CombatTest, ThrowsSumTheirDiceAndNothingIsRolledForNoDice) {
    dice::ScriptRolls({2, 5, 0});
    EXPECT_EQ(DiceThrow(3, 6), 7);
    EXPECT_EQ(dice::ScriptedRollsLeft(), 0u);
    // No dice, a negative count or dice of no sides: 0, and no draw is used.
    dice::ScriptRolls({4});
    EXPECT_EQ(DiceThrow(0, 6), 0);
    EXPECT_EQ(DiceThrow(-2, 6), 0);
    EXPECT_EQ(DiceThrow(5, 0), 0);
    EXPECT_EQ(dice::ScriptedRollsLeft(), 1u);
    // A die of one side always shows 0.
    dice::ClearRolls();
    for (int i = 0; i < 20; i++) EXPECT_EQ(DiceThrow(1, 1), 0);
}

struct BlowCase {
    const char* what;
    int16_t weapond, weapons, weaponb;  // the attacker's weapon (a bonus only for the warrior)
    int16_t armourd, armours, armourb;  // the defender's armour (a bonus only for the warrior)
    std::vector<int> rolls;             // attacker's dice, defender's dice, bonus die
    int32_t blow;
};

// Each scripted value must fit the die it is drawn for, so a throw in the wrong order fails.
TEST_F(CombatTest, TheWarriorsBlowOnAMonster) {
    const BlowCase cases[] = {
        {"weapon through armour", 2, 6, 0, 1, 4, 0, {3, 4, 2}, 5},
        {"bonus die added", 1, 10, 8, 1, 3, 0, {9, 2, 7}, 14},
        {"stronger armour leaves the bonus", 1, 6, 4, 2, 10, 0, {1, 9, 5, 3}, 3},
        {"nothing gets through: a miss", 1, 4, 0, 1, 20, 0, {3, 19}, 0},
        {"a bonus of one side adds nothing", 0, 0, 1, 0, 0, 0, {0}, 0},
    };
    for (const BlowCase& c : cases) {
        play warrior{};
        warrior.weapond = c.weapond, warrior.weapons = c.weapons, warrior.weaponb = c.weaponb;
        enemy monster{};
        monster.armourd = c.armourd, monster.armours = c.armours;
        dice::ClearRolls();
        for (int roll : c.rolls) dice::ScriptRolls({roll});
        EXPECT_EQ(PlayerBlow(warrior, monster), c.blow) << c.what;
        EXPECT_EQ(dice::ScriptedRollsLeft(), 0u) << c.what;
    }
}

TEST_F(CombatTest, AMonstersBlowOnTheWarrior) {
    const BlowCase cases[] = {
        {"weapon less armour and its bonus", 2, 8, 0, 1, 6, 4, {7, 7, 5, 3}, 6},
        {"no armour bonus: no die for it", 1, 12, 0, 1, 2, 0, {11, 1}, 10},
        {"strong armour: nothing", 1, 4, 0, 1, 10, 0, {1, 9}, 0},
        {"the bonus alone stops it", 1, 4, 0, 0, 0, 9, {3, 8}, 0},
    };
    for (const BlowCase& c : cases) {
        enemy monster{};
        monster.weapond = c.weapond, monster.weapons = c.weapons;
        play warrior{};
        warrior.armourd = c.armourd, warrior.armours = c.armours, warrior.armourb = c.armourb;
        dice::ClearRolls();
        for (int roll : c.rolls) dice::ScriptRolls({roll});
        EXPECT_EQ(MonsterBlow(monster, warrior), c.blow) << c.what;
        EXPECT_EQ(dice::ScriptedRollsLeft(), 0u) << c.what;
    }
}

TEST_F(CombatTest, RewardsStopAtTheCapAndNeverWrapOrGoBelowNothing) {
    struct {
        uint32_t carried;
        int32_t reward;
        uint32_t total;
        bool capped;
    } const cases[] = {
        {0, 100, 100, false},
        {3999999000u, 5000, TOWN_CEILING, true},
        {3999999000u, 1000, TOWN_CEILING, false},  // exactly the cap is no excess
        {4294967000u, 1000, TOWN_CEILING, true},   // would wrap 32 bits
        {3999999999u, INT32_MAX, TOWN_CEILING, true},
        {100, -500, 100, false},  // a negative reward (a damaged list) gives nothing ...
        {100, -50, 100, false},   // ... and takes nothing
        {TOWN_CEILING, INT32_MIN, TOWN_CEILING, false},
    };
    for (const auto& c : cases) {
        bool capped = !c.capped;
        EXPECT_EQ(RewardTotal(c.carried, c.reward, capped), c.total)
            << c.carried << " + " << c.reward;
        EXPECT_EQ(capped, c.capped) << c.carried << " + " << c.reward;
    }
}

TEST_F(CombatTest, HitPointsFallButNotBelowNothing) {
    EXPECT_EQ(HitPointsAfter(10, 3), 7);
    EXPECT_EQ(HitPointsAfter(3, 10), 0);
    EXPECT_EQ(HitPointsAfter(INT32_MIN, INT32_MAX), 0);
    EXPECT_EQ(HitPointsAfter(INT32_MAX, INT32_MAX), 0);
    EXPECT_EQ(HitPointsAfter(10, -5), 10);  // a spell of negative damage heals nobody
}

// ---- Picking a monster ----

TEST_F(CombatTest, SlotsOfEachPlaceAndLevel) {
    struct {
        Place where;
        int level;
        int base, tries;
        bool fixed;
    } const cases[] = {
        {Place::TUNDRA, 0, 0, 50, false},          {Place::FOREST, 3, 1150, 50, false},
        {Place::DESERT, 19, 2950, 50, false},      {Place::ISLAND, 12, 3600, 50, false},
        {Place::UNDERWORLD, 7, 4000, 1000, false}, {Place::BANK, 5, 4999, 1, true},
        {Place::SCHOOL, 7, 5007, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(PlaceText(c.where));
        MonsterSlots slots;
        ASSERT_TRUE(MonsterSlotsFor(c.where, c.level, slots));
        EXPECT_EQ(slots.base, c.base);
        EXPECT_EQ(slots.tries, c.tries);
        EXPECT_EQ(slots.fixed, c.fixed);
    }
    MonsterSlots slots;
    EXPECT_FALSE(MonsterSlotsFor(Place::TOWN, 0, slots));
    EXPECT_FALSE(MonsterSlotsFor(Place::UNKNOWN, 0, slots));
}

enemy Monster(const char* name) {
    enemy monster{};
    std::strncpy(monster.name, name, sizeof monster.name - 1);
    return monster;
}

TEST_F(CombatTest, TheDrawPassesOverEmptySlotsInAShrinkingRange) {
    std::vector<enemy> slots(50);
    slots[10] = Monster("Wolf");
    slots[30] = Monster("X");  // a name of one character is an empty slot
    // 30 of 50 is empty, 45 of 49 too; 10 of the remaining 48 is the wolf.
    dice::ScriptRolls({30, 45, 10});
    EXPECT_EQ(MonsterDraw(slots), 10);
    EXPECT_EQ(dice::ScriptedRollsLeft(), 0u);

    std::vector<enemy> empty(50);
    empty[49] = Monster("Bat");  // out of reach once the range has shrunk below it
    dice::ScriptRolls({0});
    for (int n = 49; n >= 2; n--) dice::ScriptRolls({n - 1});
    dice::ScriptRolls({0});
    EXPECT_EQ(MonsterDraw(empty), -1);
    EXPECT_EQ(dice::ScriptedRollsLeft(), 0u);
}

// A game directory with a monster list, as the current directory of the test.
class CombatDirTest : public CombatTest {
   protected:
    harness::GameDir dir;
    std::string before;

    void SetUp() override {
        CombatTest::SetUp();
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd)) before = cwd;
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
    }
    void TearDown() override {
        EXPECT_EQ(chdir(before.c_str()), 0);
        CombatTest::TearDown();
    }

    void WriteMonsters(const std::vector<std::pair<int, enemy>>& slots) {
        std::string bytes(static_cast<size_t>(ENEMY_COUNT) * sizeof(enemy), '\0');
        for (const auto& [slot, monster] : slots)
            std::memcpy(&bytes[static_cast<size_t>(slot) * sizeof(enemy)], &monster,
                        sizeof monster);
        dir.write("ENEMY.LST", bytes);
    }
};

TEST_F(CombatDirTest, LookFillsTheRecordForThePlaceAndLevel) {
    WriteMonsters({{1105, Monster("Wolf")}, {4999, Monster("Guard")}});
    DMK.level = 2;
    SetWhere(Place::FOREST);
    enemy monster{};
    dice::ScriptRolls({5});
    look(monster);
    EXPECT_STREQ(monster.name, "Wolf");
    SetWhere(Place::BANK);
    look(monster);
    EXPECT_STREQ(monster.name, "Guard");
    // The school's master is read as it stands, even an empty record.
    SetWhere(Place::SCHOOL);
    look(monster);
    EXPECT_STREQ(monster.name, "");
}

TEST_F(CombatDirTest, LookEndsTheGameWhenNoMonsterCanBeFound) {
    WriteMonsters({{1000, Monster("Wolf")}});  // level 0 of the forest, none at level 1
    DMK.level = 1;
    SetWhere(Place::FOREST);
    enemy monster{};
    EXPECT_EXIT(look(monster), ::testing::ExitedWithCode(3), "");
    EXPECT_NE(dir.read_text("FELLGARD.LOG").find("every slot from 1050 to 1099 is empty"),
              std::string::npos)
        << "the sysop's log says why";
    dir.remove("ENEMY.LST");
    DMK.level = 0;
    EXPECT_EXIT(look(monster), ::testing::ExitedWithCode(3), "");
}

// ---- The battle on the local screen ----

// The text of a screen row, or `width` characters of it from `column`.
std::string Row(int row, int column = 1, int width = UI_COLS) {
    std::string text;
    for (int col = column; col < column + width && col <= UI_COLS; col++)
        text += static_cast<char>(UICellAt(row, col).ch);
    return text;
}

bool ScreenHas(const std::string& text) {
    for (int row = 1; row <= UI_ROWS; row++)
        if (Row(row).find(text) != std::string::npos) return true;
    return false;
}

int BarCells(int row) {
    int cells = 0;
    for (int col = 1; col <= UI_COLS; col++) cells += UICellAt(row, col).ch == 177;
    return cells;
}

class BattleTest : public CombatDirTest {
   protected:
    enemy wolf = Monster("Wolf");

    void SetUp() override {
        CombatDirTest::SetUp();
        Prepare();
    }

    // A fresh game state: the warrior Hero in the forest and a wolf before him.
    void Prepare() {
        ResetGameState();
        wolf = Monster("Wolf");
        std::strcpy(DMK.name, "Hero");
        SetWhere(Place::FOREST);
        DMK.alive = ALIVE_YES;
        DMK.hitpoints = DMK.maxhitpoints = 100;
        DMK.coins = 500;
        DMK.experience = 40;
        DMK.artifact = 2;
        DMK.weapond = 1, DMK.weapons = 10;
        wolf.hitpoint = 50;
        wolf.weapond = 1, wolf.weapons = 20;
        wolf.coins = 7, wolf.experience = 11;
        wolf.effect = 'F';
    }

    int16_t Fight(const std::string& keys, std::initializer_list<int> rolls) {
        for (char key : keys) ConsolePushKey(static_cast<unsigned char>(key));
        dice::ScriptRolls(rolls);
        int16_t result = battle(wolf);
        EXPECT_EQ(dice::ScriptedRollsLeft(), 0u) << "every forced die is used";
        EXPECT_FALSE(ConsoleKeyWaiting()) << "every key is read";
        return result;
    }
};

TEST_F(BattleTest, TheScreenAsTheFightStarts) {
    DMK.hitpoints = 80;
    DMK.flags[FLAG_MAGIC_USES] = 3;
    DMK.fights = 9, DMK.pfight = 4;
    wolf.hitpoint = 9;
    Fight("A ", {9});  // one blow of 9 on 9 hit points: no counter-blow
    EXPECT_EQ(Row(2, 11, 4), "Wolf");
    EXPECT_EQ(Row(3, 11, 1), "F");
    EXPECT_EQ(Row(2, 43, 2), "3 ");
    EXPECT_EQ(Row(3, 43, 2), "2 ");
    EXPECT_EQ(Row(2, 71, 2), "9 ");
    EXPECT_EQ(Row(3, 71, 2), "4 ");
    EXPECT_EQ(Row(5, 19, 5), "80   ");
    EXPECT_EQ(BarCells(7), 40) << "80 of 100 hit points";
    EXPECT_EQ(Row(7, 61, 9), "[A]ttack.");
    EXPECT_EQ(Row(8, 61, 11), "[T]o death.");
    EXPECT_EQ(Row(9, 61, 8), "[M]agic.");
    EXPECT_EQ(Row(10, 61, 6), "[R]un.");
    EXPECT_EQ(UICellAt(9, 62).attr & 0x80, 0) << "a spell of another class: no blink";
}

TEST_F(BattleTest, AVictoryAddsTheRewardAndTheMonsterDoesNotStrikeBack) {
    wolf.hitpoint = 9;
    EXPECT_EQ(Fight("a ", {9}), BATTLE_WON);
    EXPECT_EQ(Row(5, 40, 6), "9     ");
    EXPECT_EQ(Row(13, 22, 5), "0    ");
    EXPECT_EQ(BarCells(11), 0);
    EXPECT_EQ(Row(17, 1, 20), "You have beaten Wolf");
    EXPECT_EQ(Row(18, 1, 38), "You receive 7 coins and 11 experience.");
    EXPECT_EQ(+DMK.coins, 507u);
    EXPECT_EQ(+DMK.experience, 51u);
    EXPECT_EQ(+DMK.hitpoints, 100);
    EXPECT_EQ(DONE, 0);
}

TEST_F(BattleTest, ADamagedNegativeRewardGivesAndShowsNothing) {
    wolf.hitpoint = 9;
    wolf.coins = -7, wolf.experience = -11;
    EXPECT_EQ(Fight("A ", {9}), BATTLE_WON);
    EXPECT_EQ(Row(18, 1, 38), "You receive 0 coins and 0 experience. ");
    EXPECT_EQ(+DMK.coins, 500u);
    EXPECT_EQ(+DMK.experience, 40u);
}

TEST_F(BattleTest, AMissAndACounterBlowThenTheNextCommand) {
    // Missed, the wolf bites for 19; then a blow of 9 and a bite of 0; then the kill.
    wolf.hitpoint = 14;
    EXPECT_EQ(Fight("AAA ", {0, 19, 9, 0, 9}), BATTLE_WON);
    EXPECT_EQ(+DMK.hitpoints, 81);
    EXPECT_EQ(Row(5, 19, 5), "81   ");
    EXPECT_EQ(BarCells(7), 40) << "81 of 100 hit points: 40 cells";
}

TEST_F(BattleTest, AMissIsShownAndACounterBlowOfNothingIsNot) {
    EXPECT_EQ(Fight("AR ", {0, 0, 0}), BATTLE_LOST);
    EXPECT_EQ(Row(5, 40, 6), "Missed");
    EXPECT_EQ(Row(5, 19, 5), "100  ");
    EXPECT_EQ(BarCells(7), 50);
}

TEST_F(BattleTest, TheRunCommandBlinksOnceTheBarIsShort) {
    DMK.hitpoints = 20;
    wolf.hitpoint = 9;
    EXPECT_EQ(Fight("AA ", {0, 2, 9}), BATTLE_WON);
    EXPECT_EQ(BarCells(7), 9) << "18 of 100";
    EXPECT_EQ(Row(10, 61, 6), "[R]un.");
    EXPECT_NE(UICellAt(10, 62).attr & 0x80, 0) << "R blinks";
}

TEST_F(BattleTest, BeatenInAnExchangeOrWhileRunning) {
    struct {
        const char* keys;
        std::initializer_list<int> rolls;
    } const cases[] = {
        {"A ", {0, 19}},
        {"R ", {19}},
    };
    for (const auto& c : cases) {
        Prepare();
        DMK.hitpoints = 10;
        EXPECT_EQ(Fight(c.keys, c.rolls), BATTLE_LOST) << c.keys;
        EXPECT_EQ(+DMK.hitpoints, 0);
        EXPECT_EQ(+DMK.alive, ALIVE_DEAD);
        EXPECT_EQ(+DMK.coins, 0u);
        EXPECT_EQ(+DMK.artifact, 0);
        EXPECT_EQ(+DMK.experience, 40u) << "experience stays";
        EXPECT_EQ(DONE, 1);
        EXPECT_TRUE(ScreenHas("You have been beaten by Wolf!!!")) << c.keys;
        EXPECT_TRUE(ScreenHas("Better luck tomorrow!")) << c.keys;
        EXPECT_NE(dir.read("HAPPEN.DAT").find("Hero has bean killed by Wolf."), std::string::npos);
        dir.remove("HAPPEN.DAT");
    }
}

// A key that is no command strikes no blow, yet the fight is looked at after it as after
// any command: one that began with a side already beaten ends there.
TEST_F(BattleTest, AKeyThatIsNoCommandStillEndsAFightAlreadyDecided) {
    struct {
        const char* what;
        int32_t hitpoints, wolf_hitpoints;
        const char* keys;
        std::initializer_list<int> rolls;
        int16_t result;
    } const cases[] = {
        {"both standing: the key does nothing", 100, 9, "X9A ", {9}, BATTLE_WON},
        {"the wolf already at 0", 100, 0, "X ", {}, BATTLE_WON},
        {"the warrior already at 0", 0, 50, "X ", {}, BATTLE_LOST},
    };
    for (const auto& c : cases) {
        Prepare();
        DMK.hitpoints = c.hitpoints;
        wolf.hitpoint = c.wolf_hitpoints;
        EXPECT_EQ(Fight(c.keys, c.rolls), c.result) << c.what;
        EXPECT_EQ(+DMK.hitpoints, c.hitpoints) << c.what << ": no blow was struck";
        EXPECT_EQ(DONE, c.result == BATTLE_LOST ? 1 : 0) << c.what;
    }
    dir.remove("HAPPEN.DAT");
}

// The parting blow shows the hit points before the bar shrinks, so the cleared cells of
// the bar take the hit points' colour.
TEST_F(BattleTest, RunningShowsTheHitPointsBeforeTheBarShrinks) {
    EXPECT_EQ(Fight("R ", {19}), BATTLE_LOST);
    EXPECT_EQ(Row(5, 19, 5), "81   ");
    EXPECT_EQ(BarCells(7), 40);
    for (int cell = 40; cell <= 50; cell++)
        EXPECT_EQ(UICellAt(7, 4 + cell).attr & 0x0F, 9) << "bar cell " << cell;
}

TEST_F(BattleTest, RunningAwayTakesAPartingBlowEvenOfNothing) {
    EXPECT_EQ(Fight("R ", {0}), BATTLE_LOST);
    EXPECT_EQ(Row(16, 1, 41), "As you turn to run Wolf takes one last lu");
    EXPECT_EQ(Row(17, 1, 26), "and hits you for 0 damage!");
    EXPECT_EQ(+DMK.alive, ALIVE_YES);
    EXPECT_EQ(+DMK.coins, 500u);
    EXPECT_EQ(DONE, 0);
    EXPECT_FALSE(dir.exists("HAPPEN.DAT"));
}

TEST_F(BattleTest, Magic) {
    struct {
        const char* what;
        const char* magic;
        char effect;
        int16_t uses;
        std::initializer_list<int> rolls;  // the counter-blow, if any, then the kill
        int16_t uses_after;
    } const cases[] = {
        {"no spell: told so, no counter", "", 'F', 3, {9}, 3},
        {"no uses left", "Fireball", 'F', 0, {9}, 0},
        {"another class: no cost, counter", "Frost", 'I', 3, {0, 9}, 3},
        {"its class: 30 damage, counter", "Fireball", 'F', 3, {0, 9}, 2},
        {"a spell of '*' works on all", "Word", '*', 1, {0, 9}, 0},
    };
    for (const auto& c : cases) {
        Prepare();
        std::strcpy(DMK.magic, c.magic);
        DMK.effect = c.effect;
        DMK.damage = 30;
        DMK.flags[FLAG_MAGIC_USES] = c.uses;
        wolf.hitpoint = 9 + (c.uses_after < c.uses ? 30 : 0);
        EXPECT_EQ(Fight("MA ", c.rolls), BATTLE_WON) << c.what;
        EXPECT_EQ(+DMK.flags[FLAG_MAGIC_USES], c.uses_after) << c.what;
        EXPECT_EQ(+DMK.hitpoints, 100) << c.what << ": every blow scripted was 0";
    }
}

TEST_F(BattleTest, AKillingSpellGetsNoCounterBlow) {
    std::strcpy(DMK.magic, "Fireball");
    DMK.effect = 'F';
    DMK.damage = 60;
    DMK.flags[FLAG_MAGIC_USES] = 1;
    EXPECT_EQ(Fight("M ", {}), BATTLE_WON);
    EXPECT_NE(UICellAt(9, 62).attr & 0x80, 0) << "a spell of the monster's class blinks";
    EXPECT_EQ(+wolf.hitpoint, 0);
}

TEST_F(BattleTest, TheSchoolsMasterTakesNothing) {
    SetWhere(Place::SCHOOL);
    EXPECT_EQ(Fight("M", {}), BATTLE_SCHOOL_MAGIC);
    EXPECT_EQ(Fight("R", {}), BATTLE_SCHOOL_RUN);
    DMK.hitpoints = 5;
    EXPECT_EQ(Fight("A", {0, 19}), BATTLE_LOST);
    EXPECT_EQ(+DMK.alive, ALIVE_YES);
    EXPECT_EQ(+DMK.coins, 500u);
    EXPECT_EQ(DONE, 0);
}

TEST_F(BattleTest, AKeyStopsToDeathAndActsAsTheNextCommand) {
    wolf.hitpoint = 9;
    // The A waits already, so To death strikes no blow; the A strikes one.
    EXPECT_EQ(Fight("TA ", {9}), BATTLE_WON);
}

TEST_F(BattleTest, TheCoinsStopAtTheCapButTheFullRewardIsShown) {
    DMK.coins = 3999999000u;
    wolf.hitpoint = 1;
    wolf.coins = 5000;
    EXPECT_EQ(Fight("A ", {1}), BATTLE_WON);
    EXPECT_EQ(+DMK.coins, TOWN_CEILING);
    EXPECT_EQ(Row(18, 1, 44), "You are carrying all the coins you can hold.");
    EXPECT_EQ(Row(19, 1, 40), "You receive 5000 coins and 11 experience");
}

}  // namespace
