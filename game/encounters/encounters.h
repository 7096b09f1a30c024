// Chance in the warrior's day: what he may meet on a hunt before a monster is chosen
// (`event`), what a search of the streets turns up (`search`), and the pickpockets who
// empty his purse (`pickpocket`). The sums behind them are plain functions below, so that
// tests reach them without a caller.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/store/chance.h"
#include "game/store/records.h"

inline constexpr int HINT_COUNT = 6;          // hints of "HINTS.LST" that are told
inline constexpr int HINT_WIDTH = 75;         // characters of a hint that are told
inline constexpr int FIND_COUNT = 20;         // finds of "FIND.LST" that can turn up
inline constexpr int FIND_WIDTH = 24;         // characters of a find's name
inline constexpr int32_t POUCH_MOST = 32000;  // a street pouch above this is lost

// A chance encounter on the hunt, before the monster: 1 when it took the place of the
// fight (no fight spent, no monster), 0 when the hunt goes on (nothing, or only a hint).
int event();
// A search of the streets: junk, a coin, a pouch, an enhancer, a street fight or the
// pickpockets.
void search();
// The pickpockets take every coin on hand and the weapon; the record is saved at once.
void pickpocket();

// The hints as they are told: the first six lines, each cut to 75 characters; a line of
// fewer than two characters (or a missing one) is an empty hint.
std::array<std::string, HINT_COUNT> HintsFrom(const std::vector<std::string>& lines);
// The finds: the first twenty lines, each cut to 24 characters; a line of fewer than two
// characters (or a missing one) is empty and stands for a coin.
std::array<std::string, FIND_COUNT> FindsFrom(const std::vector<std::string>& lines);

// A product as the town's 16-bit arithmetic leaves it: wrapped into -32768 .. 32767.
int16_t Wrap16(int64_t value);
// The limit of a hunting pouch: draw x luck x level wrapped to 16 bits. The amount found
// is random() of it, so a limit of 0 or below gives no pouch.
int16_t PouchLimit(int draw, int16_t luck, int16_t level);
// The coins the Jewel gives when the warrior's luck holds: (level x 100 + 100) x draw
// formed in 16 bits, read as the 16-bit amount it announces (never negative), and 1000
// in place of 0.
uint32_t JewelReward(int16_t level, int draw);
// Whether the Jewel spares the warrior: his roll of random(luck) beats half his luck.
bool JewelSpares(int roll, int16_t luck);
// The price of a roll in the hay at the warrior's level.
int64_t HayPrice(int16_t level);
// Coins on hand after `amount` more, never past TOWN_CEILING.
uint32_t CoinsWith(uint32_t coins, uint32_t amount);

// The opponents of the chance fights, built from the warrior himself.
enemy DruidDouble(const play& warrior);
enemy BigDaddy(const play& warrior);
enemy RabidDog(const play& warrior);
