#include "game/store/upkeep.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "game/store/banking.h"
#include "game/store/challenge.h"
#include "game/store/houses.h"
#include "game/store/innrooms.h"
#include "game/store/mailbox.h"
#include "game/store/news.h"
#include "game/store/nodefiles.h"
#include "game/store/places.h"
#include "game/store/random.h"
#include "game/store/roster.h"
#include "game/store/share.h"
#include "platform/pctext.h"

namespace {

constexpr const char* kBank = "The Bank";
// Experience at or below which a warrior is purged; easy targets lie above it and below
// kEasyTargetBelow.
constexpr uint32_t kPurgeAtOrBelow = 4;
constexpr uint32_t kEasyTargetBelow = 50;
constexpr int kBountyRoll = 200;

bool IsDeleted(const play& resident) {
    return std::strcmp(resident.name, DELETED_NAME) == 0;
}

// What the roster pass leaves to do once the roster is written: letters, houses, the
// purged residents' files, the rooms at the inn of those who no longer sleep there.
struct Aftermath {
    int32_t record;
    ResidentUpkeep what;
};

void Settle(const std::vector<Aftermath>& aftermath) {
    std::vector<int32_t> out_of_rooms;
    for (const Aftermath& done : aftermath) {
        std::string box = MailboxName(done.record);
        if (done.what.loan_warning) notice(kBank, -1, box.c_str(), "You need to repay your loan!");
        if (done.what.foreclosed) {
            HouseRemove(done.record);
            notice(kBank, -1, box.c_str(),
                   "Your house has been foreclosed upon for lack of funds!");
        }
        if (done.what.purged) {
            // The house goes with its owner: the next newcomer in the slot starts without one.
            HouseRemove(done.record);
            RemoveNodeFiles(done.record);
            ShareRemove(box);
        }
        if (done.what.purged || done.what.left_inn) out_of_rooms.push_back(done.record);
    }
    if (!out_of_rooms.empty()) InnFreeRooms(out_of_rooms);
}

// Every resident's day, the roster held once for the whole town.
void ResidentPass(UpkeepReport& report) {
    std::vector<Aftermath> aftermath;
    RosterAmendAll([&](play& resident) {
        play before = resident;
        ResidentUpkeep what = UpkeepResident(resident, ShareExists(HouseFile(resident.record)));
        if (what.loan_warning || what.foreclosed || what.purged || what.left_inn)
            aftermath.push_back({resident.record, what});
        if (what.easy_target)
            report.easy_targets.push_back(
                {ShownField(resident.name, sizeof resident.name), resident.flags[FLAG_BOUNTY]});
        return std::memcmp(&before, &resident, sizeof before) != 0;
    });
    Settle(aftermath);
}

// A resident's name as the roster holds it now; empty for a number outside the roster.
std::string ResidentName(long record) {
    play resident{};
    if (record < 0 || record >= ROSTER_MAX || !RosterRead(static_cast<int>(record), resident))
        return std::string();
    return ShownField(resident.name, sizeof resident.name);
}

// The standing challenge's challenger as the town knew him before the resident pass, which
// may purge him: the news of a challenge run out still names him.
struct Challenger {
    long record = -2;  // none stands
    std::string name;
};

Challenger ChallengerBeforeThePass() {
    Challenger known;
    Challenge challenge = ChallengeReadOrNone();
    if (challenge.check == 0) return known;
    known.record = challenge.chr;
    known.name = ResidentName(challenge.chr);
    return known;
}

// The arena's challenge moves a day on; one still standing after its last day runs out,
// and the town hears that its challenger's wagers roll over.
void ChallengeDay(const Challenger& before) {
    long ran_out = -2;
    ChallengeChange([&](Challenge& challenge) {
        if (challenge.check == 0) return true;
        if (challenge.daytil < INT_MAX) challenge.daytil++;
        if (challenge.daytil <= CHALLENGE_RUNS_OUT_AFTER) return true;
        ran_out = challenge.chr;
        challenge = Challenge{};
        challenge.chr = challenge.chd = -1;
        return true;
    });
    if (ran_out == -2) return;
    // A challenge that came to stand only after the name was read: named as he is now.
    std::string name = ran_out == before.record ? before.name : ResidentName(ran_out);
    happen((name + " failed to take the challenge. Bets will be rolled over.").c_str());
}

}  // namespace

std::string UpkeepStamp(const struct tm& day) {
    int year = day.tm_year + 1900;
    std::string stamp;
    stamp += static_cast<char>(day.tm_mday);
    stamp += static_cast<char>(day.tm_mon + 1);
    stamp += static_cast<char>(year & 0xff);
    stamp += static_cast<char>((year >> 8) & 0xff);
    return stamp;
}

bool UpkeepDue(const std::string& stamp, const struct tm& today) {
    if (stamp.empty()) return true;
    auto byte = [&](size_t i) { return static_cast<unsigned char>(stamp[i]); };
    if (stamp.size() < 4) return byte(0) != today.tm_mday;  // the day alone, as older files
    // Only a later day is a new one: a node whose clock lags behind another's finds the
    // other's upkeep already done, instead of running its own day's again.
    long last = (byte(2) | byte(3) << 8) * 10000L + byte(1) * 100L + byte(0);
    long now = (today.tm_year + 1900) * 10000L + (today.tm_mon + 1) * 100L + today.tm_mday;
    return now > last;
}

int16_t LoanInterest(int16_t loan) {
    auto grown = static_cast<long>(static_cast<double>(loan) * 1.05);  // the fraction dropped
    return static_cast<int16_t>(std::clamp<long>(grown, INT16_MIN, INT16_MAX));
}

int64_t DailyRent(const play& resident) {
    return RentADay(resident.level, resident.flags[FLAG_RENT]);
}

ResidentUpkeep UpkeepResident(play& resident, bool has_house) {
    ResidentUpkeep what;
    if (resident.experience > kPurgeAtOrBelow) {
        resident.flags[FLAG_LOAN] = LoanInterest(resident.flags[FLAG_LOAN]);
        resident.coinbank = BalanceAfterInterest(resident.coinbank);
        what.loan_warning = static_cast<int64_t>(resident.level) * 1000 < resident.flags[FLAG_LOAN];
        if (has_house) {
            int64_t rent = DailyRent(resident);
            what.foreclosed = resident.coinbank <= rent;
            resident.coinbank =
                what.foreclosed ? 0 : static_cast<uint32_t>(resident.coinbank - rent);
        }
    } else if (resident.record > 0) {
        CopyText(resident.name, sizeof resident.name, DELETED_NAME);
        CopyText(resident.player, sizeof resident.player, DELETED_NAME);
        what.purged = true;
        return what;
    }
    bool weak = resident.experience > kPurgeAtOrBelow && resident.experience < kEasyTargetBelow;
    if (!weak || std::strlen(resident.name) <= 1 || IsDeleted(resident)) return what;
    resident.flags[FLAG_BOUNTY] = static_cast<int16_t>(dice::random(kBountyRoll));
    resident.hitpoints = resident.maxhitpoints;
    resident.alive = ALIVE_YES;
    what.left_inn = PlaceOf(resident) == Place::INN;
    CopyText(resident.where, sizeof resident.where, PlaceText(Place::TOWN));
    what.easy_target = true;
    return what;
}

// The hold of "MAINT.DAT" lasts until the upkeep is done: the new date is written first,
// so a node that dies half way leaves the day counted rather than run twice.
UpkeepReport UpkeepRun(const struct tm& today) {
    UpkeepReport report;
    SharedFile maint = ShareOpen(MAINT_FILE, OPEN_APPEND, SHARE_EXCLUSIVE);
    std::string stamp;
    if (!ShareReadAll(maint, stamp)) ShareFail(MAINT_FILE);
    if (!UpkeepDue(stamp, today)) return report;
    if (!ShareReplace(maint, UpkeepStamp(today))) ShareFail(MAINT_FILE);
    report.ran = true;
    Challenger challenger = ChallengerBeforeThePass();
    ResidentPass(report);
    NewsRestart("News to follow");
    ChallengeDay(challenger);
    return report;
}
