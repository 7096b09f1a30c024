// Tavern talk: the last fifteen remarks that warriors left at the tavern, shared by every
// node through "TALK.DAT", one remark a line, oldest first.
#pragma once

#include <string>
#include <vector>

inline constexpr const char* TALK_FILE = "TALK.DAT";
inline constexpr int TALK_PLACES = 15;       // remarks the file keeps
inline constexpr int TALK_LINE_MOST = 109;   // characters a place is read with, line end included
inline constexpr int TALK_REMARK_MOST = 60;  // characters a warrior may say

// The fifteen places of the talk as the file holds them: its lines in order, each read up
// to TALK_LINE_MOST characters with its line end (the rest of a longer line fills the
// next place); places past the end of the file are empty.
std::vector<std::string> TalkPlaces(const std::string& text);
// A remark as the file keeps it: the warrior's name in blue, the text in cyan, a line
// feed. Control characters are left out of both, so one caller's remark cannot move
// another caller's cursor or change his screen; the text is cut to TALK_REMARK_MOST.
std::string TalkRemark(const char* name, const std::string& typed);
// The file after `remark` is added: the oldest place gives way, the others move up, the
// remark takes the last place. Empty places write nothing, and every line kept ends with
// a line feed, so a last line without one never runs into the new remark.
std::string TalkWith(const std::string& text, const std::string& remark);

// The talk as it stands, read while writers are kept out.
std::string TalkRead();
// Adds `remark` under one exclusive hold of the file, reading and rewriting it in one
// step, so that remarks added by several nodes at the same moment are all kept. Gives
// back the file as written. A file that cannot be read or written ends the game (exit 3).
std::string TalkAdd(const std::string& remark);

// The talk at the tavern: the remarks, and the warrior's own if he adds one.
void talk();
