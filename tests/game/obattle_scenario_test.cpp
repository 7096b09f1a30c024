// The on-line battle through the real dmk2 on several nodes of one town: an attack from the
// arena taken up at the defender's next menu, turns that cross between the nodes, a battle
// fought to its end with the spoils moved once, an opponent who runs or whose node dies, a
// third warrior refused while two fight, and the rounds a waiting warrior is given.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/rivals/duel.h"
#include "game/store/records.h"
#include "tests/game/steps.h"
#include "tests/harness/gamedir.h"
#include "tests/harness/session.h"

namespace {

using harness::Session;

constexpr int kBrakka = 0;    // node 1, "Test Caller"
constexpr int kBramwell = 1;  // node 2, "Second Caller"
constexpr int kQuint = 2;     // node 3, "Computer1"

constexpr const char* kArenaMenu = "[I]ssue a Challenge.";
constexpr const char* kTownMenu = "[Q]uit to BBS.";
constexpr const char* kTakenUp = "You are being attack by another online resident!";

// The arena's town with the upkeep done for today and no challenge, whose fighters the test arms.
struct BattleTown : UpkeepTown {
    BattleTown() {
        dir.write_upkeep_done();
        dir.write("CHLLNG.DAT", "");
    }

    // Resident n strikes `blow` each time, whatever the dice (no weapon or armour dice, no
    // armour bonus), has `hit_points` when healed, and one move a turn.
    void arm(int n, int16_t blow, int32_t hit_points) const {
        play p = stored(n);
        p.weapond = p.weapons = 0;
        p.weaponb = blow;
        p.armourd = p.armours = p.armourb = 0;
        p.hitpoints = p.maxhitpoints = hit_points;
        p.flags[FLAG_MOVES] = 1;
        store(p);
    }

    void store(const play& p) const {
        std::string bytes = dir.read("PEOPLE.DAT");
        std::memcpy(&bytes[static_cast<size_t>(p.record) * sizeof p], &p, sizeof p);
        dir.write("PEOPLE.DAT", bytes);
    }

    // The battle's files (markers and turn files) in the town's directory.
    std::vector<std::string> battle_files() const {
        std::vector<std::string> found;
        DIR* d = opendir(dir.path().c_str());
        if (d == nullptr) return found;
        while (dirent* entry = readdir(d)) {
            std::string name = entry->d_name;
            if (name.size() > 4 && (name.ends_with(".OAT") || name.ends_with(".BTL")))
                found.push_back(name);
        }
        closedir(d);
        std::sort(found.begin(), found.end());
        return found;
    }
};

std::string Prompt(const char* warrior) {
    return std::string(warrior) + ", what's your move ? ";
}

size_t Occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

// Waits until the warrior is asked for the move of his `turn`-th turn (one move a turn),
// then makes it. When `ended` shows on his screen first, the battle is over for him: no
// move, and false.
bool MoveAt(Session& door, const char* warrior, size_t turn, char key,
            const char* ended = nullptr) {
    std::string prompt = Prompt(warrior);
    testing::AssertionResult asked = door.wait_until(
        [&] {
            return Occurrences(door.raw(), prompt) >= turn ||
                   (ended && door.screen().contains(ended));
        },
        prompt + "#" + std::to_string(turn));
    if (!asked) {
        ADD_FAILURE() << asked.message() << "\n" << door.describe();
        return false;
    }
    if (Occurrences(door.raw(), prompt) < turn) return false;
    door.type(std::string(1, key));
    return true;
}

// From the arena's menu, attacks the resident `typed` finds, shown as `shown`.
void Attack(Session& attacker, const char* typed, const char* shown) {
    STEP(attacker, kArenaMenu, "F");
    STEP(attacker, "Who do you wish to fight ?", std::string(typed) + "\r");
    STEP(attacker, std::string("Are you sure you want to fight ") + shown + " ?", "Y");
}

// The defender, at the town's menu, goes on to the arena's: its menu takes the attack up.
void TakeUp(Session& defender) {
    defender.type("F");
    STEP(defender, kTakenUp, " ");
}

// Brakka at the arena attacks Bramwell, who takes it up from the town; both are asked for
// their first move.
struct Battle {
    BattleTown& town;
    std::unique_ptr<Session> brakka = town.call(1, "Test Caller");
    std::unique_ptr<Session> bramwell = town.call(2, "Second Caller");

    explicit Battle(BattleTown& t) : town(t) {}

    void start() {
        ENTER_TOWN(*bramwell);
        ASSERT_TRUE(bramwell->wait_for(kTownMenu)) << bramwell->describe();
        ToTheArena(*brakka);
        Attack(*brakka, "bram", "Bramwell");
        ASSERT_TRUE(brakka->wait_for_raw(Prompt("Brakka"))) << brakka->describe();
        TakeUp(*bramwell);
        ASSERT_TRUE(bramwell->wait_for_raw(Prompt("Bramwell"))) << bramwell->describe();
    }
};

// Both warriors close in (seven steps each, one a turn, both at once) and strike each turn
// until one falls. The winner's blow and the loser's hit points decide how many turns that
// takes; the loser's blows in the meantime never bring the winner down.
struct FightCase {
    const char* name;
    int16_t brakka_blow, bramwell_blow;
    int32_t brakka_hit_points, bramwell_hit_points;
    bool brakka_wins;
    int strikes;  // the winner's blows, the last one final
};

class FightToTheEnd : public testing::TestWithParam<FightCase> {};

TEST_P(FightToTheEnd, TheWinnerTakesTheSpoilsOnceAndBothLeaveNoBattleFiles) {
    const FightCase& c = GetParam();
    BattleTown town;
    town.arm(kBrakka, c.brakka_blow, c.brakka_hit_points);
    town.arm(kBramwell, c.bramwell_blow, c.bramwell_hit_points);
    const int winner = c.brakka_wins ? kBrakka : kBramwell;
    const int loser = c.brakka_wins ? kBramwell : kBrakka;
    {
        play rich = town.stored(loser);
        rich.coins = 250;
        rich.artifact = 3;
        rich.experience = 777;
        rich.flags[FLAG_BOUNTY] = 40;
        town.store(rich);
    }
    Battle battle(town);
    ASSERT_NO_FATAL_FAILURE(battle.start());
    Session& brakka = *battle.brakka;
    Session& bramwell = *battle.bramwell;
    const play winner_before = town.stored(winner);
    const play loser_before = town.stored(loser);

    // Turns cross between the nodes: one warrior may learn of the other's turn only after
    // his own next one, so the loser may or may not be asked once more before he falls.
    const std::string keys = std::string(7, '6') + std::string(static_cast<size_t>(c.strikes), '5');
    bool brakka_on = true, bramwell_on = true;
    for (size_t turn = 1; turn <= keys.size(); turn++) {
        char key = keys[turn - 1];
        brakka_on = brakka_on && MoveAt(brakka, "Brakka", turn, key, "beaten");
        bramwell_on = bramwell_on && MoveAt(bramwell, "Bramwell", turn, key, "beaten");
        ASSERT_FALSE(HasFailure());
    }
    Session& winning = c.brakka_wins ? brakka : bramwell;
    Session& losing = c.brakka_wins ? bramwell : brakka;
    const char* winner_name = c.brakka_wins ? "Brakka" : "Bramwell";
    const char* loser_name = c.brakka_wins ? "Bramwell" : "Brakka";
    ASSERT_TRUE(winning.wait_for(std::string("You have beaten ") + loser_name + "!!"))
        << winning.describe();
    // The loser learns it while the winner still reads his screen.
    ASSERT_TRUE(losing.wait_for(std::string("You have been beaten by ") + winner_name + "!!"))
        << losing.describe();
    EXPECT_TRUE(winning.screen().contains("You recieve 290 coins and 3 artifacts."))
        << winning.describe();
    winning.type(" ");
    losing.type(" ");
    EXPECT_EQ(losing.wait_exit(), 0) << losing.describe();
    STEP(winning, kArenaMenu, "R");
    QUIT(winning);

    const play won = town.stored(winner);
    const play lost = town.stored(loser);
    const uint32_t tithe = ExperienceTithe(loser_before.experience);
    EXPECT_EQ(+lost.coins, 0u);
    EXPECT_EQ(+lost.artifact, 0);
    EXPECT_EQ(+lost.alive, ALIVE_DEAD);
    EXPECT_EQ(+lost.experience, loser_before.experience - tithe);
    EXPECT_EQ(+won.coins, winner_before.coins + loser_before.coins +
                              static_cast<uint32_t>(loser_before.flags[FLAG_BOUNTY]));
    EXPECT_EQ(+won.artifact, winner_before.artifact + loser_before.artifact);
    EXPECT_EQ(+won.experience, winner_before.experience + tithe);
    const std::string news = town.dir.read_text("HAPPEN.DAT");
    EXPECT_NE(
        news.find(std::string(winner_name) + " has beaten " + loser_name + " in an Online battle."),
        std::string::npos)
        << news;
    EXPECT_NE(news.find(std::string(loser_name) + " has been beaten by " + winner_name + "!!"),
              std::string::npos)
        << news;
    EXPECT_EQ(town.battle_files(), std::vector<std::string>{});
}

// Brakka strikes first as Bramwell does; either falls at his second blow or third.
INSTANTIATE_TEST_SUITE_P(OBattleScenario, FightToTheEnd,
                         testing::Values(FightCase{"AttackerWins", 10, 10, 50, 20, true, 2},
                                         FightCase{"DefenderWins", 10, 10, 30, 50, false, 3}),
                         [](const testing::TestParamInfo<FightCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
