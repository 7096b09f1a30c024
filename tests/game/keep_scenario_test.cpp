// Callers of the real dmk2 in the Overlord's keep, each on a node of his own: the title
// taken from an Overlord who is on line, a donation that reaches him there, and the
// office's viewer, demotion and most-wanted offer against a resident on line.
#include <gtest/gtest.h>

#include <cstddef>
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

constexpr int kFirst = 1;   // the warrior of "Test Caller"
constexpr int kSecond = 2;  // the warrior of "Second Caller"
constexpr const char* kTownMenu = "[Q]uit to BBS.";
constexpr const char* kKeepMenu = "[R]eturn to Town Proper.";
constexpr const char* kOffice = "Whats your command ?";

// The Overlord's monster: no teeth and one hit point, so that any challenger wins.
enemy WeakOverlord(const char* name) {
    enemy lord{};
    std::strcpy(lord.name, name);
    std::strcpy(lord.weapon, "Doomblade");
    lord.effect = 'O';
    lord.experience = 500;
    lord.coins = 700;
    lord.hitpoint = 1;
    return lord;
}

// A town of three: a computer warrior of level 1 and the two callers' warriors, all last
// seen yesterday. `second` is the Overlord's name in the town's list.
struct KeepTown {
    GameDir dir;

    KeepTown(const char* first, const char* second, const enemy& overlord) {
        std::string enemies(static_cast<size_t>(ENEMY_COUNT) * sizeof(enemy), '\0');
        std::memcpy(&enemies[static_cast<size_t>(ENEMY_OVERLORD) * sizeof(enemy)], &overlord,
                    sizeof overlord);
        dir.write("ENEMY.LST", enemies);
        std::string levels;
        for (int i = 0; i < LEVEL_COUNT; i++) levels += "Rank" + std::to_string(i) + "\n";
        dir.write_dos("LEVEL.LST", levels);
        std::ifstream screen(FELLGARD_BUILD_DIR "/world/BATTLE.DSP", std::ios::binary);
        dir.write("BATTLE.DSP", std::string(std::istreambuf_iterator<char>(screen), {}));
        play residents[3];
        NewWarrior(residents[0], 0, "Computer1", "Quint", "Lantern Hill");
        NewWarrior(residents[kFirst], kFirst, "Test Caller", first, "Lantern Hill");
        NewWarrior(residents[kSecond], kSecond, "Second Caller", second, "Lantern Hill");
        residents[0].level = 1;
        for (play& resident : residents) DateDaysAgo(resident, 1);
        dir.write("PEOPLE.DAT", residents, sizeof residents);
    }

    void set(int n, void (*change)(play&)) const {
        std::string bytes = dir.read("PEOPLE.DAT");
        play p;
        std::memcpy(&p, &bytes[n * sizeof p], sizeof p);
        change(p);
        std::memcpy(&bytes[n * sizeof p], &p, sizeof p);
        dir.write("PEOPLE.DAT", bytes);
    }

    // A caller on his own node, whose board writes its drop file in a folder of its own.
    std::unique_ptr<Session> call(int node, const char* name) const {
        return CallOnNode(dir, node, name);
    }

    play stored(int n) const { return StoredRecord(dir, n); }

    // Another node passes the title to `name`: the list's Overlord is his from now on.
    void crown(const char* name) const {
        std::string bytes = dir.read("ENEMY.LST");
        enemy lord = WeakOverlord(name);
        std::memcpy(&bytes[static_cast<size_t>(ENEMY_OVERLORD) * sizeof lord], &lord, sizeof lord);
        dir.write("ENEMY.LST", bytes);
    }

    enemy overlord() const {
        std::string bytes = dir.read("ENEMY.LST");
        enemy e{};
        std::memcpy(&e, &bytes[static_cast<size_t>(ENEMY_OVERLORD) * sizeof e], sizeof e);
        return e;
    }

    bool news_has(const std::string& line) const {
        if (!dir.exists("HAPPEN.DAT")) return false;  // no news yet
        return dir.read_text("HAPPEN.DAT").find(line) != std::string::npos;
    }
};

TEST(KeepScenario, TheTitleIsTakenFromAnOverlordOnLine) {
    KeepTown town("Brakka", "Grimbold", WeakOverlord("Grimbold"));
    town.set(kFirst, [](play& p) {
        p.coins = 100;
        p.experience = 1000;
    });
    town.set(kSecond, [](play& p) {
        p.level = 12;
        std::strcpy(p.weapon, "Doomblade");
        p.coins = 5000;
        p.coinbank = 70000;
        p.experience = 9000000;
        p.artifact = 40;
        p.luck = 9;
    });
    auto lord = town.call(2, "Second Caller");
    auto challenger = town.call(1, "Test Caller");
    ENTER_TOWN(*lord);
    ENTER_TOWN(*challenger);
    ASSERT_TRUE(lord->wait_for(kTownMenu)) << lord->describe();

    STEP(*challenger, kTownMenu, "K");
    ASSERT_TRUE(challenger->wait_for(kKeepMenu)) << challenger->describe();
    EXPECT_FALSE(challenger->screen().contains("Overlord's Menu.")) << challenger->describe();
    // M and O belong to the Overlord: for anyone else they do nothing.
    challenger->type("MOA");
    STEP(*challenger, "Do you wish to attack the OverLord Grimbold ?", "N");
    STEP(*challenger, "Well maybe when you feel stronger!<wimp>", " ");
    STEP(*challenger, kKeepMenu, "A");
    STEP(*challenger, "Do you wish to attack the OverLord Grimbold ?", "Y");
    STEP(*challenger, "Your command Brakka ?", "T");
    STEP(*challenger, "You receive 700 coins and 500 experience.", " ");
    ASSERT_TRUE(challenger->wait_for("watch your back now. People will be out to kill you!"))
        << challenger->describe();
    // The news waits for the pause.
    ASSERT_TRUE(challenger->wait_for("<move along>")) << challenger->describe();
    EXPECT_FALSE(town.news_has("has become the Overlord"));
    EXPECT_TRUE(
        challenger->screen().contains("Congradulations, you have beaten the Overlord "
                                      "Grimbold."))
        << challenger->describe();

    // The list names the winner with his values as the fight left them.
    enemy crowned = town.overlord();
    EXPECT_STREQ(crowned.name, "Brakka");
    EXPECT_STREQ(crowned.weapon, town.stored(kFirst).weapon);
    EXPECT_EQ(crowned.effect, 'O');
    EXPECT_EQ(+crowned.experience, 1500);
    EXPECT_EQ(+crowned.coins, 800);

    challenger->type(" ");
    ASSERT_TRUE(challenger->wait_for("[O]verlord's Menu.")) << challenger->describe();
    EXPECT_TRUE(town.news_has("Brakka has become the Overlord by besting Grimbold in battle!"));
    EXPECT_TRUE(challenger->screen().contains("[M]ake announcement to all."));
    challenger->type("A");
    STEP(*challenger, "You decide you better not attack yourself.", " ");
    STEP(*challenger, kKeepMenu, "R");
    QUIT(*challenger);

    // The former Overlord, still on line, finds the keep of a challenger and has started
    // over: his own passes keep the loss.
    STEP(*lord, kTownMenu, "K");
    ASSERT_TRUE(lord->wait_for(kKeepMenu)) << lord->describe();
    EXPECT_FALSE(lord->screen().contains("Overlord's Menu.")) << lord->describe();
    lord->type("A");
    STEP(*lord, "Do you wish to attack the OverLord Brakka ?", "N");
    STEP(*lord, "Well maybe when you feel stronger!", " ");
    STEP(*lord, kKeepMenu, "R");
    QUIT(*lord);

    play former = town.stored(kSecond);
    EXPECT_STREQ(former.name, "Grimbold");
    EXPECT_EQ(+former.level, 1);
    EXPECT_STREQ(former.weapon, "Stick");
    EXPECT_STREQ(former.armour, "Cloth");
    EXPECT_EQ(+former.coins, 0u);
    EXPECT_EQ(+former.coinbank, 10000u);
    EXPECT_EQ(+former.experience, 15u);
    EXPECT_EQ(+former.artifact, 10);
    EXPECT_EQ(+former.maxhitpoints, 10);
    EXPECT_EQ(+former.luck, 9);
    play winner = town.stored(kFirst);
    EXPECT_EQ(+winner.coins, 800u);
    EXPECT_EQ(+winner.experience, 1500u);
    EXPECT_EQ(+winner.hitpoints, +crowned.hitpoint);
}

// The title passes to Quint on another node while the challenger fights this node's
// Grimbold: the win dethrones Quint, and the texts and the news name him.
TEST(KeepScenario, TheWinnerBeatsWhoeverHoldsTheTitleWhenTheFightEnds) {
    KeepTown town("Brakka", "Grimbold", WeakOverlord("Grimbold"));
    town.set(0, [](play& p) {
        p.level = 7;
        std::strcpy(p.weapon, "Doomblade");
    });
    town.set(kSecond, [](play& p) { p.level = 12; });
    auto challenger = town.call(1, "Test Caller");
    ENTER_TOWN(*challenger);
    STEP(*challenger, kTownMenu, "K");
    STEP(*challenger, kKeepMenu, "A");
    STEP(*challenger, "Do you wish to attack the OverLord Grimbold ?", "Y");
    ASSERT_TRUE(challenger->wait_for("Your command Brakka ?")) << challenger->describe();
    town.crown("Quint");
    challenger->type("T");
    STEP(*challenger, "You receive 700 coins and 500 experience.", " ");
    ASSERT_TRUE(challenger->wait_for("watch your back now. People will be out to kill you!"))
        << challenger->describe();
    EXPECT_TRUE(challenger->screen().contains("you have beaten the Overlord Quint."))
        << challenger->describe();
    STEP(*challenger, "<move along>", " ");
    STEP(*challenger, kKeepMenu, "R");
    QUIT(*challenger);

    EXPECT_TRUE(town.news_has("Brakka has become the Overlord by besting Quint in battle!"));
    EXPECT_FALSE(town.news_has("Grimbold"));
    EXPECT_STREQ(town.overlord().name, "Brakka");
    play quint = town.stored(0);
    EXPECT_EQ(+quint.level, 1);
    EXPECT_STREQ(quint.weapon, "Stick");
    play yesterday{};
    DateDaysAgo(yesterday, 1);
    EXPECT_EQ(+quint.day, +yesterday.day) << "losing the title is no play of his";
    play grimbold = town.stored(kSecond);
    EXPECT_EQ(+grimbold.level, 12) << "no longer the Overlord: left alone";
}

TEST(KeepScenario, ADonationReachesTheOverlordOnLine) {
    KeepTown town("Brakka", "Grimbold", WeakOverlord("Grimbold"));
    town.set(kFirst, [](play& p) { p.coins = 1000; });
    town.set(kSecond, [](play& p) { p.coins = 5000; });
    auto lord = town.call(2, "Second Caller");
    auto donor = town.call(1, "Test Caller");
    ENTER_TOWN(*lord);
    ENTER_TOWN(*donor);
    ASSERT_TRUE(lord->wait_for(kTownMenu)) << lord->describe();

    STEP(*donor, kTownMenu, "K");
    STEP(*donor, kKeepMenu, "D");
    ASSERT_TRUE(donor->wait_for("How much you want to give ?")) << donor->describe();
    EXPECT_TRUE(donor->screen().contains("To have the OverLord Grimbold to have mercy,"));
    donor->type("0\r");
    ASSERT_TRUE(donor->wait_for("Of course the OverLord Grimbold will be notified."))
        << donor->describe();
    donor->type(" ");
    STEP(*donor, kKeepMenu, "D");
    STEP(*donor, "How much you want to give ?", "1001\r");
    STEP(*donor, "You do not have that much!!", " ");
    STEP(*donor, kKeepMenu, "D");
    STEP(*donor, "How much you want to give ?", "300\r");
    STEP(*donor, "The OverLord Grimbold will be notified.", " ");
    STEP(*donor, kKeepMenu, "R");
    QUIT(*donor);
    EXPECT_EQ(+town.stored(kFirst).coins, 700u);
    EXPECT_EQ(+town.stored(kSecond).coins, 5300u);
    EXPECT_EQ(town.dir.read("M2.DAT"),
              "\x10Message Center\n-1\nBrakka went to make offer then backed out.\n\x11"
              "\x10Message Center\n-1\nBrakka made a donation of 300.\n\x11");

    // The Overlord's own passes keep the coins; his announcement reaches the news without
    // the control characters he typed.
    STEP(*lord, kTownMenu, "K");
    STEP(*lord, "[M]ake announcement to all.", "M");
    STEP(*lord, "Make your announcement :", "Hear\x1b[2J ye\x07!\r");
    STEP(*lord, kKeepMenu, "Y");
    ASSERT_TRUE(lord->wait_for("Coins      : 5300")) << lord->describe();
    lord->type(" ");
    STEP(*lord, kKeepMenu, "R");
    QUIT(*lord);
    EXPECT_EQ(+town.stored(kSecond).coins, 5300u);
    EXPECT_TRUE(town.news_has("The OverLord Grimbold announces: Hear[2J ye!\n"));
}

// From the welcome screen to the keep, where the warrior offers the Overlord `typed`.
void OfferAtTheKeep(Session& donor, const char* typed) {
    ENTER_TOWN(donor);
    STEP(donor, kTownMenu, "K");
    STEP(donor, kKeepMenu, "D");
    STEP(donor, "How much you want to give ?", typed);
}

// A gift to an Overlord who is away is no play of his: his next call still starts a new day.
TEST(KeepScenario, ADonationLeavesTheOverlordsDayAlone) {
    KeepTown town("Brakka", "Grimbold", WeakOverlord("Grimbold"));
    town.set(kFirst, [](play& p) { p.coins = 1000; });
    town.set(kSecond, [](play& p) { p.coins = 0; });
    auto donor = town.call(1, "Test Caller");
    OfferAtTheKeep(*donor, "300\r");
    STEP(*donor, "The OverLord Grimbold will be notified.", " ");
    STEP(*donor, kKeepMenu, "R");
    QUIT(*donor);
    play lord = town.stored(kSecond);
    play yesterday{};
    DateDaysAgo(yesterday, 1);
    EXPECT_EQ(+lord.coins, 300u);
    EXPECT_EQ(+lord.day, +yesterday.day);
}

// An Overlord whose purse is full takes nothing, and is told of nothing.
TEST(KeepScenario, ADonationToAFullPurseMovesNothing) {
    KeepTown town("Brakka", "Grimbold", WeakOverlord("Grimbold"));
    town.set(kFirst, [](play& p) { p.coins = 1000; });
    town.set(kSecond, [](play& p) { p.coins = TOWN_CEILING; });
    auto donor = town.call(1, "Test Caller");
    OfferAtTheKeep(*donor, "300\r");
    ASSERT_TRUE(donor->wait_for("The OverLord Grimbold's coffers cannot hold any more."))
        << donor->describe();
    EXPECT_FALSE(donor->screen().contains("will be notified")) << donor->describe();
    donor->type(" ");
    STEP(*donor, kKeepMenu, "R");
    QUIT(*donor);
    EXPECT_EQ(+town.stored(kFirst).coins, 1000u);
    EXPECT_EQ(+town.stored(kSecond).coins, TOWN_CEILING);
    EXPECT_FALSE(town.dir.exists("M2.DAT"));
}

TEST(KeepScenario, TheOfficeViewsDemotesAndPutsAPriceOnAResidentOnLine) {
    KeepTown town("Grimbold", "Bramwell", WeakOverlord("Grimbold"));
    town.set(kFirst, [](play& p) { p.coins = 3000000; });
    town.set(kSecond, [](play& p) {
        p.level = 2;
        p.experience = 1000;
        p.maxhitpoints = 400;
        p.equipment[EQUIP_COMPASS] = 1;
    });
    auto resident = town.call(2, "Second Caller");
    auto lord = town.call(1, "Test Caller");
    ENTER_TOWN(*resident);
    ENTER_TOWN(*lord);
    ASSERT_TRUE(resident->wait_for(kTownMenu)) << resident->describe();

    STEP(*lord, kTownMenu, "K");
    STEP(*lord, "[O]verlord's Menu.", "O");
    STEP(*lord, kOffice, "V");
    // The viewer starts at record 1, P reaches record 0 and stops there, N stops at the
    // last record.
    ASSERT_TRUE(lord->wait_for("Grimbold's current stats :  Located at OverLord's Office"))
        << lord->describe();
    lord->type("PP");
    ASSERT_TRUE(lord->wait_for("Quint's current stats :")) << lord->describe();
    lord->type("NNN");
    ASSERT_TRUE(lord->wait_for("Compass to find people")) << lord->describe();
    EXPECT_TRUE(lord->screen().contains("Bramwell's current stats :  Located at Town Proper"))
        << lord->describe();
    EXPECT_TRUE(lord->screen().contains("Hitpoints  : 400 out of 400")) << lord->describe();
    lord->type("P");
    ASSERT_TRUE(lord->wait_for("Grimbold's current stats :")) << lord->describe();
    lord->type("Q");

    STEP(*lord, kOffice, "D");
    STEP(*lord, "Who do you wish to demote ?", "qu\r");
    STEP(*lord, "Quint is already as low as they can go!", " ");
    STEP(*lord, kOffice, "D");
    STEP(*lord, "Who do you wish to demote ?", "b\r");
    STEP(*lord, "You want to demote Bramwell ?", "Y");
    ASSERT_TRUE(lord->wait_for("Demoting Bramwell will cost you 2000000.")) << lord->describe();
    STEP(*lord, "You still want to demote Bramwell ?", "Y");
    ASSERT_TRUE(lord->wait_for(kOffice)) << lord->describe();
    STEP(*lord, kOffice, "M");
    STEP(*lord, "Who do you wish to make most wanted ?", "bram\r");
    STEP(*lord, "You want to make Bramwell most wanted ?", "Y");
    STEP(*lord, "How much of a reward you want to put on Bramwell ?", "1000001\r");
    STEP(*lord, "You don't have enough coins!", " ");
    STEP(*lord, kOffice, "M");
    STEP(*lord, "Who do you wish to make most wanted ?", "bram\r");
    STEP(*lord, "You want to make Bramwell most wanted ?", "Y");
    STEP(*lord, "How much of a reward you want to put on Bramwell ?", "500\r");
    STEP(*lord, kOffice, "Q");
    STEP(*lord, "for the rest of the day.", " ");
    STEP(*lord, "current stat's", " ");
    EXPECT_EQ(lord->wait_exit(), 0) << lord->describe();

    EXPECT_EQ(town.dir.read("WANTED.DAT"), "2\n1000\n");
    EXPECT_EQ(+town.stored(kFirst).coins, 999500u);
    EXPECT_TRUE(town.news_has("The OverLord Grimbold has demoted Bramwell!"));
    EXPECT_TRUE(town.news_has("The OverLord Grimbold has made Bramwell the most wanted!"));
    EXPECT_EQ(town.dir.read("M2.DAT"),
              "\x10Message Center\n-1\nThe OverLord Grimbold has demoted you!\n\x11"
              "\x10Message Center\n-1\nThe OverLord Grimbold has made you most wanted!\n\x11");

    // The demoted resident's own passes keep the demotion.
    STEP(*resident, kTownMenu, "K");
    STEP(*resident, kKeepMenu, "Y");
    ASSERT_TRUE(resident->wait_for("Hitpoints  : 325 out of 325")) << resident->describe();
    resident->type(" ");
    STEP(*resident, kKeepMenu, "R");
    QUIT(*resident);
    play demoted = town.stored(kSecond);
    EXPECT_EQ(+demoted.level, 1);
    EXPECT_EQ(+demoted.experience, 900u);
    EXPECT_EQ(+demoted.maxhitpoints, 325);
    EXPECT_EQ(+demoted.hitpoints, 325);
}

// The title passes to Bramwell on another node while Grimbold sits in his office: the
// demotion and the reward he was about to pay are not paid, and the office sees him out.
TEST(KeepScenario, TheOfficeClosesWhenTheTitlePassesElsewhere) {
    KeepTown town("Grimbold", "Bramwell", WeakOverlord("Grimbold"));
    town.set(kFirst, [](play& p) { p.coins = 3000000; });
    town.set(kSecond, [](play& p) {
        p.level = 2;
        p.experience = 1000;
    });
    auto lord = town.call(1, "Test Caller");
    ENTER_TOWN(*lord);
    constexpr const char* kGone = "this office is no longer yours.";

    STEP(*lord, kTownMenu, "K");
    STEP(*lord, "[O]verlord's Menu.", "O");
    STEP(*lord, kOffice, "D");
    STEP(*lord, "Who do you wish to demote ?", "b\r");
    STEP(*lord, "You want to demote Bramwell ?", "Y");
    ASSERT_TRUE(lord->wait_for("You still want to demote Bramwell ?")) << lord->describe();
    town.crown("Bramwell");
    lord->type("Y");
    STEP(*lord, kGone, " ");
    ASSERT_TRUE(lord->wait_for(kKeepMenu)) << lord->describe();
    EXPECT_FALSE(lord->screen().contains("Overlord's Menu.")) << lord->describe();
    lord->type("OA");  // the office's key does nothing now
    STEP(*lord, "Do you wish to attack the OverLord Bramwell ?", "N");
    ASSERT_TRUE(lord->wait_for("Well maybe when you feel stronger!")) << lord->describe();

    // The title comes back on the keep's next pass; then goes while he names a reward.
    town.crown("Grimbold");
    lord->type(" ");
    STEP(*lord, "[O]verlord's Menu.", "O");
    STEP(*lord, kOffice, "M");
    STEP(*lord, "Who do you wish to make most wanted ?", "bram\r");
    STEP(*lord, "You want to make Bramwell most wanted ?", "Y");
    ASSERT_TRUE(lord->wait_for("How much of a reward you want to put on Bramwell ?"))
        << lord->describe();
    town.crown("Bramwell");
    lord->type("500\r");
    STEP(*lord, kGone, " ");
    STEP(*lord, kKeepMenu, "R");
    QUIT(*lord);

    play resident = town.stored(kSecond);
    EXPECT_EQ(+resident.level, 2);
    EXPECT_EQ(+resident.experience, 1000u);
    EXPECT_EQ(+town.stored(kFirst).coins, 3000000u);
    EXPECT_FALSE(town.dir.exists("WANTED.DAT"));
    EXPECT_FALSE(town.dir.exists("M2.DAT"));
    EXPECT_FALSE(town.news_has("The OverLord Grimbold has"));
}

}  // namespace
