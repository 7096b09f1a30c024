// The casino on the wharf: Number Guess, Pick Three and the slot machine, for coins, with
// a daily limit on the games a warrior plays.
#pragma once

#include <array>
#include <cstdint>

#include "game/store/records.h"

// Number Guess and Pick Three are refused once the day's count passes this ...
inline constexpr int CASINO_TABLE_GAMES = 15;
// ... and the slot machine once it passes this: the count is shared by all three.
inline constexpr int CASINO_PULLS = 30;
// Number Guess: the number lies in 0 .. 99 and the warrior has five guesses.
inline constexpr int GUESS_RANGE = 100;
inline constexpr int GUESS_TRIES = 5;

// True when a wager may be played: 0 up to the coins on hand (a negative wager never).
bool WagerCovered(uint32_t coins, int64_t wager);
// The day's count of casino games after one more, kept inside 16 bits.
int16_t CountedGame(int16_t count);

using PickThreeNumbers = std::array<int, 3>;
// How many times the wager doubles: for each drawn number, one doubling for every pick
// that equals it (a draw matching two picks quadruples the wager).
int PickThreeDoublings(const PickThreeNumbers& picks, const PickThreeNumbers& drawn);
// The prize of a wager doubled `doublings` times; 0 when nothing matched.
int64_t PickThreePrize(int64_t wager, int doublings);

// What one pull of the slot machine costs a warrior of `level`, and what three equal
// wheels pay him. A level outside the table (a damaged record) counts as the nearest one.
int32_t SlotCost(int16_t level);
int32_t SlotPrize(int16_t level);

// The casino's games, each from its wager (or the machine's picture) to its end; the menu
// comes back afterwards. The slot machine's `wheels` are those of this visit of the
// casino: they stay as they stopped until the warrior leaves, and each visit starts them
// at 0.
void NumberGuess();
void PickThree();
void SlotMachine(PickThreeNumbers& wheels);

// The casino's menu until the warrior leaves it; gives back the key that left (R or
// Enter), or 0 when his play for this call ended there.
int gamble();
