// Residents fighting each other through the real dmk2: the fighting ground, the battle
// screen on PBATTLE.DSP and what lands in both records, also when the beaten resident
// has come on line on another node in the middle of it.
#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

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

constexpr int kQuint = 0;     // a computer warrior, never on line
constexpr int kBrakka = 1;    // the warrior of "Test Caller"
constexpr int kBramwell = 2;  // the warrior of "Second Caller"

// A town of three who last played yesterday. Brakka's blow never falls below 48 and
// nobody's blow on him lands, so every fight of his is won in one exchange; or, in a town
// of `strong_residents`, the other way round.
struct RivalTown {
    GameDir dir;

    explicit RivalTown(bool strong_residents = false) {
        WriteBareLists(dir);
        std::ifstream screen(FELLGARD_BUILD_DIR "/world/PBATTLE.DSP", std::ios::binary);
        dir.write("PBATTLE.DSP", std::string(std::istreambuf_iterator<char>(screen), {}));
        play residents[3];
        NewWarrior(residents[kQuint], kQuint, "Computer1", "Quint", "Lantern Hill");
        NewWarrior(residents[kBrakka], kBrakka, "Test Caller", "Brakka", "Lantern Hill");
        NewWarrior(residents[kBramwell], kBramwell, "Second Caller", "Bramwell", "Lantern Hill");
        for (play& resident : residents) {
            resident.weapond = 0;  // no blow lands on Brakka's armour
            resident.experience = 500;
            resident.coins = 300;
            resident.artifact = 2;
            DateDaysAgo(resident, 1);
        }
        play& brakka = residents[kBrakka];
        if (strong_residents) {
            for (play& resident : residents) resident.weapond = 2, resident.weaponb = 50;
            brakka.weapond = 0, brakka.weaponb = 0;
        } else {
            brakka.weaponb = 50;
        }
        brakka.experience = 1000;
        brakka.coins = 100;
        brakka.artifact = 0;
        brakka.hitpoints = brakka.maxhitpoints = 40;
        dir.write("PEOPLE.DAT", residents, sizeof residents);
    }

    std::unique_ptr<Session> call(int node, const char* name) {
        return CallOnNode(dir, node, name);
    }

    play stored(int n) const { return StoredRecord(dir, n); }
};

// From the town menu to the fighting ground's question before the fight.
#define FIND(door, typed, name)                                                                    \
    do {                                                                                           \
        STEP(door, "[Q]uit to BBS.", "R");                                                         \
        STEP(door, "[R]eturn to Town proper.", "L");                                               \
        STEP(door, "[R]eturn to town.", "A");                                                      \
        STEP(door, "Who do you wish to fight ?", typed "\r");                                      \
        ASSERT_TRUE((door).wait_for("Are you sure you want to fight " name)) << (door).describe(); \
    } while (0)

// Fights to the end with T, then back to the town and out.
#define FIGHT_AND_LEAVE(door, name)                           \
    do {                                                      \
        (door).type("Y");                                     \
        STEP(door, "You find " name " with his Stick.", " "); \
        STEP(door, "Brakka, what's your move ?", "T");        \
        STEP(door, "You have beaten " name "!!", " ");        \
        STEP(door, "[R]eturn to town.", "R");                 \
        STEP(door, "[R]eturn to Town proper.", "R");          \
        QUIT(door);                                           \
    } while (0)

TEST(RivalScenario, AFightWonOnTheBattleScreenChangesBothRecords) {
    RivalTown town;
    auto door = town.call(1, "Test Caller");
    ENTER_TOWN(*door);
    FIND(*door, "qu", "Quint");
    door->type("Y");
    STEP(*door, "You find Quint with his Stick.", " ");
    ASSERT_TRUE(door->wait_for("Brakka, what's your move ?")) << door->describe();
    const harness::Screen& screen = door->screen();
    EXPECT_EQ(screen.row(2).substr(10, 5), "Quint");
    EXPECT_EQ(screen.row(3).substr(10, 5), "Rank0");
    EXPECT_EQ(screen.row(3).substr(70, 1), "2") << "one of three player fights spent";
    EXPECT_EQ(screen.row(5).substr(18, 2), "40");
    EXPECT_EQ(screen.row(13).substr(21, 2), "10");
    EXPECT_TRUE(screen.contains("Your experience allows you first strike."));
    EXPECT_TRUE(screen.contains("[A]ttack.") && screen.contains("[R]un."));
    door->type("T");
    STEP(*door, "You have beaten Quint!!", " ");
    EXPECT_TRUE(screen.contains("You recieve 300 coins and 2 artifacts.")) << door->describe();
    EXPECT_TRUE(screen.contains("And your experience is increased by 51.")) << door->describe();
    EXPECT_EQ(screen.row(13).substr(21), "0");
    STEP(*door, "[R]eturn to town.", "R");
    STEP(*door, "[R]eturn to Town proper.", "R");
    QUIT(*door);

    play brakka = town.stored(kBrakka);
    EXPECT_EQ(+brakka.coins, 400u);
    EXPECT_EQ(+brakka.experience, 1051u);
    EXPECT_EQ(+brakka.artifact, 2);
    EXPECT_EQ(+brakka.pfight, 2);
    play quint = town.stored(kQuint);
    EXPECT_EQ(+quint.coins, 0u);
    EXPECT_EQ(+quint.artifact, 0);
    EXPECT_EQ(+quint.experience, 449u);
    EXPECT_EQ(+quint.alive, ALIVE_DEAD);
    EXPECT_EQ(+quint.hitpoints, 0);
    EXPECT_NE(town.dir.read_text("HAPPEN.DAT").find("Brakka has beaten Quint!!"),
              std::string::npos);
    EXPECT_NE(town.dir.read("M0.DAT").find("You have been bested in battle"), std::string::npos);
}

// Bramwell comes on line while Brakka stands before him: the fight goes on against his
// stored record, and his own node keeps the loss through its next writes.
TEST(RivalScenario, AResidentWhoCameOnLineMeanwhileKeepsHisLoss) {
    RivalTown town;
    auto attacker = town.call(1, "Test Caller");
    ENTER_TOWN(*attacker);
    FIND(*attacker, "bram", "Bramwell");
    auto victim = town.call(2, "Second Caller");
    ENTER_TOWN(*victim);
    ASSERT_TRUE(victim->wait_for("[Q]uit to BBS.")) << victim->describe();
    FIGHT_AND_LEAVE(*attacker, "Bramwell");
    EXPECT_EQ(+town.stored(kBramwell).alive, ALIVE_DEAD);

    // His next pass writes his record: he learns that he is dead, and it stays so.
    victim->type("P");
    ASSERT_TRUE(victim->wait_for("You are dead.")) << victim->describe();
    victim->type(" ");
    EXPECT_EQ(victim->wait_exit(), 0) << victim->describe();
    play bramwell = town.stored(kBramwell);
    EXPECT_EQ(+bramwell.alive, ALIVE_DEAD);
    EXPECT_EQ(+bramwell.coins, 0u);
    EXPECT_EQ(+bramwell.artifact, 0);
    EXPECT_EQ(+bramwell.experience, 449u);
    EXPECT_EQ(+bramwell.flags[FLAG_DAYS], 1) << "his node's own new day is kept too";
    play brakka = town.stored(kBrakka);
    EXPECT_EQ(+brakka.coins, 400u);
    EXPECT_EQ(+brakka.experience, 1051u);
}

// Brakka loses to Bramwell, who came on line meanwhile: what Bramwell won stays his
// through his own node's writes, and Brakka's play ends.
TEST(RivalScenario, AResidentOnLineKeepsWhatHeWon) {
    RivalTown town(true);
    auto attacker = town.call(1, "Test Caller");
    ENTER_TOWN(*attacker);
    FIND(*attacker, "bram", "Bramwell");
    auto defender = town.call(2, "Second Caller");
    ENTER_TOWN(*defender);
    ASSERT_TRUE(defender->wait_for("[Q]uit to BBS.")) << defender->describe();
    attacker->type("Y");
    STEP(*attacker, "You find Bramwell with his Stick.", " ");
    STEP(*attacker, "Brakka, what's your move ?", "A");
    STEP(*attacker, "Better luck next time.", " ");
    EXPECT_TRUE(attacker->screen().contains("You have been beaten by Bramwell!!"));
    EXPECT_EQ(attacker->wait_exit(), 0) << attacker->describe();

    STEP(*defender, "[Q]uit to BBS.", "P");
    STEP(*defender, "[R]eturn to town.", "R");
    QUIT(*defender);
    play bramwell = town.stored(kBramwell);
    EXPECT_EQ(+bramwell.coins, 400u);
    EXPECT_EQ(+bramwell.experience, 601u);
    EXPECT_EQ(+bramwell.artifact, 2);
    EXPECT_EQ(+bramwell.alive, ALIVE_YES);
    EXPECT_EQ(+bramwell.hitpoints, 10) << "Brakka's blows took nothing";
    play brakka = town.stored(kBrakka);
    EXPECT_EQ(+brakka.alive, ALIVE_DEAD);
    EXPECT_EQ(+brakka.coins, 0u);
    EXPECT_EQ(+brakka.experience, 899u);
    EXPECT_NE(town.dir.read_text("HAPPEN.DAT").find("Brakka has been beaten by Bramwell!!"),
              std::string::npos);
}

// Residents on line are not fought here.
TEST(RivalScenario, AResidentOnLineIsSentToTheArena) {
    RivalTown town;
    auto victim = town.call(2, "Second Caller");
    ENTER_TOWN(*victim);
    ASSERT_TRUE(victim->wait_for("[Q]uit to BBS.")) << victim->describe();
    auto attacker = town.call(1, "Test Caller");
    ENTER_TOWN(*attacker);
    STEP(*attacker, "[Q]uit to BBS.", "R");
    STEP(*attacker, "[R]eturn to Town proper.", "L");
    STEP(*attacker, "[R]eturn to town.", "A");
    STEP(*attacker, "Who do you wish to fight ?", "bram\r");
    STEP(*attacker, "You'll need to fight at the Fellgard.", " ");
    EXPECT_TRUE(attacker->screen().contains("The Rank0 Bramwell is online!!"));
    STEP(*attacker, "[R]eturn to town.", "R");
    STEP(*attacker, "[R]eturn to Town proper.", "R");
    QUIT(*attacker);
    QUIT(*victim);
    EXPECT_EQ(+town.stored(kBramwell).alive, ALIVE_YES);
    EXPECT_EQ(+town.stored(kBramwell).coins, 300u);
}

}  // namespace
