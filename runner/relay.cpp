// A program whose bytes the door carries: on the door's own telnet line, where the telnet
// layer doubles and undoubles IAC, and for a file transfer on any line. The program gets a
// pseudo-terminal when it wants a terminal, else one end of a socket pair.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "door/caller.h"
#include "door/line.h"
#include "door/signals.h"
#include "platform/clock.h"
#include "runner/child.h"

namespace {

// A pseudo-terminal in raw mode, eight bits clean, of the caller's window size. The door
// keeps the program's end open as well, so the door's end reports the program's output
// until the program ends rather than before it has opened its end.
struct Pty {
    int master = -1;
    int slave = -1;
    std::string slave_name;

    bool Open() {
        master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return false;
        const char* name = ptsname(master);
        if (!name) return false;
        slave_name = name;
        slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slave < 0) return false;
        struct termios t;
        if (tcgetattr(slave, &t) == 0) {
            cfmakeraw(&t);
            tcsetattr(slave, TCSANOW, &t);
        }
        struct winsize size = {};
        size.ws_col = static_cast<unsigned short>(TDScreenWidth > 0 ? TDScreenWidth : 80);
        size.ws_row = static_cast<unsigned short>(TDScreenHeight > 0 ? TDScreenHeight : 24);
        ioctl(master, TIOCSWINSZ, &size);
        return true;
    }

    // A plain byte stream in place of the terminal: the program's end is `slave`.
    bool OpenStream() {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
        master = ends[0];
        slave = ends[1];
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
        return true;
    }

    ~Pty() {
        if (slave >= 0) close(slave);
        if (master >= 0) close(master);
    }
};

// Sends what the program wrote to the caller. False when the program's end is closed
// and nothing more can come.
bool CopyOutput(int master) {
    uint8_t buffer[4096];
    for (;;) {
        ssize_t n = read(master, buffer, sizeof buffer);
        if (n > 0) {
            LineRelaySend(buffer, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

// Writes what the caller sent to the program, as much as it takes now.
void CopyInput(int master, std::string& pending) {
    while (!pending.empty()) {
        ssize_t n = write(master, pending.data(), pending.size());
        if (n > 0) {
            pending.erase(0, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return;  // full for now (or gone: the program's end shows it)
    }
}

}  // namespace

int RunRelayed(const ChildStart& given, bool terminal) {
    Pty pty;
    if (!(terminal ? pty.Open() : pty.OpenStream())) return -1;
    ChildStart start = given;
    start.in_fd = start.out_fd = pty.slave;
    pid_t pid = child::Spawn(start, terminal ? pty.slave_name.c_str() : nullptr);
    if (pid < 0) return -1;
    int exit_fd = child::WatchExit(pid);
    if (exit_fd < 0) {
        child::Stop(pid, -1);
        return -1;
    }
    LineBackend* line = LineCurrent();
    int line_fd = line ? line->fd() : -1;
    std::string to_program;  // the caller's bytes the program has not taken yet
    int result = -1;
    for (;;) {
        if (child::MustStop()) {
            child::Stop(pid, exit_fd);
            break;
        }
        struct pollfd fds[4] = {
            {exit_fd, POLLIN, 0},
            {pty.master, static_cast<short>(POLLIN | (to_program.empty() ? 0 : POLLOUT)), 0},
            // The caller's next bytes wait until the program took the last ones; his
            // hanging up is seen meanwhile.
            {line_fd, static_cast<short>(to_program.empty() ? POLLIN : POLLRDHUP), 0},
            {ClockControlFd(), POLLIN, 0},
        };
        int budget = child::WaitBudgetMs();
        struct timespec ts = {budget / 1000, (budget % 1000) * 1000000L};
        int ready = ppoll(fds, 4, &ts, DoorWaitMask());
        if (ready <= 0) continue;
        if (fds[3].revents) ClockPumpControl();
        if (fds[2].revents & POLLIN) LineRelayReceive(to_program);
        if (child::HungUp(fds[2].revents) && !(fds[2].revents & POLLIN)) LineMarkHungUp();
        if (fds[1].revents & POLLOUT) CopyInput(pty.master, to_program);
        if (fds[1].revents & POLLIN) CopyOutput(pty.master);
        if (fds[0].revents) {
            // The program ended: what it wrote last still goes to the caller.
            close(pty.slave);
            pty.slave = -1;
            CopyOutput(pty.master);
            result = child::Reap(pid);
            break;
        }
    }
    close(exit_fd);
    return result;
}
