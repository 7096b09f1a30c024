#include "game/core/roster.h"

#include <strings.h>

#include <cstring>
#include <ctime>
#include <string>

#include "door/clock.h"
#include "door/startup.h"
#include "door/terminal.h"
#include "game/core/flow.h"
#include "game/core/globals.h"
#include "game/core/menu.h"
#include "game/core/share.h"
#include "game/core/status.h"
#include "game/multinode/presence.h"

namespace {

constexpr off_t kRecordSize = sizeof(play);
constexpr int kNameBufferSize = 16;  // a warrior's name is at most 15 characters

bool IsControl(unsigned char c) {
    return c < 32 || c == 127;
}

void CleanField(char* field, size_t width) {
    field[width - 1] = '\0';
    for (size_t i = 0; field[i] != '\0'; ++i)
        if (IsControl(static_cast<unsigned char>(field[i]))) field[i] = ' ';
}

// The bytes of record n, which a write of that record holds: writers of other records go
// on beside it, and a scan of the whole roster still waits for it.
ShareSpan RecordSpan(int n) {
    return {n * kRecordSize, kRecordSize};
}

// Every whole record of an open roster, at most a full town, read in one go so that the
// roster is held as briefly as possible.
std::vector<play> LoadFrom(SharedFile& file) {
    off_t size = ShareSize(file);
    if (size < 0) ShareFail(file.name);
    long count = std::min<long>(size / kRecordSize, ROSTER_MAX);
    std::vector<play> roster(static_cast<size_t>(count));
    size_t got = ShareMustReadAt(file, 0, roster.data(), roster.size() * sizeof(play));
    roster.resize(got / sizeof(play));  // the file may have shrunk under us
    for (size_t n = 0; n < roster.size(); ++n) {
        playclean(roster[n]);
        roster[n].record = static_cast<int32_t>(n);  // the place in the file is the number
    }
    return roster;
}

// Blanks around a name would make it look like another, or like no name at all.
void TrimBlanks(char* name) {
    size_t start = std::strspn(name, " ");
    size_t length = std::strlen(name + start);
    while (length > 0 && name[start + length - 1] == ' ') --length;
    std::memmove(name, name + start, length);
    name[length] = '\0';
}

[[noreturn]] void TownFull() {
    TDSetColor(14, 0);
    TDPuts("\n\nSorry the town is full. You will have to wait for an opening.\n\n");
    keywait();
    TDExit(1);
}

void Duplicate() {
    TDSetColor(14, 0);
    TDPuts("\n\nSorry we have a warrior by that name already\n");
    TDSetColor(1, 0);
    TDPuts("\n<Hit a key to try again>");
    TDGetch();
}

enum NameAnswer { NAME_GIVEN_UP, NAME_AGAIN, NAME_CHOSEN };

// One round of the name dialogue; a chosen name is left in `name`.
NameAnswer AskName(char (&name)[kNameBufferSize]) {
    TDSetColor(9, 0);
    TDClrScr();
    TDPrintf("%s, welcome to Fellgard,\n\n", TDUserFirstName);
    TDPuts("Being new to the fields you must first choose a new name.\n\n");
    TDSetColor(3, 0);
    TDPuts("What would you like to be called -> ");
    TDSetColor(11, 0);
    char typed[kNameBufferSize] = "";
    TDGets(typed, sizeof typed);
    copytext(name, sizeof name, typed);  // a name shown to every caller carries no controls
    TrimBlanks(name);
    if (name[0] == '\0') {
        TDSetColor(14, 0);
        TDPuts("\n\nDo you wish to ABORT [Y/N]?");
        return menukey() == 'Y' ? NAME_GIVEN_UP : NAME_AGAIN;
    }
    if (std::strlen(name) < 2) return NAME_AGAIN;
    std::vector<play> roster = rosterload();
    if (static_cast<int>(roster.size()) >= ROSTER_MAX) TownFull();
    if (nametaken(roster, name, OVR.name)) {
        Duplicate();
        return NAME_AGAIN;
    }
    TDSetColor(3, 0);
    TDPuts("\nYou want to be known as ");
    TDSetColor(11, 0);
    TDPrintf("%s ", name);
    TDSetColor(3, 0);
    TDPuts("? ");
    return menukey() == 'Y' ? NAME_CHOSEN : NAME_AGAIN;
}

}  // namespace

void copytext(char* field, size_t width, const char* text) {
    size_t length = 0;
    for (; *text != '\0' && length + 1 < width; ++text)
        if (!IsControl(static_cast<unsigned char>(*text))) field[length++] = *text;
    std::memset(field + length, 0, width - length);
}

void playclean(play& record) {
    CleanField(record.player, sizeof record.player);
    CleanField(record.name, sizeof record.name);
    CleanField(record.where, sizeof record.where);
    CleanField(record.from, sizeof record.from);
    CleanField(record.weapon, sizeof record.weapon);
    CleanField(record.armour, sizeof record.armour);
    CleanField(record.magic, sizeof record.magic);
}

void newwarrior(play& out, int record, const char* player, const char* name, const char* from) {
    std::memset(&out, 0, sizeof out);
    out.record = record;
    copytext(out.player, sizeof out.player, player);
    copytext(out.name, sizeof out.name, name);
    copytext(out.where, sizeof out.where, WHERE_TOWN);
    copytext(out.from, sizeof out.from, from);
    copytext(out.weapon, sizeof out.weapon, "Stick");
    copytext(out.armour, sizeof out.armour, "Cloth");
    out.fights = 15;
    out.weapond = 1;
    out.weapons = 5;
    out.armourd = 1;
    out.armours = 3;
    copytext(out.magic, sizeof out.magic, " ");
    out.effect = '0';
    out.experience = 10;
    out.nextlevel = 100;
    out.coins = 100;
    out.hitpoints = 10;
    out.maxhitpoints = 10;
    out.flags[FLAG_MOVES] = 2;
    out.alive = ALIVE_YES;
}

bool nametaken(const std::vector<play>& roster, const char* name, const char* overlord) {
    if (strcasecmp(name, DELETED_NAME) == 0) return true;
    if (overlord != nullptr && strcasecmp(name, overlord) == 0) return true;
    for (const play& resident : roster)
        if (strcasecmp(name, resident.name) == 0) return true;
    return false;
}

int deletedslot(const std::vector<play>& roster) {
    for (size_t n = 0; n < roster.size(); ++n)
        if (std::strcmp(roster[n].name, DELETED_NAME) == 0) return static_cast<int>(n);
    return -1;
}

std::vector<play> rosterload() {
    SharedFile file = ShareOpen(ROSTER_FILE, OPEN_READ, SHARE_DENYWRITE);
    return LoadFrom(file);
}

bool rosterread(int n, play& out) {
    if (n < 0 || n >= ROSTER_MAX) return false;
    SharedFile file = ShareOpen(ROSTER_FILE, OPEN_READ, SHARE_DENYWRITE, RecordSpan(n));
    play record;
    if (ShareMustReadAt(file, n * kRecordSize, &record, sizeof record) != sizeof record)
        return false;
    playclean(record);
    record.record = n;
    out = record;
    return true;
}

int findresident(const std::vector<play>& roster, const char* typed) {
    size_t length = std::strlen(typed);
    for (size_t n = 0; n < roster.size(); ++n)
        if (strncasecmp(roster[n].name, typed, length) == 0) return static_cast<int>(n);
    return -1;
}

int findresident(const char* typed, play& out) {
    std::vector<play> roster = rosterload();
    int found = findresident(roster, typed);
    if (found < 0) return -1;
    out = roster[static_cast<size_t>(found)];
    return out.record;
}

int pwrite(play& record) {
    struct tm today = ClockLocalTime();
    record.month = static_cast<int16_t>(today.tm_mon + 1);
    record.day = static_cast<int16_t>(today.tm_mday);
    record.year = static_cast<int16_t>(today.tm_year + 1900);
    SharedFile file =
        ShareOpen(ROSTER_FILE, OPEN_UPDATE, SHARE_EXCLUSIVE, RecordSpan(record.record));
    // A number outside the town would write over nothing that is ours, or far past the end.
    if (record.record < 0 || record.record >= ROSTER_MAX) ShareFail(file.name);
    ShareMustWriteAt(file, record.record * kRecordSize, &record, sizeof record);
    return 1;
}

int newuser() {
    for (;;) {
        char name[kNameBufferSize] = "";
        NameAnswer answer = AskName(name);
        if (answer == NAME_GIVEN_UP) return 0;
        if (answer == NAME_AGAIN) continue;
        TDClrScr();
        TDSetColor(15, 0);
        TDPrintf("%s\n\n", TDDoorName);
        TDSetColor(10, 0);
        TDDisplayFile("NEWUSER.TXT");
        keywait();
        // Another node may have taken the name or the last room while this caller read.
        int slot = rosterclaim(DMK, name, TDUserName, TDBBSName, OVR.name);
        if (slot == CLAIM_FULL) TownFull();
        if (slot == CLAIM_TAKEN) {
            Duplicate();
            continue;
        }
        rank();
        return 1;
    }
}

int findplayer(const std::vector<play>& roster, const char* username) {
    for (size_t n = 0; n < roster.size(); ++n) {
        const play& resident = roster[n];
        // A purged slot is free for the next newcomer, not its former owner's.
        if (resident.player[0] == '\0' || std::strcmp(resident.name, DELETED_NAME) == 0) continue;
        if (std::strcmp(resident.player, username) == 0) return static_cast<int>(n);
    }
    return -1;
}

int rosterclaim(play& out, const char* name, const char* player, const char* from,
                const char* overlord) {
    SharedFile file = ShareOpen(ROSTER_FILE, OPEN_UPDATE, SHARE_EXCLUSIVE);
    std::vector<play> roster = LoadFrom(file);
    if (static_cast<int>(roster.size()) >= ROSTER_MAX) return CLAIM_FULL;
    if (nametaken(roster, name, overlord)) return CLAIM_TAKEN;
    // The slot's place in the file is its number, whatever a purged record still holds.
    int slot = deletedslot(roster);
    if (slot < 0) slot = static_cast<int>(roster.size());
    newwarrior(out, slot, player, name, from);
    ShareMustWriteAt(file, slot * kRecordSize, &out, sizeof out);
    return slot;
}

int pfile() {
    std::vector<play> roster = rosterload();
    int found = findplayer(roster, TDUserName);
    if (found >= 0)
        DMK = roster[static_cast<size_t>(found)];
    else if (!newuser())
        return 0;
    PlayerLoaded = true;
    multi();
    return 1;
}
