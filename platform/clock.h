// The door's one clock and its delays. Tests move the clock and scale the delays:
//   FELLGARD_DELAY_SCALE  factor on every cosmetic delay (0 removes them)
//   FELLGARD_CLOCK_FIFO   a named pipe; each line written to it ("+61") moves the clock
//                         forward by that many seconds, waking a waiting door at once
//   FELLGARD_CLOCK_SHIFT  seconds the clock starts ahead of the wall clock ("86400": the
//                         program lives in tomorrow), so a test can play the days ahead
#pragma once
#include <cstdint>
#include <ctime>

// Milliseconds of the wall clock, moved by the test offset.
int64_t ClockNowMs();
// The local time of day of ClockNowMs().
struct tm ClockLocalTime();
// True when the date given as the game's records keep it (month 1-12, day of the month,
// year in full) is the day of `day`.
bool ClockIsDate(const struct tm& day, int month, int mday, int year);
// Seconds since midnight of the (moved) clock.
int ClockSecondsOfDay();
// Reads pending lines of the clock pipe; returns true when the clock moved.
bool ClockPumpControl();
// Moves the clock forward by `seconds` (what a line of the clock pipe does).
void ClockAdvance(int64_t seconds);
// Descriptor of the clock pipe for poll(), or -1.
int ClockControlFd();
// Scales a cosmetic delay by FELLGARD_DELAY_SCALE.
int ClockScaleMs(int ms);
// The clock as a fresh program has it: not moved, the pipe closed, the environment read
// again when next needed. For tests that run the game in their own process.
void ClockReset();
