// The day's news, "HAPPEN.DAT": entries appended by every node, read by every caller at
// the start of his play, and started afresh by the daily upkeep.
#pragma once

#include <string>

inline constexpr const char* NEWS_FILE = "HAPPEN.DAT";

// Appends one entry to the day's news.
void happen(const char* text);
// Starts the day's news again with the single entry `first`: the old news are dropped and
// the new entry written under one hold, so an entry another node adds meanwhile lands
// after it, never before it or lost with the old day.
void NewsRestart(const char* first);
// One news entry as "HAPPEN.DAT" holds it, with control characters other than line
// feeds left out of the text.
std::string NewsEntry(const char* text);
