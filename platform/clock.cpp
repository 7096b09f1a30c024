// The one clock of the game and its programs: the wall clock plus the seconds a test has
// moved it forward. It knows nothing of the caller, so the storage layer and the sysop's
// programs use it too.
#include "platform/clock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

int64_t offset_ms = 0;
bool shifted = false;  // FELLGARD_CLOCK_SHIFT taken into the offset
int control_fd = -2;   // -2: not opened yet
double delay_scale = -1;

void OpenControl() {
    if (control_fd != -2) return;
    control_fd = -1;
    const char* path = getenv("FELLGARD_CLOCK_FIFO");
    // Opened for reading and writing so the pipe never reads as ended between writers.
    if (path && *path) control_fd = open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
}

// The program's clock starts as far ahead as its environment says, once.
void TakeShift() {
    if (shifted) return;
    shifted = true;
    const char* text = getenv("FELLGARD_CLOCK_SHIFT");
    if (!text || !*text) return;
    long long seconds = strtoll(text, nullptr, 10);
    if (seconds > 0) offset_ms += seconds * 1000LL;
}

}  // namespace

int64_t ClockNowMs() {
    TakeShift();
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000 + offset_ms;
}

struct tm ClockLocalTime() {
    time_t t = static_cast<time_t>(ClockNowMs() / 1000);
    struct tm out;
    localtime_r(&t, &out);
    return out;
}

bool ClockIsDate(const struct tm& day, int month, int mday, int year) {
    return month == day.tm_mon + 1 && mday == day.tm_mday && year == day.tm_year + 1900;
}

int ClockSecondsOfDay() {
    struct tm t = ClockLocalTime();
    return t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec;
}

void ClockAdvance(int64_t seconds) {
    if (seconds > 0) offset_ms += seconds * 1000LL;
}

int ClockControlFd() {
    OpenControl();
    return control_fd;
}

bool ClockPumpControl() {
    OpenControl();
    if (control_fd < 0) return false;
    // One line per call, read a byte at a time: each move of the clock then wakes the
    // waiting door once, so three moves of a minute are three silent minutes.
    char line[32];
    size_t used = 0;
    char c;
    while (read(control_fd, &c, 1) == 1 && c != '\n')
        if (used < sizeof line - 1) line[used++] = c;
    line[used] = 0;
    long seconds = strtol(line, nullptr, 10);  // "+61" or "61"
    if (seconds <= 0) return false;
    ClockAdvance(seconds);
    return true;
}

int ClockScaleMs(int ms) {
    if (delay_scale < 0) {
        const char* s = getenv("FELLGARD_DELAY_SCALE");
        delay_scale = 1;
        if (s && *s) {
            char* end;
            double v = strtod(s, &end);
            if (end != s && v >= 0) delay_scale = v;
        }
    }
    return static_cast<int>(ms * delay_scale);
}

void ClockReset() {
    if (control_fd >= 0) close(control_fd);
    control_fd = -2;
    offset_ms = 0;
    shifted = false;
    delay_scale = -1;
}
