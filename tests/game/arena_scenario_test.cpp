// The arena through the real dmk2: a challenge issued, wagered on, accepted or refused by
// callers on two nodes, answered only by the defender of the challenge as it stands, and
// fought at the defender's call once its day has come.
#include <gtest/gtest.h>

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

using harness::Session;

// The first line of "CHLLNG.DAT" for a challenge issued or accepted by `writer` today.
std::string DateLine(const play& writer) {
    return std::to_string(writer.month) + " " + std::to_string(writer.day) + " " +
           std::to_string(writer.year) + "\n";
}

// The defender says yes to the challenge he is shown, then leaves the arena and the game.
void AcceptsAndLeaves(Session& defender) {
    defender.type("Y");
    STEP(defender, "The battle will be set up.", " ");
    STEP(defender, "[I]ssue a Challenge.", "R");
    QUIT(defender);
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
    std::string issued = DateLine(brakka);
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
    AcceptsAndLeaves(*defender);
    play bramwell = town.stored(1);
    EXPECT_EQ(town.dir.read("CHLLNG.DAT"), DateLine(bramwell) + "1\n2\n3\n0\n1\n");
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

// The challenge fight between Brakka (0) and Bramwell (1) is always won by `winner`: no
// blow of the other lands, and the winner's never falls below 50. The roster's bytes are
// returned for more changes.
std::string ArmForTheChallenge(UpkeepTown& town, int winner) {
    std::ifstream screen(FELLGARD_BUILD_DIR "/world/PBATTLE.DSP", std::ios::binary);
    town.dir.write("PBATTLE.DSP", std::string(std::istreambuf_iterator<char>(screen), {}));
    std::string bytes = town.dir.read("PEOPLE.DAT");
    play* residents = reinterpret_cast<play*>(bytes.data());
    residents[1 - winner].weapond = 0;
    residents[winner].weaponb = 50;
    residents[winner].hitpoints = residents[winner].maxhitpoints = 40;
    town.dir.write("PEOPLE.DAT", bytes);
    return bytes;
}

std::string FightForBramwell(UpkeepTown& town) {
    return ArmForTheChallenge(town, 1);
}

// From the challenge's announcement to Bramwell's first move.
void BramwellComesToTheFight(Session& defender) {
    ASSERT_TRUE(defender.wait_for("You will be healed before battle.")) << defender.describe();
    EXPECT_TRUE(defender.screen().contains("Bramwell, the day has come for the challenge!!"));
    EXPECT_TRUE(defender.screen().contains("PREPARE FOR BATTLE......"));
    defender.type(" ");
    STEP(defender, "You find Brakka with his Stick.", " ");
    ASSERT_TRUE(defender.wait_for("Bramwell, what's your move ?")) << defender.describe();
}

// From the challenge's announcement to the town after Bramwell's win.
void BramwellFightsAndWins(Session& defender) {
    BramwellComesToTheFight(defender);
    defender.type("T");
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
    residents[UpkeepTown::kMiser].bet = 50;
    town.dir.write("PEOPLE.DAT", bytes);
    town.dir.write("CHLLNG.DAT", "3 8 2026\n1\n2\n4\n0\n1\n");
    town.dir.write("BETS.DAT", "2\n100\nD\n3\n50\nC\n1\n30\nD\n");

    auto defender = town.call(2, "Second Caller");
    ThroughTheUpkeep(*defender);
    BramwellFightsAndWins(*defender);
    QUIT(*defender);

    EXPECT_EQ(town.dir.read("CHLLNG.DAT"), "0 0 0\n0\n0\n0\n0\n0\n");  // fought once
    EXPECT_FALSE(town.dir.exists("BETS.DAT"));
    EXPECT_EQ(+town.stored(2).coinbank, 200u);                    // twice his stake
    EXPECT_EQ(+town.stored(UpkeepTown::kMiser).coinbank, 1020u);  // the day's interest, no winnings
    for (int n : {1, 2, UpkeepTown::kMiser}) EXPECT_EQ(+town.stored(n).bet, 0) << n;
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

// Only the defender of the challenge as it stands now answers it. Bramwell comes into the
// arena while Quint's challenge to him stands; it is refused elsewhere, and Brakka, on his
// own node, challenges Miser: neither Bramwell nor Brakka may answer that one. A challenge
// to Bramwell issued after he came in is his to accept.
TEST(ArenaScenario, OnlyTheDefenderOfTheChallengeAsItStandsAnswersIt) {
    UpkeepTown town;
    town.dir.write_upkeep_done();
    town.dir.write("CHLLNG.DAT", "3 8 2026\n1\n1\n2\n2\n1\n");
    auto defender = town.call(2, "Second Caller");
    ToTheArena(*defender);
    ASSERT_TRUE(defender->wait_for("[I]ssue a Challenge.")) << defender->describe();

    town.dir.write("CHLLNG.DAT", "0 0 0\n0\n0\n0\n0\n0\n");
    auto challenger = town.call(1, "Test Caller");
    ToTheArena(*challenger);
    STEP(*challenger, "[I]ssue a Challenge.", "I");
    STEP(*challenger, "do you wish to challenge?", "Y");
    STEP(*challenger, "Who do you wish to challenge?", "mis\r");
    STEP(*challenger, "Do you wish to challenge Miser ?", "Y");
    STEP(*challenger, "to see if Miser accepts the challenge!", " ");
    const std::string to_miser = town.dir.read("CHLLNG.DAT");
    ASSERT_EQ(to_miser.substr(to_miser.find('\n')), "\n1\n1\n0\n0\n3\n");

    defender->type("A");
    STEP(*defender, "Bramwell you are not being challenged...", " ");
    EXPECT_FALSE(defender->screen().contains("In fact you are the one doing the challenging!"));
    STEP(*challenger, "[I]ssue a Challenge.", "A");
    STEP(*challenger, "In fact you are the one doing the challenging!", " ");
    EXPECT_EQ(town.dir.read("CHLLNG.DAT"), to_miser);

    town.dir.write("CHLLNG.DAT", "3 9 2026\n1\n1\n0\n2\n1\n");
    STEP(*defender, "[I]ssue a Challenge.", "A");
    ASSERT_TRUE(defender->wait_for("do you accept this challenge?")) << defender->describe();
    EXPECT_TRUE(defender->screen().contains("Bramwell by accepting this challenge with Quint,"));
    AcceptsAndLeaves(*defender);
    STEP(*challenger, "[I]ssue a Challenge.", "R");
    QUIT(*challenger);
    play bramwell = town.stored(1);
    EXPECT_EQ(town.dir.read("CHLLNG.DAT"), DateLine(bramwell) + "1\n2\n0\n2\n1\n");
}

// Bramwell cannot run from the challenge, and is told so where he can read it; Brakka is
// the Overlord's most wanted, and the reward stands on a line of its own above the victory.
TEST(ArenaScenario, TheChallengeFightsTextsCanBeRead) {
    UpkeepTown town;
    FightForBramwell(town);
    town.dir.write("CHLLNG.DAT", "3 8 2026\n1\n2\n4\n0\n1\n");
    town.dir.write("WANTED.DAT", "0 500\n");

    auto defender = town.call(2, "Second Caller");
    ThroughTheUpkeep(*defender);
    BramwellComesToTheFight(*defender);
    defender->type("R");
    ASSERT_TRUE(defender->wait_until(
        [&] { return defender->screen().row(17) == "You can not run from a challenge!"; },
        "the refusal"))
        << defender->describe();
    EXPECT_EQ(defender->screen().row(16), "Bramwell, what's your move ?");
    defender->type("T");
    ASSERT_TRUE(defender->wait_for("You have beaten Brakka!!")) << defender->describe();
    EXPECT_EQ(defender->screen().row(16), "Most wanted reward -> 500");
    EXPECT_EQ(defender->screen().row(17), "You have beaten Brakka!!");
    EXPECT_EQ(defender->screen().row(18), "You recieve 600 coins and 0 artifacts.");
    defender->type(" ");
    ASSERT_TRUE(defender->wait_for("[Q]uit to BBS.")) << defender->describe();
    QUIT(*defender);
    EXPECT_FALSE(town.dir.exists("WANTED.DAT"));
}

// Brakka, the challenger, wins the fight at Bramwell's call. A fight he did not start is no
// play of his: his record keeps yesterday's date, and his own call later today still
// begins a new day.
TEST(ArenaScenario, TheChallengerWhoWinsKeepsHisNextDay) {
    UpkeepTown town;
    std::string bytes = ArmForTheChallenge(town, 0);
    reinterpret_cast<play*>(bytes.data())[1].coins = 70;
    town.dir.write("PEOPLE.DAT", bytes);
    town.dir.write("CHLLNG.DAT", "3 8 2026\n1\n2\n4\n0\n1\n");

    auto defender = town.call(2, "Second Caller");
    ThroughTheUpkeep(*defender);
    BramwellComesToTheFight(*defender);
    defender->type("T");
    STEP(*defender, "You have been beaten by Brakka!!", " ");
    EXPECT_EQ(defender->wait_exit(), 0) << defender->describe();

    play brakka = town.stored(0);
    play yesterday = brakka;
    DateDaysAgo(yesterday, 1);
    EXPECT_EQ(+brakka.day, +yesterday.day);
    EXPECT_EQ(+brakka.coins, 170u);  // Bramwell's purse
    auto challenger = town.call(1, "Test Caller");
    ENTER_TOWN(*challenger);
    QUIT(*challenger);
    EXPECT_EQ(challenger->raw().find("you have already been here today"), std::string::npos);
}

}  // namespace
