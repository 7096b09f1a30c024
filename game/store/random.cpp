#include "game/store/random.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "platform/clock.h"

namespace dice {

namespace {

uint32_t generator_state = 1;
std::deque<int> scripted;

// FELLGARD_SEED as a number, or false when it is unset or not a number.
bool SeedFromEnvironment(unsigned& seed) {
    const char* text = std::getenv("FELLGARD_SEED");
    if (text == nullptr || *text == '\0') return false;
    char* end = nullptr;
    unsigned long value = std::strtoul(text, &end, 10);
    if (*end != '\0') return false;
    seed = static_cast<unsigned>(value);
    return true;
}

// The next scripted result for random(n); the script is a test's, so a result the draw
// cannot give is the test's mistake and stops it at the draw that shows it.
int NextScripted(int n) {
    int result = scripted.front();
    scripted.pop_front();
    if (result < 0 || result >= n) {
        fprintf(stderr, "scripted roll %d is outside random(%d)\n", result, n);
        abort();
    }
    return result;
}

}  // namespace

int Random15() {
    generator_state = generator_state * 1103515245u + 12345u;
    return static_cast<int>((generator_state / 65536u) % 32768u);
}

int random(int n) {
    if (n <= 0) return 0;
    if (!scripted.empty()) return NextScripted(n);
    return static_cast<int>(static_cast<int64_t>(n) * Random15() / 32768);
}

void RandomSeed(unsigned seed) {
    generator_state = seed;
}

void Randomize() {
    unsigned seed = 0;
    if (!SeedFromEnvironment(seed)) seed = static_cast<unsigned>(ClockNowMs());
    RandomSeed(seed);
}

void ScriptRolls(std::initializer_list<int> results) {
    scripted.insert(scripted.end(), results.begin(), results.end());
}

void ClearRolls() {
    scripted.clear();
}

size_t ScriptedRollsLeft() {
    return scripted.size();
}

}  // namespace dice
