#include "game/rivals/duel.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "game/store/dice.h"
#include "game/store/globals.h"

int32_t ResidentBlow(const play& attacker, const play& defender) {
    int32_t blow = DiceThrow(attacker.weapond, attacker.weapons);
    blow -= DiceThrow(defender.armourd, defender.armours);
    // Between residents the bonuses are fixed additions, taken at full width.
    blow += static_cast<int32_t>(attacker.weaponb) - defender.armourb;
    return std::max(blow, 0);
}

int32_t hit(const play& opponent) {
    return ResidentBlow(DMK, opponent);
}

int32_t take(const play& opponent) {
    return ResidentBlow(opponent, DMK);
}

bool StrikesFirst(const play& player, const play& opponent) {
    // Luck may be below 0: the sums are signed and wide, never wrapped.
    int64_t mine = static_cast<int64_t>(player.experience) + player.luck;
    int64_t theirs = static_cast<int64_t>(opponent.experience) + opponent.luck;
    return mine > theirs;
}

uint32_t ExperienceTithe(uint32_t experience) {
    return static_cast<uint32_t>(experience * 0.1 + 1);
}

Spoils Forfeit(play& beaten) {
    Spoils spoils;
    spoils.experience = ExperienceTithe(beaten.experience);
    spoils.coins = beaten.coins;
    spoils.artifacts = beaten.artifact;
    uint32_t had = beaten.experience;  // a copy: the record's fields are packed
    beaten.experience = had - std::min(had, spoils.experience);
    beaten.coins = 0;
    beaten.artifact = 0;
    beaten.alive = ALIVE_DEAD;
    return spoils;
}

namespace {

// A total after `gain` is added, cut at the town's ceiling; `capped` tells whether it was.
uint32_t CappedTotal(uint32_t held, uint64_t gain, bool& capped) {
    uint64_t total = held + gain;
    capped = total > TOWN_CEILING;
    return static_cast<uint32_t>(std::min<uint64_t>(total, TOWN_CEILING));
}

// A total after `gain` is added that never wraps and never passes the ceiling, unless it
// was past it already: then it stays where it was.
uint32_t KeptTotal(uint32_t held, uint64_t gain) {
    uint64_t total = held + gain;
    return static_cast<uint32_t>(std::min<uint64_t>(total, std::max(held, TOWN_CEILING)));
}

int16_t ArtifactsAfter(int16_t held, int16_t gain) {
    int32_t total = static_cast<int32_t>(held) + gain;
    return static_cast<int16_t>(std::clamp<int32_t>(total, INT16_MIN, INT16_MAX));
}

}  // namespace

WinnerTotals AddVictory(play& winner, const Spoils& spoils, int32_t bounty, uint32_t reward) {
    WinnerTotals totals;
    uint64_t coins = static_cast<uint64_t>(spoils.coins) + std::max(bounty, 0) + reward;
    winner.coins = CappedTotal(winner.coins, coins, totals.coins_capped);
    winner.experience = CappedTotal(winner.experience, spoils.experience, totals.experience_capped);
    winner.artifact = ArtifactsAfter(winner.artifact, spoils.artifacts);
    return totals;
}

void AddDefence(play& winner, const Spoils& spoils) {
    winner.coins = KeptTotal(winner.coins, spoils.coins);
    winner.experience = KeptTotal(winner.experience, spoils.experience);
    winner.artifact = ArtifactsAfter(winner.artifact, spoils.artifacts);
}

namespace {

// A whole word read as a decimal number: an optional sign and digits, nothing else.
bool WholeNumber(const std::string& word, long long& value) {
    if (word.empty()) return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtoll(word.c_str(), &end, 10);
    return errno == 0 && end != word.c_str() && *end == '\0';
}

}  // namespace

Wanted WantedParse(const std::string& text) {
    std::istringstream words(text);
    std::string first, second;
    long long record = 0, reward = 0;
    words >> first >> second;
    if (!WholeNumber(first, record) || !WholeNumber(second, reward)) return {};
    if (record < 0 || record >= ROSTER_MAX) return {};
    Wanted wanted;
    wanted.record = static_cast<long>(record);
    wanted.reward = static_cast<uint32_t>(std::clamp<long long>(reward, 0, UINT32_MAX));
    return wanted;
}
