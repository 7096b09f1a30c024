// Callers of the real dmk2 at the tavern: the level titles, a new name that follows a
// newcomer's rules (a refused one costs nothing), and a tankard of ale paid for and served.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "game/core/records.h"
#include "game/core/roster.h"
#include "tests/game/steps.h"
#include "tests/harness/gamedir.h"
#include "tests/harness/session.h"

namespace {

using harness::GameDir;
using harness::Session;

constexpr int kGuest = 1;    // the warrior of "Test Caller"
constexpr int kSleeper = 2;  // the warrior of "Second Caller"
constexpr const char* kTavernMenu = "[C]hange your name.";

// A town of three who last played yesterday, with the level titles and the inn's files.
struct InnTown {
    GameDir dir;

    InnTown() {
        std::string enemies(static_cast<size_t>(ENEMY_COUNT) * sizeof(enemy), '\0');
        std::memcpy(&enemies[static_cast<size_t>(ENEMY_OVERLORD) * sizeof(enemy)], "Grimbold", 8);
        dir.write("ENEMY.LST", enemies);
        std::string levels;
        for (int i = 0; i < LEVEL_COUNT; i++) levels += "Rank" + std::to_string(i + 1) + "\n";
        dir.write_dos("LEVEL.LST", levels);
        dir.write("INN.DAT", "");
        play residents[3];
        NewWarrior(residents[0], 0, "Computer1", "Quint", "Lantern Hill");
        NewWarrior(residents[kGuest], kGuest, "Test Caller", "Brakka", "Lantern Hill");
        NewWarrior(residents[kSleeper], kSleeper, "Second Caller", "Bramwell", "Lantern Hill");
        for (play& resident : residents) DateDaysAgo(resident, 1);
        dir.write("PEOPLE.DAT", residents, sizeof residents);
    }

    // A caller on his own node, whose board writes its drop file in a folder of its own.
    std::unique_ptr<Session> call(int node = 1, const char* name = "Test Caller") {
        std::string drop = "node" + std::to_string(node);
        harness::Caller caller;
        caller.name = name;
        caller.node = node;
        dir.write(drop + "/BOARD.TXT", "node\n");
        dir.write_door_sys(caller, dir.file(drop));
        harness::DoorConfig config;
        config.drop_dir = dir.file(drop);
        harness::Options options;
        options.program = harness::dmk2_program();
        options.args = {dir.write_config(config, "NODE" + std::to_string(node) + ".CFG")};
        options.env = {{"FELLGARD_DELAY_SCALE", "0"}};
        return std::make_unique<Session>(dir, options);
    }

    play stored(int n) const {
        std::string bytes = dir.read("PEOPLE.DAT");
        play p{};
        std::memcpy(&p, &bytes[n * sizeof p], sizeof p);
        return p;
    }
    // Changes resident n's stored record while no node plays.
    template <typename Change>
    void set(int n, Change change) const {
        std::string bytes = dir.read("PEOPLE.DAT");
        play p = stored(n);
        change(p);
        std::memcpy(&bytes[n * sizeof p], &p, sizeof p);
        dir.write("PEOPLE.DAT", bytes);
    }
};

TEST(TavernScenario, ANewNameFollowsTheRulesAndARefusalCostsNothing) {
    InnTown town;
    town.set(kGuest, [](play& p) { p.coins = 450; });
    auto door = town.call();
    ENTER_TOWN(*door);
    STEP(*door, "[Q]uit to BBS.", "T");
    STEP(*door, kTavernMenu, "L");
    ASSERT_TRUE(door->wait_for("Overlord Grimbold's Levels :")) << door->describe();
    ASSERT_TRUE(door->wait_for("10 Rank10")) << door->describe();
    EXPECT_TRUE(door->screen().contains("    1  Rank1                    11 Rank11"))
        << door->describe();
    door->type(" ");
    BACK_AT(*door, "Levels :", kTavernMenu);
    struct Refusal {
        const char* typed;
        const char* told;
    } refusals[] = {
        {"bramwell\r", "Sorry we have a warrior by that name already"},
        {"GRIMBOLD\r", "Sorry we have a warrior by that name already"},
        {"Deleted\r", "Sorry we have a warrior by that name already"},
        {"\r", "The Overlord will not have such a name!"},
        {"Z\r", "The Overlord will not have such a name!"},
    };
    for (const Refusal& refusal : refusals) {
        door->type("C");
        STEP(*door, "The Overlord Grimbold demands 400 for this service.", "Y");
        STEP(*door, "And what would you like your new name to be ?", refusal.typed);
        STEP(*door, refusal.told, " ");
        BACK_AT(*door, refusal.told, kTavernMenu);
        EXPECT_EQ(+town.stored(kGuest).coins, 450u) << refusal.typed;
    }
    door->type("C");
    STEP(*door, "Ya still wish to change your name ?", "Y");
    STEP(*door, "And what would you like your new name to be ?", "Red\x07 Fang\r");
    STEP(*door, "You want to be now known as Red Fang ?", "Y");
    STEP(*door, "<move along>", " ");
    BACK_AT(*door, "You want to be now known", kTavernMenu);
    EXPECT_STREQ(town.stored(kGuest).name, "Red Fang");
    EXPECT_EQ(+town.stored(kGuest).coins, 50u);
    door->type("C");
    STEP(*door, "Ya still wish to change your name ?", "Y");
    STEP(*door, "You DO NOT have enough coins!", " ");
    BACK_AT(*door, "You DO NOT", kTavernMenu);
    door->type("R");
    QUIT(*door);
    EXPECT_STREQ(town.stored(kGuest).name, "Red Fang");
}

TEST(TavernScenario, AleIsPaidForAndServed) {
    InnTown town;
    town.set(kGuest, [](play& p) { p.coins = 150; });
    auto door = town.call();
    ENTER_TOWN(*door);
    STEP(*door, "[Q]uit to BBS.", "T");
    STEP(*door, kTavernMenu, "A");
    STEP(*door, "So Brakka, you want some ale. That'll be 100 coins.", "Y");
    ASSERT_TRUE(door->wait_for("<move along>")) << door->describe();
    bool robbed = door->screen().contains("You awake with a throbing head and no Cloth armour");
    EXPECT_TRUE(robbed || door->screen().contains("The Ale burns a bit.")) << door->describe();
    door->type(" ");
    BACK_AT(*door, "Drinking.", kTavernMenu);
    door->type("A");
    STEP(*door, "Ya want some ?", "Y");
    STEP(*door, "Well now I see you do not have enough coins!", " ");
    BACK_AT(*door, "Well now", kTavernMenu);
    door->type("R");
    QUIT(*door);
    play after = town.stored(kGuest);
    EXPECT_EQ(+after.coins, robbed ? 0u : 50u);
    EXPECT_STREQ(after.armour, robbed ? "Under shirt" : "Cloth");
}

}  // namespace
