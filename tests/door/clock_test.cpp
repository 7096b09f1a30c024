// Time on line across midnight: the clock of day starts again at 0, the time on does not.
#include "door/clock.h"

#include <gtest/gtest.h>

#include "door/terminal.h"

TEST(TimeOnLine, CountsOnAcrossMidnight) {
    // Move the clock to one minute past midnight; the caller came in two minutes earlier.
    ClockAdvance(86400 - ClockSecondsOfDay() + 60);
    ASSERT_LT(ClockSecondsOfDay(), 120);
    timeonh = 23;
    timeonm = 59;
    timeons = 0;
    TDMinutesLeft = 30;
    EXPECT_EQ(TDTimeOn(), 2);
    EXPECT_EQ(TDTimeLeft(), 28);

    // A caller who came in later in the day than now came in yesterday.
    int now = ClockSecondsOfDay();
    timeonh = static_cast<int16_t>((now + 600) / 3600);
    timeonm = static_cast<int16_t>((now + 600) / 60 % 60);
    timeons = static_cast<int16_t>((now + 600) % 60);
    EXPECT_GE(TDTimeOn(), 1429);
    EXPECT_LT(TDTimeLeft(), 0);

    // The clock cannot go back: leave the caller just arrived for the tests after this.
    struct tm t = ClockLocalTime();
    timeonh = static_cast<int16_t>(t.tm_hour);
    timeonm = static_cast<int16_t>(t.tm_min);
    timeons = static_cast<int16_t>(t.tm_sec);
    TDMinutesLeft = 60;
}
