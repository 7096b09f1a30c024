// Three views of the town: the warrior's own stats screen, the day's news and the
// ranking of all residents by experience ("RANK.ANS").
#pragma once

#include <string>
#include <vector>

#include "game/store/news.h"
#include "game/store/ranking.h"  // RankText, the text rank() writes
#include "game/store/records.h"

// The stats screen of the current warrior; ends with the key-wait.
void you();
// The stats line of a cabin (the record's cabin number), or nullptr when there is none.
const char* CabinText(int cabin);
// The day's news from "HAPPEN.DAT"; ends with the key-wait.
void news();
// Rebuilds the ranking "RANK.ANS" from the roster; a file that cannot be used ends the
// game with exit code 3.
void rank();
// The same, but a failure ends nothing: returns "" when the ranking was written, else the
// name of the file that could not be used (errno tells why).
std::string RankFile();
// The list of residents shown at the post office and the tavern: rebuilds the ranking
// and pages it on a clear screen; ends with the key-wait.
void ResidentList();
// What the caller typed at a "Who ... ?" question, and the residents whose names begin
// with it as ResidentsNamed finds them in the roster now.
struct NameAsked {
    std::string typed;
    std::vector<play> residents;
};
NameAsked AskForResidents(const char* question);
