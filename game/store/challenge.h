// The arena's two files: "CHLLNG.DAT", the one challenge that stands, and "BETS.DAT", the
// wagers placed on it. Both are short text files of numbers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

inline constexpr const char* CHALLENGE_FILE = "CHLLNG.DAT";
inline constexpr const char* BETS_FILE = "BETS.DAT";

// Values of Challenge::accept.
enum { CHALLENGE_ISSUED = 1, CHALLENGE_ACCEPTED = 2 };
// Days the defender has: the fight comes once a play's day count has passed 4 (see
// ChallengeFightDue), and a challenge still standing when the upkeep's count passes 5 runs
// out.
inline constexpr int CHALLENGE_FIGHT_AFTER = 4;
inline constexpr int CHALLENGE_RUNS_OUT_AFTER = 5;

// The eight numbers of "CHLLNG.DAT".
struct Challenge {
    int month = 0, day = 0, year = 0;  // date of the issue or the acceptance
    int check = 0;                     // non-zero while a challenge stands
    int accept = 0;                    // CHALLENGE_ISSUED or CHALLENGE_ACCEPTED
    int daytil = 0;                    // days counted by the upkeep since the issue
    long chr = 0;                      // the challenger's record number
    long chd = 0;                      // the defender's record number
};

// The challenge a file's text holds: numbers separated by blanks or line ends, read in
// order until the first that is missing or is no number; the rest keep their 0.
Challenge ChallengeParse(const std::string& text);
// The file's text: "%d %d %d\n" with the date, then the other five one a line.
std::string ChallengeText(const Challenge& challenge);
// True when the challenge has been accepted and its fight is due on this play. A play
// takes the day count one day on from the stored `daytil`, except the play that ran
// today's upkeep (`upkeep_ran`): it has just moved the count on itself and takes it as it
// stands. The fight is due once that count has passed 4, so it is first due on a play
// after the fourth day's upkeep, and on every play of the fifth day.
bool ChallengeFightDue(const Challenge& challenge, bool upkeep_ran);

// Reads the standing challenge, holding the file against writers while reading. A file
// that cannot be opened ends the game with exit code 3.
Challenge ChallengeRead();
// The same, but a missing file reads as no challenge.
Challenge ChallengeReadOrNone();
// Writes the challenge (the whole file replaced) under an exclusive hold.
void ChallengeWrite(const Challenge& challenge);
// Reads the challenge, lets `change` alter it and writes it back, all under one exclusive
// hold, so no other node's issue, acceptance or refusal comes in between. A missing file
// is created. `change` returns false to leave the file as it is. The challenge as it
// stands afterwards is returned.
Challenge ChallengeChange(const std::function<bool(Challenge&)>& change);

// One wager of "BETS.DAT".
struct Wager {
    long record = 0;  // the better's record number
    long stake = 0;   // coins staked
    char side = 'C';  // 'C' on the challenger, 'D' on the defender
};
// The wagers of a file's text, read as "%ld %ld %c" one after the other until the end or
// the first that is not whole.
std::vector<Wager> WagersParse(const std::string& text);
// One wager as the file holds it: "%ld\n%ld\n%c\n".
std::string WagerText(const Wager& wager);
// Appends a wager under an exclusive hold of the file (created when missing).
void WagerAdd(const Wager& wager);

// What the payout did.
struct Payout {
    int paid = 0;               // wagers on the winning side
    int settled = 0;            // wagers whose better's record was found
    std::vector<long> skipped;  // record numbers that name nobody in the roster
};
// Pays the wagers for the winning `side`: under one hold of "BETS.DAT" and then one of the
// roster, every wager on `side` adds twice its stake to the better's bank, every listed
// better's stake (`bet`) goes back to 0, and the file is deleted. A wager that names a
// record outside the roster is passed over and noted in the sysop's log. Records keep their
// dates: a payout is not a play of the better's.
Payout BetsPay(char side);
