// The daily upkeep through the real programs: two callers who start a new day at the same
// moment on two nodes, and the sysop's timer command before the day's first caller.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "game/store/houses.h"
#include "game/store/records.h"
#include "game/store/roster.h"
#include "tests/game/steps.h"
#include "tests/harness/gamedir.h"
#include "tests/harness/session.h"

namespace {

using harness::Session;

// Past the news: the caller who runs the upkeep sees its easy targets before the town.
void IntoTown(Session& door) {
    auto town_or_upkeep = [&] {
        return door.screen().contains("[Q]uit to BBS.") || door.screen().contains(UPKEEP_SHOWN);
    };
    ASSERT_TRUE(door.wait_until(town_or_upkeep, "the town or the upkeep")) << door.describe();
    if (door.screen().contains(UPKEEP_SHOWN)) STEP(door, "<move along>", " ");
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

    bool first_ran = first->raw().find(UPKEEP_SHOWN) != std::string::npos;
    bool second_ran = second->raw().find(UPKEEP_SHOWN) != std::string::npos;
    EXPECT_NE(first_ran, second_ran) << first->describe() << second->describe();
    play quint = town.stored(2);
    EXPECT_EQ(BountyShown(first_ran ? first->raw() : second->raw(), "Quint"),
              +quint.flags[FLAG_BOUNTY]);
    // Both callers' own records keep the interest, the one whose node ran it included.
    EXPECT_EQ(+town.stored(0).coinbank, 102u);
    EXPECT_EQ(+town.stored(1).coinbank, 102u);
    play miser = town.stored(UpkeepTown::kMiser);
    EXPECT_EQ(+miser.coinbank, 1020u);  // 2 % once
    play yesterday = miser;
    DateDaysAgo(yesterday, 1);
    EXPECT_EQ(+miser.day, +yesterday.day);  // the upkeep is no play of his
    EXPECT_NE(town.dir.read_text("HAPPEN.DAT").find("News to follow"), std::string::npos);
}

// Three houses on the night before a caller starts the new day: the miser pays his rent
// from the bank, the second caller cannot and loses his house with a notice, and Quint,
// fallen to almost nothing, is purged with his house.
TEST(UpkeepScenario, TheNewDayChargesRentForeclosesAndPurgesHouses) {
    UpkeepTown town;
    const std::pair<int, int16_t> rents[] = {{UpkeepTown::kMiser, 50}, {1, 40}, {2, 10}};
    for (const auto& [n, rent] : rents) {
        ChangeStoredRecord(town.dir, n, [rent](play& p) {
            p.flags[FLAG_RENT] = rent;
            if (p.record == 2) p.experience = 3;
            return true;
        });
        HOUSE house{};
        house.owner = n;
        house.rent = rent;
        town.dir.write(HouseFile(n), &house, sizeof house);
    }
    town.dir.write("INN.DAT", "-1\n-1\n-1\n-1\n-1\n-1\n-1\n-1\n-1\n-1\n");  // a purge frees rooms
    auto door = town.call(1, "Test Caller");
    UpToTheNews(*door);
    door->type(" ");
    IntoTown(*door);
    QUIT(*door);

    EXPECT_EQ(+town.stored(UpkeepTown::kMiser).coinbank, 1020u - 6 * 50);  // level 5
    EXPECT_TRUE(town.dir.exists(HouseFile(UpkeepTown::kMiser)));
    EXPECT_EQ(+town.stored(1).coinbank, 0u);  // 102 is not above 4 x 40
    EXPECT_FALSE(town.dir.exists(HouseFile(1)));
    EXPECT_NE(
        town.dir.read_text("M1.DAT").find("Your house has been foreclosed upon for lack of funds!"),
        std::string::npos);
    EXPECT_STREQ(town.stored(2).name, "DELETED");
    EXPECT_FALSE(town.dir.exists(HouseFile(2)));
}

TEST(UpkeepScenario, TheTimerKeepsTheTownBeforeItsFirstCaller) {
    UpkeepTown town;
    std::string out;
    ASSERT_EQ(town.timer(out), 0);
    EXPECT_EQ(out.rfind("Lets see who we can find for easy targets!\n\nQuint, worth ", 0), 0u)
        << out;
    EXPECT_EQ(+town.stored(UpkeepTown::kMiser).coinbank, 1020u);
    ASSERT_EQ(town.timer(out), 0);
    EXPECT_EQ(out, "Today's upkeep has already run.\n");
    EXPECT_EQ(+town.stored(UpkeepTown::kMiser).coinbank, 1020u);

    // The day's first caller goes from the news straight into the town.
    auto door = town.call(1, "Test Caller");
    ENTER_TOWN(*door);
    QUIT(*door);
    EXPECT_EQ(door->raw().find(UPKEEP_SHOWN), std::string::npos);
    EXPECT_EQ(+town.stored(UpkeepTown::kMiser).coinbank, 1020u);

    town.dir.remove("PEOPLE.DAT");
    EXPECT_EQ(town.timer(out), 5);
}

}  // namespace
