// The hang-up signals: noted by a handler, blocked outside the door's waits.
#include "door/signals.h"

#include <poll.h>

#include <cstring>
#include <ctime>

#include "platform/clock.h"

namespace {

volatile sig_atomic_t hangup_signalled = 0;
sigset_t wait_mask;  // the mask in force inside the wait: hang-up signals let in
bool installed = false;

void OnHangup(int) {
    hangup_signalled = 1;
}

// Sleeps up to ms milliseconds; a hang-up signal ends the sleep early.
void SleepMs(int ms) {
    struct timespec ts;
    ts.tv_sec = ms / 1000;
    ts.tv_nsec = (ms % 1000) * 1000000L;
    ppoll(nullptr, 0, &ts, DoorWaitMask());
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

const sigset_t* DoorWaitMask() {
    return installed ? &wait_mask : nullptr;
}

void DoorChildSignals() {
    signal(SIGHUP, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    signal(SIGPIPE, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

void DoorPause(int ms) {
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
        SleepMs(static_cast<int>(left));
    }
}

void DoorSignalsReset() {
    hangup_signalled = 0;
}
