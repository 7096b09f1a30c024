// One monster battle on a real line: the battle screen on BATTLE.DSP as a caller's
// terminal shows it, the commands typed, and the warrior and the news as the fight left
// them.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "game/store/records.h"
#include "game/store/roster.h"
#include "tests/game/steps.h"
#include "tests/harness/gamedir.h"
#include "tests/harness/session.h"

namespace {

using harness::GameDir;
using harness::Session;

// A forest whose level-0 slots all hold the same monster, the default world's battle
// screen and one warrior, Hero, in record 0.
struct Forest {
    GameDir dir;
    enemy monster{};
    play hero{};

    // The wolf has 30 hit points and gives 9 coins and 13 experience. The hero has 40 hit points,
    // two six-sided weapon dice and 100 coins. These are the numbers the tests read back from the
    // screen and the saved record.
    Forest() {
        std::strcpy(monster.name, "Wolf");
        std::strcpy(monster.weapon, "Fangs");
        monster.effect = 'F';
        monster.hitpoint = 30;
        monster.coins = 9, monster.experience = 13;
        NewWarrior(hero, 0, "Test Caller", "Hero", "Lantern Hill");
        hero.hitpoints = hero.maxhitpoints = 40;
        hero.weapond = 2, hero.weapons = 6;
        hero.coins = 100;
        hero.effect = 'F';  // a spell of the wolf's class, were he to own one
        // BATTLE.DSP is copied byte for byte from the build's world directory, so the battle
        // screen is the one a caller gets.
        std::ifstream screen(FELLGARD_BUILD_DIR "/world/BATTLE.DSP", std::ios::binary);
        dir.write("BATTLE.DSP", std::string(std::istreambuf_iterator<char>(screen), {}));
    }

    // The files are written here rather than in the constructor, so a test can change `monster` or
    // `hero` between building the Forest and calling fight.
    std::unique_ptr<Session> fight() {
        // All ENEMY_COUNT records start zeroed and slots 1000–1049 get the wolf. By combat_test's
        // slot table the forest's level 1 starts at 1050, so this is the whole level-0 range and
        // any draw finds the wolf.
        std::string enemies(static_cast<size_t>(ENEMY_COUNT) * sizeof(enemy), '\0');
        for (int slot = 1000; slot < 1050; slot++)
            std::memcpy(&enemies[static_cast<size_t>(slot) * sizeof(enemy)], &monster,
                        sizeof monster);
        dir.write("ENEMY.LST", enemies);
        dir.write("PEOPLE.DAT", &hero, sizeof hero);
        dir.write_door_sys();
        harness::Options options;
        options.program = harness::fighttest_program();
        options.args = {dir.write_config()};
        options.env = {{"FELLGARD_DELAY_SCALE", "0"}};
        options.seed = 7;
        return std::make_unique<Session>(dir, options);
    }

    // std::stoi throws if FIGHT.OUT holds no number, which fails the test. Here 1 means the
    // monster was beaten and 0 means it was not.
    int result() const { return std::stoi(dir.read("FIGHT.OUT")); }
    play warrior() const {
        play out{};
        std::string bytes = dir.read("PLAYER.OUT");
        // A PLAYER.OUT of the wrong size yields a zeroed record, so the checks fail instead of
        // reading part of a warrior.
        if (bytes.size() == sizeof out) std::memcpy(&out, bytes.data(), sizeof out);
        return out;
    }
};

// Character 177 is a bar cell. A full bar is 50 cells, as both bars show at the start of a fight.
int BarCells(const Session& door, int row) {
    int cells = 0;
    for (int col = 1; col <= 80; col++) cells += door.screen().cell(row, col).ch == 177;
    return cells;
}

TEST(MonsterBattle, AttackThenToDeathWinsTheReward) {
    Forest forest;
    // With weapond 0 the wolf throws no dice, so every bite is 0 and the hero keeps his 40 hit
    // points.
    forest.monster.weapond = 0;  // a wolf without teeth: the warrior cannot lose
    auto door = forest.fight();
    ASSERT_TRUE(door->wait_for("Your command Hero ?")) << door->describe();
    const harness::Screen& screen = door->screen();
    // substr is zero-based, so substr(10, 4) is columns 11–14 of row 2.
    EXPECT_EQ(screen.row(2).substr(10, 4), "Wolf");
    EXPECT_EQ(screen.row(3).substr(10, 1), "F");
    EXPECT_EQ(screen.row(5).substr(18, 2), "40");
    EXPECT_EQ(screen.row(13).substr(21, 2), "30");
    EXPECT_EQ(BarCells(*door, 7), 50);
    EXPECT_EQ(BarCells(*door, 11), 50);
    EXPECT_EQ(screen.cell(7, 4).fg, 5);
    EXPECT_EQ(screen.cell(2, 11).fg, 10);
    EXPECT_TRUE(screen.cell(9, 62).blink) << "Magic blinks before a monster of his class";
    EXPECT_FALSE(screen.cell(10, 62).blink);
    door->type("A");
    // The blow shows at (40,5), and the wolf's hit points and bar fall by it.
    ASSERT_TRUE(door->wait_until(
        [&] { return screen.row(5).size() >= 40 && screen.row(5)[39] != ' '; }, "the blow"))
        << door->describe();
    std::string shown = screen.row(5).substr(39, 6);
    // The blow is read from the screen rather than predicted, and "Missed" counts as 0.
    int blow = shown.starts_with("Missed") ? 0 : std::stoi(shown);
    ASSERT_TRUE(door->wait_until([&] { return screen.row(13).size() > 21; }, "hit points"));
    EXPECT_EQ(std::stoi(screen.row(13).substr(21)), 30 - blow) << door->describe();
    // The bar shrinks by integer division: a blow of 7 leaves 23 hit points and 23 × 50 / 30 = 38
    // cells.
    EXPECT_EQ(BarCells(*door, 11), (30 - blow) * 50 / 30);
    // To death runs until the wolf is beaten, which adds 9 coins (100 + 9 = 109) and 13
    // experience.
    door->type("T");
    STEP(*door, "You receive 9 coins and 13 experience.", " ");
    EXPECT_TRUE(screen.contains("You have beaten Wolf!!!"));
    EXPECT_EQ(BarCells(*door, 11), 0);
    EXPECT_EQ(BarCells(*door, 7), 50);
    EXPECT_EQ(door->wait_exit(), 0) << door->describe();
    EXPECT_EQ(forest.result(), 1);
    play hero = forest.warrior();
    EXPECT_EQ(+hero.coins, 109u);
    EXPECT_EQ(+hero.experience, forest.hero.experience + 13);
    EXPECT_EQ(+hero.hitpoints, 40);
}

TEST(MonsterBattle, NoMagicThenARunAway) {
    Forest forest;
    forest.monster.weapond = 0;
    auto door = forest.fight();
    // M without a spell only prints a message. R then takes the wolf's parting bite of 0, and the
    // run ends with result 0 but no death and no news in HAPPEN.DAT.
    STEP(*door, "Your command Hero ?", "M");
    STEP(*door, "But Hero, you do not have any magic!", "R");
    STEP(*door, "and hits you for 0 damage!", " ");
    EXPECT_TRUE(door->screen().contains("As you turn to run Wolf takes one last lunge"));
    EXPECT_EQ(door->wait_exit(), 0) << door->describe();
    EXPECT_EQ(forest.result(), 0);
    EXPECT_EQ(+forest.warrior().alive, ALIVE_YES);
    EXPECT_EQ(+forest.warrior().coins, 100u);
    EXPECT_FALSE(forest.dir.exists("HAPPEN.DAT"));
}

TEST(MonsterBattle, BeatenTheWarriorLosesWhatHeCarriedAndTheTownHears) {
    Forest forest;
    // The hero's two six-sided dice give at most 5 + 5 = 10, since combat_test's one-sided die
    // shows faces start at 0. That falls short of the wolf's 30, so the first A cannot beat the
    // wolf, while ten dice of 100 sides meet a hero of 1 hit point.
    forest.hero.hitpoints = 1;
    forest.hero.artifact = 3;
    forest.monster.weapond = 10, forest.monster.weapons = 100;
    auto door = forest.fight();
    STEP(*door, "Your command Hero ?", "A");
    STEP(*door, "Better luck tomorrow!", " ");
    EXPECT_TRUE(door->screen().contains("You have been beaten by Wolf!!!"));
    EXPECT_EQ(door->wait_exit(), 0) << door->describe();
    EXPECT_EQ(forest.result(), 0);
    play hero = forest.warrior();
    EXPECT_EQ(+hero.alive, ALIVE_DEAD);
    EXPECT_EQ(+hero.coins, 0u);
    EXPECT_EQ(+hero.artifact, 0);
    // The news line is matched exactly as the game writes it.
    EXPECT_NE(forest.dir.read_text("HAPPEN.DAT").find("Hero has bean killed by Wolf."),
              std::string::npos);
}

}  // namespace
