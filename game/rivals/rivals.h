// Residents against residents: the battle between two warriors, fought against the
// stored record of one who is off line, and the fighting ground where residents look for
// each other.
#pragma once

#include <cstdint>

#include "game/store/records.h"

// Kinds of fight for pbattle.
inline constexpr char FIGHT_CHALLENGE = 'C';  // the arena's challenge: nobody runs
inline constexpr char FIGHT_ATTACK = 'X';     // every other fight

// Fights `opponent`, read from the roster just before, on the battle screen. Spends one
// of the day's player fights. A decided fight writes both records (the opponent's as the
// roster holds it then, so what his own node or others changed meanwhile is kept; the
// copy passed in becomes that record), posts the news and, after a victory, mails the
// beaten resident. Returns 1 when the opponent was beaten; 0 when the warrior was too
// tired, ran, was beaten (his play for this call is then over), or as the Overlord beat
// his own most wanted, which decides nothing. On a 0 nothing of the warrior is written.
int16_t pbattle(play& opponent, char btype);

// The fighting ground, entered from the residential district.
void fight();
