/*
 * Starts the listener under /bin/sh with its standard error piped back, reads the port it logs,
 * and connects telnet callers to it that see the door's output as plain text. ListenerProcess's
 * constructor blocks until the first log line ends or a read gets nothing, so port() is settled
 * when it returns. Both wait methods match text only after the end of their previous match, kept
 * in seen_. Every read waits at most kPatienceMs, so a silent peer ends a wait with a failure
 * rather than a hang.
 */
#include "tests/harness/listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace harness {

namespace {

// The limit applies to each poll, not to a whole wait: a wait fails only after this long with no
// new bytes.
constexpr int kPatienceMs = 20000;

// Reads once from `fd` into `into`; false when nothing came in time or the other end closed.
bool ReadSome(int fd, std::string& into) {
    struct pollfd p = {fd, POLLIN, 0};
    char buffer[4096];
    // n stays 0 when poll times out, so a timeout, end of file and a read error all give false
    // alike.
    ssize_t n = poll(&p, 1, kPatienceMs) > 0 ? read(fd, buffer, sizeof buffer) : 0;
    if (n <= 0) return false;
    into.append(buffer, static_cast<size_t>(n));
    return true;
}

}  // namespace

ListenerProcess::ListenerProcess(const std::string& command) {
    int log[2];
    if (pipe(log) != 0) return;
    pid_ = fork();
    // In the child both pipe ends are closed after dup2, so only descriptor 2 holds the write
    // side; exit code 127 marks a failed exec.
    if (pid_ == 0) {
        dup2(log[1], STDERR_FILENO);
        close(log[0]);
        close(log[1]);
        setenv("FELLGARD_DELAY_SCALE", "0", 1);
        setenv("FELLGARD_NO_GYPSY", "1", 1);
        execl("/bin/sh", "sh", "-c", command.c_str(), nullptr);
        _exit(127);
    }
    // The parent drops its write end, so its read side sees end of file once the listener and
    // whatever it started have closed theirs.
    close(log[1]);
    log_fd_ = log[0];
    if (pid_ < 0) return;
    // Reads until the log holds a period followed by a newline, or until a read gets nothing.
    while (log_.find(".\n") == std::string::npos && ReadSome(log_fd_, log_)) {
    }
    const size_t at = log_.find("127.0.0.1:");
    if (at != std::string::npos) port_ = atoi(log_.c_str() + at + 10);
}

ListenerProcess::~ListenerProcess() {
    if (pid_ > 0) {
        // SIGKILL rather than SIGTERM, then waitpid so no zombie remains; after stop() pid_ is -1
        // and this is skipped.
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (log_fd_ >= 0) close(log_fd_);
}

testing::AssertionResult ListenerProcess::wait_for_log(const std::string& text) {
    for (;;) {
        // Searching from seen_ means two waits for the same text need two occurrences of it in the
        // log.
        if (size_t at = log_.find(text, seen_); at != std::string::npos) {
            seen_ = at + text.size();
            return testing::AssertionSuccess();
        }
        if (!ReadSome(log_fd_, log_))
            return testing::AssertionFailure() << "the listener never logged \"" << text << "\":\n"
                                               << log_;
    }
}

int ListenerProcess::stop() {
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    int status = 0;
    pid_t ended = waitpid(pid_, &status, 0);
    pid_ = -1;
    // Drains what the listener wrote before it ended, so log() is complete; the loop ends at end
    // of file or after a silent poll.
    while (ReadSome(log_fd_, log_)) {
    }
    // A listener ended by a signal, or a failed waitpid, gives -1.
    return ended > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TelnetCaller::TelnetCaller(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // On a failed connect fd_ is -1, and every later wait_for fails at once with the text read so
    // far.
    if (fd_ >= 0 && connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd_);
        fd_ = -1;
    }
}

TelnetCaller::~TelnetCaller() {
    hangup();
}

testing::AssertionResult TelnetCaller::wait_for(const std::string& text) {
    for (;;) {
        if (size_t at = text_.find(text, seen_); at != std::string::npos) {
            seen_ = at + text.size();
            return testing::AssertionSuccess();
        }
        std::string got;
        if (fd_ < 0 || !ReadSome(fd_, got))
            return testing::AssertionFailure() << "no \"" << text << "\" in:\n" << text_;
        // The reply reports the cursor at row 1, column 2, and is sent before the chunk's text is
        // stripped.
        if (got.find("\x1b[6n") != std::string::npos) type("\x1b[1;2R");
        pending_ += got;
        strip();
    }
}

void TelnetCaller::type(const std::string& keys) {
    // A short or failed write is reported as a test failure and not retried.
    EXPECT_EQ(write(fd_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
}

void TelnetCaller::hangup() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

// Moves what has come whole from pending_ to text_, leaving out escape sequences and
// telnet commands; a sequence cut by the read waits for its end.
void TelnetCaller::strip() {
    size_t i = 0;
    while (i < pending_.size()) {
        unsigned char c = static_cast<unsigned char>(pending_[i]);
        size_t end = i + 1;
        // ESC, an optional '[', then any bytes until a final byte in '@'..'~'; while that final
        // byte has not arrived the loop stops and the sequence stays pending.
        if (c == 0x1b) {
            if (end < pending_.size() && pending_[end] == '[') end++;
            while (end < pending_.size() && (pending_[end] < '@' || pending_[end] > '~')) end++;
            // end points at the final byte here; the post-increment moves past it, and when it
            // lies past the buffer the cut sequence is kept.
            if (end++ >= pending_.size()) break;
        } else if (c == 0xff) {
            if (end >= pending_.size()) break;
            unsigned char command = static_cast<unsigned char>(pending_[end++]);
            if (command >= 0xfb && command <= 0xfe && end++ >= pending_.size()) break;
        } else if (c != 0) {
            text_ += static_cast<char>(c);
        }
        i = end;
    }
    // For pending_ "A\x1b[1;3" only 'A' reaches text_, and erase(0, 1) leaves "\x1b[1;3" to be
    // finished by the next read.
    pending_.erase(0, i);
}

}  // namespace harness
