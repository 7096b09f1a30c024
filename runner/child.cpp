#include "runner/child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "door/line.h"
#include "door/signals.h"
#include "door/terminal.h"
#include "platform/clock.h"

namespace {

// How long a program asked to end may take before it is killed.
constexpr int kStopGraceMs = 5000;

// True when the program's terminal is the door's controlling terminal with the door in
// the foreground: the program's group must then be the foreground one, or reading its
// keys would stop it.
bool OwnsForeground(int fd) {
    return isatty(fd) && tcgetpgrp(fd) == getpgrp();
}

void TakeForeground(int fd) {
    struct sigaction ignore = {}, old = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGTTOU, &ignore, &old);
    tcsetpgrp(fd, getpgrp());
    sigaction(SIGTTOU, &old, nullptr);
}

// In the child: the program's standard input and output, its own process group or
// session, and nothing else of the door's open (its locks and files stay the door's).
[[noreturn]] void StartInChild(const ChildStart& start, const char* pty_slave, bool foreground) {
    int in = start.in_fd, out = start.out_fd;
    if (pty_slave) {
        setsid();
        int slave = open(pty_slave, O_RDWR);
        if (slave < 0) _exit(127);
        ioctl(slave, TIOCSCTTY, 0);
        in = out = slave;
    } else {
        setpgid(0, 0);
        if (foreground) TakeForeground(in);
    }
    if (in != STDIN_FILENO) dup2(in, STDIN_FILENO);
    if (out != STDOUT_FILENO) dup2(out, STDOUT_FILENO);
    close_range(3, ~0U, 0);
    DoorChildSignals();
    signal(SIGTTOU, SIG_DFL);
    if (start.game_directory) setenv("FELLGARD_DIR", start.game_directory, 1);
    if (start.directory && chdir(start.directory) != 0) _exit(127);
    execvp(start.program, start.argv);
    _exit(127);
}

}  // namespace

namespace child {

pid_t Spawn(const ChildStart& start, const char* pty_slave) {
    bool foreground = !pty_slave && OwnsForeground(start.in_fd);
    pid_t pid = fork();
    if (pid == 0) StartInChild(start, pty_slave, foreground);
    if (pid > 0 && !pty_slave) setpgid(pid, pid);  // whichever of the two runs first
    return pid;
}

int WatchExit(pid_t pid) {
    // Through syscall(): the C library's declaration of the wrapper is not usable from C++.
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

int Reap(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (!WIFEXITED(status)) return -1;
    return WEXITSTATUS(status) == 127 ? -1 : WEXITSTATUS(status);
}

void Stop(pid_t pid, int exit_fd) {
    kill(-pid, SIGTERM);
    kill(-pid, SIGCONT);
    bool ended = false;
    if (exit_fd >= 0) {
        struct pollfd p = {exit_fd, POLLIN, 0};
        int ready;
        while ((ready = poll(&p, 1, kStopGraceMs)) < 0 && errno == EINTR) {
        }
        ended = ready > 0;
    }
    if (!ended) kill(-pid, SIGKILL);
    Reap(pid);
}

bool HungUp(short revents) {
    return revents & (POLLHUP | POLLRDHUP | POLLERR);
}

bool MustStop() {
    return DoorHangupSignalled() || LineHungUp() || TDTimeLeftMs() <= 0;
}

int WaitBudgetMs() {
    int64_t left = TDTimeLeftMs();
    return left > INT_MAX ? INT_MAX : static_cast<int>(left);
}

void ReclaimForeground(int fd) {
    if (isatty(fd) && tcgetsid(fd) == getsid(0) && tcgetpgrp(fd) != getpgrp()) TakeForeground(fd);
}

}  // namespace child

int RunDirect(const ChildStart& start) {
    pid_t pid = child::Spawn(start, nullptr);
    if (pid < 0) return -1;
    int exit_fd = child::WatchExit(pid);
    int result;
    if (exit_fd < 0) {
        result = child::Reap(pid);  // no way to watch it: wait for it as it is
    } else {
        for (;;) {
            if (child::MustStop()) {
                child::Stop(pid, exit_fd);
                result = -1;
                break;
            }
            // The line is watched only for its end: its bytes are the program's.
            struct pollfd fds[3] = {{exit_fd, POLLIN, 0},
                                    {ClockControlFd(), POLLIN, 0},
                                    {start.hangup_fd, POLLRDHUP, 0}};
            int budget = child::WaitBudgetMs();
            struct timespec ts = {budget / 1000, (budget % 1000) * 1000000L};
            int ready = ppoll(fds, 3, &ts, DoorWaitMask());
            if (ready > 0 && fds[1].revents) ClockPumpControl();
            if (ready > 0 && child::HungUp(fds[2].revents)) LineMarkHungUp();
            if (ready > 0 && fds[0].revents) {
                result = child::Reap(pid);
                break;
            }
        }
        close(exit_fd);
    }
    child::ReclaimForeground(start.in_fd);
    return result;
}
