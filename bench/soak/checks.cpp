// What must hold after the soak, whatever the nodes did and however they ended.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench/soak/soak.h"
#include "game/mail/mail.h"

namespace soaking {

// The nodes' waits for files held by other nodes, from the lines they left as they ended
// (a killed node leaves none).
std::string LockWaits(const Soak& soak) {
    if (!soak.dir.exists("WAITS.TXT")) return "no node waited for a file";
    std::istringstream lines(soak.dir.read("WAITS.TXT"));
    long waits = 0, count = 0;
    long long total = 0, longest = 0, ms = 0, most = 0;
    std::string word;
    while (lines >> word >> count >> word >> ms >> word >> most) {
        waits += count;
        total += ms;
        longest = std::max(longest, most);
    }
    char text[128];
    std::snprintf(text, sizeof text,
                  "%ld waits for files held by other nodes, %lld ms in all, "
                  "the longest %lld ms",
                  waits, total, longest);
    return text;
}

std::vector<play> Roster(Soak& soak, size_t& bytes) {
    std::string all = soak.dir.read("PEOPLE.DAT");
    bytes = all.size();
    std::vector<play> roster(all.size() / sizeof(play));
    if (!roster.empty()) std::memcpy(roster.data(), all.data(), roster.size() * sizeof(play));
    return roster;
}

void CheckRoster(Soak& soak, const std::vector<play>& roster, size_t bytes) {
    if (bytes % sizeof(play) != 0)
        soak.Fault("the roster is " + std::to_string(bytes) + " bytes, not whole records");
    std::set<std::string> names;
    for (const play& p : roster) {
        std::string name(p.name, strnlen(p.name, sizeof p.name));
        if (name.empty() || name == "DELETED") continue;
        std::string key = name;
        std::transform(key.begin(), key.end(), key.begin(), ::tolower);
        if (!names.insert(key).second) soak.Fault("two residents are named " + name);
    }
}

// The banker never plays: every upkeep adds his 2 % interest once, rounded down.
void CheckUpkeeps(Soak& soak, const play& banker, int& upkeeps) {
    size_t least = soak.dates_in_town.size(), most = soak.dates_launched.size();
    double savings = kBankerSavings;
    upkeeps = -1;
    for (size_t days = 0; days <= most + 1; ++days) {
        if (static_cast<uint32_t>(savings) == banker.coinbank) upkeeps = static_cast<int>(days);
        savings = std::floor(savings * 1.02);
    }
    if (upkeeps < static_cast<int>(least) || upkeeps > static_cast<int>(most))
        soak.Fault("the banker's " + std::to_string(banker.coinbank) +
                   " coins are not his interest for " + std::to_string(least) + " to " +
                   std::to_string(most) + " days of upkeep");
}

void CheckTraders(Soak& soak, const std::vector<play>& roster, uint64_t& held) {
    held = 0;
    for (const Warrior& w : soak.warriors)
        if (w.trader && w.record < static_cast<int>(roster.size()))
            held += uint64_t{roster[w.record].coins} + roster[w.record].coinbank;
    if (held != uint64_t{kTraderCoins} * kTraders)
        soak.Fault("the traders hold " + std::to_string(held) + " coins, not " +
                   std::to_string(uint64_t{kTraderCoins} * kTraders));
}

void CheckMailboxes(Soak& soak, const std::vector<play>& roster) {
    for (size_t n = 0; n < roster.size(); ++n) {
        std::string box = MailboxName(static_cast<int32_t>(n));
        if (!soak.dir.exists(box)) continue;
        bool open = false;
        for (const MailPiece& piece : MailPieces(soak.dir.read(box))) {
            if (piece.kind == MailPiece::HEADING) {
                if (open) soak.Fault(box + ": a message starts inside another");
                open = true;
            } else if (piece.kind == MailPiece::END) {
                if (!open) soak.Fault(box + ": a message ends that never started");
                open = false;
            }
        }
        if (open) soak.Fault(box + ": the last message has no end");
    }
}

// The talk keeps at most fifteen remarks, each a whole line as the game writes it.
void CheckTalk(Soak& soak) {
    if (!soak.dir.exists("TALK.DAT")) return soak.Fault("TALK.DAT is gone");
    std::istringstream lines(soak.dir.read("TALK.DAT"));
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count)
        if (line.rfind("\x1b[34m", 0) != 0) soak.Fault("TALK.DAT holds a broken line: " + line);
    if (count > 15) soak.Fault("TALK.DAT holds " + std::to_string(count) + " remarks");
}

}  // namespace soaking
