/*
 * Dice from one 32-bit state word that randomseed or randomize sets; random15 advances it and
 * takes 15 of its bits, and random scales those into a range.
 */
#include "game/core/random.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>

#include "door/clock.h"

namespace {

uint32_t generator_state = 1;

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

}  // namespace

int random15() {
    generator_state = generator_state * 1103515245u + 12345u;
    // Dividing by 65536 drops the low 16 bits, and % 32768 keeps the next 15.
    return static_cast<int>((generator_state / 65536u) % 32768u);
}

int random(int n) {
    if (n <= 0) return 0;
    // Widened so n * 32767 cannot overflow; with n = 6 and r = 16384 the result is 3.
    return static_cast<int>(static_cast<int64_t>(n) * random15() / 32768);
}

void randomseed(unsigned seed) {
    generator_state = seed;
}

void randomize() {
    unsigned seed = 0;
    if (!SeedFromEnvironment(seed)) seed = static_cast<unsigned>(ClockNowMs());
    randomseed(seed);
}
