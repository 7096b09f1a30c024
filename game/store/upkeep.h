// The town's daily upkeep: on the first play of each new day, on whichever node that play
// happens (or from the sysop's timer), interest on bank balances and loans, the rent of
// houses and their foreclosure, the purge of warriors fallen to almost nothing, easy
// targets with a bounty on their heads, the news started afresh and the arena's challenge
// moved a day on. Storage only: what the caller sees is drawn by maint().
//
// "MAINT.DAT" tells whether today's upkeep has run. Its first byte is the day of the
// month of the last upkeep (an empty file: never); after it come the month and the
// two-byte year, so that a town not played for exactly a month still gets its upkeep, and
// a node whose clock lags behind never runs a day that another node has passed. A file of
// the one day byte alone, as older versions wrote it, is compared by the day.
// The check and the new date are one step under one exclusive hold of the file, kept
// until the whole upkeep is done: of two nodes starting a new day at the same moment,
// exactly one runs it, and the other goes on only once it is finished.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "game/store/records.h"

inline constexpr const char* MAINT_FILE = "MAINT.DAT";

// The bytes of "MAINT.DAT" for an upkeep run on `day`.
std::string UpkeepStamp(const struct tm& day);
// True when `today` is a new day for the upkeep recorded in `stamp` (the file's bytes): a
// later date than the stamp's, or another day of the month for a stamp of the day alone.
bool UpkeepDue(const std::string& stamp, const struct tm& today);

// A loan after a day's interest of 5 %: the whole part of loan x 1.05, kept within its
// 16-bit field.
int16_t LoanInterest(int16_t loan);
// A day's rent of a house: (level + 1) x the rent per level step; a negative rent step
// (a damaged record) counts as none.
int64_t DailyRent(const play& resident);

// What the upkeep did to one resident.
struct ResidentUpkeep {
    bool loan_warning = false;  // his loan is above level x 1,000: he is told to repay it
    bool foreclosed = false;    // the rent could not be paid: the house is taken
    bool purged = false;        // fallen to 4 experience points or fewer: his slot is freed
    bool easy_target = false;   // revived and placed in town with a bounty on his head
    bool left_inn = false;      // an easy target taken out of his room at the inn
};
// One resident's upkeep, on his record in memory: interest, the loan warning and the
// rent (when he owns a house: `has_house`) for a warrior of more than 4 experience
// points; the purge for one of 4 or fewer (never record 0); then an easy target's
// bounty, healing and revival for one of 5 to 49. The bounty is a roll of random(200).
// Whoever the upkeep purges or takes out of the inn gives up his room there in the same run.
ResidentUpkeep UpkeepResident(play& resident, bool has_house);

// One easy target as the upkeep reports it.
struct EasyTarget {
    std::string name;  // as it may be shown: no control characters
    int bounty;
};
// What a run of the upkeep did.
struct UpkeepReport {
    bool ran = false;  // false: today's upkeep had already run
    std::vector<EasyTarget> easy_targets;
};
// Runs today's upkeep unless it has already run today (see above), and reports on it.
// A file that cannot be used ends the game with exit code 3.
UpkeepReport UpkeepRun(const struct tm& today);
