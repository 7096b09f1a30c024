// The arithmetic of a fight between two residents: the blows, who lands first, and what
// the beaten one gives up to the winner. Plain functions of the records they are given,
// so a test can check every sum without a caller; the dice come from dice::random.
// Every sum is formed at its true size: totals never wrap around 32 bits.
#pragma once

#include <cstdint>
#include <string>

#include "game/store/records.h"

// The blow of `attacker` on `defender`: his weapon dice, less the defender's armour dice,
// plus his weapon bonus less the defender's armour bonus; 0 when that is not above 0.
int32_t ResidentBlow(const play& attacker, const play& defender);
// The warrior on line (DMK) strikes `opponent`.
int32_t hit(const play& opponent);
// `opponent` strikes the warrior on line.
int32_t take(const play& opponent);

// True when the player's blow lands before the opponent's in an exchange: his experience
// plus luck is greater than the opponent's (on equal sums the opponent lands first).
bool StrikesFirst(const play& player, const play& opponent);

// The experience a beaten resident loses to the winner: a tenth of his, plus 1.
uint32_t ExperienceTithe(uint32_t experience);

// What a beaten resident gives up.
struct Spoils {
    uint32_t experience = 0;
    uint32_t coins = 0;
    int16_t artifacts = 0;
};
// Takes the spoils from a beaten resident: the tithe of his experience (his experience
// not below 0), every coin and artifact he carried; he is left beaten (alive 0).
Spoils Forfeit(play& beaten);

// What the caller's purse and experience became after a victory, and whether the town's
// ceiling cut them.
struct WinnerTotals {
    bool coins_capped = false;
    bool experience_capped = false;
};
// Adds a victory to the winner: the spoils, the beaten resident's bounty (a bounty below 0
// counts as none) and the most-wanted reward. Coins and experience stop at TOWN_CEILING.
WinnerTotals AddVictory(play& winner, const Spoils& spoils, int32_t bounty, uint32_t reward);
// Adds a defeated challenger's spoils to a resident who beat him: coins and experience
// never wrap (a rise stops at TOWN_CEILING, or at what was held already when that was
// more), artifacts stay within 16 bits.
void AddDefence(play& winner, const Spoils& spoils);

// The most-wanted resident as "WANTED.DAT" names him: his record and the reward. A text
// that does not start with two whole numbers names nobody (record -1, reward 0); a reward
// below 0 counts as none.
struct Wanted {
    long record = -1;
    uint32_t reward = 0;
};
Wanted WantedParse(const std::string& text);
