// The day's news, "HAPPEN.DAT": entries appended by every node, read by every caller at
// the start of his play, and started afresh by the daily upkeep.
#pragma once

#include <string>
#include <vector>

inline constexpr const char* NEWS_FILE = "HAPPEN.DAT";

// The day's news as the caller may see them: read under a shared hold and made safe
// whoever wrote the file (colours and line feeds kept, nothing that clears the screen or
// moves the cursor). A file that cannot be read is no news; why goes to the sysop's log.
std::string NewsRead();
// Appends one entry to the day's news.
void happen(const char* text);
// Starts the day's news again with the single entry `first`: the old news are dropped and
// the new entry written under one hold, so an entry another node adds meanwhile lands
// after it, never before it or lost with the old day.
void NewsRestart(const char* first);
// One news entry as "HAPPEN.DAT" holds it, with control characters other than line
// feeds left out of the text.
std::string NewsEntry(const char* text);
// The entries of the news as NewsEntry writes them, each without its mark, colours and
// the blank lines after it (an entry of several lines keeps its line feeds). Text before
// the first mark is an entry of its own; empty entries are left out.
std::vector<std::string> NewsEntries(const std::string& news);
