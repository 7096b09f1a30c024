/*
 * Draws a hunt's chance encounter and the druid's gift from dice::random, and raises 16-bit counts
 * without wrapping.
 */
#include "game/store/chance.h"

#include <algorithm>
#include <limits>

#include "game/store/random.h"

HuntChance DrawHuntChance(int16_t luck) {
    if (dice::random(15) == 10) return HuntChance::HINT;
    // Each draw is reached only after the ones above it missed, so these odds apply after the
    // hint's 1 in 15 failed.
    if (int draw = dice::random(20); draw == 7 || draw == 14) return HuntChance::ARTIFACT;
    if (dice::random(10) == 7) return HuntChance::POUCH;
    if (dice::random(40) == 15) return HuntChance::DRUID;
    if (dice::random(20) == 12 && luck >= 2) return HuntChance::JEWEL;
    return HuntChance::NOTHING;
}

int DruidGift(play& warrior) {
    int gift = dice::random(10);
    warrior.artifact = Raised16(warrior.artifact, gift);
    return gift;
}

int16_t Raised16(int16_t value, int by) {
    // Summed in 64 bits before the clamp, so 32760 raised by 20 gives 32767.
    int64_t raised = static_cast<int64_t>(value) + by;
    return static_cast<int16_t>(std::clamp<int64_t>(raised, std::numeric_limits<int16_t>::min(),
                                                    std::numeric_limits<int16_t>::max()));
}
