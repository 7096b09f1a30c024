// The door's wait for a key that also watches another node's file: it sleeps until the
// waker's descriptor is readable, runs the caller's handler, and still ends the call on a
// hang-up as any key-wait does.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "door/console.h"
#include "door/signals.h"
#include "door/terminal.h"
#include "door/wait.h"

namespace {

struct KeyWatchTest : ::testing::Test {
    int pipe_fds[2] = {-1, -1};
    void SetUp() override {
        TDResetState();
        DoorSignalsReset();
        DoorWaitReset();
        ASSERT_EQ(pipe(pipe_fds), 0);
    }
    void TearDown() override {
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        while (ConsoleKeyWaiting()) ConsolePopKey();
    }
};

}  // namespace

TEST_F(KeyWatchTest, WakesOnTheWakerAndReturnsWhenAKeyWaits) {
    ASSERT_EQ(write(pipe_fds[1], "x", 1), 1);
    int wakes = 0;
    // Each wake takes what woke it; the second one brings the caller's key.
    TDWaitKeyWatching(pipe_fds[0], 0, [&] {
        char byte;
        ASSERT_EQ(read(pipe_fds[0], &byte, 1), 1);
        if (++wakes == 1)
            ASSERT_EQ(write(pipe_fds[1], "y", 1), 1);
        else
            ConsolePushKey('k');
    });
    EXPECT_EQ(wakes, 2);
    ASSERT_TRUE(ConsoleKeyWaiting()) << "the key is left for the line reader";
    EXPECT_EQ(ConsolePopKey(), 'k');
}

TEST_F(KeyWatchTest, AHangUpEndsTheCall) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            DoorInstallSignals();
            raise(SIGHUP);  // kept blocked until the wait lets it in
            TDWaitKeyWatching(pipe_fds[0], 0, [] {});
            exit(7);  // the wait came back without a key
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(KeyWatchTest, WithoutAWakerItLooksAtIntervals) {
    int wakes = 0;
    TDWaitKeyWatching(-1, 1, [&] {
        if (++wakes == 2) ConsolePushKey('k');
    });
    EXPECT_EQ(wakes, 2);
    EXPECT_TRUE(ConsoleKeyWaiting());
}
