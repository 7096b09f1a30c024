// The Overlord's keep: the attack on the title, donations for mercy, the Overlord's
// announcements and his office (the residents' stats, demotions, the most-wanted offer).
// The sums are plain functions on records, so that every rule can be tried without a
// caller on the line; over() and omenu() are the places themselves.
#pragma once

#include <cstdint>
#include <string>

#include "game/core/location.h"
#include "game/store/globals.h"  // IsOverlord
#include "game/store/records.h"

// The most-wanted resident and his reward, as two numbers on two lines.
inline constexpr const char* WANTED_FILE = "WANTED.DAT";
// The level from which the keep's door to the underworld opens.
inline constexpr int UNDERWORLD_LEVEL = 20;

// A dethroned Overlord starts over: level 1, a stick and cloth, no coins on hand, 10,000
// in the bank, 15 experience, 10 artifacts and 10 hit points, no gypsy met today. His
// name, bonuses, luck, magic, equipment, life and place stay as they were.
void Dethrone(play& resident);

// The Overlord's monster once `winner` has taken the title from `old`: the winner's name,
// weapon, dice, experience and coins (kept within the record's signed 32 bits) and the
// hit points the fight left him; the class letter a spell needs stays the old one.
enemy Crowned(const play& winner, const enemy& old);

// What demoting a resident of `level` costs: 1,000,000 coins per level, nothing at level
// 0 or below.
int64_t DemotionCost(int level);
// A demotion: one level less but never below 1 (level 0 rises to 1), the hit points'
// maximum lowered by 75 per level of the new level (never below 1, so the warrior can
// still be healed), the warrior healed to it, a tenth of the experience gone (rounded so
// that 15 leaves 13).
void Demote(play& resident);

// How a donation offer ends.
enum class Donation { BACKED_OUT, TOO_MUCH, GIVEN };
// An offer of `offered` coins from a warrior carrying `coins`: below 1 he backs out; an
// amount past the signed 32-bit range, or more than he carries, is refused.
Donation JudgeDonation(uint32_t coins, int64_t offered);

// How a reward offered for the most wanted ends.
enum class WantedOffer { CANCELLED, TOO_MUCH, OFFERED };
// An offer of `offered` coins from an Overlord carrying `coins`: 0 cancels; a negative
// offer, one past the signed 32-bit range or one above the coins is refused.
WantedOffer JudgeWantedOffer(uint32_t coins, int64_t offered);
// The reward the most-wanted file names for an offer: twice it, since the bank matches
// it, kept within the signed 32 bits that the file's readers take.
int32_t WantedReward(int64_t offered);
// The text of the most-wanted file: the resident's record and the reward, one a line.
std::string WantedText(int32_t record, int32_t reward);

// The Overlord's record as this node loaded it stays in use, hit points lowered by failed
// attacks included, until the title changes hands on another node: then the new holder's
// record is taken from the list. Called wherever the town decides who holds the title, so
// that a dethroned Overlord still on line loses his powers at once.
void NoticeNewOverlord();

// The keep, entered from the town. The underworld's door (E, shown from level 20) opens
// once the hunting grounds add it as an entrance of this place.
extern const Location KEEP;
void over();
// The Overlord's office, entered from the keep by the Overlord.
void omenu();
