/*
 * Frees inn rooms by reading the register's ten numbers in order and writing back ten lines, with
 * every room held by one of the given records turned into -1.
 */
#include "game/core/innrooms.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "game/core/share.h"

std::string InnRegisterWithout(const std::string& text, const std::vector<int32_t>& records) {
    const char* p = text.c_str();
    std::string rewritten;
    for (int room = 0; room < INN_ROOMS; room++) {
        char* end = nullptr;
        long number = strtol(p, &end, 10);
        // When no number can be read, strtol leaves end at p, so this room and every later one
        // read as free.
        if (end == p) number = -1;
        p = end;
        if (std::find(records.begin(), records.end(), number) != records.end()) number = -1;
        char line[24];
        snprintf(line, sizeof line, "%ld\n", number);
        rewritten += line;
    }
    return rewritten;
}

void InnFreeRooms(const std::vector<int32_t>& records) {
    SharedFile file = ShareOpen(INN_FILE, OPEN_UPDATE, SHARE_EXCLUSIVE);
    std::string text;
    if (!ShareReadAll(file, text)) ShareFail(INN_FILE);
    if (!ShareReplace(file, InnRegisterWithout(text, records))) ShareFail(INN_FILE);
}
