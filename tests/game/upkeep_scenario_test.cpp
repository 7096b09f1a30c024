// The daily upkeep and the arena through the real programs: two callers who start a new day
// at the same moment on two nodes, the sysop's timer command before the day's first
// caller, and a challenge issued, wagered on, accepted or refused by callers on two nodes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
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

constexpr int kMiser = 3;  // never plays: his interest tells how often the upkeep ran
constexpr const char* kUpkeepShown = "Lets see who we can find for easy targets!";

// Two callers' warriors, a weak computer warrior (an easy target) and a rich one who never
// plays. Everybody last played yesterday, and so did the upkeep.
struct UpkeepTown {
    GameDir dir;

    UpkeepTown() {
        WriteBareLists(dir);
        play residents[4];
        NewWarrior(residents[0], 0, "Test Caller", "Brakka", "Lantern Hill");
        NewWarrior(residents[1], 1, "Second Caller", "Bramwell", "Lantern Hill");
        NewWarrior(residents[2], 2, "Computer1", "Quint", "Lantern Hill");
        NewWarrior(residents[kMiser], kMiser, "Computer2", "Miser", "Lantern Hill");
        residents[0].experience = residents[1].experience = 500;
        residents[0].coinbank = residents[1].coinbank = 100;
        residents[0].level = 2;
        residents[1].level = 3;
        residents[2].level = 1;
        residents[kMiser].level = 5;
        residents[kMiser].experience = 5000;
        residents[kMiser].coinbank = 1000;
        for (play& resident : residents) DateDaysAgo(resident, 1);
        dir.write("PEOPLE.DAT", residents, sizeof residents);
        dir.write_upkeep_done(1);
    }

    std::unique_ptr<Session> call(int node, const char* name) const {
        return CallOnNode(dir, node, name);
    }

    play stored(int n) const { return StoredRecord(dir, n); }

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

// From the welcome screen through the news and the easy targets of the day's upkeep, which
// this caller runs.
void ThroughTheUpkeep(Session& door) {
    UpToTheNews(door);
    door.type(" ");
    ASSERT_TRUE(door.wait_for(kUpkeepShown)) << door.describe();
    STEP(door, "<move along>", " ");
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
              +quint.flags[FLAG_BOUNTY]);
    // Both callers' own records keep the interest, the one whose node ran it included.
    EXPECT_EQ(+town.stored(0).coinbank, 102u);
    EXPECT_EQ(+town.stored(1).coinbank, 102u);
    play miser = town.stored(kMiser);
    EXPECT_EQ(+miser.coinbank, 1020u);  // 2 % once
    play yesterday = miser;
    DateDaysAgo(yesterday, 1);
    EXPECT_EQ(+miser.day, +yesterday.day);  // the upkeep is no play of his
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

// The day's upkeep has run: a caller goes from the news to the mail or the town.
#define ENTER_WITH_MAIL(door)                   \
    do {                                        \
        STEP(door, "<move along>", " ");        \
        STEP(door, "[Q]uit back to BBS.", "E"); \
        STEP(door, "Fellgard happenings", " "); \
        STEP(door, "[W]ait til later.", "W");   \
    } while (0)

// From the welcome screen into the town and on to the arena's menu.
void ToTheArena(Session& door) {
    ENTER_TOWN(door);
    STEP(door, "[Q]uit to BBS.", "F");
}

TEST(ArenaScenario, AChallengeIssuedWageredOnAndAccepted) {
    UpkeepTown town;
    town.dir.write_upkeep_done();
    town.dir.write("CHLLNG.DAT", "");
    auto challenger = town.call(1, "Test Caller");
    ToTheArena(*challenger);
    STEP(*challenger, "[I]ssue a Challenge.", "I");
    STEP(*challenger, "do you wish to challenge?", "Y");
    ASSERT_TRUE(challenger->wait_for("Who do you wish to challenge?")) << challenger->describe();
    EXPECT_TRUE(challenger->screen().contains("Bramwell with Stick and Cloth armour."));
    EXPECT_TRUE(challenger->screen().contains("Miser with Stick and Cloth armour."));
    EXPECT_FALSE(challenger->screen().contains("Quint"));     // below the challenger's level
    EXPECT_FALSE(challenger->screen().contains("Brakka w"));  // himself
    challenger->type("quint\r");
    STEP(*challenger, "Did not find that name on the list.", " ");
    STEP(*challenger, "[I]ssue a Challenge.", "I");
    STEP(*challenger, "do you wish to challenge?", "Y");
    STEP(*challenger, "Who do you wish to challenge?", "BRAM\r");
    STEP(*challenger, "Do you wish to challenge Bramwell ?", "Y");
    STEP(*challenger, "to see if Bramwell accepts the challenge!", " ");
    play brakka = town.stored(0);
    std::string issued = std::to_string(brakka.month) + " " + std::to_string(brakka.day) + " " +
                         std::to_string(brakka.year) + "\n";
    EXPECT_EQ(town.dir.read("CHLLNG.DAT"), issued + "1\n1\n0\n0\n1\n");
    EXPECT_NE(
        town.dir.read_text("M1.DAT").find("Brakka has challenged you to a fight to the death!"),
        std::string::npos);
    EXPECT_NE(town.dir.read_text("HAPPEN.DAT")
                  .find("Brakka has challenged Bramwell to a fight "
                        "to the death!"),
              std::string::npos);
    STEP(*challenger, "[I]ssue a Challenge.", "I");
    STEP(*challenger, "Sorry there has already been a challenge issued.", " ");

    // A stake above the purse goes straight back to the menu; one he has is taken.
    STEP(*challenger, "[I]ssue a Challenge.", "V");
    ASSERT_TRUE(challenger->wait_for("Hey Brakka, care to place a bet?")) << challenger->describe();
    EXPECT_TRUE(challenger->screen().contains("Challenger : a Rank2"));
    EXPECT_TRUE(challenger->screen().contains("Defender : a Rank3"));
    EXPECT_TRUE(challenger->screen().contains("you must bet within 5 days."));
    challenger->type("Y");
    STEP(*challenger, "Challenger or Defender ? [C] [D]", "D");
    STEP(*challenger, "How much ya wanna bet?", "500\r");
    ASSERT_TRUE(challenger->wait_for_raw("You don't have that much!")) << challenger->describe();
    STEP(*challenger, "[I]ssue a Challenge.", "V");
    STEP(*challenger, "care to place a bet?", "Y");
    STEP(*challenger, "Challenger or Defender ? [C] [D]", "d");
    STEP(*challenger, "How much ya wanna bet?", "40\r");
    STEP(*challenger, "That is if your warrior wins.", " ");
    EXPECT_EQ(town.dir.read("BETS.DAT"), "0\n40\nD\n");
    // The arena names the challenger as it found the challenge on the way in.
    STEP(*challenger, "[I]ssue a Challenge.", "R");
    STEP(*challenger, "[Q]uit to BBS.", "F");
    STEP(*challenger, "[I]ssue a Challenge.", "A");
    ASSERT_TRUE(challenger->wait_for("In fact you are the one doing the challenging!"))
        << challenger->describe();
    challenger->type(" ");

    auto defender = town.call(2, "Second Caller");
    ENTER_WITH_MAIL(*defender);
    STEP(*defender, "[Q]uit to BBS.", "F");
    STEP(*defender, "[I]ssue a Challenge.", "A");
    ASSERT_TRUE(defender->wait_for("do you accept this challenge?")) << defender->describe();
    EXPECT_TRUE(defender->screen().contains("Bramwell by accepting this challenge with Brakka,"));
    EXPECT_TRUE(defender->screen().contains("5 days from " + std::to_string(brakka.month) + "-" +
                                            std::to_string(brakka.day) + "-" +
                                            std::to_string(brakka.year) + "."));
    defender->type("Y");
    STEP(*defender, "The battle will be set up.", " ");
    STEP(*defender, "[I]ssue a Challenge.", "A");
    STEP(*defender, "The challenge has already been accepted by you.", " ");
    STEP(*defender, "[I]ssue a Challenge.", "R");
    QUIT(*defender);
    EXPECT_EQ(town.dir.read("CHLLNG.DAT").substr(issued.size()), "1\n2\n0\n0\n1\n");

    STEP(*challenger, "[I]ssue a Challenge.", "R");
    QUIT(*challenger);
    EXPECT_EQ(+town.stored(0).coins, 60u);
    EXPECT_EQ(+town.stored(0).bet, 40);
}

// Another node's challenge lands while the caller is choosing whom to challenge: his own
// is refused, the other stands.
TEST(ArenaScenario, AChallengeIssuedElsewhereMeanwhileStands) {
    UpkeepTown town;
    town.dir.write_upkeep_done();
    town.dir.write("CHLLNG.DAT", "");
    auto door = town.call(1, "Test Caller");
    ToTheArena(*door);
    STEP(*door, "[I]ssue a Challenge.", "I");
    STEP(*door, "do you wish to challenge?", "Y");
    STEP(*door, "Who do you wish to challenge?", "bram\r");
    const std::string elsewhere = "3 8 2026\n1\n1\n0\n3\n1\n";
    town.dir.write("CHLLNG.DAT", elsewhere);
    STEP(*door, "Do you wish to challenge Bramwell ?", "Y");
    STEP(*door, "Sorry there has already been a challenge issued.", " ");
    STEP(*door, "[I]ssue a Challenge.", "R");
    QUIT(*door);
    EXPECT_EQ(town.dir.read("CHLLNG.DAT"), elsewhere);
    EXPECT_FALSE(town.dir.exists("M1.DAT"));
}

TEST(ArenaScenario, ARefusalClearsTheChallengeAndKeepsTheWagers) {
    UpkeepTown town;
    town.dir.write_upkeep_done();
    town.dir.write("CHLLNG.DAT", "3 8 2026\n1\n1\n2\n0\n1\n");
    town.dir.write("BETS.DAT", "0\n40\nD\n");
    auto defender = town.call(2, "Second Caller");
    ToTheArena(*defender);
    STEP(*defender, "[I]ssue a Challenge.", "A");
    STEP(*defender, "do you accept this challenge?", "N");
    STEP(*defender, "[I]ssue a Challenge.", "V");
    STEP(*defender, "No challenges are being attempted now.", " ");
    STEP(*defender, "[I]ssue a Challenge.", "R");
    QUIT(*defender);
    EXPECT_EQ(town.dir.read("CHLLNG.DAT"), "0 0 0\n0\n0\n0\n0\n0\n");
    EXPECT_EQ(town.dir.read("BETS.DAT"), "0\n40\nD\n");
    EXPECT_NE(town.dir.read_text("HAPPEN.DAT")
                  .find("Bramwell failed to accept the challenge. "
                        "Bets will be rolled over."),
              std::string::npos);
}

// The text of "HAPPEN.DAT", or "" before the first news.
std::string News(const UpkeepTown& town) {
    return town.dir.exists("HAPPEN.DAT") ? town.dir.read_text("HAPPEN.DAT") : "";
}

// Another node's upkeep counts a day while the defender makes up his mind: the acceptance
// keeps that day.
TEST(ArenaScenario, AnAcceptanceKeepsTheDayCountedMeanwhile) {
    UpkeepTown town;
    town.dir.write_upkeep_done();
    town.dir.write("CHLLNG.DAT", "3 8 2026\n1\n1\n2\n0\n1\n");
    auto defender = town.call(2, "Second Caller");
    ToTheArena(*defender);
    STEP(*defender, "[I]ssue a Challenge.", "A");
    ASSERT_TRUE(defender->wait_for("do you accept this challenge?")) << defender->describe();
    town.dir.write("CHLLNG.DAT", "3 8 2026\n1\n1\n3\n0\n1\n");
    defender->type("Y");
    STEP(*defender, "The battle will be set up.", " ");
    STEP(*defender, "[I]ssue a Challenge.", "R");
    QUIT(*defender);
    play bramwell = town.stored(1);
    EXPECT_EQ(town.dir.read("CHLLNG.DAT"), std::to_string(bramwell.month) + " " +
                                               std::to_string(bramwell.day) + " " +
                                               std::to_string(bramwell.year) + "\n1\n2\n3\n0\n1\n");
}

// The challenge the defender found on the way in runs out before he asks for it, and a
// new one between two others is issued while he is deciding: he is told he is not
// challenged and may issue one himself, and his refusal of a challenge that is gone
// neither touches the new one nor makes the news.
TEST(ArenaScenario, TheDefenderAnswersTheChallengeAsItStandsNow) {
    UpkeepTown town;
    town.dir.write_upkeep_done();
    const std::string standing = "3 8 2026\n1\n1\n2\n0\n1\n";
    town.dir.write("CHLLNG.DAT", standing);
    auto defender = town.call(2, "Second Caller");
    ToTheArena(*defender);
    ASSERT_TRUE(defender->wait_for("[I]ssue a Challenge.")) << defender->describe();
    town.dir.write("CHLLNG.DAT", "0 0 0\n0\n0\n0\n-1\n-1\n");
    defender->type("A");
    STEP(*defender, "Bramwell you are not being challenged...", " ");
    STEP(*defender, "[I]ssue a Challenge.", "I");
    STEP(*defender, "do you wish to challenge?", "N");

    town.dir.write("CHLLNG.DAT", standing);
    STEP(*defender, "[I]ssue a Challenge.", "A");
    ASSERT_TRUE(defender->wait_for("do you accept this challenge?")) << defender->describe();
    const std::string another = "3 9 2026\n1\n1\n0\n2\n3\n";
    town.dir.write("CHLLNG.DAT", another);
    defender->type("N");
    STEP(*defender, "[I]ssue a Challenge.", "I");
    STEP(*defender, "Sorry there has already been a challenge issued.", " ");
    STEP(*defender, "[I]ssue a Challenge.", "R");
    QUIT(*defender);
    EXPECT_EQ(town.dir.read("CHLLNG.DAT"), another);
    EXPECT_EQ(News(town).find("failed to accept the challenge"), std::string::npos);
}

// A challenge fight that Bramwell, the defender, wins: no blow of Brakka's lands and
// Bramwell's never falls below 50. The roster's bytes are returned for more changes.
std::string FightForBramwell(UpkeepTown& town) {
    std::ifstream screen(FELLGARD_BUILD_DIR "/world/PBATTLE.DSP", std::ios::binary);
    town.dir.write("PBATTLE.DSP", std::string(std::istreambuf_iterator<char>(screen), {}));
    std::string bytes = town.dir.read("PEOPLE.DAT");
    play* residents = reinterpret_cast<play*>(bytes.data());
    residents[0].weapond = 0;
    residents[1].weaponb = 50;
    residents[1].hitpoints = residents[1].maxhitpoints = 40;
    town.dir.write("PEOPLE.DAT", bytes);
    return bytes;
}

// From the challenge's announcement to the town after Bramwell's win.
void BramwellFightsAndWins(Session& defender) {
    ASSERT_TRUE(defender.wait_for("You will be healed before battle.")) << defender.describe();
    EXPECT_TRUE(defender.screen().contains("Bramwell, the day has come for the challenge!!"));
    EXPECT_TRUE(defender.screen().contains("PREPARE FOR BATTLE......"));
    defender.type(" ");
    STEP(defender, "You find Brakka with his Stick.", " ");
    STEP(defender, "Bramwell, what's your move ?", "T");
    STEP(defender, "You have beaten Brakka!!", " ");
    ASSERT_TRUE(defender.wait_for("[Q]uit to BBS.")) << defender.describe();
}

// Bramwell accepted Brakka's challenge four days ago; the upkeep of today counts the fifth
// day, and Bramwell, who calls first, fights it. Quint and Bramwell bet on him, Miser on
// the challenger.
TEST(ArenaScenario, TheChallengeIsFoughtAtTheDefendersCallAndTheWagersPaid) {
    UpkeepTown town;
    std::string bytes = FightForBramwell(town);
    play* residents = reinterpret_cast<play*>(bytes.data());
    residents[1].bet = 30;
    residents[2].bet = 100;
    residents[kMiser].bet = 50;
    town.dir.write("PEOPLE.DAT", bytes);
    town.dir.write("CHLLNG.DAT", "3 8 2026\n1\n2\n4\n0\n1\n");
    town.dir.write("BETS.DAT", "2\n100\nD\n3\n50\nC\n1\n30\nD\n");

    auto defender = town.call(2, "Second Caller");
    ThroughTheUpkeep(*defender);
    BramwellFightsAndWins(*defender);
    QUIT(*defender);

    EXPECT_EQ(town.dir.read("CHLLNG.DAT"), "0 0 0\n0\n0\n0\n0\n0\n");  // fought once
    EXPECT_FALSE(town.dir.exists("BETS.DAT"));
    EXPECT_EQ(+town.stored(2).coinbank, 200u);        // twice his stake
    EXPECT_EQ(+town.stored(kMiser).coinbank, 1020u);  // the day's interest, no winnings
    for (int n : {1, 2, kMiser}) EXPECT_EQ(+town.stored(n).bet, 0) << n;
}

// The fourth day: Bramwell's first call runs its upkeep, which counts the fourth day, and
// brings no fight; his next call the same day takes the count a day on, and he fights.
TEST(ArenaScenario, OnTheFourthDayTheFightComesAtTheDefendersCallAfterTheUpkeep) {
    UpkeepTown town;
    FightForBramwell(town);
    town.dir.write("CHLLNG.DAT", "3 8 2026\n1\n2\n3\n0\n1\n");

    auto first = town.call(2, "Second Caller");
    ThroughTheUpkeep(*first);
    ASSERT_TRUE(first->wait_for("[Q]uit to BBS.")) << first->describe();
    QUIT(*first);
    EXPECT_EQ(first->raw().find("the day has come for the challenge"), std::string::npos);
    EXPECT_EQ(town.dir.read("CHLLNG.DAT"), "3 8 2026\n1\n2\n4\n0\n1\n");

    auto again = town.call(2, "Second Caller");
    STEP(*again, "<move along>", " ");
    STEP(*again, "[Q]uit back to BBS.", "E");
    STEP(*again, "Bramwell, you have already been here today.", " ");
    STEP(*again, "Fellgard happenings", " ");
    BramwellFightsAndWins(*again);
    QUIT(*again);
    EXPECT_EQ(town.dir.read("CHLLNG.DAT"), "0 0 0\n0\n0\n0\n0\n0\n");  // fought once
}

}  // namespace
