// The reader of the transfer file "DMK2.PLY", fed any bytes in place of a caller's upload.
// A refusal names a field. Accepted papers have every text NUL-terminated inside its width
// and free of control characters, a place of the town, the marker, and numbers the game
// can hold; taken into a warrior and written out again they are the same papers.
#include <cstdint>
#include <cstring>
#include <string>

#include "game/store/places.h"
#include "game/store/transfer.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void CheckAccepted(const transfer& papers) {
    FUZZ_CHECK(fuzz::CleanField(papers.player) && fuzz::CleanField(papers.name) &&
                   fuzz::CleanField(papers.where) && fuzz::CleanField(papers.from) &&
                   fuzz::CleanField(papers.weapon) && fuzz::CleanField(papers.armour) &&
                   fuzz::CleanField(papers.magic),
               "a text field is not clean");
    FUZZ_CHECK(PlaceOf(papers.where, sizeof papers.where) != Place::UNKNOWN, "no place");
    FUZZ_CHECK(std::memcmp(papers.crc, TRANSFER_MARKER, sizeof papers.crc) == 0, "marker");
    FUZZ_CHECK(papers.version >= TRANSFER_OLDEST, "version %f",
               static_cast<double>(papers.version));
    FUZZ_CHECK(papers.level >= 0 && papers.level < LEVEL_COUNT, "level %d", papers.level);
    FUZZ_CHECK(
        papers.maxhitpoints > 0 && papers.hitpoints >= 0 && papers.hitpoints <= papers.maxhitpoints,
        "hit points %d of %d", papers.hitpoints, papers.maxhitpoints);
    FUZZ_CHECK(papers.coins <= TOWN_CEILING && papers.coinbank <= TOWN_CEILING &&
                   papers.experience <= TOWN_CEILING,
               "above the town's ceiling");

    // Taken into a warrior and written out again: the same papers but for the date, which
    // stays the local warrior's, and the version, which is always the current one.
    play warrior{};
    TransferInto(warrior, papers);
    transfer again = TransferFrom(warrior);
    again.version = papers.version;
    again.month = papers.month;
    again.day = papers.day;
    again.year = papers.year;
    FUZZ_CHECK(std::memcmp(&again, &papers, sizeof papers) == 0, "changed on the way through");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    transfer papers;
    std::string field;
    TransferVerdict verdict = TransferRead(bytes, papers, field);
    if (verdict != TransferVerdict::ACCEPTED) {
        FUZZ_CHECK(!field.empty(), "refused without a field");
        return 0;
    }
    FUZZ_CHECK(field.empty() && size == sizeof(transfer), "accepted %zu bytes naming '%s'", size,
               field.c_str());
    CheckAccepted(papers);
    return 0;
}
