/*
 * Lists the ranked residents: RankOrder keeps named, undeleted slots and sorts them by experience,
 * and RankText joins RankHeader with one RankLine per slot. The pointers RankOrder returns live
 * only as long as the roster vector.
 */
#include "game/store/ranking.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/store/globals.h"
#include "game/store/roster.h"
#include "platform/pctext.h"

namespace {

// Rule under the header: even positions are '-' and odd ones '=', so the 77 characters start and
// end with '-'.
constexpr int kRankRuleLength = 77;

// A roster slot that the ranking lists: a live warrior, not a purged or empty slot.
bool Ranked(const play& p) {
    // Names shorter than two characters are empty slots; strnlen stops at the field width.
    if (strnlen(p.name, sizeof p.name) < 2) return false;
    return strncmp(p.name, DELETED_NAME, sizeof p.name) != 0;
}

std::string RankLine(const play& p) {
    char line[256];
    snprintf(
        line, sizeof line, "\x1b[1m\x1b[33m%-20s\x1b[32m%c\x1b[36m%-15s\x1b[33m%-20lu\x1b[30m%s\n",
        ShownField(p.name, sizeof p.name).c_str(), p.alive ? '+' : '-', LevelTitle(LevelIndex(p)),
        static_cast<unsigned long>(p.experience), ShownField(p.from, sizeof p.from).c_str());
    return line;
}

std::string RankHeader() {
    std::string rule;
    for (int i = 0; i < kRankRuleLength; i++) rule.push_back(i % 2 ? '=' : '-');
    return "\x1b[34mFellgard's residents.      \x1b[0;1m*  \x1b[31mOverLord " +
           ShownField(OVR.name, sizeof OVR.name) + "  \x1b[0;1m*\n" + "\x1b[36m" + rule + "\n" +
           "\x1b[0m\x1b[36mName                 Level          Experience          From\n\n";
}

}  // namespace

std::vector<const play*> RankOrder(const std::vector<play>& roster) {
    std::vector<const play*> table;
    for (const play& p : roster) {
        if (Ranked(p)) table.push_back(&p);
    }
    // Descending experience; stable_sort keeps roster order among equal values, e.g. two residents
    // at 500 stay as the roster had them.
    std::stable_sort(table.begin(), table.end(),
                     [](const play* a, const play* b) { return a->experience > b->experience; });
    return table;
}

std::string RankText(const std::vector<play>& roster) {
    std::string text = RankHeader();
    for (const play* p : RankOrder(roster)) text += RankLine(*p);
    return text;
}
