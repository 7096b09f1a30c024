/*
 * Reads the sysop's list files into fixed arrays and vectors, cleaning every text field before it
 * is used. Binary lists are read whole by ReadList through ReadRecords under a shared deny-write
 * hold; the monster file is also read in blocks and written record by record under an exclusive
 * hold. Text lists (levels, ships, plain lines) are read whole and then split. A file that fails
 * to open or read goes to ShareFail.
 */
#include "game/store/lists.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "game/store/share.h"
#include "platform/files.h"
#include "platform/pctext.h"

namespace {

// The list file as the sysop named it, whatever the case.
std::string ListPath(const char* name) {
    return FindFileNoCase("", name);
}

// Reads `count` records of `size` bytes from record `first` on into `out`; what lies past
// the end of the file stays zero, which every reader takes as an empty record.
void ReadRecords(const char* name, long first, long count, size_t size, void* out) {
    std::memset(out, 0, static_cast<size_t>(count) * size);
    SharedFile file = ShareOpen(ListPath(name), OPEN_READ, SHARE_DENYWRITE);
    ShareMustReadAt(file, static_cast<off_t>(first * static_cast<long>(size)), out,
                    static_cast<size_t>(count) * size);
}

void CleanText(char* field, size_t width) {
    // The last byte is forced to zero so the field ends inside its width even when the file filled
    // it; for a width of 10, field[9] becomes the terminator.
    field[width - 1] = '\0';
    for (char* c = field; *c != '\0'; ++c) {
        unsigned char byte = static_cast<unsigned char>(*c);
        if (byte < 32 || byte == 127) *c = ' ';
    }
}

// All Count records come from one read of the file, and each is cleaned afterwards.
template <typename Record, size_t Count>
void ReadList(const char* name, Record (&out)[Count], void (*clean)(Record&)) {
    ReadRecords(name, 0, static_cast<long>(Count), sizeof(Record), out);
    for (Record& record : out) clean(record);
}

}  // namespace

void EnemyClean(enemy& record) {
    CleanText(record.name, sizeof record.name);
    CleanText(record.weapon, sizeof record.weapon);
}
void WeaponClean(WEAPON& record) {
    CleanText(record.weapon, sizeof record.weapon);
}
void ArmourClean(ARMOUR& record) {
    CleanText(record.armour, sizeof record.armour);
}
void MagicClean(MAGIC& record) {
    CleanText(record.magic, sizeof record.magic);
}
void HouseClean(H& record) {
    CleanText(record.type, sizeof record.type);
    for (char* line : record.desc) CleanText(line, sizeof record.desc[0]);
}

void EnemyRead(int n, enemy& out) {
    std::vector<enemy> block = EnemyBlock(n, 1);
    out = block[0];
}

std::vector<enemy> EnemyBlock(int first, int count) {
    // A count of zero or less gives an empty block without opening the file.
    std::vector<enemy> block(static_cast<size_t>(count > 0 ? count : 0));
    if (block.empty()) return block;
    // Only the part of the request that lies inside the file's numbering is read.
    long from = std::max(first, 0);
    // For first -2 and count 5, from is 0 and to is 3: three records are read into block[2] to
    // block[4], and block[0] and block[1] stay empty.
    long to = std::min<long>(static_cast<long>(first) + count, ENEMY_COUNT);
    if (from < to) {
        ReadRecords(ENEMY_FILE, from, to - from, sizeof(enemy), &block[from - first]);
    } else {
        // The file is still opened so a missing list is met here as in every other read.
        SharedFile check = ShareOpen(ListPath(ENEMY_FILE), OPEN_READ, SHARE_DENYWRITE);
    }
    for (enemy& record : block) EnemyClean(record);
    return block;
}

void EnemyWrite(int n, const enemy& record) {
    SharedFile file = ShareOpen(ListPath(ENEMY_FILE), OPEN_UPDATE, SHARE_EXCLUSIVE);
    // The number is checked only after the hold is taken; a bad one goes to ShareFail and nothing
    // is written.
    if (n < 0 || n >= ENEMY_COUNT) ShareFail(file.name);
    ShareMustWriteAt(file, static_cast<off_t>(n) * static_cast<off_t>(sizeof record), &record,
                     sizeof record);
}

enemy EnemyExchange(int n, const enemy& record) {
    SharedFile file = ShareOpen(ListPath(ENEMY_FILE), OPEN_UPDATE, SHARE_EXCLUSIVE);
    if (n < 0 || n >= ENEMY_COUNT) ShareFail(file.name);
    const off_t at = static_cast<off_t>(n) * static_cast<off_t>(sizeof record);
    enemy before{};  // a list cut short holds an empty slot here
    ShareMustReadAt(file, at, &before, sizeof before);
    ShareMustWriteAt(file, at, &record, sizeof record);
    // Only the copy handed back is cleaned; the file receives `record` byte for byte.
    EnemyClean(before);
    return before;
}

void WeaponList(WEAPON (&out)[WEAPON_COUNT]) {
    ReadList(WEAPON_FILE, out, WeaponClean);
}
void ArmourList(ARMOUR (&out)[ARMOUR_COUNT]) {
    ReadList(ARMOUR_FILE, out, ArmourClean);
}
void MagicList(MAGIC (&out)[MAGIC_COUNT]) {
    ReadList(MAGIC_FILE, out, MagicClean);
}
void HouseList(H (&out)[HOUSE_TYPE_COUNT]) {
    ReadList(HOUSE_FILE, out, HouseClean);
}

std::vector<std::string> ListLines(const char* name) {
    std::string path = ListPath(name);
    SharedFile file = ShareOpen(path, OPEN_READ, SHARE_DENYWRITE);
    std::string text;
    if (!ShareReadText(file, text)) ShareFail(path);
    return TextLines(text);
}

std::vector<std::string> ShipsFrom(const std::string& text) {
    std::vector<std::string> ships;
    size_t start = 0;
    // Only text ending in '\n' yields a ship, so "Ark\nBrig" gives just "Ark"; a longer line keeps
    // its first SHIP_NAME_SHOWN characters.
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        ships.push_back(text.substr(start, std::min(end - start, SHIP_NAME_SHOWN)));
    return ships;
}

bool ShipList(std::vector<std::string>& ships) {
    std::string path = ListPath(SHIP_FILE);
    SharedFile file = ShareTryOpen(path, OPEN_READ, SHARE_DENYWRITE);
    // Only a missing file means no ships; any other open failure, or a failed read, ends the game.
    if (!file && errno == ENOENT) return false;
    std::string text;
    if (!file || !ShareReadText(file, text)) ShareFail(path);
    ships = ShipsFrom(text);
    return true;
}

void LevelParse(const std::string& text, char (&out)[LEVEL_COUNT][LEVEL_NAME_SIZE]) {
    std::memset(out, 0, sizeof out);
    size_t start = 0;
    // Rows stop at LEVEL_COUNT or at the end of the text, and unfilled rows stay zero;
    // "Peasant\nSquire" fills rows 0 and 1, the last line running to the text's end. Each name is
    // cut to LEVEL_NAME_SIZE - 1 bytes, so the zero after it ends the string, and CleanText turns
    // a carriage return into a blank.
    for (int row = 0; row < LEVEL_COUNT && start < text.size(); ++row) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        size_t length = std::min<size_t>(end - start, LEVEL_NAME_SIZE - 1);
        std::memcpy(out[row], text.data() + start, length);
        CleanText(out[row], LEVEL_NAME_SIZE);  // titles are shown to every caller
        start = end + 1;
    }
}

void LevelList(char (&out)[LEVEL_COUNT][LEVEL_NAME_SIZE]) {
    std::string path = ListPath(LEVEL_FILE);
    SharedFile file = ShareOpen(path, OPEN_READ, SHARE_DENYWRITE);
    std::string text;
    if (!ShareReadText(file, text)) ShareFail(path);
    LevelParse(text, out);
}
