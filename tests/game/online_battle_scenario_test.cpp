// The on-line battle through the real dmk2 on two nodes: the attack takes the attacked
// warrior over before whatever menu he comes to next, and one beaten there plays no more.
#include <gtest/gtest.h>

#include <string>

#include "game/store/records.h"
#include "game/store/training.h"
#include "tests/game/steps.h"
#include "tests/harness/session.h"

namespace {

using harness::Session;

// Brakka (0) walks up to Bramwell (1) in one turn and fells him with one blow; Bramwell
// makes one move a turn and carries 40 coins, Brakka 10. Today's upkeep is done, no
// challenge stands and the school has its list.
void ArmBrakka(UpkeepTown& town, int bramwell_alive, int bramwell_level) {
    town.dir.write_upkeep_done();
    town.dir.write("CHLLNG.DAT", "");
    std::string school;
    for (int i = 0; i < LEVEL_COUNT; i++) school += "100 2\n";
    town.dir.write_dos("SCHOOL.LST", school);
    std::string bytes = town.dir.read("PEOPLE.DAT");
    play* residents = reinterpret_cast<play*>(bytes.data());
    residents[0].weaponb = 50;
    residents[0].flags[FLAG_MOVES] = 20;
    residents[0].coins = 10;
    residents[1].hitpoints = residents[1].maxhitpoints = 1;
    residents[1].flags[FLAG_MOVES] = 1;
    residents[1].coins = 40;
    residents[1].alive = static_cast<int16_t>(bramwell_alive);
    residents[1].level = static_cast<int16_t>(bramwell_level);
    // Thrown out of the school today: he played today already.
    if (bramwell_alive == ALIVE_EXPELLED) DateDaysAgo(residents[1], 0);
    town.dir.write("PEOPLE.DAT", bytes);
}

// Brakka attacks from the arena; his battle screen waits for his first move.
void BrakkaAttacks(Session& brakka) {
    ENTER_TOWN(brakka);
    STEP(brakka, "[Q]uit to BBS.", "F");
    STEP(brakka, "[F]ight online player.", "F");
    STEP(brakka, "Who do you wish to fight ?", "Bramwell\r");
    STEP(brakka, "Are you sure you want to fight Bramwell ?", "Y");
    ASSERT_TRUE(brakka.wait_for("Brakka, what's your move ?")) << brakka.describe();
}

}  // namespace

// Wherever the attack takes him over, the beaten warrior's node ends after the last
// key-wait of the battle: no question of the place he was entering is asked after it,
// and no key he types then brings him back into town.
TEST(OnlineBattleScenario, AWarriorBeatenBeforeAMenuPlaysNoMore) {
    const struct {
        const char* place;
        const char* way;   // from the town's menu to the place shown before the attack
        const char* menu;  // that place's menu
        const char* key;   // the key that brings the next menu, where the attack comes
        int alive;
        int level;
    } cases[] = {
        {"the quit dialogue", "", "[Q]uit to BBS.", "Q", ALIVE_YES, 3},
        {"the casino", "WC", "[N]umber Guess.", "X", ALIVE_YES, 3},
        {"the closed school", "", "[Q]uit to BBS.", "S", ALIVE_EXPELLED, 3},
        {"the school with nothing left to learn", "", "[Q]uit to BBS.", "S", ALIVE_YES, TOP_LEVEL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place);
        UpkeepTown town;
        ArmBrakka(town, c.alive, c.level);
        auto bramwell = town.call(2, "Second Caller");
        if (c.alive == ALIVE_EXPELLED) {
            STEP(*bramwell, "<move along>", " ");
            STEP(*bramwell, "[Q]uit back to BBS.", "E");
            STEP(*bramwell, "you have already been here today.", " ");
            STEP(*bramwell, "Fellgard happenings", " ");
        } else {
            ENTER_TOWN(*bramwell);
        }
        ASSERT_TRUE(bramwell->wait_for("[Q]uit to BBS.")) << bramwell->describe();
        bramwell->type(c.way);
        ASSERT_TRUE(bramwell->wait_for(c.menu)) << bramwell->describe();
        auto brakka = town.call(1, "Test Caller");
        BrakkaAttacks(*brakka);

        bramwell->type(c.key);
        STEP(*bramwell, "You are being attack by another online resident!", " ");
        STEP(*bramwell, "Bramwell, what's your move ?", "4");
        ASSERT_TRUE(bramwell->wait_for("Waiting for opponents moves")) << bramwell->describe();
        brakka->type(std::string(14, '6') + "5");
        STEP(*brakka, "You have beaten Bramwell!!", " ");
        STEP(*bramwell, "Better luck next time.", " ");
        EXPECT_EQ(bramwell->wait_exit(), 0) << bramwell->describe();
        EXPECT_FALSE(bramwell->screen().contains("what is your decision?"));
        EXPECT_FALSE(bramwell->screen().contains("you'll have to try another day."));
        EXPECT_FALSE(bramwell->screen().contains("We have taught you all we know!!"));

        STEP(*brakka, "[F]ight online player.", "R");
        QUIT(*brakka);
        EXPECT_EQ(+town.stored(1).coins, 0u);
        EXPECT_EQ(+town.stored(0).coins, 50u);
    }
}
