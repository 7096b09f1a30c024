// A warrior's papers for travelling between boards: the one record of the transfer file
// "DMK2.PLY", written when a caller takes his warrior away and read when he brings one in.
// The file comes from the caller's own machine, so the reader trusts none of it: a file
// that is not exactly one record, that breaks the record's layout or that holds anything
// the game itself could not have written is refused, naming the first field at fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/store/records.h"

inline constexpr const char* TRANSFER_FILE = "DMK2.PLY";
// The format written, and the oldest one read. Both are compared as the file holds them,
// 32-bit: a file's 2.02 is a little below 2.02 in double precision, and is still 2.02.
inline constexpr float TRANSFER_VERSION = 2.03f;
inline constexpr float TRANSFER_OLDEST = 2.02f;
// The text every transfer file carries in `crc`, compared exactly: nine characters and the
// ending NUL.
inline constexpr char TRANSFER_MARKER[] = "Fell-Pass";
static_assert(sizeof TRANSFER_MARKER == 10);

#pragma pack(push, 1)

// The transfer record, 315 bytes: the warrior's own fields of `play` without his place in
// this board's roster (`record`), his fights against residents today (`pfight`) and whether
// he lives here (`alive`), which the board he arrives at keeps.
struct transfer {
    float version;
    char player[81];
    char name[21];
    char where[20];
    char from[20];
    char weapon[20];
    char armour[20];
    int16_t fights;
    int16_t level;
    int16_t weapond, weapons, weaponb;
    int16_t armourd, armours, armourb;
    char magic[20];
    char effect;
    int32_t damage;
    uint32_t experience;
    uint32_t nextlevel;
    uint32_t coins;
    uint32_t coinbank;
    int16_t artifact;
    int32_t hitpoints;
    int32_t maxhitpoints;
    int16_t luck;
    int16_t flags[FLAG_COUNT];
    int16_t equipment[EQUIP_COUNT];
    int32_t bet;
    int16_t month, day, year;  // the warrior's last play where he comes from
    char crc[10];              // TRANSFER_MARKER
};
static_assert(sizeof(float) == 4, "the version is a 32-bit floating point number");
static_assert(sizeof(transfer) == 315);
static_assert(offsetof(transfer, version) == 0 && offsetof(transfer, player) == 4);
static_assert(offsetof(transfer, name) == 85 && offsetof(transfer, where) == 106);
static_assert(offsetof(transfer, from) == 126 && offsetof(transfer, weapon) == 146);
static_assert(offsetof(transfer, armour) == 166 && offsetof(transfer, fights) == 186);
static_assert(offsetof(transfer, level) == 188 && offsetof(transfer, weapond) == 190);
static_assert(offsetof(transfer, weapons) == 192 && offsetof(transfer, weaponb) == 194);
static_assert(offsetof(transfer, armourd) == 196 && offsetof(transfer, armours) == 198);
static_assert(offsetof(transfer, armourb) == 200 && offsetof(transfer, magic) == 202);
static_assert(offsetof(transfer, effect) == 222 && offsetof(transfer, damage) == 223);
static_assert(offsetof(transfer, experience) == 227 && offsetof(transfer, nextlevel) == 231);
static_assert(offsetof(transfer, coins) == 235 && offsetof(transfer, coinbank) == 239);
static_assert(offsetof(transfer, artifact) == 243 && offsetof(transfer, hitpoints) == 245);
static_assert(offsetof(transfer, maxhitpoints) == 249 && offsetof(transfer, luck) == 253);
static_assert(offsetof(transfer, flags) == 255 && offsetof(transfer, equipment) == 275);
static_assert(offsetof(transfer, bet) == 295 && offsetof(transfer, month) == 299);
static_assert(offsetof(transfer, day) == 301 && offsetof(transfer, year) == 303);
static_assert(offsetof(transfer, crc) == 305);

#pragma pack(pop)

// The papers of `warrior`: the current version, the marker, and every carried field; each
// text is cut to its width, without control characters, and zeroed after its end.
transfer TransferFrom(const play& warrior);

enum class TransferVerdict {
    ACCEPTED,  // the papers are whole and hold only what the game can write
    REFUSED,   // broken or forged: the field at fault is named
    TOO_OLD,   // written by a version older than TRANSFER_OLDEST
};

// Reads the bytes of a transfer file into `out`. An accepted record has every text ending
// inside its width and zeroed after it, and a `where` that names a place of the town ("Town
// Proper" in place of any other). Otherwise `refused_field` names the field at fault
// ("size", "version", "level", "flags[2]", "crc", ...) and `out` is not to be used. The
// checks run in this order, the first fault deciding: the version when the file holds one,
// the size, the texts in the record's order, the marker, the magic's class, the numbers in
// the record's order.
TransferVerdict TransferRead(const std::string& bytes, transfer& out, std::string& refused_field);

// True when the papers were written for the caller `player`, letter case aside: the same
// caller may be known as "JOHN DOE" on one board and "John Doe" on another.
bool TransferForPlayer(const transfer& papers, const char* player);

// Gives `warrior` every carried field of accepted papers. His `record`, `pfight`, `alive`
// and the date of his last play on this board stay as they are.
void TransferInto(play& warrior, const transfer& papers);

// ---- The transfer file on disk ----
// At the console (no caller's line) the file lies in the game directory, where the sysop
// puts it and takes it. A caller on a line sends and receives it in a folder of his
// node's own, "NODE<n>" under the game directory, so that two nodes transferring at the
// same moment never read or send each other's warrior; the file keeps its name there.

// The folder of node `node`: "NODE<n>".
std::string TransferFolder(int node);
// Makes `folder` when it is missing. False when it cannot be made (errno tells why).
bool TransferMakeFolder(const std::string& folder);
// The transfer file in `folder` ("" for the game directory), found in any letter case: a
// caller's file-transfer program may have lowered its name.
std::string TransferPath(const std::string& folder);
// Writes `papers` as the transfer file of `folder` under an exclusive hold, in place of
// any file left there before (by a node that was killed). A file that cannot be written
// ends the game with exit code 3.
void TransferWrite(const std::string& folder, const transfer& papers);
// Takes the transfer file of `folder`: its bytes are read under an exclusive hold (one
// byte more than a record at most, enough to tell a longer file) and the file is deleted
// while still held, so that nobody reads it twice or half written. False when there is
// no file to read (errno tells why).
bool TransferTake(const std::string& folder, std::string& bytes);
// Removes the transfer file of `folder`, in any letter case; true once it is gone.
bool TransferRemove(const std::string& folder);
