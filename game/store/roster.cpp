#include "game/store/roster.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>

#include "game/store/globals.h"
#include "game/store/log.h"
#include "game/store/merge.h"
#include "game/store/places.h"
#include "game/store/share.h"
#include "platform/clock.h"

namespace {

constexpr off_t kRecordSize = sizeof(play);

bool IsControl(unsigned char c) {
    return c < 32 || c == 127;
}

// True when the field's text had to change: it did not end inside its width, or it held
// control characters. Bytes after the text's end do not count.
bool CleanField(char* field, size_t width) {
    bool changed = std::memchr(field, '\0', width) == nullptr;
    field[width - 1] = '\0';
    for (size_t i = 0; field[i] != '\0'; ++i) {
        if (!IsControl(static_cast<unsigned char>(field[i]))) continue;
        field[i] = ' ';
        changed = true;
    }
    return changed;
}

// PlayClean, telling whether any text of the record had to change.
bool CleanRecord(play& record) {
    const std::pair<char*, size_t> fields[] = {
        {record.player, sizeof record.player}, {record.name, sizeof record.name},
        {record.where, sizeof record.where},   {record.from, sizeof record.from},
        {record.weapon, sizeof record.weapon}, {record.armour, sizeof record.armour},
        {record.magic, sizeof record.magic},
    };
    bool changed = false;
    for (const auto& [field, width] : fields) changed |= CleanField(field, width);
    return changed;
}

// Adds a line to the sysop's log, unless this program has told the same already: a
// damaged roster is read again and again during a call, and is told once.
void TellOnce(const std::string& event, const std::string& what) {
    static std::vector<std::string> told;
    std::string line = event + ": " + what;
    if (std::find(told.begin(), told.end(), line) != told.end()) return;
    told.push_back(line);
    LogEvent(event, ROSTER_FILE, what);
}

// A roster that is not whole records is used as far as it goes, and the sysop is told
// what was left out (bytes past the last whole record or past a full town) and which
// records had text that had to be made safe.
void ReportDamage(off_t size, size_t whole, const std::vector<int>& cleaned) {
    off_t rest = size - static_cast<off_t>(whole) * kRecordSize;
    if (rest > 0)
        TellOnce("roster not whole", std::to_string(rest) + " bytes after " +
                                         std::to_string(whole) + " whole records left out");
    if (cleaned.empty()) return;
    constexpr size_t kNamed = 6;
    std::string records = "records";
    for (size_t i = 0; i < cleaned.size() && i < kNamed; ++i)
        records += (i == 0 ? " " : ", ") + std::to_string(cleaned[i]);
    if (cleaned.size() > kNamed)
        records += " and " + std::to_string(cleaned.size() - kNamed) + " more";
    TellOnce("roster text made safe", records);
}

// The bytes of record n, which a write of that record holds: writers of other records go
// on beside it, and a scan of the whole roster still waits for it.
ShareSpan RecordSpan(int n) {
    return {n * kRecordSize, kRecordSize};
}

// Every whole record of an open roster, at most a full town, read in one go so that the
// roster is held as briefly as possible. False on an error (errno tells why).
bool TryLoadFrom(SharedFile& file, std::vector<play>& roster) {
    off_t size = ShareSize(file);
    if (size < 0) return false;
    long count = std::min<long>(size / kRecordSize, ROSTER_MAX);
    roster.resize(static_cast<size_t>(count));
    ssize_t got = ShareReadAt(file, 0, roster.data(), roster.size() * sizeof(play));
    if (got < 0) return false;
    roster.resize(static_cast<size_t>(got) / sizeof(play));  // the file may have shrunk
    std::vector<int> cleaned;
    for (size_t n = 0; n < roster.size(); ++n) {
        if (CleanRecord(roster[n])) cleaned.push_back(static_cast<int>(n));
        roster[n].record = static_cast<int32_t>(n);  // the place in the file is the number
    }
    ReportDamage(size, roster.size(), cleaned);
    return true;
}

std::vector<play> LoadFrom(SharedFile& file) {
    std::vector<play> roster;
    if (!TryLoadFrom(file, roster)) ShareFail(file.name);
    return roster;
}

// A resident written today counts as having played today.
void StampToday(play& record) {
    struct tm today = ClockLocalTime();
    record.month = static_cast<int16_t>(today.tm_mon + 1);
    record.day = static_cast<int16_t>(today.tm_mday);
    record.year = static_cast<int16_t>(today.tm_year + 1900);
}

// Record n of the roster held exclusively for a read and a write of it.
SharedFile OpenRecord(int n) {
    // A number outside the town would write over nothing that is ours, or far past the end.
    if (n < 0 || n >= ROSTER_MAX) {
        errno = EINVAL;
        ShareFail(ROSTER_FILE);
    }
    return ShareOpen(ROSTER_FILE, OPEN_UPDATE, SHARE_EXCLUSIVE, RecordSpan(n));
}

// The caller's own warrior, merged with what other nodes changed in his stored record
// since this node last read or wrote it (the rule is in merge.h), then handed to `change`
// (when given) under the same hold. The written record becomes DMK, so the screens show
// it, and the base of the next write. False when nothing was written.
bool WriteOwn(const std::function<bool(play&)>& change) {
    SharedFile file = OpenRecord(DMK.record);
    off_t at = DMK.record * kRecordSize;
    play stored;
    if (ShareMustReadAt(file, at, &stored, sizeof stored) != sizeof stored)
        stored = DMKBase;  // the file was cut short: nothing of others to keep
    PlayClean(stored);
    // The upkeep purged this warrior and his slot may belong to a newcomer by now: what
    // is stored there is no longer his to write over.
    if (std::strncmp(stored.player, DMKBase.player, sizeof stored.player) != 0) return false;
    play merged = PlayMerge(DMKBase, DMK, stored);
    if (change) {
        if (!change(merged)) return false;
        merged.record = DMK.record;
    }
    StampToday(merged);
    ShareMustWriteAt(file, at, &merged, sizeof merged);
    DMK = merged;
    DMKBase = merged;
    return true;
}

}  // namespace

void CopyText(char* field, size_t width, const char* text) {
    size_t length = 0;
    for (; *text != '\0' && length + 1 < width; ++text)
        if (!IsControl(static_cast<unsigned char>(*text))) field[length++] = *text;
    std::memset(field + length, 0, width - length);
}

void PlayClean(play& record) {
    CleanRecord(record);
}

void NewWarrior(play& out, int record, const char* player, const char* name, const char* from) {
    std::memset(&out, 0, sizeof out);
    out.record = record;
    CopyText(out.player, sizeof out.player, player);
    CopyText(out.name, sizeof out.name, name);
    CopyText(out.where, sizeof out.where, PlaceText(Place::TOWN));
    CopyText(out.from, sizeof out.from, from);
    CopyText(out.weapon, sizeof out.weapon, "Stick");
    CopyText(out.armour, sizeof out.armour, "Cloth");
    out.fights = 15;
    out.weapond = 1;
    out.weapons = 5;
    out.armourd = 1;
    out.armours = 3;
    CopyText(out.magic, sizeof out.magic, " ");
    out.effect = '0';
    out.experience = 10;
    out.nextlevel = 100;
    out.coins = 100;
    out.hitpoints = 10;
    out.maxhitpoints = 10;
    out.flags[FLAG_MOVES] = 2;
    out.alive = ALIVE_YES;
}

bool NameTaken(const std::vector<play>& roster, const char* name, const char* overlord,
               int except) {
    if (strcasecmp(name, DELETED_NAME) == 0) return true;
    if (overlord != nullptr && strcasecmp(name, overlord) == 0) return true;
    for (const play& resident : roster)
        if (resident.record != except && strcasecmp(name, resident.name) == 0) return true;
    return false;
}

int DeletedSlot(const std::vector<play>& roster) {
    for (size_t n = 0; n < roster.size(); ++n)
        if (std::strcmp(roster[n].name, DELETED_NAME) == 0) return static_cast<int>(n);
    return -1;
}

std::vector<play> RosterLoad() {
    SharedFile file = ShareOpen(ROSTER_FILE, OPEN_READ, SHARE_DENYWRITE);
    return LoadFrom(file);
}

bool RosterRead(int n, play& out) {
    if (n < 0 || n >= ROSTER_MAX) return false;
    SharedFile file = ShareOpen(ROSTER_FILE, OPEN_READ, SHARE_DENYWRITE, RecordSpan(n));
    play record;
    if (ShareMustReadAt(file, n * kRecordSize, &record, sizeof record) != sizeof record)
        return false;
    PlayClean(record);
    record.record = n;
    out = record;
    return true;
}

int FindResident(const std::vector<play>& roster, const char* typed) {
    size_t length = std::strlen(typed);
    for (size_t n = 0; n < roster.size(); ++n)
        if (strncasecmp(roster[n].name, typed, length) == 0) return static_cast<int>(n);
    return -1;
}

int FindResident(const char* typed, play& out) {
    std::vector<play> roster = RosterLoad();
    int found = FindResident(roster, typed);
    if (found < 0) return -1;
    out = roster[static_cast<size_t>(found)];
    return out.record;
}

std::vector<play> ResidentsNamed(const std::vector<play>& roster, const char* typed) {
    std::vector<play> named;
    const size_t length = std::strlen(typed);
    for (const play& resident : roster) {
        if (std::strcmp(resident.name, DELETED_NAME) == 0) continue;
        if (strncasecmp(resident.name, typed, length) == 0) named.push_back(resident);
    }
    return named;
}

int roster::pwrite(play& record) {
    if (&record == &DMK && PlayerLoaded) {
        WriteOwn(nullptr);
        return 1;
    }
    StampToday(record);
    SharedFile file = OpenRecord(record.record);
    ShareMustWriteAt(file, record.record * kRecordSize, &record, sizeof record);
    return 1;
}

namespace {

// Record n read, changed and written back under one exclusive hold of its bytes; stamped
// with today's date when `stamp` is set.
bool ChangeRecord(int record, const std::function<bool(play&)>& change, bool stamp) {
    SharedFile file = OpenRecord(record);
    play stored;
    if (ShareMustReadAt(file, record * kRecordSize, &stored, sizeof stored) != sizeof stored)
        ShareFail(file.name);  // past the end of the roster: nobody lives there
    PlayClean(stored);
    stored.record = record;
    if (!change(stored)) return false;
    stored.record = record;  // a change never moves a warrior to another slot
    if (stamp) StampToday(stored);
    ShareMustWriteAt(file, record * kRecordSize, &stored, sizeof stored);
    return true;
}

}  // namespace

bool OwnRecordChange(const std::function<bool(play&)>& change) {
    return WriteOwn(change);
}

bool RosterUpdate(int record, const std::function<bool(play&)>& change) {
    return ChangeRecord(record, change, true);
}

bool RosterAmend(int record, const std::function<bool(play&)>& change) {
    return ChangeRecord(record, change, false);
}

void RosterAmendAll(const std::function<bool(play&)>& change) {
    SharedFile file = ShareOpen(ROSTER_FILE, OPEN_UPDATE, SHARE_EXCLUSIVE);
    std::vector<play> roster = LoadFrom(file);
    bool changed = false;
    for (play& resident : roster) {
        int32_t n = resident.record;
        if (!change(resident)) continue;
        resident.record = n;
        changed = true;
    }
    // One write for the whole town: a node that ends half way leaves no half-kept day.
    if (changed) ShareMustWriteAt(file, 0, roster.data(), roster.size() * sizeof(play));
}

int FindPlayer(const std::vector<play>& roster, const char* username) {
    for (size_t n = 0; n < roster.size(); ++n) {
        const play& resident = roster[n];
        // A purged slot is free for the next newcomer, not its former owner's.
        if (resident.player[0] == '\0' || std::strcmp(resident.name, DELETED_NAME) == 0) continue;
        if (std::strcmp(resident.player, username) == 0) return static_cast<int>(n);
    }
    return -1;
}

int RosterClaim(play& out, const char* name, const char* player, const char* from,
                const char* overlord) {
    SharedFile file = ShareOpen(ROSTER_FILE, OPEN_UPDATE, SHARE_EXCLUSIVE);
    std::vector<play> roster = LoadFrom(file);
    if (static_cast<int>(roster.size()) >= ROSTER_MAX) return CLAIM_FULL;
    if (NameTaken(roster, name, overlord)) return CLAIM_TAKEN;
    // The slot's place in the file is its number, whatever a purged record still holds.
    int slot = DeletedSlot(roster);
    if (slot < 0) slot = static_cast<int>(roster.size());
    NewWarrior(out, slot, player, name, from);
    ShareMustWriteAt(file, slot * kRecordSize, &out, sizeof out);
    return slot;
}

bool RosterTryLoad(std::vector<play>& out) {
    SharedFile file = ShareTryOpen(ROSTER_FILE, OPEN_READ, SHARE_DENYWRITE);
    return file && TryLoadFrom(file, out);
}
