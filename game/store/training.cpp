// The school's sums: its list of what each level asks and gives, and what a trial won or
// lost does to the warrior.
#include "game/store/training.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/store/fight.h"

namespace {

// A number as the sysop wrote it: an optional sign and digits; anything else reads as 0.
// Numbers beyond what the field holds stop at its limit.
long long LeadingNumber(const std::string& token, long long low, long long high) {
    long long value = std::strtoll(token.c_str(), nullptr, 10);
    if (value < low) return low;
    return value > high ? high : value;
}

// The items of the text, split at white space; a Ctrl-Z ends the file.
std::vector<std::string> Items(const std::string& text) {
    std::vector<std::string> items;
    std::string item;
    for (char c : text) {
        if (c == '\x1a') break;
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!item.empty()) items.push_back(item);
            item.clear();
        } else {
            item += c;
        }
    }
    if (!item.empty()) items.push_back(item);
    return items;
}

}  // namespace

SchoolList SchoolParse(const std::string& text) {
    SchoolList list;
    std::vector<std::string> items = Items(text);
    for (size_t e = 0; e < LEVEL_COUNT; e++) {
        if (2 * e < items.size()) {
            // The number is kept as 32 signed bits, as the sysop's tools write it.
            auto needed = static_cast<int32_t>(LeadingNumber(items[2 * e], INT32_MIN, INT32_MAX));
            list.experience[e] = static_cast<uint32_t>(needed);
        }
        if (2 * e + 1 < items.size())
            list.moves[e] =
                static_cast<int16_t>(LeadingNumber(items[2 * e + 1], INT16_MIN, INT16_MAX));
    }
    return list;
}

bool ReadyForTrial(const play& warrior) {
    return warrior.experience >= warrior.nextlevel;
}

uint32_t ExperienceMissing(const play& warrior) {
    return ReadyForTrial(warrior) ? 0 : warrior.nextlevel - warrior.experience;
}

void GainLevel(play& warrior, const SchoolList& list) {
    warrior.level++;
    int e = ClampIndex(warrior.level, LEVEL_COUNT);
    warrior.nextlevel = list.experience[e];
    int64_t hitpoints = static_cast<int64_t>(warrior.maxhitpoints) + 5 * e + 5;
    warrior.maxhitpoints = static_cast<int32_t>(hitpoints > INT32_MAX ? INT32_MAX : hitpoints);
    warrior.hitpoints = warrior.maxhitpoints;
    warrior.alive = ALIVE_YES;
    warrior.flags[FLAG_MOVES] = list.moves[e];
}

void FailTrial(play& warrior, int16_t result) {
    warrior.alive = ALIVE_EXPELLED;
    if (result == BATTLE_LOST) warrior.hitpoints = warrior.maxhitpoints;
    if (result == BATTLE_SCHOOL_MAGIC) warrior.coinbank = 0;
}
