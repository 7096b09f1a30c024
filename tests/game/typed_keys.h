// Running the game in the test's own process on keys typed in advance.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace typed_keys {

// A game that asks for a key the test did not type ends the program as a hang-up does,
// with exit code 0, which would pass for a finished run: such an end fails instead.
inline bool awaiting_keys = false;

inline void FailOnEarlyExit() {
    if (!awaiting_keys) return;
    fputs("the game asked for more keys than the test typed\n", stderr);
    _Exit(1);
}

// Runs the game with the keys typed so far, failing the run when they do not suffice.
template <typename Game>
auto WithTypedKeys(Game game) {
    static const bool registered = std::atexit(FailOnEarlyExit) == 0;
    EXPECT_TRUE(registered);
    awaiting_keys = true;
    auto result = game();
    awaiting_keys = false;
    return result;
}

}  // namespace typed_keys
