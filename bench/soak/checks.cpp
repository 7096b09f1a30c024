// What must hold after the soak, whatever the nodes did and however they ended.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench/soak/soak.h"
#include "game/mail/mail.h"
#include "game/store/houses.h"
#include "game/store/roster.h"

namespace soaking {

// Only whole records are copied, and `bytes` keeps the file's full size so CheckRoster can tell: a
// file of two and a half records gives two.
std::vector<play> Roster(Soak& soak, size_t& bytes) {
    std::string all = soak.dir.read("PEOPLE.DAT");
    bytes = all.size();
    std::vector<play> roster(all.size() / sizeof(play));
    if (!roster.empty()) std::memcpy(roster.data(), all.data(), roster.size() * sizeof(play));
    return roster;
}

// Names are compared lower-cased, so "Bob" and "BOB" count as two residents of one name; empty and
// deleted slots are skipped.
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
    // `least` counts the days the soak spent in town and `most` the days it launched; an upkeep
    // count outside that span is a fault.
    size_t least = soak.dates_in_town.size(), most = soak.dates_launched.size();
    double savings = kBankerSavings;
    upkeeps = -1;
    // Walks the savings through upkeeps 0 to most+1: were they 1000, one upkeep gives 1020 and two
    // give 1040 (1040.4 rounded down); `upkeeps` stays -1 when no count matches the bank.
    for (size_t days = 0; days <= most + 1; ++days) {
        // When rounding makes two counts give the same sum, the later count is kept.
        if (static_cast<uint32_t>(savings) == banker.coinbank) upkeeps = static_cast<int>(days);
        savings = std::floor(savings * 1.02);
    }
    if (upkeeps < static_cast<int>(least) || upkeeps > static_cast<int>(most))
        soak.Fault("the banker's " + std::to_string(banker.coinbank) +
                   " coins are not his interest for " + std::to_string(least) + " to " +
                   std::to_string(most) + " days of upkeep");
}

// Reads every house that HouseNumbers names through House and drops what it reads.
void FinishHouseMoves() {
    for (int32_t n : HouseNumbers()) {
        HOUSE house;
        House(n, house);
    }
}

// Purses, banks and the traders' own houses: coins move only between them.
void CheckTraders(Soak& soak, const std::vector<play>& roster, std::string& held) {
    // The house of a trader is looked up by his record number; when it is gone his purse and bank
    // still count, and the fault is named.
    uint64_t purses = 0, banks = 0, houses = 0;
    for (const Warrior& w : soak.warriors) {
        if (!w.trader || w.record >= static_cast<int>(roster.size())) continue;
        purses += roster[w.record].coins;
        banks += roster[w.record].coinbank;
        HOUSE house{};
        if (House(w.record, house))
            houses += house.coins;
        else
            soak.Fault(w.name + "'s house is gone");
    }
    // The product is taken in 64 bits, so many traders' coins cannot overflow it. `held` is filled
    // whether or not the sum is right.
    const uint64_t all = purses + banks + houses, owned = uint64_t{kTraderCoins} * kTraders;
    held = std::to_string(all) + " of " + std::to_string(owned) + " (purses " +
           std::to_string(purses) + ", banks " + std::to_string(banks) + ", houses " +
           std::to_string(houses) + ")";
    if (all != owned) soak.Fault("the traders hold " + held);
}

namespace {

std::string Field(const char* text, size_t width) {
    return std::string(text, strnlen(text, width));
}

// True only for a record inside the roster whose name is neither empty nor the deleted mark.
bool Resides(const std::vector<play>& roster, long n) {
    if (n < 0 || n >= static_cast<long>(roster.size())) return false;
    std::string name = Field(roster[n].name, sizeof roster[n].name);
    return !name.empty() && name != DELETED_NAME;
}

// The house number of a file named "HS<n>.DAT", or -1.
long HouseNumberOf(const std::string& file) {
    // Seven characters is the shortest name with one digit, as in "HS5.DAT"; "HS.DAT" and
    // "HSx.DAT" give -1.
    if (file.size() < 7 || file.compare(0, 2, "HS") != 0 ||
        file.compare(file.size() - 4, 4, ".DAT") != 0)
        return -1;
    // The digits between "HS" and ".DAT": "HS12.DAT" gives "12".
    std::string digits = file.substr(2, file.size() - 6);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stol(digits);
}

// How many times `text` stands in the residents' mailboxes.
int Notices(Soak& soak, const std::vector<play>& roster, const std::string& text) {
    int count = 0;
    for (size_t n = 0; n < roster.size(); ++n) {
        std::string box = MailboxName(static_cast<int32_t>(n));
        if (!soak.dir.exists(box)) continue;
        std::string mail = soak.dir.read(box);
        // Searching again from `at + 1` counts every standing of the text, overlapping ones too.
        for (size_t at = mail.find(text); at != std::string::npos; at = mail.find(text, at + 1))
            count++;
    }
    return count;
}

}  // namespace

// Every house file whole and owned by a resident, no move left undone, and no piece of
// the traders' marked gear in two places at once (carried or in any house's bins).
void CheckHouses(Soak& soak, const std::vector<play>& roster, std::string& found) {
    // Each name of gear is counted once per place it stands, in purses first and then in house
    // bins.
    std::map<std::string, int> seen;
    for (const play& p : roster) {
        seen[Field(p.weapon, sizeof p.weapon)]++;
        seen[Field(p.armour, sizeof p.armour)]++;
    }
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(soak.dir.path())) {
        std::string name = entry.path().filename().string();
        long n = HouseNumberOf(name);
        if (n < 0) continue;
        files++;
        // A file of the wrong size still counts among `files`, but its bins are not read.
        std::string bytes = soak.dir.read(name);
        if (bytes.size() != sizeof(HOUSE)) {
            soak.Fault(name + " is " + std::to_string(bytes.size()) + " bytes");
            continue;
        }
        HOUSE house;
        std::memcpy(&house, bytes.data(), sizeof house);
        if (!Resides(roster, n)) soak.Fault(name + " belongs to nobody who lives in town");
        // The owner written inside the house must be the number in its file name.
        if (house.owner != n) soak.Fault(name + " names house " + std::to_string(house.owner));
        for (const WEAPON& bin : house.WP) seen[Field(bin.weapon, sizeof bin.weapon)]++;
        for (const ARMOUR& bin : house.AM) seen[Field(bin.armour, sizeof bin.armour)]++;
    }
    // The move file may stay, but only empty.
    if (soak.dir.exists(HOUSE_MOVE_FILE) && !soak.dir.read(HOUSE_MOVE_FILE).empty())
        soak.Fault(std::string(HOUSE_MOVE_FILE) + " still holds a move");
    int kept = 0;
    // A marked piece held once is kept; held twice or more it is a fault; a piece held nowhere is
    // neither.
    for (const std::string& item : soak.marked) {
        int count = seen[item];
        if (count > 0) kept++;
        if (count > 1) soak.Fault(item + " is held " + std::to_string(count) + " times");
    }
    found = std::to_string(files) + " house files, " + std::to_string(kept) + " of " +
            std::to_string(soak.marked.size()) + " marked pieces of gear still held, " +
            std::to_string(Notices(soak, roster, "foreclosed upon")) + " foreclosure and " +
            std::to_string(Notices(soak, roster, "visited your home!")) +
            " visit notices left in the mailboxes";
}

void CheckMailboxes(Soak& soak, const std::vector<play>& roster) {
    for (size_t n = 0; n < roster.size(); ++n) {
        std::string box = MailboxName(static_cast<int32_t>(n));
        if (!soak.dir.exists(box)) continue;
        bool open = false;
        // Headings and ends must take turns; pieces of any other kind leave the open state as it
        // is.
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
    // A missing talk file is a fault of its own, and nothing more is read.
    if (!soak.dir.exists("TALK.DAT")) return soak.Fault("TALK.DAT is gone");
    std::istringstream lines(soak.dir.read("TALK.DAT"));
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count)
        if (line.rfind("\x1b[34m", 0) != 0) soak.Fault("TALK.DAT holds a broken line: " + line);
    if (count > 15) soak.Fault("TALK.DAT holds " + std::to_string(count) + " remarks");
}

}  // namespace soaking
