// Time on line counts the seconds that really passed: on across midnight, and without a
// jump when the clock of day goes back an hour at the end of daylight saving.
#include "platform/clock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

#include "door/terminal.h"

namespace {

// Moves the door's clock forward to the whole second `when` (seconds since the epoch).
void AdvanceTo(int64_t when) {
    int64_t now = ClockNowMs() / 1000;
    ASSERT_GE(when, now);
    ClockAdvance(when - now);
}

}  // namespace

TEST(TimeOnLine, CountsOnAcrossMidnightAndTheEndOfDaylightSaving) {
    // Europe/Berlin goes back from 03:00 to 02:00 on the last Sunday of October.
    if (access("/usr/share/zoneinfo/Europe/Berlin", R_OK) != 0) GTEST_SKIP() << "no tzdata";
    setenv("TZ", "Europe/Berlin", 1);
    tzset();

    // One minute before midnight the caller comes in with 30 minutes; three minutes later
    // the clock of day reads 00:02.
    int64_t now = ClockNowMs() / 1000;
    struct tm day = ClockLocalTime();
    day.tm_hour = 23, day.tm_min = 59, day.tm_sec = 0, day.tm_isdst = -1;
    int64_t before_midnight = mktime(&day);
    if (before_midnight < now) before_midnight += 86400;
    AdvanceTo(before_midnight);
    TDMarkTimeOn();
    TDMinutesLeft = 30;
    EXPECT_EQ(timeonh, 23);
    ClockAdvance(180);
    EXPECT_EQ(ClockLocalTime().tm_hour, 0);
    EXPECT_EQ(TDTimeOn(), 3);
    EXPECT_EQ(TDTimeLeft(), 27);

    // The next end of daylight saving: the first hour whose clock is not in summer time
    // after one that was.
    int64_t t = ClockNowMs() / 1000 / 3600 * 3600;
    bool summer = false;
    for (int hours = 0; hours < 400 * 24; hours++, t += 3600) {
        time_t when = static_cast<time_t>(t);
        struct tm local;
        localtime_r(&when, &local);
        if (summer && local.tm_isdst == 0) break;
        summer = local.tm_isdst > 0;
    }
    AdvanceTo(t - 600);
    TDMarkTimeOn();
    ClockAdvance(1200);  // 02:50 summer time, then twenty minutes on: 02:10 winter time
    EXPECT_LT(ClockLocalTime().tm_hour * 60 + ClockLocalTime().tm_min, timeonh * 60 + timeonm);
    EXPECT_EQ(TDTimeOn(), 20);
    EXPECT_EQ(TDTimeLeft(), 10);

    TDMarkTimeOn();  // leave a caller just arrived for whatever runs after this
    TDMinutesLeft = 60;
}
