// The on-line battle through the real dmk2 on several nodes of one town: an attack from the
// arena taken up at the defender's next menu, turns that cross between the nodes, a battle
// fought to its end with the spoils moved once, an opponent who runs or whose node dies, a
// third warrior refused while two fight, and the rounds a waiting warrior is given.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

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

// The arena's town with the upkeep done for today and no challenge; every warrior has one
// move a turn, so each key the test types is a whole turn.
struct BattleTown : UpkeepTown {
    BattleTown() {
        dir.write_upkeep_done();
        dir.write("CHLLNG.DAT", "");
        for (int n : {kBrakka, kBramwell, kQuint}) {
            play p = stored(n);
            p.flags[FLAG_MOVES] = 1;
            store(p);
        }
    }

    // Resident n strikes `blow` each time, whatever the dice (no weapon or armour dice, no
    // armour bonus), and has `hit_points` when healed.
    void arm(int n, int16_t blow, int32_t hit_points) const {
        play p = stored(n);
        p.weapond = p.weapons = 0;
        p.weaponb = blow;
        p.armourd = p.armours = p.armourb = 0;
        p.hitpoints = p.maxhitpoints = hit_points;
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

// Waits until the warrior is asked for the move of his `turn`-th turn (one move a turn), or
// until `ended` shows on his screen.
testing::AssertionResult Asked(Session& door, const char* warrior, size_t turn,
                               const char* ended = nullptr) {
    std::string prompt = Prompt(warrior);
    testing::AssertionResult asked = door.wait_until(
        [&] {
            return Occurrences(door.raw(), prompt) >= turn ||
                   (ended && door.screen().contains(ended));
        },
        prompt + "#" + std::to_string(turn));
    if (!asked) asked << "\n" << door.describe();
    return asked;
}

// Makes the move of the warrior's `turn`-th turn once he is asked for it. When `ended` shows
// on his screen first, the battle is over for him: no move, and false.
bool MoveAt(Session& door, const char* warrior, size_t turn, char key,
            const char* ended = nullptr) {
    testing::AssertionResult asked = Asked(door, warrior, turn, ended);
    if (!asked) {
        ADD_FAILURE() << asked.message();
        return false;
    }
    if (Occurrences(door.raw(), Prompt(warrior)) < turn) return false;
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

// The battle is over for the warrior: from the arena's menu back to town, and out.
void LeaveFromTheArena(Session& door) {
    STEP(door, kArenaMenu, "R");
    QUIT(door);
}

// A case of a table is named by its `name`.
template <class Case>
std::string CaseName(const testing::TestParamInfo<Case>& info) {
    return info.param.name;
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
// takes; the loser's blows in the meantime never bring the winner down. When both blows of
// one moment are final, the node that first stands over his opponent wins.
enum class Outcome { BRAKKA_WINS, BRAMWELL_WINS, EITHER_WINS };

struct FightCase {
    const char* name;
    int16_t brakka_blow, bramwell_blow;
    int32_t brakka_hit_points, bramwell_hit_points;
    Outcome outcome;
    int strikes;  // the winner's blows, the last one final
};

class FightToTheEnd : public testing::TestWithParam<FightCase> {};

// Each has something to lose, and each something different.
void MakeRich(const BattleTown& town) {
    play brakka = town.stored(kBrakka), bramwell = town.stored(kBramwell);
    brakka.coins = 250;
    brakka.artifact = 3;
    brakka.experience = 777;
    brakka.flags[FLAG_BOUNTY] = 40;
    bramwell.coins = 120;
    bramwell.artifact = 5;
    bramwell.experience = 1500;
    bramwell.flags[FLAG_BOUNTY] = 15;
    town.store(brakka);
    town.store(bramwell);
}

TEST_P(FightToTheEnd, TheWinnerTakesTheSpoilsOnceAndBothLeaveNoBattleFiles) {
    const FightCase& c = GetParam();
    BattleTown town;
    town.arm(kBrakka, c.brakka_blow, c.brakka_hit_points);
    town.arm(kBramwell, c.bramwell_blow, c.bramwell_hit_points);
    MakeRich(town);
    Battle battle(town);
    ASSERT_NO_FATAL_FAILURE(battle.start());
    Session& brakka = *battle.brakka;
    Session& bramwell = *battle.bramwell;
    const play brakka_before = town.stored(kBrakka), bramwell_before = town.stored(kBramwell);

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
    ASSERT_TRUE(brakka.wait_until([&] { return brakka.screen().contains("beaten"); }, "the end"))
        << brakka.describe();
    const bool brakka_won = brakka.screen().contains("You have beaten Bramwell!!");
    if (c.outcome != Outcome::EITHER_WINS) {
        ASSERT_EQ(brakka_won, c.outcome == Outcome::BRAKKA_WINS) << brakka.describe();
    }
    Session& winning = brakka_won ? brakka : bramwell;
    Session& losing = brakka_won ? bramwell : brakka;
    const std::string winner_name = brakka_won ? "Brakka" : "Bramwell";
    const std::string loser_name = brakka_won ? "Bramwell" : "Brakka";
    const play& winner_before = brakka_won ? brakka_before : bramwell_before;
    const play& loser_before = brakka_won ? bramwell_before : brakka_before;
    ASSERT_TRUE(winning.wait_for("You have beaten " + loser_name + "!!")) << winning.describe();
    // The loser learns it while the winner still reads his screen.
    ASSERT_TRUE(losing.wait_for("You have been beaten by " + winner_name + "!!"))
        << losing.describe();
    const uint32_t spoils =
        loser_before.coins + static_cast<uint32_t>(loser_before.flags[FLAG_BOUNTY]);
    EXPECT_TRUE(winning.screen().contains("You recieve " + std::to_string(spoils) + " coins and " +
                                          std::to_string(loser_before.artifact) + " artifacts."))
        << winning.describe();
    winning.type(" ");
    losing.type(" ");
    EXPECT_EQ(losing.wait_exit(), 0) << losing.describe();
    STEP(winning, kArenaMenu, "R");
    QUIT(winning);

    const play won = town.stored(winner_before.record);
    const play lost = town.stored(loser_before.record);
    const uint32_t tithe = ExperienceTithe(loser_before.experience);
    EXPECT_EQ(+lost.coins, 0u);
    EXPECT_EQ(+lost.artifact, 0);
    EXPECT_EQ(+lost.alive, ALIVE_DEAD);
    EXPECT_EQ(+lost.experience, loser_before.experience - tithe);
    EXPECT_EQ(+won.coins, winner_before.coins + spoils);
    EXPECT_EQ(+won.artifact, winner_before.artifact + loser_before.artifact);
    EXPECT_EQ(+won.experience, winner_before.experience + tithe);
    EXPECT_EQ(+won.alive, ALIVE_YES);
    const std::string news = town.dir.read_text("HAPPEN.DAT");
    EXPECT_NE(news.find(winner_name + " has beaten " + loser_name + " in an Online battle."),
              std::string::npos)
        << news;
    EXPECT_NE(news.find(loser_name + " has been beaten by " + winner_name + "!!"),
              std::string::npos)
        << news;
    EXPECT_EQ(town.battle_files(), std::vector<std::string>{});
}

// Brakka strikes as Bramwell does, each turn; one falls at his opponent's second blow or
// third, or both blows of the eighth turn are final.
INSTANTIATE_TEST_SUITE_P(
    OBattleScenario, FightToTheEnd,
    testing::Values(FightCase{"AttackerWins", 10, 10, 50, 20, Outcome::BRAKKA_WINS, 2},
                    FightCase{"DefenderWins", 10, 10, 30, 50, Outcome::BRAMWELL_WINS, 3},
                    FightCase{"BothBlowsFinal", 10, 10, 10, 10, Outcome::EITHER_WINS, 1}),
    CaseName<FightCase>);

// A warrior who runs away ends the battle on both nodes, and nobody's purse changes.
struct RunCase {
    const char* name;
    bool attacker_runs;
};

class RunningAway : public testing::TestWithParam<RunCase> {};

TEST_P(RunningAway, TheOtherNodeIsToldAndNoCoinsMove) {
    BattleTown town;
    Battle battle(town);
    ASSERT_NO_FATAL_FAILURE(battle.start());
    const play brakka_before = town.stored(kBrakka), bramwell_before = town.stored(kBramwell);
    Session& runner = GetParam().attacker_runs ? *battle.brakka : *battle.bramwell;
    Session& stayer = GetParam().attacker_runs ? *battle.bramwell : *battle.brakka;
    const char* runner_name = GetParam().attacker_runs ? "Brakka" : "Bramwell";

    runner.type("0");
    ASSERT_TRUE(runner.wait_for(kArenaMenu)) << runner.describe();
    stayer.type("6");
    STEP(stayer, std::string(runner_name) + " has chickened out and ran away.", " ");
    LeaveFromTheArena(stayer);
    LeaveFromTheArena(runner);
    EXPECT_EQ(+town.stored(kBrakka).coins, +brakka_before.coins);
    EXPECT_EQ(+town.stored(kBramwell).coins, +bramwell_before.coins);
    EXPECT_EQ(+town.stored(kBrakka).alive, ALIVE_YES);
    EXPECT_EQ(+town.stored(kBramwell).alive, ALIVE_YES);
    EXPECT_EQ(town.battle_files(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(OBattleScenario, RunningAway,
                         testing::Values(RunCase{"TheAttacker", true},
                                         RunCase{"TheDefender", false}),
                         CaseName<RunCase>);

// A wounded defender is healed by his own node as he takes the attack up: the attacker's
// screen counts him at full strength too, so both nodes agree on when he falls.
TEST(OBattleScenario, BothScreensCountAWoundedDefenderHealed) {
    BattleTown town;
    town.arm(kBrakka, 1, 20);
    town.arm(kBramwell, 1, 30);
    play wounded = town.stored(kBramwell);
    wounded.hitpoints = 4;
    DateDaysAgo(wounded, 0);  // he played today: his call heals nothing
    town.store(wounded);
    Battle battle(town);
    Session& bramwell = *battle.bramwell;
    STEP(bramwell, "<move along>", " ");
    STEP(bramwell, "[Q]uit back to BBS.", "E");
    STEP(bramwell, "already been here today", " ");
    STEP(bramwell, "Fellgard happenings", " ");
    ASSERT_TRUE(bramwell.wait_for(kTownMenu)) << bramwell.describe();
    ToTheArena(*battle.brakka);
    Attack(*battle.brakka, "bram", "Bramwell");
    ASSERT_TRUE(battle.brakka->wait_for_raw(Prompt("Brakka"))) << battle.brakka->describe();
    TakeUp(bramwell);
    ASSERT_TRUE(bramwell.wait_for_raw(Prompt("Bramwell"))) << bramwell.describe();
    // The foe's hit points at row 13, the own at row 5.
    EXPECT_EQ(battle.brakka->screen().row(13).substr(21), "30") << battle.brakka->describe();
    EXPECT_EQ(bramwell.screen().row(5).substr(18), "30") << bramwell.describe();
    ASSERT_TRUE(MoveAt(*battle.brakka, "Brakka", 1, '0'));
    LeaveFromTheArena(*battle.brakka);
}

// An attacker who runs before the defender's menu took the attack up takes the attack and
// his turn with him: the defender never sees it, and no battle file stays behind.
TEST(OBattleScenario, AnAttackRunFromBeforeItIsTakenUpLeavesNothing) {
    BattleTown town;
    Battle battle(town);
    ENTER_TOWN(*battle.bramwell);
    ASSERT_TRUE(battle.bramwell->wait_for(kTownMenu)) << battle.bramwell->describe();
    ToTheArena(*battle.brakka);
    Attack(*battle.brakka, "bram", "Bramwell");
    ASSERT_TRUE(MoveAt(*battle.brakka, "Brakka", 1, '0'));
    ASSERT_TRUE(battle.brakka->wait_for(kArenaMenu)) << battle.brakka->describe();

    battle.bramwell->type("F");
    ASSERT_TRUE(battle.bramwell->wait_for(kArenaMenu)) << battle.bramwell->describe();
    EXPECT_EQ(battle.bramwell->raw().find(kTakenUp), std::string::npos);
    EXPECT_EQ(town.battle_files(), std::vector<std::string>{});
    LeaveFromTheArena(*battle.bramwell);
    LeaveFromTheArena(*battle.brakka);
}

// A node killed in the middle of its warrior's turn ends the other's wait at once, and the
// survivor fights again: Quint, on a third node, takes up his next attack.
struct KillCase {
    const char* name;
    bool attacker_killed;
    // The dead node's files that stay until his warrior's next battle; the attacker who
    // outlives his defender takes the defender's with him.
    std::vector<std::string> left_behind;
};

class NodeKilled : public testing::TestWithParam<KillCase> {};

TEST_P(NodeKilled, TheWaitEndsAtOnceAndTheSurvivorAttacksAgain) {
    BattleTown town;
    Battle battle(town);
    auto quint = town.call(3, "Computer1");
    ENTER_TOWN(*quint);
    ASSERT_NO_FATAL_FAILURE(battle.start());
    Session& killed = GetParam().attacker_killed ? *battle.brakka : *battle.bramwell;
    Session& survivor = GetParam().attacker_killed ? *battle.bramwell : *battle.brakka;
    const char* killed_name = GetParam().attacker_killed ? "Brakka" : "Bramwell";
    const char* survivor_name = GetParam().attacker_killed ? "Bramwell" : "Brakka";

    survivor.type("6");
    ASSERT_TRUE(survivor.wait_for("Waiting for opponents moves")) << survivor.describe();
    killed.send_signal(SIGKILL);
    EXPECT_EQ(killed.wait_exit(), 128 + SIGKILL);
    // Well inside the first round of 21 seconds.
    STEP(survivor, std::string(killed_name) + " is not responding, try again later.", " ");
    ASSERT_TRUE(survivor.wait_for(kArenaMenu)) << survivor.describe();
    const char* own_marker = GetParam().attacker_killed ? "1.OAT" : "0.OAT";
    EXPECT_FALSE(town.dir.exists(own_marker));

    Attack(survivor, "quint", "Quint");
    ASSERT_TRUE(Asked(survivor, survivor_name, 2));
    ASSERT_TRUE(quint->wait_for(kTownMenu)) << quint->describe();
    TakeUp(*quint);
    ASSERT_TRUE(MoveAt(survivor, survivor_name, 2, '0'));
    ASSERT_TRUE(MoveAt(*quint, "Quint", 1, '6'));
    STEP(*quint, std::string(survivor_name) + " has chickened out and ran away.", " ");
    LeaveFromTheArena(*quint);
    LeaveFromTheArena(survivor);
    EXPECT_EQ(town.battle_files(), GetParam().left_behind);
}

INSTANTIATE_TEST_SUITE_P(OBattleScenario, NodeKilled,
                         testing::Values(KillCase{"TheDefenders", false, {}},
                                         KillCase{"TheAttackers", true, {"0.BTL", "0.OAT"}}),
                         CaseName<KillCase>);

// While Brakka and Bramwell fight, Quint is refused either of them, and their battle goes on
// untouched. Quint, attacked himself before his menu took it up, cannot attack either.
TEST(OBattleScenario, AThirdWarriorIsRefusedWhileTwoFight) {
    BattleTown town;
    Battle battle(town);
    auto quint = town.call(3, "Computer1");
    ToTheArena(*quint);
    ASSERT_NO_FATAL_FAILURE(battle.start());
    Session& brakka = *battle.brakka;
    Session& bramwell = *battle.bramwell;

    for (const char* typed : {"Brakka", "Bramwell"}) {
        Attack(*quint, typed, typed);
        STEP(*quint, std::string(typed) + " is embroilled in an online battle already.", " ");
        BACK_AT(*quint, "embroilled", kArenaMenu);
    }
    EXPECT_EQ(town.dir.read("0.OAT"), "1");
    EXPECT_EQ(town.dir.read("1.OAT"), "0");
    EXPECT_FALSE(town.dir.exists("2.OAT"));
    EXPECT_FALSE(town.dir.exists("2.BTL"));

    // The battle's turns still cross: both are asked again, each having seen the other's step.
    ASSERT_TRUE(MoveAt(brakka, "Brakka", 1, '6'));
    ASSERT_TRUE(MoveAt(bramwell, "Bramwell", 1, '6'));
    ASSERT_TRUE(MoveAt(brakka, "Brakka", 2, '0'));
    // Bramwell may learn of both of Brakka's turns at once.
    MoveAt(bramwell, "Bramwell", 2, '6', "chickened out");
    STEP(bramwell, "Brakka has chickened out and ran away.", " ");

    // Bramwell, out of his battle, attacks Quint; Quint's own attack, made before his menu
    // took Bramwell's up, is refused.
    LeaveFromTheArena(brakka);
    const size_t first_turn = Occurrences(bramwell.raw(), Prompt("Bramwell")) + 1;
    Attack(bramwell, "quint", "Quint");
    ASSERT_TRUE(Asked(bramwell, "Bramwell", first_turn));
    Attack(*quint, "Bramwell", "Bramwell");
    STEP(*quint, "Another resident is attacking you already!", " ");
    STEP(*quint, kTakenUp, " ");
    ASSERT_TRUE(MoveAt(bramwell, "Bramwell", first_turn, '0'));
    ASSERT_TRUE(MoveAt(*quint, "Quint", 1, '6'));
    STEP(*quint, "Bramwell has chickened out and ran away.", " ");
    LeaveFromTheArena(*quint);
    LeaveFromTheArena(bramwell);
    EXPECT_EQ(town.battle_files(), std::vector<std::string>{});
}

// A warrior whose opponent answers nothing is given another turn after each round of 21
// seconds of the door's clock, and after six rounds the battle ends.
// Brakka and Bramwell (one move a turn) side by side after seven steps each, in step:
// Brakka's next turn waits until Bramwell has read his last one. Both are then asked for
// their eighth move.
void SideBySide(Session& brakka, Session& bramwell) {
    for (size_t turn = 1; turn <= 7; turn++) {
        ASSERT_TRUE(MoveAt(brakka, "Brakka", turn, '6'));
        ASSERT_TRUE(MoveAt(bramwell, "Bramwell", turn, '6'));
        ASSERT_TRUE(Asked(bramwell, "Bramwell", turn + 1));
    }
    ASSERT_TRUE(Asked(brakka, "Brakka", 8));
}

// Brakka and Bramwell, each felled by one blow of the other, side by side and both asked
// for their eighth move.
class OneBlowEach : public testing::Test {
   protected:
    BattleTown town;
    Battle battle{town};
    Session& brakka = *battle.brakka;
    Session& bramwell = *battle.bramwell;

    void SetUp() override {
        town.arm(kBrakka, 10, 10);
        town.arm(kBramwell, 10, 10);
        ASSERT_NO_FATAL_FAILURE(battle.start());
        ASSERT_NO_FATAL_FAILURE(SideBySide(brakka, bramwell));
    }

    // Brakka's eighth move is the felling blow; he is seen waiting afterwards.
    void BrakkaStrikesAndWaits() {
        const std::string waiting = "Waiting for opponents moves";
        const size_t waits = Occurrences(brakka.raw(), waiting);
        ASSERT_TRUE(MoveAt(brakka, "Brakka", 8, '5'));
        ASSERT_TRUE(brakka.wait_until([&] { return Occurrences(brakka.raw(), waiting) > waits; },
                                      "Brakka waiting"));
    }
};

// Bramwell's blow beats Brakka first, but his final turn is held up (the news file is
// another node's for a moment) behind an earlier turn Brakka has not read yet. Brakka's
// own blow fells Bramwell on Brakka's screen, the roster says Brakka is beaten, and he
// waits on through Bramwell's earlier turn for the final one: his defeat is shown.
TEST_F(OneBlowEach, BeatenFirstTheWarriorWaitsForTheFinalTurn) {
    // Bramwell steps aside, still beside Brakka, while Brakka thinks.
    ASSERT_TRUE(MoveAt(bramwell, "Bramwell", 8, '8'));
    ASSERT_TRUE(bramwell.wait_for("Waiting for opponents moves")) << bramwell.describe();
    int news = open((town.dir.path() + "/HAPPEN.DAT").c_str(), O_RDWR | O_CREAT, 0644);
    struct flock hold = {};
    hold.l_type = F_WRLCK;
    hold.l_whence = SEEK_SET;
    ASSERT_EQ(fcntl(news, F_OFD_SETLK, &hold), 0);
    bramwell.advance_clock(21);  // his round is over: another turn
    ASSERT_TRUE(MoveAt(bramwell, "Bramwell", 9, '5'));
    ASSERT_TRUE(bramwell.wait_until([&] { return town.stored(kBrakka).alive == ALIVE_DEAD; },
                                    "the spoils moved"));

    ASSERT_NO_FATAL_FAILURE(BrakkaStrikesAndWaits());
    close(news);
    STEP(brakka, "You have been beaten by Bramwell!!", " ");
    STEP(bramwell, "You have beaten Brakka!!", " ");
    ASSERT_TRUE(bramwell.wait_for(kArenaMenu)) << bramwell.describe();
    EXPECT_EQ(brakka.wait_exit(), 0) << "his day is over";
    EXPECT_EQ(town.battle_files(), std::vector<std::string>{});
    LeaveFromTheArena(bramwell);
}

// Brakka lost the arena's challenge to the upkeep while he fights on line: dead in the
// roster, his blow fells Bramwell on his screen but decides nothing, and no final turn
// comes. His battle ends with the round instead of waiting on, and the next place he
// passes tells him he is dead; Bramwell's battle ends too, without a winner.
TEST_F(OneBlowEach, AWarriorDeadBeforeTheBattleDecidedWaitsOneRoundAtMost) {
    play fallen = town.stored(kBrakka);
    fallen.alive = ALIVE_DEAD;
    town.store(fallen);

    ASSERT_NO_FATAL_FAILURE(BrakkaStrikesAndWaits());
    brakka.advance_clock(21);
    STEP(brakka, "You are dead.", " ");
    EXPECT_EQ(brakka.wait_exit(), 0) << brakka.describe();
    EXPECT_FALSE(brakka.screen().contains("You have beaten"));
    ASSERT_TRUE(MoveAt(bramwell, "Bramwell", 8, '8'));
    STEP(bramwell, "Brakka is not responding, try again later.", " ");
    LeaveFromTheArena(bramwell);
    EXPECT_EQ(town.battle_files(), std::vector<std::string>{});
}

TEST(OBattleScenario, SixRoundsWithoutAnAnswerEndTheBattle) {
    BattleTown town;
    Battle battle(town);
    ASSERT_NO_FATAL_FAILURE(battle.start());
    Session& brakka = *battle.brakka;
    Session& bramwell = *battle.bramwell;

    ASSERT_TRUE(MoveAt(brakka, "Brakka", 1, '6'));
    for (size_t round = 1; round <= 6; round++) {
        ASSERT_TRUE(brakka.wait_for("Waiting for opponents moves")) << brakka.describe();
        brakka.advance_clock(21);
        ASSERT_TRUE(MoveAt(brakka, "Brakka", round + 1, '6', "is not responding")) << round;
    }
    ASSERT_TRUE(brakka.wait_for("Waiting for opponents moves")) << brakka.describe();
    brakka.advance_clock(1);
    STEP(brakka, "Bramwell is not responding, try again later.", " ");
    EXPECT_EQ(Occurrences(brakka.raw(), Prompt("Brakka")), 7u);

    // Bramwell's first move finds all seven of Brakka's turns, and then nobody: once
    // Brakka's side has ended, at once; while it is still ending, after one more move.
    ASSERT_TRUE(MoveAt(bramwell, "Bramwell", 1, '6'));
    MoveAt(bramwell, "Bramwell", 2, '6', "is not responding");
    ASSERT_FALSE(HasFailure());
    STEP(bramwell, "Brakka is not responding, try again later.", " ");
    LeaveFromTheArena(bramwell);
    LeaveFromTheArena(brakka);
    EXPECT_EQ(town.battle_files(), std::vector<std::string>{});
}

}  // namespace
