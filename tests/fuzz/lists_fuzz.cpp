// The readers of the sysop's list files, fed any bytes in place of a list. The first
// byte of an input picks the list, the next three the block of monsters that is read
// (its first record, 16 bits, and its length), the rest is the file. Every text field read comes
// out NUL-terminated inside its width and free of control characters; a record lies where its
// number says, and what the file does not hold reads as an empty record.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "game/store/lists.h"
#include "game/store/share.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

[[noreturn]] void Ended(int code) {
    FUZZ_CHECK(false, "the game ended with code %d on a list it could read", code);
    abort();
}

// Bytes `offset`.. of record `n` in the file, or zeros past its end.
bool SameBytes(const std::string& file, size_t record_size, long n, const void* record,
               size_t offset) {
    std::string expected(record_size - offset, '\0');
    size_t start = static_cast<size_t>(n) * record_size + offset;
    if (start < file.size()) {
        size_t length = std::min(expected.size(), file.size() - start);
        expected.replace(0, length, file, start, length);
    }
    return memcmp(static_cast<const char*>(record) + offset, expected.data(), expected.size()) == 0;
}

void CheckMonsters(const std::string& file, int first, int count) {
    std::vector<enemy> block = EnemyBlock(first, count);
    FUZZ_CHECK(block.size() == static_cast<size_t>(count), "%zu records for %d", block.size(),
               count);
    for (int i = 0; i < count; i++) {
        const enemy& e = block[static_cast<size_t>(i)];
        long n = static_cast<long>(first) + i;
        FUZZ_CHECK(fuzz::CleanField(e.name) && fuzz::CleanField(e.weapon), "monster %ld", n);
        // The numbers after the two names come from the record's own place in the file.
        constexpr size_t kNumbers = offsetof(enemy, effect);
        if (n >= 0 && n < ENEMY_COUNT)
            FUZZ_CHECK(SameBytes(file, sizeof(enemy), n, &e, kNumbers), "monster %ld", n);
        else
            FUZZ_CHECK(e.name[0] == '\0' && e.experience == 0 && e.hitpoint == 0,
                       "monster %ld outside the list is not empty", n);
    }
}

template <typename Record, size_t Count, size_t Width>
void CheckList(const std::string& file, void (*read)(Record (&)[Count]),
               char (Record::*text)[Width]) {
    static Record list[Count];
    read(list);
    for (size_t n = 0; n < Count; n++) {
        FUZZ_CHECK(fuzz::CleanField(list[n].*text), "record %zu", n);
        FUZZ_CHECK(SameBytes(file, sizeof(Record), static_cast<long>(n), &list[n], Width),
                   "record %zu", n);
    }
}

void CheckHouses(const std::string& file) {
    static H houses[HOUSE_TYPE_COUNT];
    HouseList(houses);
    for (size_t n = 0; n < HOUSE_TYPE_COUNT; n++) {
        const H& h = houses[n];
        bool clean = fuzz::CleanField(h.type);
        for (const auto& line : h.desc) clean = clean && fuzz::CleanField(line);
        FUZZ_CHECK(clean, "house type %zu", n);
        FUZZ_CHECK(SameBytes(file, sizeof(H), static_cast<long>(n), &h, offsetof(H, rent)),
                   "house type %zu", n);
    }
}

void CheckLevels() {
    static char names[LEVEL_COUNT][LEVEL_NAME_SIZE];
    LevelList(names);
    for (int n = 0; n < LEVEL_COUNT; n++) FUZZ_CHECK(fuzz::CleanField(names[n]), "level %d", n);
}

void CheckTextList() {
    for (const std::string& line : ListLines("HINTS.LST"))
        FUZZ_CHECK(line.find_first_of("\r\n\x1a") == std::string::npos,
                   "a line end or end mark inside a line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* const kFiles[] = {ENEMY_FILE, WEAPON_FILE, ARMOUR_FILE, MAGIC_FILE,
                                         HOUSE_FILE, LEVEL_FILE,  "HINTS.LST"};
    if (size < 4) return 0;
    share_hooks.exit = Ended;
    size_t pick = data[0] % (sizeof kFiles / sizeof kFiles[0]);
    int first = static_cast<int16_t>(data[1] | data[2] << 8);
    int count = data[3] % 65;
    std::string file(reinterpret_cast<const char*>(data + 4), size - 4);
    fuzz::WriteScratch(kFiles[pick], data + 4, size - 4);

    fuzz::InScratchDir here;
    switch (pick) {
        case 0:
            CheckMonsters(file, first, count);
            break;
        case 1:
            CheckList(file, WeaponList, &WEAPON::weapon);
            break;
        case 2:
            CheckList(file, ArmourList, &ARMOUR::armour);
            break;
        case 3:
            CheckList(file, MagicList, &MAGIC::magic);
            break;
        case 4:
            CheckHouses(file);
            break;
        case 5:
            CheckLevels();
            break;
        default:
            CheckTextList();
            break;
    }
    return 0;
}
