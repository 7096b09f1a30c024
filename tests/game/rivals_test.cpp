// The battle between residents: its blows, who lands first, the spoils and the most
// wanted entry as plain arithmetic, then whole fights on a captured line with forced
// dice, checked on the screen and in the files both records land in.
#include "game/rivals/rivals.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/rivals/duel.h"
#include "game/store/random.h"
#include "game/store/roster.h"
#include "menus_fixture.h"
#include "typed_keys.h"

namespace {

// Builds a zeroed record with only the six weapon and armour fields set, so experience, luck and
// the rest cannot sway a blow. In the cases below, each weapon or armour die rolls what the case
// forces, and the third field is a bonus added with no roll.
play Fighter(int16_t weapond, int16_t weapons, int16_t weaponb, int16_t armourd, int16_t armours,
             int16_t armourb) {
    play p{};
    p.weapond = weapond, p.weapons = weapons, p.weaponb = weaponb;
    p.armourd = armourd, p.armours = armours, p.armourb = armourb;
    return p;
}

// The first case traces as two weapon dice 5+4=9, less one armour die of 2, plus the bonus
// difference 3-1=2, for a blow of 9. The last case shows the bonuses are subtracted without 16-bit
// wrap: 32767-(-32768)=65535.
TEST(ResidentBlow, WeaponLessArmourPlusTheBonusesNotBelowZero) {
    struct Case {
        play attacker, defender;
        std::vector<int> rolls;
        int32_t blow;
    } cases[] = {
        {Fighter(2, 6, 3, 0, 0, 0), Fighter(0, 0, 0, 1, 4, 1), {5, 4, 2}, 9 - 2 + 2},
        {Fighter(1, 6, 0, 0, 0, 0), Fighter(0, 0, 0, 1, 9, 0), {1, 8}, 0},
        {Fighter(1, 6, 0, 0, 0, 0), Fighter(0, 0, 0, 0, 0, 4), {3}, 0},  // the bonus too
        {Fighter(0, 0, 2, 0, 0, 0), Fighter(0, 0, 0, 0, 0, 0), {}, 2},   // a bonus is no die
        {Fighter(0, 0, INT16_MAX, 0, 0, 0), Fighter(0, 0, 0, 0, 0, INT16_MIN), {}, 65535},
    };
    for (const Case& c : cases) {
        // Forced rolls are queued one by one in the order the blow uses them. The check after the
        // call fails if the blow rolled fewer dice than the case forces.
        for (int roll : c.rolls) dice::ScriptRolls({roll});
        EXPECT_EQ(ResidentBlow(c.attacker, c.defender), c.blow) << c.blow;
        EXPECT_EQ(dice::ScriptedRollsLeft(), 0u);
    }
}

// The side with the larger sum of experience and luck strikes first, and a tie goes to the
// opponent. For example, 100-5=95 against 90+6=96 loses first strike despite the higher
// experience. With 0 experience and luck -5, the sum must not turn into a huge unsigned number.
TEST(ResidentBlow, FirstToLandHasMoreExperienceAndLuck) {
    struct Case {
        uint32_t experience;
        int16_t luck;
        uint32_t their_experience;
        int16_t their_luck;
        bool first;
    } cases[] = {
        {100, 0, 99, 0, true},
        {100, 0, 100, 0, false},  // equal: the opponent lands first
        {100, -5, 90, 6, false},  // more experience, less in the sum
        {0, -5, 0, 0, false},     // luck below 0 never wraps
        {4000000000u, 32767, 4000000000u, 32766, true},
    };
    for (const Case& c : cases) {
        play mine{}, theirs{};
        mine.experience = c.experience, mine.luck = c.luck;
        theirs.experience = c.their_experience, theirs.luck = c.their_luck;
        EXPECT_EQ(StrikesFirst(mine, theirs), c.first) << c.experience << " " << c.luck;
    }
}

// The tithe is a tenth of the experience, rounded down, plus one. Experience left never drops
// below zero. So 1000 gives 101 and keeps 899, while 0 gives 1 and keeps 0. Coins and artifacts
// move over whole, and the loser is marked dead.
TEST(Spoils, TheBeatenGivesATenthAndOneOfHisExperienceAndAllHeCarries) {
    struct Case {
        uint32_t experience, tithe, left;
    } cases[] = {
        {0, 1, 0}, {9, 1, 8}, {10, 2, 8}, {1000, 101, 899}, {4294967295u, 429496730, 3865470565u},
    };
    for (const Case& c : cases) {
        play beaten{};
        beaten.experience = c.experience;
        beaten.coins = 77;
        beaten.artifact = 3;
        beaten.alive = ALIVE_YES;
        Spoils spoils = Forfeit(beaten);
        EXPECT_EQ(spoils.experience, c.tithe) << c.experience;
        EXPECT_EQ(+beaten.experience, c.left) << c.experience;
        EXPECT_EQ(spoils.coins, 77u);
        EXPECT_EQ(spoils.artifacts, 3);
        EXPECT_EQ(+beaten.coins, 0u);
        EXPECT_EQ(+beaten.artifact, 0);
        EXPECT_EQ(+beaten.alive, ALIVE_DEAD);
    }
}

// Each case's spoils are experience, coins and artifacts, in that order. The first case ends with
// 100+40+7+1000=1147 coins and 50+5=55 experience. A negative bounty adds nothing. A rise that
// would pass TOWN_CEILING stops there and sets the capped flag. A total already at the ceiling
// with nothing added is not flagged.
TEST(Spoils, TotalsNeverWrap) {
    struct Case {
        uint32_t coins, experience;
        Spoils spoils;
        int32_t bounty;
        uint32_t reward;
        uint32_t coins_after, experience_after;
        bool coins_capped, experience_capped;
    } cases[] = {
        {100, 50, {5, 40, 1}, 7, 1000, 1147, 55, false, false},
        {100, 50, {5, 40, 1}, -7, 0, 140, 55, false, false},  // a bounty below 0 is none
        {3999999000u,
         3999999999u,
         {4000000000u, 2, 0},
         30000,
         UINT32_MAX,
         TOWN_CEILING,
         TOWN_CEILING,
         true,
         true},
        {TOWN_CEILING, TOWN_CEILING, {0, 0, 0}, 0, 0, TOWN_CEILING, TOWN_CEILING, false, false},
    };
    for (const Case& c : cases) {
        play winner{};
        winner.coins = c.coins, winner.experience = c.experience;
        // Artifacts start at INT16_MAX and must stay there after a win that brings one more.
        winner.artifact = INT16_MAX;
        WinnerTotals totals = AddVictory(winner, c.spoils, c.bounty, c.reward);
        EXPECT_EQ(+winner.coins, c.coins_after) << c.coins;
        EXPECT_EQ(+winner.experience, c.experience_after) << c.experience;
        EXPECT_EQ(totals.coins_capped, c.coins_capped) << c.coins;
        EXPECT_EQ(totals.experience_capped, c.experience_capped) << c.experience;
        EXPECT_EQ(+winner.artifact, INT16_MAX);
    }
    // The resident who beat a challenger: a rise stops at the ceiling, a total already past
    // it stays where it was.
    play defender{};
    // The defence spoils give 4000000000 experience, 500 coins and 5 artifacts. Coins rise only to
    // the ceiling. Experience already above it is left alone rather than wrapped. Artifacts add
    // plainly to 7.
    defender.coins = 3999999990u, defender.experience = 4200000000u, defender.artifact = 2;
    AddDefence(defender, {4000000000u, 500, 5});
    EXPECT_EQ(+defender.coins, TOWN_CEILING);
    EXPECT_EQ(+defender.experience, 4200000000u);
    EXPECT_EQ(+defender.artifact, 7);
}

// A wanted entry needs two whitespace-separated numbers. A trailing non-number, a missing second
// number or a record out of range such as -1 or 150 gives record -1. A negative reward reads as 0,
// and an oversized one saturates at UINT32_MAX.
TEST(Wanted, TwoWholeNumbersOrNobody) {
    struct Case {
        const char* text;
        long record;
        uint32_t reward;
    } cases[] = {
        {"3\n1000\n", 3, 1000},
        {"  7 \t 20", 7, 20},
        {"", -1, 0},
        {"3\n", -1, 0},
        {"abc 5", -1, 0},
        {"3 5x", -1, 0},
        {"-1 500", -1, 0},
        {"150 500", -1, 0},
        {"3 -5", 3, 0},
        {"3 99999999999", 3, UINT32_MAX},
    };
    for (const Case& c : cases) {
        Wanted wanted = WantedParse(c.text);
        EXPECT_EQ(wanted.record, c.record) << c.text;
        EXPECT_EQ(wanted.reward, c.reward) << c.text;
    }
}

// ---- Whole fights on a captured line ----

using typed_keys::WithTypedKeys;

// Slots in PEOPLE.DAT: Quint is written first, the caller second.
constexpr int kOpponent = 0;
constexpr int kPlayer = 1;

class PlayerBattleTest : public menus_test::CallerTest {
   protected:
    // Morvath is set both in OVR.name and in the written Overlord list. The most-wanted tests then
    // change one side or the other.
    void SetUp() override {
        CallerTest::SetUp();
        std::strcpy(OVR.name, "Morvath");
        WriteOverlordList("Morvath");
        NewWarrior(quint_, kOpponent, "Computer1", "Quint", "Lantern Hill");
        quint_.weapond = 1, quint_.weapons = 10, quint_.armourd = 0;
        quint_.maxhitpoints = 20;
        // At 9 of 20 hitpoints, his bar is drawn part-shaded, as the fight with a hurt bar checks.
        quint_.hitpoints = 9;  // he comes to the fight hurt
        quint_.experience = 500, quint_.coins = 300, quint_.artifact = 2, quint_.level = 3;
        play mine{};
        NewWarrior(mine, kPlayer, "Test Caller", "Brannoc", "Lantern Hill");
        mine.weapond = 1, mine.weapons = 10, mine.armourd = 0;
        mine.hitpoints = mine.maxhitpoints = 40;
        mine.experience = 1000, mine.coins = 100, mine.artifact = 1, mine.pfight = 3;
        mine.fights = 12;
        play roster[2] = {quint_, mine};
        // The file is the two records byte for byte, in slot order.
        WriteFile("PEOPLE.DAT", std::string(reinterpret_cast<char*>(roster), sizeof roster));
        SetPlayer(mine);
    }

    // Fights Quint as the roster holds him, with `keys` waiting and `rolls` forced.
    int16_t Fight(const std::string& keys, std::initializer_list<int> rolls, char btype = 'X') {
        // Quint is re-read so changes made with RosterUpdate before the call reach the fight.
        RosterRead(kOpponent, quint_);
        // Output so far is discarded, so sent_now_ holds only this fight.
        Sent();
        Type(keys);
        dice::ScriptRolls(rolls);
        int16_t result = WithTypedKeys([&] { return pbattle(quint_, btype); });
        EXPECT_EQ(dice::ScriptedRollsLeft(), 0u) << keys;
        // pbattle returns 1 for a fight won. It returns 0 for a loss, a refusal or no fight at
        // all.
        sent_now_ = Sent();
        return result;
    }

    // Changes the caller's warrior as stored and on line alike.
    void SetMine(const std::function<void(play&)>& change) {
        RosterUpdate(kPlayer, [&](play& p) {
            change(p);
            return true;
        });
        // The updated stored record also becomes the caller's on-line warrior, so the two cannot
        // differ.
        play stored{};
        RosterRead(kPlayer, stored);
        SetPlayer(stored);
    }

    play Stored(int n) {
        play stored{};
        RosterRead(n, stored);
        return stored;
    }

    bool Shows(const std::string& text) const { return sent_now_.find(text) != std::string::npos; }
    // Where `text` is first sent once the fight has begun.
    size_t InFight(const std::string& text) const {
        // The search starts at the first move prompt, so a sequence drawn while the screen is laid
        // out is not counted. If no fight began, both finds give npos.
        return sent_now_.find(text, sent_now_.find("what's your move"));
    }

    play quint_{};
    std::string sent_now_;
};

TEST_F(PlayerBattleTest, AVictoryMovesTheSpoilsAndWritesBothRecords) {
    RosterUpdate(kOpponent, [](play& p) {
        p.flags[FLAG_BOUNTY] = 40;
        p.hitpoints = 8;
        return true;
    });
    // He stands ahead (1000 > 500): his blow of 9 lands, then Quint's of 2.
    ASSERT_EQ(Fight(" A ", {2, 9}), 1) << sent_now_;
    EXPECT_TRUE(Shows("\x1b[0;1;33;40m\n\r\n\rYou find Quint with his Stick.\n\r\n\r"))
        << sent_now_;
    EXPECT_TRUE(Shows("Brannoc, what's your move ? "));
    EXPECT_TRUE(Shows("Your experience allows you first strike."));
    EXPECT_TRUE(Shows("\x1b[11;4H" + std::string(20, '\xB1') + "\x1b[")) << "a hurt bar";
    EXPECT_EQ(ScreenText(40, 5, 5), "9    ");
    EXPECT_EQ(ScreenText(19, 5, 5), "38   ");
    EXPECT_EQ(ScreenText(11, 3, 8), "Title 3 ");
    // The sequence at row 5, column 40 must come before the one at row 5, column 19.
    EXPECT_LT(InFight("\x1b[5;40H"), InFight("\x1b[5;19H")) << "his blow lands first";
    EXPECT_TRUE(Shows("You have beaten Quint!!                               \n\r"));
    EXPECT_TRUE(Shows("You recieve 340 coins and 2 artifacts.            \n\r"));
    EXPECT_TRUE(Shows("And your experience is increased by 51.           \n\r"));
    EXPECT_EQ(ScreenText(71, 3, 2), "2 ");

    play me = Stored(kPlayer);
    EXPECT_EQ(+me.coins, 440u);
    EXPECT_EQ(+me.experience, 1051u);
    EXPECT_EQ(+me.artifact, 3);
    EXPECT_EQ(+me.pfight, 2);
    EXPECT_EQ(+me.hitpoints, 38);
    play quint = Stored(kOpponent);
    EXPECT_EQ(+quint.coins, 0u);
    EXPECT_EQ(+quint.artifact, 0);
    EXPECT_EQ(+quint.experience, 449u);
    EXPECT_EQ(+quint.alive, ALIVE_DEAD);
    EXPECT_EQ(+quint.hitpoints, 0);
    EXPECT_EQ(+quint.flags[FLAG_BOUNTY], 40) << "the bounty stays on his head";
    EXPECT_STREQ(quint.where, "Town Proper");
    // The caller's copy passed into pbattle is the one changed.
    EXPECT_EQ(+quint_.alive, ALIVE_DEAD) << "the caller's copy is the record written";
    EXPECT_NE(ReadFile("HAPPEN.DAT").find("Brannoc has beaten Quint!!"), std::string::npos);
    EXPECT_NE(ReadFile("M0.DAT").find("You have been bested in battle and lost 10% of your "
                                      "experience."),
              std::string::npos);
}

// What another node paid Quint after the caller read him is taken too, once: the winner
// receives what the roster held when the fight was decided.
TEST_F(PlayerBattleTest, TheWinnerTakesWhatTheRosterHoldsWhenTheFightIsDecided) {
    // Quint is read before another node adds 1000 coins. The fight must take the stored 1300, not
    // the 300 it read, and leave him none.
    RosterRead(kOpponent, quint_);
    Type(" A ");
    dice::ScriptRolls({0, 9});
    RosterUpdate(kOpponent, [](play& p) {
        p.coins += 1000;
        return true;
    });
    ASSERT_EQ(WithTypedKeys([&] { return pbattle(quint_, 'X'); }), 1);
    EXPECT_EQ(+Stored(kPlayer).coins, 100u + 1300u);
    EXPECT_EQ(+Stored(kOpponent).coins, 0u);
}

TEST_F(PlayerBattleTest, ADefeatGivesEverythingCarriedToTheOpponent) {
    // Brannoc is set to 5 hitpoints so Quint's blow of 7 kills him. At 0 experience, he still
    // gives the tithe of 1.
    SetMine([](play& p) {
        p.hitpoints = 5;
        p.experience = 0;  // gives 1, keeps 0
    });
    RosterUpdate(kOpponent, [](play& p) {
        p.experience = 0;
        return true;
    });
    // Equal sums: Brannoc's dice first (3), then Quint's (7); Quint's blow lands first.
    ASSERT_EQ(Fight(" A ", {3, 7}), 0) << sent_now_;
    EXPECT_LT(InFight("\x1b[5;19H"), InFight("\x1b[5;40H")) << "the opponent's blow lands first";
    // DONE is set once the caller loses, as a loss ends play for the day.
    EXPECT_EQ(DONE, 1);
    EXPECT_FALSE(Shows("first strike"));
    EXPECT_TRUE(Shows("\x1b[15;1H\x1b[0;1;37;40mYou have been beaten by Quint!!\n\r")) << sent_now_;
    EXPECT_TRUE(
        Shows("\n\rAll your coins and artifacts are given to your opponent.\n\r"
              "You can play again tomorrow.\n\r"));
    EXPECT_TRUE(Shows("\n\rBetter luck next time.\n\r\n\r"));
    play me = Stored(kPlayer);
    EXPECT_EQ(+me.alive, ALIVE_DEAD);
    EXPECT_EQ(+me.coins, 0u);
    EXPECT_EQ(+me.artifact, 0);
    EXPECT_EQ(+me.experience, 0u);
    EXPECT_EQ(+me.hitpoints, 0);
    play quint = Stored(kOpponent);
    EXPECT_EQ(+quint.coins, 400u);
    EXPECT_EQ(+quint.artifact, 3);
    EXPECT_EQ(+quint.experience, 1u);
    EXPECT_EQ(+quint.hitpoints, 6) << "he keeps the damage of the fight";
    EXPECT_EQ(+quint.alive, ALIVE_YES);
    EXPECT_NE(ReadFile("HAPPEN.DAT").find("Brannoc has been beaten by Quint!!"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists("M0.DAT")) << "no notice to a winner";
}

TEST_F(PlayerBattleTest, BothFallingInOneExchangeIsAVictory) {
    SetMine([](play& p) { p.hitpoints = 9; });
    // Both blows of 9 empty 9 hitpoints each in the same exchange. It still counts as a win for
    // the caller.
    ASSERT_EQ(Fight(" A ", {9, 9}), 1) << sent_now_;
    EXPECT_EQ(+DMK.hitpoints, 0);
    EXPECT_EQ(+Stored(kOpponent).alive, ALIVE_DEAD);
}

TEST_F(PlayerBattleTest, TooTiredRunningAndTheChallenge) {
    // With no player fights left, the fight never starts and nothing is spent.
    DMK.pfight = 0;
    EXPECT_EQ(Fight("  ", {}), 0);
    EXPECT_TRUE(Shows("\n\r\n\rBut you are to tired to fight, try tomorrow.\n\r\n\r")) << sent_now_;
    EXPECT_FALSE(Shows("what's your move"));
    EXPECT_EQ(+DMK.pfight, 0);

    // Running from an attack ends it at once: no blow, nothing written, no news.
    DMK.pfight = 1;
    // Running spends the fight only in memory. The record still holds 3, and no news is written.
    EXPECT_EQ(Fight(" R", {}), 0);
    EXPECT_EQ(+DMK.pfight, 0) << "the fight was spent";
    EXPECT_EQ(+Stored(kPlayer).pfight, 3) << "nothing written";
    EXPECT_EQ(ScreenText(71, 3, 2), "0 ");
    EXPECT_FALSE(std::filesystem::exists("HAPPEN.DAT"));

    // Nobody runs from a challenge: the refusal under the move prompt, and the fight goes on.
    DMK.pfight = 1;
    // With a challenge ('C'), the R is refused and the following A fights on.
    EXPECT_EQ(Fight(" RA ", {0, 9}, 'C'), 1) << sent_now_;
    EXPECT_TRUE(
        Shows("\x1b[17;1H\x1b[0;1;33;40mYou can not run from a challenge!                 "))
        << sent_now_;
}

TEST_F(PlayerBattleTest, TheMostWantedReward) {
    // The entry names record 0, Quint, with a reward of 1000. He brings 300+1000=1300, for 1400 in
    // all. The entry file is removed once paid.
    WriteFile("WANTED.DAT", "0\n1000\n");
    ASSERT_EQ(Fight(" A ", {0, 9}), 1) << sent_now_;
    EXPECT_TRUE(Shows("\x1b[15;1H\x1b[0;1;37;40m\n\rMost wanted reward -> 1000")) << sent_now_;
    EXPECT_TRUE(Shows("You recieve 1300 coins and 2 artifacts."));
    EXPECT_EQ(+Stored(kPlayer).coins, 1400u);
    EXPECT_FALSE(std::filesystem::exists("WANTED.DAT"));
    EXPECT_NE(ReadFile("HAPPEN.DAT").find("Brannoc has beaten Quint the Overlords most wanted!!"),
              std::string::npos);
}

TEST_F(PlayerBattleTest, TheOverlordCannotCollectHisOwnReward) {
    WriteFile("WANTED.DAT", "0\n1000\n");
    // The caller's name matches the Overlord, so the fight is refused before any blow. The files
    // stay as they were, and the result is 0.
    std::strcpy(DMK.name, "Morvath");
    ASSERT_EQ(Fight(" A ", {0, 9}), 0) << sent_now_;
    EXPECT_TRUE(Shows("\x1b[0;1;31;40mYou can't collect the most wanted reward!\n\r")) << sent_now_;
    EXPECT_EQ(ReadFile("WANTED.DAT"), "0\n1000\n");
    EXPECT_EQ(+Stored(kOpponent).alive, ALIVE_YES);
    EXPECT_EQ(+Stored(kOpponent).coins, 300u);
    EXPECT_EQ(+Stored(kPlayer).coins, 100u);
    EXPECT_FALSE(std::filesystem::exists("HAPPEN.DAT"));
    EXPECT_FALSE(std::filesystem::exists("M0.DAT"));
}

TEST_F(PlayerBattleTest, AnOverlordDethronedElsewhereCollectsTheReward) {
    WriteFile("WANTED.DAT", "0\n1000\n");
    // OVR.name still says Morvath, but the written list names Eldra, and the reward is paid. The
    // refusal goes by the list file, not by OVR.name.
    SetMine([](play& p) { std::strcpy(p.name, "Morvath"); });
    WriteOverlordList("Eldra");  // this node still holds Morvath as the Overlord
    ASSERT_EQ(Fight(" A ", {0, 9}), 1) << sent_now_;
    EXPECT_TRUE(Shows("Most wanted reward -> 1000")) << sent_now_;
    EXPECT_EQ(+Stored(kPlayer).coins, 1400u);
    EXPECT_FALSE(std::filesystem::exists("WANTED.DAT"));
}

}  // namespace
