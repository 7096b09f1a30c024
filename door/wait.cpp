// The door blocks only here, with the hang-up signals let in for the wait alone.
#include "door/wait.h"

#include <poll.h>

#include <cstdint>
#include <ctime>

#include "door/console.h"
#include "door/line.h"
#include "door/signals.h"
#include "platform/clock.h"

namespace {

// When the door last looked for input without waiting.
int64_t last_look_ms = 0;

struct timespec ToTimespec(int ms) {
    struct timespec ts;
    ts.tv_sec = ms / 1000;
    ts.tv_nsec = (ms % 1000) * 1000000L;
    return ts;
}

// One look or one wait at every source of input, and at `extra_fd` when there is one:
// true when that one became readable (it is left to its owner to read).
bool WaitOnce(int timeout_ms, int extra_fd = -1) {
    struct pollfd fds[4];
    int n = 0;
    int line_fd = -1, console_fd = -1, clock_fd = ClockControlFd();
    LineBackend* line = LineCurrent();
    // A full receive ring takes nothing more; leaving the line out keeps the wait still.
    if (line && port_open && LineRingFree() > 0 && !LineHungUp()) line_fd = line->fd();
    if (ConsoleActive()) console_fd = ConsoleFd();
    for (int fd : {line_fd, console_fd, clock_fd, extra_fd})
        if (fd >= 0) fds[n++] = pollfd{fd, POLLIN, 0};
    struct timespec ts = ToTimespec(timeout_ms < 0 ? 0 : timeout_ms);
    int ready = ppoll(fds, n, timeout_ms < 0 ? nullptr : &ts, DoorWaitMask());
    if (DoorHangupSignalled()) LineMarkHungUp();
    if (ready <= 0) return false;
    bool extra_ready = false;
    for (int i = 0; i < n; i++) {
        if (!fds[i].revents) continue;
        if (fds[i].fd == line_fd) LinePump();
        if (fds[i].fd == console_fd) ConsolePump();
        if (fds[i].fd == clock_fd) ClockPumpControl();
        if (fds[i].fd == extra_fd) extra_ready = true;
    }
    return extra_ready;
}

int64_t MonotonicMs() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

}  // namespace

void DoorFlush() {
    LineFlush();
    if (ConsoleActive()) ConsoleRefresh();
}

namespace {

// Sends what is buffered before a wait. True when that write found the caller gone: the
// waiter looked at the line before the write, so the wait must not begin without him
// looking again (a wait leaves a hung-up line out and would sleep its whole time).
bool FlushFoundHangUp() {
    bool known = LineHungUp();
    DoorFlush();
    return !known && LineHungUp();
}

}  // namespace

void DoorWait(int timeout_ms) {
    if (FlushFoundHangUp()) return;
    WaitOnce(timeout_ms);
}

bool DoorWaitFor(int fd, int timeout_ms) {
    if (FlushFoundHangUp()) return false;
    return WaitOnce(timeout_ms, fd);
}

void DoorPollNow() {
    // Looking costs a system call; a caller who checks after every character of a long
    // file needs no more than a look every few milliseconds.
    int64_t now = MonotonicMs();
    if (now - last_look_ms < 5) return;
    last_look_ms = now;
    WaitOnce(0);
}

int UIKeyPressed() {
    if (ConsoleKeyWaiting()) return 1;
    if (!ConsoleActive()) return 0;
    DoorPollNow();
    return ConsoleKeyWaiting() ? 1 : 0;
}

int UIGetKey() {
    while (!ConsoleKeyWaiting()) {
        if (!ConsoleActive()) return 0;
        DoorWait(-1);
    }
    return ConsolePopKey();
}

void DoorWaitReset() {
    last_look_ms = 0;
}
