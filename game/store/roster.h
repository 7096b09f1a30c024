// The roster "PEOPLE.DAT": one `play` record per warrior, record n at byte n * 309.
// A warrior's record number is his identity everywhere else in the town.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "game/store/records.h"

inline constexpr const char* ROSTER_FILE = "PEOPLE.DAT";
inline constexpr const char* DELETED_NAME = "DELETED";

// Writes the record at its place in the roster, stamped with today's date (a resident
// written today counts as having played today). A record number outside the roster ends
// the game with exit code 3, as any failure to write does. Returns 1.
// The caller's own warrior (DMK, once loaded) is merged with what other nodes changed in
// his stored record meanwhile (merge.h), and DMK then holds the merged record.
// (In its own namespace: the C library's <unistd.h> has a pwrite of its own.)
namespace roster {
int pwrite(play& record);
}
// The caller's own warrior (DMK, loaded) changed and written in one step: under the hold
// of his record the stored record is merged with DMK as pwrite merges it, handed to
// `change`, and written when `change` returns true; DMK then holds what was written.
// False when nothing was written: `change` declined, or the slot is no longer his.
bool OwnRecordChange(const std::function<bool(play&)>& change);
// Changes another resident's record n as the roster holds it now: under one exclusive
// hold of the roster the stored record is read (made safe), handed to `change`, stamped
// with today's date and written back; so no change of another node is lost between a
// read and a write. `change` returns false to leave the record as it is. True when the
// record was written. A number outside the roster ends the game with exit code 3.
bool RosterUpdate(int record, const std::function<bool(play&)>& change);
// The same, but the record keeps its date: the town's own bookkeeping (the upkeep, a
// wager's payout) is no play of the resident's, so his next call still starts a new day.
bool RosterAmend(int record, const std::function<bool(play&)>& change);
// Every record of the roster handed to `change` in order under one exclusive hold of the
// whole roster, and the town written back in one piece when any changed; dates are kept.
void RosterAmendAll(const std::function<bool(play&)>& change);

// Every whole record of the roster in order (at most 150), each made safe to use and
// numbered by its place in the file. The file is closed again before this returns, so a
// caller may pwrite while going through the list.
std::vector<play> RosterLoad();
// The same, but a roster that cannot be read ends nothing: false (errno tells why).
bool RosterTryLoad(std::vector<play>& out);
// Reads record n into `out`; false when n is outside the roster or the file is shorter.
bool RosterRead(int n, play& out);

// The first resident in roster order whose name begins with `typed`, ignoring case (an
// empty text matches the first record): its index in `roster`, or -1.
int FindResident(const std::vector<play>& roster, const char* typed);
// The same on the roster file; the resident is copied to `out`. Returns his record
// number, or -1.
int FindResident(const char* typed, play& out);
// Every resident whose name begins with `typed`, ignoring case, in roster order; purged
// slots are nobody.
std::vector<play> ResidentsNamed(const std::vector<play>& roster, const char* typed);

// True when `name` may not be taken by a new warrior: it equals, ignoring case, a
// resident's name, the Overlord's name or the purge mark "DELETED". The resident numbered
// `except` is passed over (a warrior may take his own name in other letters).
bool NameTaken(const std::vector<play>& roster, const char* name, const char* overlord,
               int except = -1);
// The index of the first slot whose name is exactly "DELETED", else -1.
int DeletedSlot(const std::vector<play>& roster);
// The index of the caller's own warrior: the first live slot whose `player` equals his
// user name exactly (letter case counts), or -1.
int FindPlayer(const std::vector<play>& roster, const char* username);

enum { CLAIM_TAKEN = -1, CLAIM_FULL = -2 };
// Takes a roster slot for a new warrior named `name` and writes his record there, filled
// by NewWarrior into `out`: the first "DELETED" slot, else the one past the end. The
// roster is held exclusively from the choice to the write, so two nodes never take one
// slot. Returns the slot, CLAIM_TAKEN when the name is no longer free, or CLAIM_FULL when
// the roster already holds 150 records (purged ones count).
int RosterClaim(play& out, const char* name, const char* player, const char* from,
                const char* overlord);
// Fills `out` with a new warrior's values for slot `record`.
void NewWarrior(play& out, int record, const char* player, const char* name, const char* from);

// Makes a record read from a file safe to use: every text field ends inside its width
// and holds no control characters.
void PlayClean(play& record);
// Copies `text` into a fixed text field: control characters dropped, cut to width - 1
// characters, the rest of the field zeroed.
void CopyText(char* field, size_t width, const char* text);
// The record's level as an index into the level tables (0 to 19).
inline int LevelIndex(const play& record) {
    return ClampIndex(record.level, LEVEL_COUNT);
}
