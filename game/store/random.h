// The game's dice: every chance is random(N), a whole number from 0 to N - 1 drawn from
// a 15-bit generator of our own, so that one seed plays the same game on every machine.
// They live in the namespace `dice`, apart from the C library's random().
#pragma once

#include <cstddef>
#include <initializer_list>

namespace dice {

// A uniform whole number from 0 to n - 1: n * r / 32768 with r the next 15-bit value.
// random(0) is 0; a negative n gives 0 as well. Neither draws from the generator.
int random(int n);
// The next raw 15-bit value, 0 to 32767. Never scripted.
int Random15();
// Seeds the generator from FELLGARD_SEED when it is set, else from the clock.
void Randomize();
// Seeds the generator with a given value.
void RandomSeed(unsigned seed);

// Test seam: the next draws of random(N) with N of 1 or more return these results, in
// order, instead of drawing from the generator. Each value is the result of random(N)
// itself (force a hit, a miss, a find), not a raw 15-bit value, and must lie in 0..N - 1:
// a value outside ends the program with a message naming the draw, since the test has
// miscounted the game's draws. A scripted draw leaves the generator where it stands; once
// the script is used up, the generator takes over again. Adds to what is still queued.
void ScriptRolls(std::initializer_list<int> results);
// Drops the scripted results that are still queued.
void ClearRolls();
// How many scripted results are still queued.
size_t ScriptedRollsLeft();

}  // namespace dice
