// What the training school asks and gives: the experience each level needs, the level a
// won trial brings and the closing for the day that a lost one brings. Plain functions on
// a record, so that a test or the balance tool trains a warrior without a caller.
#pragma once

#include <cstdint>
#include <string>

#include "game/store/records.h"

inline constexpr const char* SCHOOL_FILE = "SCHOOL.LST";
inline constexpr int TOP_LEVEL = LEVEL_COUNT - 1;

// What each level asks and gives, from "SCHOOL.LST": entry e is applied on reaching
// level e.
struct SchoolList {
    uint32_t experience[LEVEL_COUNT] = {};  // needed at level e to fight for level e + 1
    int16_t moves[LEVEL_COUNT] = {};        // online battle moves at level e
};

// Reads the entries from the text of "SCHOOL.LST": pairs of whitespace-separated items,
// a number (sign and digits, anything else 0) then the moves. Entries the file does not
// hold read as 0.
SchoolList SchoolParse(const std::string& text);

// True when the warrior's experience has reached what his next level asks.
bool ReadyForTrial(const play& warrior);
// The experience still missing before the next trial (0 once he is ready).
uint32_t ExperienceMissing(const play& warrior);

// A won trial: one level up, with the experience needed, hit points and moves of the new
// level; the school is open to him again.
void GainLevel(play& warrior, const SchoolList& list);

// A lost trial, a spell or running: the school is closed for the rest of the day. The
// master heals a beaten warrior; a spell costs him every coin in the bank.
void FailTrial(play& warrior, int16_t result);
