// The casino: wagers, counts and prizes, and every path of its games and its menu on the
// local screen with the dice and keys forced.
#include "game/games/casino.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "tests/game/games_fixture.h"

namespace {

// The cases pin a wager to 0 ≤ wager ≤ coins, even for a purse above 2^31. They pin the game count
// to one more than its input, except that it never passes the int16_t maximum.
TEST(Casino, WagersCountsAndPrizes) {
    EXPECT_TRUE(WagerCovered(200, 0));
    EXPECT_TRUE(WagerCovered(200, 200));
    EXPECT_FALSE(WagerCovered(200, 201));
    EXPECT_FALSE(WagerCovered(200, -1));
    EXPECT_TRUE(WagerCovered(4000000000u, 99999));

    EXPECT_EQ(CountedGame(0), 1);
    EXPECT_EQ(CountedGame(std::numeric_limits<int16_t>::max()),
              std::numeric_limits<int16_t>::max());

    // The doublings agree with counting every pick-draw pair that matches. {1,1,2} against {1,2,0}
    // matches 1 twice and 2 once, for 3, and three equal picks against three equal draws give 3 ×
    // 3 = 9. The prize is the wager doubled that many times: 100 × 2^3 = 800.
    struct Case {
        PickThreeNumbers picks, drawn;
        int doublings;
        int64_t prize;  // of a wager of 100
    } cases[] = {
        {{3, 3, 3}, {3, 1, 2}, 3, 800},  // one draw matching all three picks
        {{1, 2, 3}, {4, 5, 6}, 0, 0},     {{1, 2, 3}, {1, 5, 6}, 1, 200},
        {{1, 1, 2}, {1, 2, 0}, 3, 800},  // two picks of one draw, one of another
        {{7, 7, 7}, {7, 7, 7}, 9, 51200},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PickThreeDoublings(c.picks, c.drawn), c.doublings) << c.prize;
        EXPECT_EQ(PickThreePrize(100, c.doublings), c.prize);
    }
    // 99999 doubled nine times is 99999 × 512 = 51199488.
    EXPECT_EQ(PickThreePrize(99999, 9), 51199488);

    // The -3 row prices as level 0 and the 300 row as level 19, so levels outside 0 to 19 take the
    // nearer end's cost and prize.
    struct Slot {
        int16_t level;
        int32_t cost, prize;
    } slots[] = {{0, 5, 1000}, {4, 25, 5000}, {19, 100, 20000}, {-3, 5, 1000}, {300, 100, 20000}};
    for (const Slot& s : slots) {
        EXPECT_EQ(SlotCost(s.level), s.cost) << s.level;
        EXPECT_EQ(SlotPrize(s.level), s.prize) << s.level;
    }
}

// Thirty draws of the slot machine's wheels whose last three show `a`, `b` and `c`.
std::vector<int> Spin(int a, int b, int c) {
    std::vector<int> draws(27, 5);
    draws.insert(draws.end(), {a, b, c});
    return draws;
}

// Appends `then` to the copy of `first`, giving the draws of consecutive pulls, as the "two pulls"
// case uses them.
std::vector<int> Joined(std::vector<int> first, const std::vector<int>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// The slot machine as a warrior who has just come into the casino meets it.
void SlotMachineOfANewVisit() {
    // Zeroed wheels stand for a visit with no pull yet. SlotMachine keeps the wheels in the object
    // it is given, as the place test shows by passing one object to two calls.
    PickThreeNumbers wheels{};
    SlotMachine(wheels);
}

TEST_F(GamesTest, EveryPathOfTheCasinosGames) {
    // Each case sets the level, the FLAG_CASINO count and the purse, forces the draws and keys,
    // then checks the purse, the count and a line on the screen.
    struct Case {
        const char* what;
        void (*game)();
        int16_t level, played;
        uint32_t coins;
        std::vector<int> rolls;
        const char* keys;
        uint32_t coins_after;
        int16_t played_after;
        const char* shown;
    } cases[] = {
        {"a guess won",
         NumberGuess,
         2,
         0,
         200,
         {42},
         "50\r42\r ",
         250,
         1,
         "You are correct! The number was 42."},
        {"five guesses lost",
         NumberGuess,
         2,
         0,
         200,
         {42},
         "50\r10\r90\r20\r50\r43\r ",
         150,
         1,
         "The number was 42."},
        {"higher",
         NumberGuess,
         2,
         0,
         200,
         {42},
         "50\r10\r42\r ",
         250,
         1,
         "The number is HIGHER then 10."},
        {"lower",
         NumberGuess,
         2,
         0,
         200,
         {42},
         "50\r90\r42\r ",
         250,
         1,
         "The number is LOWER then 90."},
        {"a wager of 0 asks for no key",
         NumberGuess,
         2,
         0,
         200,
         {42},
         "0\r",
         200,
         0,
         "How much you want to wager? 0"},
        {"a wager above the coins",
         NumberGuess,
         2,
         0,
         200,
         {42},
         "201\r ",
         200,
         0,
         "You have 200 coins. Bet between 0 and 200!"},
        {"a negative wager",
         NumberGuess,
         2,
         0,
         200,
         {42},
         "-5\r ",
         200,
         0,
         "Bet between 0 and 200!"},
        {"all the coins",
         NumberGuess,
         2,
         0,
         200,
         {42},
         "200\r1\r2\r3\r4\r5\r ",
         0,
         1,
         "Sorry you did not get the number!"},
        {"the sixteenth table game",
         NumberGuess,
         2,
         15,
         200,
         {42},
         "10\r ",
         200,
         16,
         "Don't you think you have played enough today!"},
        {"and every later one",
         PickThree,
         2,
         16,
         200,
         {},
         "10\r ",
         200,
         17,
         "played enough today!"},
        {"pick three of one number",
         PickThree,
         2,
         0,
         200,
         {3, 1, 2},
         "100\r333 ",
         1000,
         1,
         "We have a WINNER of 800 coins!"},
        {"pick three lost once",
         PickThree,
         2,
         0,
         200,
         {4, 5, 6},
         "100\rx1y23 ",
         100,
         1,
         "Sorry you are not a winner. Try again later."},
        {"three equal wheels at level 4", SlotMachineOfANewVisit, 4, 0, 100, Spin(7, 7, 7), " x",
         5075, 1, "You are a WINNER of 5000 coins!"},
        {"wheels that differ", SlotMachineOfANewVisit, 4, 0, 100, Spin(7, 7, 8), " x", 75, 1,
         "Sorry you are not a winner."},
        {"two pulls", SlotMachineOfANewVisit, 0, 0, 100, Joined(Spin(1, 2, 3), Spin(4, 4, 4)),
         "  \r", 1090, 2, "Coins=1090"},
        {"a pull without the coins",
         SlotMachineOfANewVisit,
         4,
         0,
         24,
         {},
         "  ",
         24,
         0,
         "Sorry, you do not have enough coins to play."},
        {"the slot after the table games", SlotMachineOfANewVisit, 0, 16, 100, Spin(1, 2, 3), " x",
         95, 17, "Sorry you are not a winner."},
        {"the thirty-first pull",
         SlotMachineOfANewVisit,
         0,
         30,
         100,
         {},
         "  ",
         100,
         31,
         "played enough today!"},
    };
    // A Number Guess win adds the wager (200 + 50 = 250) and a loss takes it. A Pick Three win
    // adds the prize without taking the wager (200 + 800 = 1000). Two level-0 pulls cost 5 each
    // and the second wins 1000: 100 − 5 − 5 + 1000 = 1090. The count rises even when play is
    // refused: table games refuse from 16 on, the slot only at 31. A zero or uncovered wager
    // leaves the count at 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp runs again so each case starts from the fixture's fresh state, not the last case's
        // purse and count.
        SetUp();
        DMK.level = c.level;
        DMK.flags[FLAG_CASINO] = c.played;
        DMK.coins = c.coins;
        Run(c.game, c.rolls, c.keys);
        // Unary + hands EXPECT_EQ a plain value of the field rather than a reference to it.
        EXPECT_EQ(+DMK.coins, c.coins_after);
        EXPECT_EQ(+DMK.flags[FLAG_CASINO], c.played_after);
        EXPECT_TRUE(ScreenHas(c.shown)) << c.shown << "\n" << ScreenText();
    }
}

// At level 4 a pull costs 25, so one losing pull takes 1000 to 975. The header check also proves
// the shorter purse leaves no digit behind.
TEST_F(GamesTest, TheSlotMachinesPlacesAndItsWheelsForOneVisit) {
    auto wheels = [] {
        std::string shown;
        // The three wheels are read from row 7 at columns 10, 20 and 30.
        for (int col : {10, 20, 30}) shown += static_cast<char>(UICellAt(7, col).ch);
        return shown;
    };
    DMK.level = 4;
    DMK.coins = 1000;
    PickThreeNumbers visit{};
    Run([&] { SlotMachine(visit); }, Spin(1, 2, 3), " x");
    EXPECT_EQ(wheels(), "123");
    EXPECT_EQ(ScreenText().substr(0, 31), "Slot Machine:       Coins=975  ")
        << "no digit of the purse shown before stays behind";
    EXPECT_TRUE(ScreenHas("\nThe Slot Machine costs 25 per pull."));
    EXPECT_TRUE(ScreenHas("\n[Space Bar to PULL]  (Any other key to leave Slot Machine)"));
    EXPECT_TRUE(ScreenHas("\n    Sorry you are not a winner.      "));
    UICell button = UICellAt(11, 13);
    EXPECT_EQ(button.ch, ' ');
    // 15 + 2 × 16 = 47 puts 15 in the attribute's low four bits (foreground) and 2 in the bits
    // above (background).
    EXPECT_EQ(button.attr, 15 + 2 * 16) << "white on green";
    // With no draws and only "x" typed, the visit ends without a pull, so row 7 can only show the
    // wheels kept in `visit`.
    Run([&] { SlotMachine(visit); }, {}, "x");
    EXPECT_EQ(wheels(), "123") << "the wheels stay as they stopped for the rest of the visit";
}

// gamble returns the key that left the menu. A pickpocket draw of 13 empties the purse and leaves
// "Hands" as the weapon, while a draw of 0 takes nothing.
TEST_F(GamesTest, TheCasinosMenu) {
    struct Case {
        const char* what;
        std::vector<int> rolls;  // the pickpockets' draw after each key but R and Enter
        const char* keys;
        int left;
        uint32_t coins;
        const char* weapon;
    } cases[] = {
        {"R leaves", {}, "r", 'R', 200, "Dagger"},
        {"Enter leaves", {}, "\r", '\r', 200, "Dagger"},
        {"a key of no game", {0}, "ZR", 'R', 200, "Dagger"},
        {"a game from the menu", {0, 42}, "N0\rR", 'R', 200, "Dagger"},
        {"the pickpockets", {13}, "Z R", 'R', 0, "Hands"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        int left = 0;
        Run([&] { left = gamble(); }, c.rolls, c.keys);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(+DMK.coins, c.coins);
        EXPECT_STREQ(DMK.weapon, c.weapon);
        EXPECT_STREQ(DMK.where, "Casino");
        play stored{};
        // ASSERT stops the case when the record cannot be read, before `stored` is looked at.
        ASSERT_TRUE(RosterRead(0, stored));
        EXPECT_STREQ(stored.where, "Casino") << "the record is written at every pass";
    }
}

}  // namespace
