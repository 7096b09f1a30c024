#include "game/store/houses.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "game/store/globals.h"
#include "game/store/lists.h"
#include "game/store/nodefiles.h"
#include "game/store/roster.h"
#include "game/store/share.h"

namespace {

// What the move file holds while a move is under way: the house as it will be and the
// warrior's move count that marks the move as his.
struct PendingMove {
    char mark[8];
    int32_t house;
    int32_t warrior;
    char player[sizeof(play::player)];  // whose record it is, so that a newcomer is not
    int16_t count;                      // taken for him
    HOUSE after;
    char end[4];
};
constexpr char kMark[8] = "HMOVE01";
constexpr char kEnd[4] = "END";

// The next value of a warrior's move count, wrapping within its 16 bits.
int16_t NextCount(int16_t count) {
    return static_cast<int16_t>(static_cast<uint16_t>(count) + 1u);
}

bool WholeMove(const std::string& bytes, PendingMove& move) {
    if (bytes.size() != sizeof move) return false;
    std::memcpy(&move, bytes.data(), sizeof move);
    return std::memcmp(move.mark, kMark, sizeof kMark) == 0 &&
           std::memcmp(move.end, kEnd, sizeof kEnd) == 0 && move.house >= 0 &&
           move.house < ROSTER_MAX;
}

// Writes `house` as the whole of house file n, through `file` when it is held already,
// else creating the file when it is missing (a file of another length is made whole).
void WriteHouse(int32_t n, const HOUSE& house, SharedFile* file = nullptr) {
    SharedFile own;
    if (file == nullptr || !*file) {
        own = ShareOpen(HouseFile(n), OPEN_APPEND, SHARE_EXCLUSIVE);
        file = &own;
    }
    if (!ShareReplace(*file, std::string(reinterpret_cast<const char*>(&house), sizeof house)))
        ShareFail(file->name);
}

// True when the warrior's stored record shows that the move reached him.
bool MoveReachedWarrior(const PendingMove& move) {
    play stored{};
    if (!RosterRead(move.warrior, stored)) return false;
    return std::strncmp(stored.player, move.player, sizeof stored.player) == 0 &&
           stored.flags[FLAG_HOUSE_MOVES] == move.count;
}

// A move the move file still holds was left by a node that died (a living mover holds the
// file until it has emptied it): finished when it reached the warrior, else dropped.
void FinishLeftMove(SharedFile& journal) {
    std::string bytes;
    if (!ShareReadAll(journal, bytes)) ShareFail(journal.name);
    if (bytes.empty()) return;
    PendingMove move{};
    if (WholeMove(bytes, move) && MoveReachedWarrior(move)) WriteHouse(move.house, move.after);
    if (!ShareReplace(journal, "")) ShareFail(journal.name);
}

// The move file held for one change of a house, with any move left behind finished.
SharedFile HoldMoves() {
    SharedFile journal = ShareOpen(HOUSE_MOVE_FILE, OPEN_APPEND, SHARE_EXCLUSIVE);
    FinishLeftMove(journal);
    return journal;
}

// House file n held exclusively and read into `house`. `whole` tells whether it holds
// one whole record; an empty handle when there is no file.
SharedFile HoldHouse(int32_t n, HOUSE& house, bool& whole) {
    SharedFile file = ShareTryOpen(HouseFile(n), OPEN_UPDATE, SHARE_EXCLUSIVE);
    whole = false;
    if (!file) {
        if (errno == ENOENT) return file;
        ShareFail(HouseFile(n));
    }
    house = HOUSE{};
    whole = ShareSize(file) == static_cast<off_t>(sizeof house) &&
            ShareMustReadAt(file, 0, &house, sizeof house) == sizeof house;
    if (whole) HouseRecordClean(house);
    return file;
}

void Record(SharedFile& journal, const HOUSE& after, const play& warrior) {
    PendingMove move{};
    std::memcpy(move.mark, kMark, sizeof kMark);
    move.house = after.owner;
    move.warrior = warrior.record;
    std::memcpy(move.player, warrior.player, sizeof move.player);
    move.count = warrior.flags[FLAG_HOUSE_MOVES];
    move.after = after;
    std::memcpy(move.end, kEnd, sizeof kEnd);
    if (!ShareReplace(journal, std::string(reinterpret_cast<const char*>(&move), sizeof move)))
        ShareFail(journal.name);
}

// The move itself, with the move file held and house file n too when it exists (`file`):
// `after` starts as the house as it stands and becomes the house as it will be.
HouseResult Move(SharedFile& journal, int32_t n, SharedFile& file, HOUSE after,
                 const std::function<bool(HOUSE&, play&)>& change) {
    bool moved = OwnRecordChange([&](play& warrior) {
        if (!change(after, warrior)) return false;
        after.owner = n;
        warrior.flags[FLAG_HOUSE_MOVES] = NextCount(warrior.flags[FLAG_HOUSE_MOVES]);
        Record(journal, after, warrior);
        return true;
    });
    // Declined, or the slot is no longer his: the move file was never written.
    if (!moved) return HouseResult::DECLINED;
    WriteHouse(n, after, &file);
    if (!ShareReplace(journal, "")) ShareFail(journal.name);
    return HouseResult::DONE;
}

void CleanText(char* field, size_t width) {
    std::string text(field, strnlen(field, width));
    CopyText(field, width, text.c_str());
}

}  // namespace

std::string HouseFile(int32_t record) {
    char name[32];
    snprintf(name, sizeof name, "HS%ld.DAT", static_cast<long>(record));
    return name;
}

int64_t RentADay(int level, int16_t rent) {
    return (static_cast<int64_t>(level) + 1) * std::max<int64_t>(rent, 0);
}

int64_t RentDeposit(int level, int16_t rent) {
    return 2 * RentADay(level, rent);
}

int64_t DogPrice(int level) {
    return 50 * (static_cast<int64_t>(level) + 1);
}

HOUSE NewHouse(const play& owner, const H& type, int16_t combo) {
    HOUSE house{};
    house.owner = owner.record;
    CopyText(house.name, sizeof house.name, owner.name);
    CopyText(house.type, sizeof house.type, type.type);
    house.rent = type.rent;
    house.combo = combo;
    house.dogs = type.dogs;
    house.basedef = type.basedef;
    return house;
}

void HouseRecordClean(HOUSE& house) {
    CleanText(house.name, sizeof house.name);
    CleanText(house.type, sizeof house.type);
    for (WEAPON& bin : house.WP) WeaponClean(bin);
    for (ARMOUR& bin : house.AM) ArmourClean(bin);
}

bool HouseRead(int32_t n, HOUSE& out) {
    if (n < 0 || n >= ROSTER_MAX) return false;
    {
        // A move left behind shows in a move file that is not empty; only then is the
        // file held exclusively to finish it.
        SharedFile journal = ShareTryOpen(HOUSE_MOVE_FILE, OPEN_READ, SHARE_DENYWRITE);
        if (journal && ShareSize(journal) > 0) {
            ShareClose(journal);
            HoldMoves();
        }
    }
    SharedFile file = ShareTryOpen(HouseFile(n), OPEN_READ, SHARE_DENYWRITE);
    if (!file) {
        if (errno == ENOENT) return false;
        ShareFail(HouseFile(n));
    }
    HOUSE house{};
    if (ShareSize(file) != static_cast<off_t>(sizeof house) ||
        ShareMustReadAt(file, 0, &house, sizeof house) != sizeof house)
        return false;
    HouseRecordClean(house);
    out = house;
    return true;
}

bool HouseExists(int32_t n) {
    HOUSE house;
    return HouseRead(n, house);
}

std::vector<int32_t> HouseNumbers() {
    std::vector<int32_t> numbers = NumberedFiles("HS", ".DAT");
    std::erase_if(numbers, [](int32_t n) { return n >= ROSTER_MAX; });
    return numbers;
}

HouseResult HouseAmend(int32_t n, const std::function<bool(HOUSE&)>& change) {
    SharedFile journal = HoldMoves();
    HOUSE house{};
    bool whole = false;
    SharedFile file = HoldHouse(n, house, whole);
    if (!whole) return HouseResult::NO_HOUSE;
    if (!change(house)) return HouseResult::DECLINED;
    house.owner = n;
    WriteHouse(n, house, &file);
    return HouseResult::DONE;
}

HouseResult HouseMove(int32_t n, const std::function<bool(HOUSE&, play&)>& change) {
    SharedFile journal = HoldMoves();
    HOUSE house{};
    bool whole = false;
    SharedFile file = HoldHouse(n, house, whole);
    if (!whole) return HouseResult::NO_HOUSE;
    return Move(journal, n, file, house, change);
}

HouseResult HouseRent(const std::function<bool(const HOUSE* old, HOUSE& fresh, play&)>& change) {
    const int32_t n = DMK.record;
    SharedFile journal = HoldMoves();
    HOUSE house{};
    bool whole = false;
    SharedFile file = HoldHouse(n, house, whole);
    return Move(journal, n, file, HOUSE{}, [&](HOUSE& fresh, play& warrior) {
        fresh = HOUSE{};
        return change(whole ? &house : nullptr, fresh, warrior);
    });
}

bool HouseRemove(int32_t n) {
    SharedFile journal = HoldMoves();
    SharedFile file = ShareTryOpen(HouseFile(n), OPEN_UPDATE, SHARE_EXCLUSIVE);
    if (!file) return errno == ENOENT;
    return ShareRemoveHeld(file);
}
