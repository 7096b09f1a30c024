// Callers of the real dmk2 at the school: a warrior ready for his first trial wins it and
// stands at level 1 on disk; one beaten by his master finds the school closed for the day.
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

// The pupil's index in residents and also his record number in PEOPLE.DAT, which stored() uses as
// a byte offset, so the two must stay the same.
constexpr int kPupil = 1;  // the warrior of "Test Caller"
// The school's menu prompt; each step waits for it before typing the next key, so every school
// action starts from this menu.
constexpr const char* kSchoolMenu = "[Q]uestion Master.";

// A town of two with a master of level 0 and the school's list; the pupil has the 100
// experience his first trial asks and last played yesterday.
struct SchoolTown {
    // Every file the door reads is written here before a session starts, and stored() reads
    // PEOPLE.DAT back from it after play.
    GameDir dir;

    // ENEMY.LST is built as ENEMY_COUNT zeroed enemy records back to back, and each enemy is put
    // at byte offset index times sizeof(enemy); the game finds the overlord and the trainer by
    // those slots.
    explicit SchoolTown(const enemy& master) {
        std::string enemies(static_cast<size_t>(ENEMY_COUNT) * sizeof(enemy), '\0');
        // Only the eight bytes of the name are copied; the rest of the overlord's record keeps the
        // zero fill.
        std::memcpy(&enemies[static_cast<size_t>(ENEMY_OVERLORD) * sizeof(enemy)], "Grimbold", 8);
        std::memcpy(&enemies[static_cast<size_t>(ENEMY_TRAINER) * sizeof(enemy)], &master,
                    sizeof master);
        dir.write("ENEMY.LST", enemies);
        std::string levels;
        // One title per level, so level 1 shows as Rank1, the text the win test looks for.
        for (int i = 0; i < LEVEL_COUNT; i++) levels += "Rank" + std::to_string(i) + "\n";
        dir.write_dos("LEVEL.LST", levels);
        std::string school;
        for (int i = 0; i < LEVEL_COUNT; i++)
            school += std::to_string(100 + 150 * i) + " " + std::to_string(2 + i / 3) + "\n";
        dir.write_dos("SCHOOL.LST", school);
        // The battle screen is copied whole from the build tree in binary; if that file cannot be
        // opened, the copy is empty.
        std::ifstream screen(FELLGARD_BUILD_DIR "/world/BATTLE.DSP", std::ios::binary);
        dir.write("BATTLE.DSP", std::string(std::istreambuf_iterator<char>(screen), {}));
        // Record 0 is a computer warrior and record 1 the pupil; the array goes to PEOPLE.DAT as
        // raw bytes with no header.
        play residents[2];
        NewWarrior(residents[0], 0, "Computer1", "Quint", "Lantern Hill");
        NewWarrior(residents[kPupil], kPupil, "Test Caller", "Brakka", "Lantern Hill");
        // 100 equals entry 0 of the school list, so the pupil is just ready for his first trial.
        residents[kPupil].experience = 100;
        for (play& resident : residents) DateDaysAgo(resident, 1);
        dir.write("PEOPLE.DAT", residents, sizeof residents);
    }

    // Each call starts a fresh door session on the same directory, so it sees whatever earlier
    // sessions wrote.
    std::unique_ptr<Session> call() { return std::make_unique<Session>(dir, Dmk2Options(dir)); }

    // Reads the file again on each call, so the result is what the game last wrote and not what
    // the constructor set.
    play stored() const {
        std::string bytes = dir.read("PEOPLE.DAT");
        play p{};
        std::memcpy(&p, &bytes[kPupil * sizeof p], sizeof p);
        return p;
    }
};

// The trainer's blow uses weapond dice of weapons sides; with zero dice the master cannot wound
// the pupil.
enemy Master(int32_t hitpoint, int16_t dice, int16_t sides) {
    enemy master{};
    std::strcpy(master.name, "Old Garrick");
    std::strcpy(master.weapon, "Staff");
    master.hitpoint = hitpoint;
    master.weapond = dice;
    master.weapons = sides;
    return master;
}

TEST(SchoolScenario, TheFirstTrialWonReachesLevelOne) {
    SchoolTown town(Master(1, 0, 0));  // one hit point and no teeth
    play before = town.stored();
    auto door = town.call();
    ENTER_TOWN(*door);
    STEP(*door, "[Q]uit to BBS.", "S");
    // Asking the question master first checks that the game agrees he is ready before the trial.
    STEP(*door, kSchoolMenu, "Q");
    ASSERT_TRUE(door->wait_for("Looks like you are ready")) << door->describe();
    STEP(*door, "Are you PREPARED for BATTLE?", " ");
    STEP(*door, kSchoolMenu, "A");
    STEP(*door, "Your command Brakka ?", "T");
    // A trial pays nothing, so his experience stays at 100 after the win.
    STEP(*door, "You receive 0 coins and 0 experience.", " ");
    // 250 is entry 1 of the list (100 + 150*1), the entry for the level he has just reached.
    ASSERT_TRUE(door->wait_for("Experience for next level...250")) << door->describe();
    EXPECT_TRUE(door->screen().contains("You have beaten your trainer!!!")) << door->describe();
    EXPECT_TRUE(door->screen().contains("Level.......................Rank1")) << door->describe();
    // A win at level 0 raises max hit points by 10.
    int32_t maxhitpoints = before.maxhitpoints + 10;
    EXPECT_TRUE(
        door->screen().contains("Hitpoints..................." + std::to_string(maxhitpoints)))
        << door->describe();
    door->type(" ");
    QUIT(*door);

    play after = town.stored();
    EXPECT_EQ(+after.level, 1);
    EXPECT_EQ(+after.nextlevel, 250u);
    EXPECT_EQ(+after.maxhitpoints, maxhitpoints);
    // He is healed to the new maximum, not just given the 10 extra.
    EXPECT_EQ(+after.hitpoints, maxhitpoints);
    EXPECT_EQ(+after.flags[FLAG_MOVES], 2);
    EXPECT_EQ(+after.alive, ALIVE_YES);
    // The experience spent on the trial is not taken away.
    EXPECT_EQ(+after.experience, 100u);
}

TEST(SchoolScenario, BeatenByTheMasterIsThrownOutForTheDay) {
    SchoolTown town(Master(30000, 5, 100));  // out of the pupil's reach
    auto door = town.call();
    ENTER_TOWN(*door);
    STEP(*door, "[Q]uit to BBS.", "S");
    // Goes straight to the trial without asking the question master first.
    STEP(*door, kSchoolMenu, "A");
    STEP(*door, "Your command Brakka ?", "T");
    ASSERT_TRUE(door->wait_for("he throws you out into the street.")) << door->describe();
    EXPECT_TRUE(door->screen().contains("You have been beaten by your trainer!!!"))
        << door->describe();
    // Read while the session is still open, so the expulsion must already be written to disk, not
    // only when he quits.
    play thrown = town.stored();
    EXPECT_EQ(+thrown.alive, ALIVE_EXPELLED);
    EXPECT_EQ(+thrown.hitpoints, +thrown.maxhitpoints) << "healed before he is thrown out";
    EXPECT_EQ(+thrown.level, 0);

    door->type(" ");
    // Going back to the school on the same day finds the door closed.
    STEP(*door, "[Q]uit to BBS.", "S");
    ASSERT_TRUE(door->wait_for("Brakka, you'll have to try another day.")) << door->describe();
    EXPECT_TRUE(door->screen().contains("There is a sign on the door.")) << door->describe();
    EXPECT_TRUE(door->screen().contains("CLOSED")) << door->describe();
    door->type(" ");
    QUIT(*door);
    // He is still expelled on disk after quitting; leaving the game does not clear it.
    EXPECT_EQ(+town.stored().alive, ALIVE_EXPELLED);
}

}  // namespace
