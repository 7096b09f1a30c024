/*
 * Turns dice rolls into blows, rewards and remaining hit points, widening each sum so that nothing
 * wraps.
 */
#include "game/store/dice.h"

#include <algorithm>

#include "game/store/globals.h"
#include "game/store/random.h"

int32_t DiceThrow(int16_t count, int16_t sides) {
    int32_t sum = 0;
    for (int16_t i = 0; i < count; i++) sum += static_cast<int16_t>(dice::random(sides));
    return sum;
}

int32_t PlayerBlow(const play& player, const enemy& monster) {
    int32_t blow = DiceThrow(player.weapond, player.weapons);
    blow -= DiceThrow(monster.armourd, monster.armours);
    // The floor comes before the bonus die, so armour can cancel the weapon dice but never the
    // bonus.
    if (blow < 0) blow = 0;
    return blow + DiceThrow(1, player.weaponb);
}

int32_t MonsterBlow(const enemy& monster, const play& player) {
    int32_t blow = DiceThrow(monster.weapond, monster.weapons);
    blow -= DiceThrow(player.armourd, player.armours);
    // Here the armour bonus is taken off before the floor, so it too can bring the blow to 0.
    blow -= DiceThrow(1, player.armourb);
    return std::max(blow, 0);
}

int32_t battlehit(const enemy& monster) {
    return PlayerBlow(DMK, monster);
}

int32_t battletake(const enemy& monster) {
    return MonsterBlow(monster, DMK);
}

uint32_t RewardGiven(int32_t reward) {
    return static_cast<uint32_t>(std::max<int32_t>(reward, 0));
}

uint32_t RewardTotal(uint32_t carried, int32_t reward, bool& capped) {
    int64_t total = static_cast<int64_t>(carried) + RewardGiven(reward);
    // capped is judged on the true 64-bit sum, so a total exactly at TOWN_CEILING is not reported
    // as cut.
    capped = total > static_cast<int64_t>(TOWN_CEILING);
    return static_cast<uint32_t>(std::min<int64_t>(total, TOWN_CEILING));
}

int32_t HitPointsAfter(int32_t hitpoints, int32_t blow) {
    // 64 bits keep a hit-point count near INT32_MIN, less a large blow, from wrapping before the
    // floor at 0.
    int64_t left = static_cast<int64_t>(hitpoints) - std::max(blow, 0);
    return static_cast<int32_t>(std::max<int64_t>(left, 0));
}
