// The caller's terminal running a file-transfer program on the line: the program's bytes
// go to the door and the door's to the program, telnet-framed on a telnet link.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "tests/harness/session.h"

namespace harness {

namespace {

// In the child: change into `directory`, make the socket end its stdin and stdout, and run argv[0]
// through PATH; a failed chdir or exec ends the child with 127. The parent gets the pid, or -1
// when fork fails.
pid_t start_program(const std::vector<std::string>& argv, const std::string& directory, int end) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    if (chdir(directory.c_str()) != 0) _exit(127);
    // The copies made by dup2 do not keep close-on-exec, so of the pair only descriptors 0 and 1
    // reach the program.
    dup2(end, 0);
    dup2(end, 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

// Shell-style: a program killed by signal 9 gives 137.
int exit_code(int status) {
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

}  // namespace

int Session::exchange(const std::vector<std::string>& argv, const std::string& directory,
                      std::string_view after, Timeout timeout) {
    int pair[2];
    if (argv.empty() || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return -1;
    pid_t pid = start_program(argv, directory, pair[1]);
    close(pair[1]);
    int program = pair[0];
    // A pidfd turns readable when the child ends, so one poll waits on the line, the program's
    // output and its exit together.
    int exit_fd = pid > 0 ? static_cast<int>(syscall(SYS_pidfd_open, pid, 0)) : -1;
    if (exit_fd < 0) {
        // The child is killed and reaped here so a failed pidfd leaves no zombie behind.
        if (pid > 0) kill(pid, SIGKILL), waitpid(pid, nullptr, 0);
        close(program);
        return -1;
    }
    // Bytes of raw_ after the last `after` were already sent for the program: with raw_ "abcXYZde"
    // and after "XYZ", "de" goes to the program and raw_ is cut to "abcXYZ". An empty or absent
    // `after` forwards nothing.
    size_t mark = after.empty() ? std::string::npos : raw_.rfind(after);
    if (mark != std::string::npos) {
        send_all(program, std::string_view(raw_).substr(mark + after.size()), true);
        raw_.resize(mark + after.size());  // those bytes were the program's, not the screen's
    }
    fcntl(program, F_SETFL, fcntl(program, F_GETFL) | O_NONBLOCK);
    // Socket-like links are read with recv and MSG_DONTWAIT; others with plain read.
    bool socket = options_.link == Link::Socket || options_.link == Link::Telnet;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = -1;
    bool output_open = true;  // until the program's side of the line closes
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        // On the deadline the program is killed and reaped, and status stays -1.
        if (left <= 0) {
            ADD_FAILURE() << argv[0] << " did not end in time\n" << describe();
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            break;
        }
        struct pollfd fds[3] = {
            {line_fd_, POLLIN, 0}, {output_open ? program : -1, POLLIN, 0}, {exit_fd, POLLIN, 0}};
        // A timeout or an interrupted poll just loops back to check the deadline.
        if (poll(fds, 3, static_cast<int>(left)) <= 0) continue;
        char buffer[4096];
        if (fds[0].revents) {
            ssize_t n = socket ? recv(line_fd_, buffer, sizeof buffer, MSG_DONTWAIT)
                               : read(line_fd_, buffer, sizeof buffer);
            if (n > 0) {
                std::string_view chunk(buffer, static_cast<size_t>(n));
                wire_.append(chunk);
                std::string data, replies;
                if (options_.link == Link::Telnet)
                    telnet_.receive(chunk, data, replies);
                else
                    data.assign(chunk);
                // On a telnet link the client's answers to the door's negotiation go back on the
                // line; only the plain data reaches the program.
                if (!replies.empty()) answer_line(replies);
                send_all(program, data, true);
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                // On end of line or a hard error the line is closed and set to -1, so later rounds
                // poll only the program.
                close(line_fd_);
                line_fd_ = -1;
            }
        }
        if (fds[1].revents) {
            ssize_t n = read(program, buffer, sizeof buffer);
            if (n > 0) {
                std::string_view data(buffer, static_cast<size_t>(n));
                answer_line(options_.link == Link::Telnet ? TelnetClient::frame(data)
                                                          : std::string(data));
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                output_open = false;
            }
        }
        // The exit is taken only when the program's output is closed or had nothing waiting this
        // round, so the last bytes it wrote before ending still reach the door.
        if (fds[2].revents && (!output_open || !(fds[1].revents & POLLIN))) {
            int raw_status = 0;
            waitpid(pid, &raw_status, 0);
            status = exit_code(raw_status);
            break;
        }
    }
    close(exit_fd);
    close(program);
    return status;
}

}  // namespace harness
