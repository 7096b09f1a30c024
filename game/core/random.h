// The game's dice: every chance is random(N), a whole number from 0 to N - 1 drawn from
// a 15-bit generator of our own, so that one seed plays the same game on every machine.
#pragma once

// A uniform whole number from 0 to n - 1: n * r / 32768 with r the next 15-bit value.
// random(0) is 0; a negative n gives 0 as well.
int random(int n);
// The next raw 15-bit value, 0 to 32767.
int random15();
// Seeds the generator from FELLGARD_SEED when it is set, else from the clock.
void randomize();
// Seeds the generator with a given value.
void randomseed(unsigned seed);
