/*
 * Applies the dice's blows and rewards to a warrior and a monster, changing both records in place.
 */
#include "game/store/fight.h"

#include "game/store/dice.h"

Blows ExchangeBlows(play& warrior, enemy& monster) {
    Blows exchange;
    exchange.blow = PlayerBlow(warrior, monster);
    if (exchange.blow > 0) monster.hitpoint = HitPointsAfter(monster.hitpoint, exchange.blow);
    // A monster brought to 0 ends the exchange here, leaving counter at 0 and countered false.
    if (monster.hitpoint <= 0) return exchange;
    exchange.countered = true;
    exchange.counter = MonsterBlow(monster, warrior);
    if (exchange.counter > 0)
        warrior.hitpoints = HitPointsAfter(warrior.hitpoints, exchange.counter);
    return exchange;
}

int32_t PartingBlow(play& warrior, const enemy& monster) {
    int32_t blow = MonsterBlow(monster, warrior);
    // Unlike ExchangeBlows, this assigns even for a blow of 0, which leaves the hit points as they
    // were.
    warrior.hitpoints = HitPointsAfter(warrior.hitpoints, blow);
    return blow;
}

RewardCaps TakeReward(play& warrior, const enemy& monster) {
    RewardCaps caps;
    warrior.experience = RewardTotal(warrior.experience, monster.experience, caps.experience);
    warrior.coins = RewardTotal(warrior.coins, monster.coins, caps.coins);
    return caps;
}

// Experience and hit points are not touched; only coins, artifacts and the alive state change.
void LoseCarried(play& warrior) {
    warrior.coins = 0;
    warrior.alive = ALIVE_DEAD;
    warrior.artifact = 0;
}
