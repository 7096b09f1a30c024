// Steps of a caller through the game's screens, for scenario tests with the real dmk2.
#pragma once
#include <gtest/gtest.h>

#include "tests/harness/session.h"

// Waits for `text` on the caller's screen, then types `keys`.
#define STEP(door, text, keys)                                   \
    do {                                                         \
        ASSERT_TRUE((door).wait_for(text)) << (door).describe(); \
        (door).type(keys);                                       \
    } while (0)

// From the welcome screen through the news into the town menu of a returning warrior.
#define ENTER_TOWN(door)                        \
    do {                                        \
        STEP(door, "<move along>", " ");        \
        STEP(door, "[Q]uit back to BBS.", "E"); \
        STEP(door, "Fellgard happenings", " "); \
    } while (0)

#define QUIT(door)                                             \
    do {                                                       \
        STEP(door, "[Q]uit to BBS.", "Q");                     \
        STEP(door, "what is your decision? (Y/N)", "Y");       \
        STEP(door, "you alone control your destiny!", " ");    \
        EXPECT_EQ((door).wait_exit(), 0) << (door).describe(); \
    } while (0)
