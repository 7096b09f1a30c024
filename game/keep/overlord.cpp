// The keep's sums: who holds the title, what a dethroned Overlord and a demoted resident
// are left with, and what the keep makes of the coins a warrior offers.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "game/keep/keep.h"
#include "game/store/globals.h"
#include "game/store/roster.h"

namespace {

// Each level costs a million coins, so demoting a level-5 resident costs 5,000,000.
constexpr int64_t kLevelPrice = 1000000;
constexpr int64_t kHitPointsPerLevel = 75;

// Clamps rather than casts, so a value past either end of the signed 32-bit range becomes that end
// instead of wrapping around.
int32_t WithinInt32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

}  // namespace

void Dethrone(play& resident) {
    resident.level = 1;
    CopyText(resident.weapon, sizeof resident.weapon, "Stick");
    resident.weapond = 1;
    resident.weapons = 5;
    CopyText(resident.armour, sizeof resident.armour, "Cloth");
    resident.armourd = 1;
    resident.armours = 5;
    resident.coins = 0;
    resident.coinbank = 10000;
    resident.experience = 15;
    resident.nextlevel = 100;
    resident.artifact = 10;
    resident.hitpoints = 10;
    resident.maxhitpoints = 10;
    resident.flags[FLAG_GYPSY] = 0;
}

enemy Crowned(const play& winner, const enemy& old) {
    // Starts from a copy of the old monster, so every field not set below, the class letter among
    // them, stays the old one.
    enemy crowned = old;
    CopyText(crowned.name, sizeof crowned.name, winner.name);
    CopyText(crowned.weapon, sizeof crowned.weapon, winner.weapon);
    crowned.experience = WithinInt32(winner.experience);
    crowned.coins = WithinInt32(winner.coins);
    crowned.weapond = winner.weapond;
    crowned.weapons = winner.weapons;
    crowned.armourd = winner.armourd;
    crowned.armours = winner.armours;
    crowned.hitpoint = winner.hitpoints;
    return crowned;
}

int64_t DemotionCost(int level) {
    return level > 0 ? kLevelPrice * level : 0;
}

void Demote(play& resident) {
    // Example: level 4 becomes 3 and a maximum of 500 drops by 75 × 3 = 225 to 275; level 1 stays
    // 1 and still loses 75.
    const int lowered = std::max(resident.level - 1, 1);
    resident.level = static_cast<int16_t>(lowered);
    const int64_t maximum = int64_t{resident.maxhitpoints} - kHitPointsPerLevel * lowered;
    // Computed in 64 bits and then clamped, so a large maximum cannot wrap before the floor of 1
    // applies.
    resident.maxhitpoints = std::max(WithinInt32(maximum), int32_t{1});
    resident.hitpoints = resident.maxhitpoints;
    // A tenth taken away, its fraction counted as a whole: 15 leaves 13, 1000 leaves 900.
    resident.experience -= resident.experience / 10 + (resident.experience % 10 != 0);
}

Donation JudgeDonation(uint32_t coins, int64_t offered) {
    if (offered < 1) return Donation::BACKED_OUT;
    // The coins widen to 64 bits for the comparison, so carrying 50 and offering 60 gives
    // TOO_MUCH.
    if (offered > std::numeric_limits<int32_t>::max() || offered > coins) return Donation::TOO_MUCH;
    return Donation::GIVEN;
}

WantedOffer JudgeWantedOffer(uint32_t coins, int64_t offered) {
    // Zero is checked first, so it cancels instead of falling into the refusals below.
    if (offered == 0) return WantedOffer::CANCELLED;
    if (offered < 0 || offered > std::numeric_limits<int32_t>::max() || offered > coins)
        return WantedOffer::TOO_MUCH;
    return WantedOffer::OFFERED;
}

int32_t WantedReward(int64_t offered) {
    // Clamping before doubling keeps the product inside 64 bits: an offer of 2,000,000,000 doubles
    // to 4,000,000,000 and then clamps to 2,147,483,647.
    return WithinInt32(std::clamp<int64_t>(offered, 0, std::numeric_limits<int32_t>::max()) * 2);
}

std::string WantedText(int32_t record, int32_t reward) {
    char text[32];
    // 32 bytes hold two 11-character numbers and their two newlines.
    snprintf(text, sizeof text, "%ld\n%ld\n", static_cast<long>(record), static_cast<long>(reward));
    return text;
}
