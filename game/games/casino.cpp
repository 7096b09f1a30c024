// The casino on the wharf.
#include "game/games/casino.h"

#include <algorithm>
#include <limits>

#include "door/terminal.h"
#include "game/core/location.h"
#include "game/core/menu.h"
#include "game/core/play.h"
#include "game/encounters/encounters.h"
#include "game/store/globals.h"
#include "game/store/prices.h"
#include "game/store/random.h"
#include "game/store/roster.h"
#include "game/town/wharf.h"

bool WagerCovered(uint32_t coins, int64_t wager) {
    // The purse is widened to 64 bits, so any unsigned purse compares correctly and negative
    // wagers are refused.
    return wager >= 0 && wager <= static_cast<int64_t>(coins);
}

int16_t CountedGame(int16_t count) {
    // Stops at 32767 instead of wrapping to a negative count, which would pass the daily limits
    // again.
    return count == std::numeric_limits<int16_t>::max() ? count : static_cast<int16_t>(count + 1);
}

int PickThreeDoublings(const PickThreeNumbers& picks, const PickThreeNumbers& drawn) {
    int doublings = 0;
    // For example, picks 3, 3, 5 and draws 3, 1, 5 give 2 + 0 + 1 = 3 doublings: eight times the
    // wager.
    for (int number : drawn)
        doublings += static_cast<int>(std::count(picks.begin(), picks.end(), number));
    return doublings;
}

int64_t PickThreePrize(int64_t wager, int doublings) {
    if (doublings <= 0) return 0;
    int64_t most = std::numeric_limits<int64_t>::max();
    // A shift that would pass the int64 range pays the int64 maximum instead; three picks and
    // three draws give at most 9 doublings.
    if (doublings >= 63 || wager > (most >> doublings)) return most;
    return wager << doublings;
}

int32_t SlotCost(int16_t level) {
    // For a level that ClampIndex leaves at 3, a pull costs 20; SlotPrize pays 4000 for it.
    return ClampIndex(level, LEVEL_COUNT) * 5 + 5;
}

int32_t SlotPrize(int16_t level) {
    return ClampIndex(level, LEVEL_COUNT) * 1000 + 1000;
}

namespace {

// Where the slot machine's three wheels are shown.
constexpr int kWheelColumns[] = {10, 20, 30};
constexpr int kWheelRow = 7;
constexpr int kSpins = 10;

void WinCoins(int64_t amount) {
    // Losses come through here as negative amounts.
    DMK.coins = PurseAfter(DMK.coins, amount);
}

// Pays a win and says so: "<lead>WINNER of N coins!<tail>", the win in bright white.
void PayWinner(const char* lead, int64_t prize, const char* tail) {
    TDSetColor(10, 0);
    TDPuts(lead);
    TDSetColor(15, 0);
    TDPuts("WINNER ");
    TDSetColor(10, 0);
    TDPuts("of ");
    TDSetColor(15, 0);
    TDPrintf("%ld ", static_cast<long>(prize));
    TDSetColor(10, 0);
    TDPuts("coins!");
    TDPuts(tail);
    // The prize is paid only after the message, and a Pick Three wager is not taken back on a win.
    WinCoins(prize);
}

// The wager of Number Guess or Pick Three; 0 when no game is played (the wager is 0, not
// covered, or the day's games are used up).
int64_t TableWager(const char* title) {
    TDClrScr();
    TDSetColor(15, 0);
    TDPuts(title);
    TDSetColor(10, 0);
    TDPuts("How much you want to wager? ");
    TDSetColor(15, 0);
    char typed[6];
    // The six-byte buffer bounds how long a typed wager can be.
    TDGets(typed, sizeof typed);
    int64_t wager = TypedNumber(typed);
    // A refused wager returns before the count, so it uses up none of the day's games.
    if (!WagerCovered(DMK.coins, wager)) {
        TDSetColor(14, 0);
        TDPrintf("\nYou have %lu coins. Bet between 0 and %lu!\n\n",
                 static_cast<unsigned long>(DMK.coins), static_cast<unsigned long>(DMK.coins));
        keywait();
        return 0;
    }
    // A wager of 0 leaves the game without counting it.
    if (wager == 0) return 0;
    // The count goes up before the check, so the refused game is counted too: 15 plus one gives
    // 16, which is refused.
    DMK.flags[FLAG_CASINO] = CountedGame(DMK.flags[FLAG_CASINO]);
    if (DMK.flags[FLAG_CASINO] > CASINO_TABLE_GAMES) {
        TDSetColor(14, 0);
        TDPuts("\nDon't you think you have played enough today!\n\n");
        keywait();
        return 0;
    }
    return wager;
}

void HigherOrLower(const char* which, int64_t guess) {
    TDSetColor(2, 0);
    TDPuts("The number is ");
    TDSetColor(15, 0);
    TDPuts(which);
    TDSetColor(2, 0);
    TDPrintf("then %ld.\n\n", static_cast<long>(guess));
}

}  // namespace

void NumberGuess() {
    // The number is drawn before the wager is asked, and a refused wager leaves it unused.
    int number = dice::random(GUESS_RANGE);
    int64_t wager = TableWager("Number Guess:\n\n");
    if (wager == 0) return;
    TDSetColor(10, 0);
    TDPuts("\nI have a number in mind between 0 and 99.\n");
    TDSetColor(2, 0);
    TDPuts("You get 5 guesses\n\n");
    for (int turn = 1; turn <= GUESS_TRIES; turn++) {
        TDSetColor(2, 0);
        TDPrintf("[Guess #%d] Pick a number ->", turn);
        TDSetColor(15, 0);
        char typed[3];
        // Three bytes leave room for two digits.
        TDGets(typed, sizeof typed);
        int64_t guess = TypedNumber(typed);
        if (guess == number) {
            TDSetColor(15, 0);
            TDPrintf("\nYou are correct! The number was %d.\n\n", number);
            WinCoins(wager);
            keywait();
            return;
        }
        // HIGHER means the hidden number is above the guess.
        HigherOrLower(guess < number ? "HIGHER " : "LOWER ", guess);
    }
    TDSetColor(14, 0);
    TDPuts("\nSorry you did not get the number!\n");
    TDSetColor(2, 0);
    TDPuts("The number was ");
    TDSetColor(15, 0);
    TDPrintf("%d.\n\n", number);
    // The wager is taken only after all five guesses have failed.
    WinCoins(-wager);
    keywait();
}

namespace {

// Three digits typed by the warrior, each echoed; other keys are passed over.
PickThreeNumbers ReadPicks() {
    PickThreeNumbers picks{};
    for (int& pick : picks) {
        int key = TDGetch();
        while (key < '0' || key > '9') key = TDGetch();
        TDPutch(key);
        pick = key - '0';
    }
    return picks;
}

}  // namespace

void PickThree() {
    int64_t wager = TableWager("Pick Three:\n\n");
    if (wager == 0) return;
    TDSetColor(10, 0);
    TDPuts("\nPick 3 numbers from 0 to 9, numbers can be duplicated.\n");
    TDSetColor(2, 0);
    TDPuts("Numbers then will be drawn to see if you are a winner!\n\n");
    TDPuts("                     Pick numbers -> ");
    TDSetColor(15, 0);
    PickThreeNumbers picks = ReadPicks();
    TDSetColor(10, 0);
    TDPuts("\nNumbers drawn by by Casino master -> ");
    PickThreeNumbers drawn{};
    for (int& number : drawn) {
        number = dice::random(10);
        TDDelay(100);
        // A drawn number is shown in yellow when any pick equals it.
        bool matched = std::count(picks.begin(), picks.end(), number) > 0;
        TDSetColor(matched ? 14 : 7, 0);
        TDPrintf("%d", number);
    }
    int64_t prize = PickThreePrize(wager, PickThreeDoublings(picks, drawn));
    // TableWager never returns a zero wager, so a zero prize means nothing matched.
    if (prize == 0) {
        TDSetColor(2, 0);
        TDPuts("\n\nSorry you are not a winner. Try again later.\n\n");
        WinCoins(-wager);
    } else {
        PayWinner("\n\nWe have a ", prize, "\n\n");
    }
    keywait();
}

namespace {

void ShowWheels(const PickThreeNumbers& wheels) {
    for (int i = 0; i < 3; i++) {
        TDGotoXY(kWheelColumns[i], kWheelRow);
        TDPrintf("%d", wheels[static_cast<size_t>(i)]);
    }
}

void DrawSlotMachine(int32_t cost, const PickThreeNumbers& wheels) {
    TDClrScr();
    TDDisplayFile("SLOT.DSP");
    TDGotoXY(1, 1);
    TDSetColor(15, 0);
    TDPuts("Slot Machine:");
    TDGotoXY(1, 3);
    TDSetColor(10, 0);
    TDPrintf("The Slot Machine costs %d per pull.", static_cast<int>(cost));
    TDGotoXY(1, 4);
    TDSetColor(2, 0);
    TDPuts("[Space Bar to PULL]  (Any other key to leave Slot Machine)");
    TDSetColor(15, 0);
    ShowWheels(wheels);
    TDGotoXY(13, 11);
    TDSetColor(15, 2);
    TDPuts(" SPACE TO PULL ");
}

// A message under the machine that sends the warrior back to the casino's menu.
void SlotRefusal(int colour, const char* text) {
    TDGotoXY(1, 13);
    TDSetColor(colour, 0);
    TDPuts(text);
    keywait();
}

// One pull already paid for: the wheels spin, then stop.
void Pull(PickThreeNumbers& wheels) {
    TDSetColor(14, 0);
    for (int spin = 0; spin < kSpins; spin++) {
        // Every spin redraws all three wheels; what the last spin shows is what counts.
        for (int& wheel : wheels) wheel = dice::random(10);
        ShowWheels(wheels);
    }
    ShowWheels(wheels);
    TDGotoXY(5, 9);
    // Only three equal wheels win.
    if (wheels[0] == wheels[1] && wheels[1] == wheels[2]) {
        PayWinner("You are a ", SlotPrize(DMK.level), "");
    } else {
        TDSetColor(2, 0);
        TDPuts("Sorry you are not a winner.      ");
    }
}

}  // namespace

void SlotMachine(PickThreeNumbers& wheels) {
    // The cost is fixed for the whole visit to the machine.
    int32_t cost = SlotCost(DMK.level);
    DrawSlotMachine(cost, wheels);
    for (;;) {
        TDGotoXY(21, 1);
        TDSetColor(2, 0);
        // Blanks after the number wipe the digits of a longer purse shown before.
        TDPrintf("Coins=%-10lu", static_cast<unsigned long>(DMK.coins));
        // Any key other than space leaves the machine.
        if (TDGetch() != ' ') return;
        // A purse that cannot pay refuses the pull before the day's count is raised.
        if (DMK.coins < static_cast<uint32_t>(cost)) {
            SlotRefusal(15, "Sorry, you do not have enough coins to play.\n\n");
            return;
        }
        // The count is shared with the table games, so pulls stay open up to 30 after the tables
        // close at 15.
        DMK.flags[FLAG_CASINO] = CountedGame(DMK.flags[FLAG_CASINO]);
        if (DMK.flags[FLAG_CASINO] > CASINO_PULLS) {
            SlotRefusal(14, "\nDon't you think you have played enough today!\n\n");
            return;
        }
        // The pull is paid for before the wheels spin.
        WinCoins(-cost);
        Pull(wheels);
    }
}

namespace {

void ShowCasinoMenu() {
    // When menusys reports that it showed the casino's menu, the menu below is not drawn.
    if (menusys("casino")) return;
    MT("The Casino");
    MI('N', "Number Guess.");
    MI('P', "Pick Three.");
    MI('S', "Slot Machine.");
    MI('Y', "Your Stats.");
    MI('R', "Return to the Wharf.");
    MC();
}

void casino() {
    // Only gamble's key is dropped, for the wharf's entrance.
    gamble();
}

}  // namespace

int gamble() {
    dice::Randomize();
    // Lives for this call of gamble, so the wheels keep their last stop between pulls and restart
    // at 0 on the next visit.
    PickThreeNumbers wheels{};  // the slot machine's, as they stop in this visit
    while (!DONE) {
        SetWhere(Place::CASINO);
        // The record is saved at each pass of the menu.
        roster::pwrite(DMK);
        if (SlainElsewhere()) break;
        ShowCasinoMenu();
        if (DONE) break;  // beaten in an on-line battle before the menu
        int key = MenuKey();
        if (key == 'R' || key == '\r') return key;
        // The pickpockets can strike on any key but R and Enter, even one that picks nothing,
        // before the key is handled.
        if (dice::random(50) == 13) pickpocket();
        // Keys that CommonKey takes are handled there and the menu comes back.
        if (CommonKey(key)) continue;
        switch (key) {
            case 'N':
                NumberGuess();
                break;
            case 'P':
                PickThree();
                break;
            case 'S':
                SlotMachine(wheels);
                break;
            default:
                break;
        }
    }
    // Reached only when DONE ended the play.
    return 0;
}

// The casino is entered with C from the wharf's menu.
[[maybe_unused]] const bool kCasinoOnWharf = AddEntrance(WHARF, 'C', casino);
