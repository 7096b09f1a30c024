// The daily upkeep through the real programs: two callers who start a new day at the same
// moment on two nodes, and the sysop's timer command before the day's first caller.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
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

constexpr int kMiser = 3;  // never plays: his interest tells how often the upkeep ran
constexpr const char* kUpkeepShown = "Lets see who we can find for easy targets!";

// Two callers' warriors, a weak computer warrior (an easy target) and a rich one who never
// plays. Everybody last played yesterday, and so did the upkeep.
struct UpkeepTown {
    GameDir dir;

    UpkeepTown() {
        std::string enemies(static_cast<size_t>(ENEMY_COUNT) * sizeof(enemy), '\0');
        std::memcpy(&enemies[static_cast<size_t>(ENEMY_OVERLORD) * sizeof(enemy)], "Grimbold", 8);
        dir.write("ENEMY.LST", enemies);
        std::string levels;
        for (int i = 0; i < LEVEL_COUNT; i++) levels += "Rank" + std::to_string(i) + "\n";
        dir.write_dos("LEVEL.LST", levels);
        play residents[4];
        NewWarrior(residents[0], 0, "Test Caller", "Brakka", "Lantern Hill");
        NewWarrior(residents[1], 1, "Second Caller", "Bramwell", "Lantern Hill");
        NewWarrior(residents[2], 2, "Computer1", "Quint", "Lantern Hill");
        NewWarrior(residents[kMiser], kMiser, "Computer2", "Miser", "Lantern Hill");
        residents[0].experience = residents[1].experience = 500;
        residents[0].coinbank = residents[1].coinbank = 100;
        residents[kMiser].experience = 5000;
        residents[kMiser].coinbank = 1000;
        for (play& resident : residents) DateDaysAgo(resident, 1);
        dir.write("PEOPLE.DAT", residents, sizeof residents);
        dir.write_upkeep_done(1);
    }

    std::unique_ptr<Session> call(int node, const char* name) const {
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
        std::memcpy(&p, &bytes[static_cast<size_t>(n) * sizeof p], sizeof p);
        return p;
    }

    // Runs the timer command on the town; its standard output goes to `out`.
    int timer(std::string& out) const {
        std::string command = FELLGARD_BUILD_DIR "/tools/upkeep/dmkupkeep '" + dir.path() + "'";
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr) return -1;
        char buffer[512];
        out.clear();
        for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, got);
        int status = pclose(pipe);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// From the welcome screen to the news, which waits for a key.
void UpToTheNews(Session& door) {
    STEP(door, "<move along>", " ");
    STEP(door, "[Q]uit back to BBS.", "E");
    ASSERT_TRUE(door.wait_for("Fellgard happenings")) << door.describe();
}

// Past the news: the caller who runs the upkeep sees its easy targets before the town.
void IntoTown(Session& door) {
    auto town_or_upkeep = [&] {
        return door.screen().contains("[Q]uit to BBS.") || door.screen().contains(kUpkeepShown);
    };
    ASSERT_TRUE(door.wait_until(town_or_upkeep, "the town or the upkeep")) << door.describe();
    if (door.screen().contains(kUpkeepShown)) STEP(door, "<move along>", " ");
}

// The bounty an upkeep's report gave `name`, or -1.
int BountyShown(const std::string& raw, const std::string& name) {
    size_t at = raw.find(name + ", worth ");
    int bounty = -1;
    if (at != std::string::npos) sscanf(raw.c_str() + at + name.size(), ", worth %d", &bounty);
    return bounty;
}

// Both callers leave the news with one key each, back to back: both nodes find a new day
// in "MAINT.DAT" at the same moment.
TEST(UpkeepScenario, TwoNodesStartingANewDayAtOnceRunItOnce) {
    UpkeepTown town;
    auto first = town.call(1, "Test Caller");
    auto second = town.call(2, "Second Caller");
    UpToTheNews(*first);
    UpToTheNews(*second);
    first->type(" ");
    second->type(" ");
    IntoTown(*first);
    IntoTown(*second);
    QUIT(*first);
    QUIT(*second);

    bool first_ran = first->raw().find(kUpkeepShown) != std::string::npos;
    bool second_ran = second->raw().find(kUpkeepShown) != std::string::npos;
    EXPECT_NE(first_ran, second_ran) << first->describe() << second->describe();
    play quint = town.stored(2);
    EXPECT_EQ(BountyShown(first_ran ? first->raw() : second->raw(), "Quint"),
              quint.flags[FLAG_BOUNTY]);
    // Both callers' own records keep the interest, the one whose node ran it included.
    EXPECT_EQ(+town.stored(0).coinbank, 102u);
    EXPECT_EQ(+town.stored(1).coinbank, 102u);
    play miser = town.stored(kMiser);
    EXPECT_EQ(+miser.coinbank, 1020u);  // 2 % once
    play yesterday = miser;
    DateDaysAgo(yesterday, 1);
    EXPECT_EQ(miser.day, yesterday.day);  // the upkeep is no play of his
    EXPECT_NE(town.dir.read_text("HAPPEN.DAT").find("News to follow"), std::string::npos);
}

TEST(UpkeepScenario, TheTimerKeepsTheTownBeforeItsFirstCaller) {
    UpkeepTown town;
    std::string out;
    ASSERT_EQ(town.timer(out), 0);
    EXPECT_EQ(out.rfind("Lets see who we can find for easy targets!\n\nQuint, worth ", 0), 0u)
        << out;
    EXPECT_EQ(+town.stored(kMiser).coinbank, 1020u);
    ASSERT_EQ(town.timer(out), 0);
    EXPECT_EQ(out, "Today's upkeep has already run.\n");
    EXPECT_EQ(+town.stored(kMiser).coinbank, 1020u);

    // The day's first caller goes from the news straight into the town.
    auto door = town.call(1, "Test Caller");
    ENTER_TOWN(*door);
    QUIT(*door);
    EXPECT_EQ(door->raw().find(kUpkeepShown), std::string::npos);
    EXPECT_EQ(+town.stored(kMiser).coinbank, 1020u);

    town.dir.remove("PEOPLE.DAT");
    EXPECT_EQ(town.timer(out), 5);
}

}  // namespace
