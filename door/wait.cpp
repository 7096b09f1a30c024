// The door blocks only here. Hang-up signals stay blocked outside the wait and are let
// in only inside ppoll(), so one can never slip between a check and the sleep.
#include "door/wait.h"

#include <poll.h>
#include <signal.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "door/console.h"
#include "door/line.h"
#include "door/terminal.h"
#include "platform/clock.h"

namespace {

volatile sig_atomic_t hangup_signalled = 0;
sigset_t wait_mask;  // the mask in force inside the wait: hang-up signals let in
bool installed = false;

void OnHangup(int) {
    hangup_signalled = 1;
}

struct timespec ToTimespec(int ms) {
    struct timespec ts;
    ts.tv_sec = ms / 1000;
    ts.tv_nsec = (ms % 1000) * 1000000L;
    return ts;
}

// One look or one wait at every source of input.
void WaitOnce(int timeout_ms) {
    struct pollfd fds[3];
    int n = 0;
    int line_fd = -1, console_fd = -1, clock_fd = ClockControlFd();
    LineBackend* line = LineCurrent();
    // A full receive ring takes nothing more; leaving the line out keeps the wait still.
    if (line && port_open && LineRingFree() > 0 && !LineHungUp()) line_fd = line->fd();
    if (ConsoleActive()) console_fd = ConsoleFd();
    for (int fd : {line_fd, console_fd, clock_fd})
        if (fd >= 0) fds[n++] = pollfd{fd, POLLIN, 0};
    struct timespec ts = ToTimespec(timeout_ms < 0 ? 0 : timeout_ms);
    int ready = ppoll(fds, n, timeout_ms < 0 ? nullptr : &ts, installed ? &wait_mask : nullptr);
    if (hangup_signalled) LineMarkHungUp();
    if (ready <= 0) return;
    for (int i = 0; i < n; i++) {
        if (!fds[i].revents) continue;
        if (fds[i].fd == line_fd) LinePump();
        if (fds[i].fd == console_fd) ConsolePump();
        if (fds[i].fd == clock_fd) ClockPumpControl();
    }
}

int64_t MonotonicMs() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

}  // namespace

void DoorInstallSignals() {
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = OnHangup;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGHUP, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);
    sigset_t block;
    sigemptyset(&block);
    sigaddset(&block, SIGHUP);
    sigaddset(&block, SIGTERM);
    sigprocmask(SIG_BLOCK, &block, &wait_mask);
    sigdelset(&wait_mask, SIGHUP);
    sigdelset(&wait_mask, SIGTERM);
    installed = true;
}

bool DoorHangupSignalled() {
    if (installed && !hangup_signalled) {
        // A signal that arrived while blocked is let in here, without waiting.
        sigset_t pending;
        sigpending(&pending);
        if (sigismember(&pending, SIGHUP) || sigismember(&pending, SIGTERM)) {
            struct timespec zero = {0, 0};
            ppoll(nullptr, 0, &zero, &wait_mask);
        }
    }
    return hangup_signalled != 0;
}

void DoorWait(int timeout_ms) {
    TDFlush();
    WaitOnce(timeout_ms);
}

void DoorPollNow() {
    // Looking costs a system call; a caller who checks after every character of a long
    // file needs no more than a look every few milliseconds.
    static int64_t last = 0;
    int64_t now = MonotonicMs();
    if (now - last < 5) return;
    last = now;
    WaitOnce(0);
}

void DoorSleep(int ms) {
    TDFlush();
    struct timespec ts = ToTimespec(ms);
    ppoll(nullptr, 0, &ts, installed ? &wait_mask : nullptr);
}

void DoorChildSignals() {
    signal(SIGHUP, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    signal(SIGPIPE, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

void TDDelay(int ms) {
    TDFlush();
    int scaled = ClockScaleMs(ms);
    if (scaled <= 0) return;
    struct timespec now, end;
    clock_gettime(CLOCK_MONOTONIC, &end);
    end.tv_sec += scaled / 1000;
    end.tv_nsec += (scaled % 1000) * 1000000L;
    if (end.tv_nsec >= 1000000000L) {
        end.tv_sec++;
        end.tv_nsec -= 1000000000L;
    }
    for (;;) {
        clock_gettime(CLOCK_MONOTONIC, &now);
        int64_t left = (end.tv_sec - now.tv_sec) * 1000LL + (end.tv_nsec - now.tv_nsec) / 1000000;
        if (left <= 0 || DoorHangupSignalled()) return;
        DoorSleep(static_cast<int>(left));
    }
}
