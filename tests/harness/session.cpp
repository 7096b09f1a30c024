/*
 * Runs the door as a child process with its line, console and clock wired to the test, and drives
 * it through emulated screens. The constructor calls start(), which makes the clock FIFO and
 * output file, opens the connections for the chosen Link, adds the matching switches and forks;
 * exec_child places the connections on descriptors 0-3 in a new session. pump() polls the caller's
 * line, the console pty and a process descriptor, feeds what arrives into caller_screen_ or
 * console_screen_, and sends the screens' replies back. Every wait runs pump() until its condition
 * holds, the deadline passes, or the program has ended and both connections have closed. The
 * destructor kills the whole process group and prints describe() when the test has failed.
 */
#include "tests/harness/session.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

// The test process's own environment, copied and filtered for the child.
extern char** environ;

namespace harness {

namespace {

using Clock = std::chrono::steady_clock;

// The terminal queries of the door's start-up, and the longest wait for their answers.
constexpr std::string_view kRipQuery = "\x1b[!\b \b\b \b\b \b";
// Both queries are followed by backspace, space, backspace groups, which erase whatever a terminal
// that ignores the query prints.
constexpr std::string_view kAnsiQuery = "\x1b[6n\b \b\b \b\b \b\b \b";
// An unanswered query is passed by moving the program's clock this many seconds, so no real time
// is spent waiting.
constexpr int kLongestQueryWaitSeconds = 6;

// After the program ends, its last output is read until the line closes, but no longer
// than this when something it started still holds the line open.
constexpr Timeout kDrainAfterExit{2000};

// Atomic, so that a program driving sessions from several threads names each one apart.
int session_number() {
    // Each session's FIFO and output file get a distinct number within this process.
    static std::atomic<int> next = 0;
    return ++next;
}

void close_fd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

void set_nonblocking(int fd) {
    // Reads and writes on these descriptors then return EAGAIN instead of blocking, which the read
    // and send loops rely on.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// A pseudo-terminal of 80 x 25: the master (non-blocking) and the slave's path.
bool open_pty(int& master, std::string& slave_path) {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0) return false;
    char name[128];
    if (grantpt(master) != 0 || unlockpt(master) != 0 ||
        ptsname_r(master, name, sizeof name) != 0) {
        close_fd(master);
        return false;
    }
    // The size matches the 80 x 25 screens the output is fed into.
    struct winsize size = {};
    size.ws_row = 25;
    size.ws_col = 80;
    ioctl(master, TIOCSWINSZ, &size);
    set_nonblocking(master);
    slave_path = name;
    return true;
}

int open_slave(const std::string& path) {
    // O_NOCTTY keeps the test process from taking the terminal as its controlling terminal; the
    // child takes it on purpose with TIOCSCTTY.
    return open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
}

int remaining_ms(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // Clamped at 0, so a passed deadline gives a zero poll timeout rather than a negative, endless
    // one.
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

std::string describe_status(int status) {
    if (WIFEXITED(status)) return "exited with code " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return std::string("was killed by ") + strsignal(WTERMSIG(status));
    return "stopped";
}

}  // namespace

// For example "\x1b[0m\r\n" becomes "\e[0m\r\n" written out with real backslashes, and byte 0xC4
// becomes "\xC4".
std::string escape_bytes(std::string_view bytes) {
    std::string out;
    char hex[8];
    for (unsigned char c : bytes) {
        if (c == 27) {
            out += "\\e";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c < 32 || c >= 127) {
            snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

Session::Session(const GameDir& dir, Options options)
    : options_(std::move(options)), telnet_(options_.telnet_answers) {
    // A local session has no caller line, so the console is the only way to reach the program.
    if (options_.link == Link::Local) options_.console = true;
    if (options_.utf8) caller_screen_.set_encoding(Encoding::Utf8);
    // The window size is passed on for the telnet client to report when the program asks for it.
    telnet_.set_window(options_.window_columns, options_.window_rows);
    if (options_.link == Link::Stdio && options_.console) {
        ADD_FAILURE() << "a caller on stdio leaves no stdin and stdout for a console";
        options_.console = false;
    }
    if (options_.program.empty()) {
        ADD_FAILURE() << "no program to run";
        return;
    }
    start(dir);
}

Session::~Session() {
    // The program is killed before the failure report is built, so describe() shows its final
    // status.
    kill_all();
    if (testing::Test::HasFailure()) {
        fprintf(stderr, "--- %s (pid %d) ---\n%s", options_.program.c_str(), static_cast<int>(pid_),
                describe().c_str());
    }
    close_fd(line_fd_);
    close_fd(tty_slave_fd_);
    close_fd(console_fd_);
    close_fd(clock_fd_);
    close_fd(pid_fd_);
}

void Session::add_link_switches() {
    std::vector<std::string>& args = options_.args;
    // With link_switches off, args are passed exactly as given.
    if (!options_.link_switches) return;
    switch (options_.link) {
        case Link::Socket:
            // Descriptor 3 is where exec_child places the child's end of the socket pair.
            args.push_back("--socket=3");
            break;
        case Link::Telnet:
            args.push_back("--socket=3");
            args.push_back("--telnet");
            break;
        case Link::Tty:
            args.push_back("--tty");
            args.push_back("--device=" + tty_path_);
            break;
        case Link::Stdio:
        case Link::Local:
            break;
    }
    // A local session runs on the console without this switch.
    if (options_.console && options_.link != Link::Local) args.push_back("--console");
}

std::vector<std::string> Session::child_environment() const {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string_view entry(*e);
        // Inherited settings that would change the program's behaviour are dropped, so each test
        // starts from the same environment.
        if (entry.starts_with("FELLGARD_") || entry.starts_with("TERM=") ||
            entry.starts_with("LINES=") || entry.starts_with("COLUMNS=") ||
            entry.starts_with("LC_ALL=")) {
            continue;
        }
        env.emplace_back(entry);
    }
    std::vector<std::pair<std::string, std::string>> ours = {
        {"FELLGARD_DELAY_SCALE", "0"},
        {"FELLGARD_CLOCK_FIFO", clock_path_},
        {"TERM", options_.console ? "xterm-256color" : "dumb"},
    };
    if (options_.console) ours.emplace_back("LC_ALL", "C.UTF-8");
    if (options_.seed) ours.emplace_back("FELLGARD_SEED", std::to_string(*options_.seed));
    if (!options_.gypsy) ours.emplace_back("FELLGARD_NO_GYPSY", "1");
    for (const auto& set : options_.env) ours.push_back(set);
    // Later entries replace earlier ones of the same name, so options_.env wins: {"TERM","vt100"}
    // erases the TERM=dumb set above and appends TERM=vt100.
    for (const auto& [name, value] : ours) {
        std::string prefix = name + "=";
        std::erase_if(env, [&](const std::string& e) { return e.starts_with(prefix); });
        env.push_back(prefix + value);
    }
    return env;
}

void Session::start(const GameDir& dir) {
    int n = session_number();
    clock_path_ = dir.file(".clock-" + std::to_string(n));
    output_path_ = dir.file(".output-" + std::to_string(n));
    // mkfifo fails when the path already exists, so a FIFO left from an earlier run fails the test
    // here.
    if (mkfifo(clock_path_.c_str(), 0600) != 0) {
        ADD_FAILURE() << "cannot make the clock pipe " << clock_path_ << ": " << strerror(errno);
        return;
    }
    // Held open for reading and writing, so a write never waits for the program to open
    // its end, and the program never sees the pipe as ended.
    clock_fd_ = open(clock_path_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    // The child's ends of its connections; they are closed in the parent after the fork.
    ChildEnds ends;
    ends.err =
        open(output_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    if (clock_fd_ < 0 || ends.err < 0 || !open_connections(ends)) {
        ADD_FAILURE() << "cannot set up the program's connections: " << strerror(errno);
    } else {
        add_link_switches();
        spawn(dir, ends);
    }
    // The child has its own copies now.
    for (int fd : std::set<int>{ends.in, ends.out, ends.err, ends.line}) {
        if (fd >= 0) close(fd);
    }
}

// The caller's line, the console, and the program's stdin and stdout.
bool Session::open_connections(ChildEnds& ends) {
    std::string path;
    switch (options_.link) {
        case Link::Stdio:
            // The caller's line is the program's own stdin and stdout.
            if (!open_pty(line_fd_, path) || (ends.in = open_slave(path)) < 0) return false;
            ends.out = ends.in;
            break;
        case Link::Tty:
            if (!open_pty(line_fd_, tty_path_)) return false;
            // The program opens the device itself by path; holding the slave open meanwhile keeps
            // reads on the master from failing with EIO before it does.
            if ((tty_slave_fd_ = open_slave(tty_path_)) < 0) return false;
            break;
        case Link::Socket:
        case Link::Telnet: {
            int pair[2];
            if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return false;
            line_fd_ = pair[0];
            // The child's end is placed on descriptor 3; the test's end is non-blocking like the
            // pty masters.
            ends.line = pair[1];
            set_nonblocking(line_fd_);
            break;
        }
        case Link::Local:
            break;
    }
    if (options_.console) {
        // The console pty becomes stdin and stdout; the Stdio case never reaches here, since the
        // constructor turns the console off for it.
        if (!open_pty(console_fd_, path) || (ends.in = open_slave(path)) < 0) return false;
        ends.out = ends.in;
    }
    if (ends.in < 0) {
        // With neither a line on stdin nor a console, stdin reads from /dev/null and stdout goes
        // to the output file with stderr.
        ends.in = open("/dev/null", O_RDONLY | O_CLOEXEC);
        ends.out = ends.err;
    }
    return ends.in >= 0;
}

namespace {

// In the child: its own session, the connections on 0-3, nothing else inherited.
[[noreturn]] void exec_child(const char* dir, char** argv, char** envp, int in, int out, int err,
                             int line, int report) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGPIPE, SIG_DFL);
    // A new session makes the child a process group leader, so kill(-pid) reaches it and
    // everything it starts; TIOCSCTTY below also needs it.
    setsid();
    // Out of the way of 0-3 first, so that no dup2 overwrites a descriptor still needed.
    in = fcntl(in, F_DUPFD_CLOEXEC, 10);
    out = fcntl(out, F_DUPFD_CLOEXEC, 10);
    err = fcntl(err, F_DUPFD_CLOEXEC, 10);
    if (line >= 0) line = fcntl(line, F_DUPFD_CLOEXEC, 10);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (line >= 0) dup2(line, 3);
    if (isatty(0)) ioctl(0, TIOCSCTTY, 0);
    // Every other descriptor is marked close-on-exec, so the program inherits only 0-3, while the
    // report pipe stays open in case exec fails.
    close_range(line >= 0 ? 4 : 3, ~0U, CLOSE_RANGE_CLOEXEC);
    int failure = 0;
    if (chdir(dir) != 0) failure = errno;
    if (failure == 0) {
        execve(argv[0], argv, envp);
        failure = errno;
    }
    // errno is sent to the parent so the failure is reported by name; a failed write ends the
    // child the same way.
    if (write(report, &failure, sizeof failure) < 0) _exit(127);
    _exit(127);
}

}  // namespace

void Session::spawn(const GameDir& dir, const ChildEnds& ends) {
    std::vector<std::string> env = child_environment();
    // argv points into options_.args and env, which must stay unchanged until the fork.
    std::vector<char*> argv{options_.program.data()};
    for (std::string& a : options_.args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // The child reports a failed exec on this pipe; a successful exec closes it.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "cannot make a pipe: " << strerror(errno);
        return;
    }
    pid_ = fork();
    if (pid_ == 0) {
        exec_child(dir.path().c_str(), argv.data(), envp.data(), ends.in, ends.out, ends.err,
                   ends.line, report[1]);
    }
    close(report[1]);
    int failure = 0;
    ssize_t got = 0;
    if (pid_ < 0) {
        ADD_FAILURE() << "cannot start " << options_.program << ": " << strerror(errno);
    } else {
        do {
            // read returns 0 when exec succeeded, since the close-on-exec write end vanishes, or
            // the size of an int carrying the child's errno when it failed.
            got = read(report[0], &failure, sizeof failure);
        } while (got < 0 && errno == EINTR);
    }
    close(report[0]);
    if (got == sizeof failure) {
        ADD_FAILURE() << "cannot run " << options_.program << ": " << strerror(failure);
    }
    // A descriptor that becomes readable when the program ends, to wait on in poll().
    if (pid_ > 0) pid_fd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
}

std::string Session::output() const {
    // The program's stderr, and its stdout too when it has neither a line on stdin nor a console.
    std::ifstream in(output_path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Session::pump(int timeout_ms) {
    struct pollfd fds[3];
    int count = 0, line = -1, console = -1, child = -1;
    // Each present descriptor takes the next slot, and line, console and child remember their
    // slots for the revents checks.
    if (line_fd_ >= 0) line = count, fds[count++] = {line_fd_, POLLIN, 0};
    if (console_fd_ >= 0) console = count, fds[count++] = {console_fd_, POLLIN, 0};
    if (pid_fd_ >= 0 && !exited_) child = count, fds[count++] = {pid_fd_, POLLIN, 0};
    // Without a process descriptor (an old kernel) the end is looked for every 50 ms.
    bool look_for_end = pid_fd_ < 0 && pid_ > 0 && !exited_;
    // With no descriptor that signals the end, pump() waits at most 50 ms so the next call can
    // look for it again.
    if (look_for_end && (timeout_ms < 0 || timeout_ms > 50)) timeout_ms = 50;
    if (look_for_end) reap(false);
    if (count == 0 && !look_for_end) return;
    // A timeout or a failed poll returns without reading anything.
    if (poll(fds, count, timeout_ms) <= 0) return;
    if (line >= 0 && fds[line].revents) read_line();
    if (console >= 0 && fds[console].revents) read_console();
    if (child >= 0 && fds[child].revents) {
        // Whatever the program left running goes with it; its pid cannot be reused
        // before it is reaped, so the group is still its own.
        kill(-pid_, SIGKILL);
        reap(false);
        // The serial device is ours alone now; letting it go lets its last output drain
        // and its end show.
        if (exited_) close_fd(tty_slave_fd_);
    }
}

void Session::read_line() {
    char buffer[4096];
    for (;;) {
        // Ptys are read with read(); sockets use recv().
        ssize_t n = options_.link == Link::Stdio || options_.link == Link::Tty
                        ? read(line_fd_, buffer, sizeof buffer)
                        : recv(line_fd_, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        // EAGAIN means all available bytes have been taken.
        if (n < 0 && errno == EAGAIN) return;
        if (n <= 0) {  // end of file, or EIO once no one holds the terminal's other side
            close_fd(line_fd_);
            return;
        }
        std::string_view chunk(buffer, static_cast<size_t>(n));
        // wire_ keeps the bytes as they arrived, telnet commands included, while raw_ gets only
        // the data after telnet decoding.
        wire_.append(chunk);
        std::string data, replies;
        if (options_.link == Link::Telnet) {
            telnet_.receive(chunk, data, replies);
        } else {
            data.assign(chunk);
        }
        size_t before = raw_.size();
        raw_ += data;
        caller_screen_.feed(data);
        // before marks where this chunk's data starts in raw_, so only queries that end within it
        // are counted.
        if (options_.skip_unanswered_queries) skip_query_waits(before);
        std::string answers = caller_screen_.take_replies();
        // With ansi off the terminal's answers are dropped, as from a terminal that ignores the
        // cursor query.
        if (options_.ansi && !answers.empty()) {
            // Over telnet the answers are framed before sending.
            replies += options_.link == Link::Telnet ? TelnetClient::frame(answers) : answers;
        }
        if (!replies.empty()) answer_line(replies);
    }
}

void Session::skip_query_waits(size_t from) {
    auto count_new = [&](std::string_view query) {
        int found = 0;
        // Starting query.size() - 1 bytes before from also finds a query split across two reads;
        // for a 4-byte query and from = 10 the search starts at 7.
        size_t at = from >= query.size() ? from - query.size() + 1 : 0;
        while ((at = raw_.find(query, at)) != std::string::npos) {
            if (at + query.size() > from) ++found;
            at += query.size();
        }
        return found;
    };
    // The RIP query is never answered by the screen, so it always counts; the ANSI query counts
    // only when answers are off.
    int unanswered = count_new(kRipQuery) + (options_.ansi ? 0 : count_new(kAnsiQuery));
    for (int i = 0; i < unanswered; ++i) advance_clock(kLongestQueryWaitSeconds);
}

void Session::read_console() {
    char buffer[4096];
    for (;;) {
        ssize_t n = read(console_fd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return;
        if (n <= 0) {
            close_fd(console_fd_);
            return;
        }
        console_screen_.feed(std::string_view(buffer, static_cast<size_t>(n)));
        std::string answers = console_screen_.take_replies();
        // Answers to the program's queries on the console go straight back to it.
        if (!answers.empty() && console_fd_ >= 0) send_all(console_fd_, answers, false);
    }
}

void Session::reap(bool block) {
    if (pid_ <= 0 || exited_) return;
    int status;
    pid_t got;
    do {
        // Non-blocking unless block is set; retried when a signal interrupts it.
        got = waitpid(pid_, &status, block ? 0 : WNOHANG);
    } while (got < 0 && errno == EINTR);
    if (got != pid_) return;
    exited_ = true;
    status_ = status;
    // Once reaped, the process descriptor is closed and pump() stops polling it.
    close_fd(pid_fd_);
}

bool Session::send_all(int fd, std::string_view bytes, bool socket) {
    auto deadline = Clock::now() + kWait;
    while (!bytes.empty()) {
        // MSG_NOSIGNAL makes a send to a closed socket return an error instead of raising SIGPIPE.
        ssize_t n = socket ? send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL)
                           : write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // A full buffer is waited on with poll until the kWait deadline; a zero-byte write, a hard
        // error or a passed deadline gives false.
        if (n < 0 && errno == EAGAIN && remaining_ms(deadline) > 0) {
            struct pollfd p = {fd, POLLOUT, 0};
            poll(&p, 1, remaining_ms(deadline));
            continue;
        }
        return false;
    }
    return true;
}

void Session::send_line(std::string_view wire) {
    bool socket = options_.link == Link::Socket || options_.link == Link::Telnet;
    // Failing to send is a test failure, unlike answer_line, which drops the bytes silently.
    if (line_fd_ < 0 || !send_all(line_fd_, wire, socket)) {
        ADD_FAILURE() << "cannot send \"" << escape_bytes(wire) << "\" to the program: "
                      << (line_fd_ < 0 ? "the caller's line is closed" : strerror(errno));
    }
}

void Session::answer_line(std::string_view wire) {
    // A terminal's answer to a program that has just gone is lost, as on a real line.
    bool socket = options_.link == Link::Socket || options_.link == Link::Telnet;
    if (line_fd_ >= 0) send_all(line_fd_, wire, socket);
}

void Session::send_console(std::string_view bytes) {
    if (console_fd_ < 0 || !send_all(console_fd_, bytes, false)) {
        ADD_FAILURE() << "cannot send \"" << escape_bytes(bytes) << "\" to the console: "
                      << (console_fd_ < 0 ? "there is no console open" : strerror(errno));
    }
}

void Session::type(std::string_view keys) {
    Enter enter = options_.enter;
    // Telnet's end of line is CR NUL; other links send a bare CR unless the options say otherwise.
    if (enter == Enter::Auto) enter = options_.link == Link::Telnet ? Enter::CrNul : Enter::Cr;
    std::string bytes;
    for (char c : keys) {
        bytes += c;
        if (c != '\r') continue;
        if (enter == Enter::CrNul) bytes += '\0';
        // Only '\r' is widened, so "yes\r" with CrLf becomes "yes\r\n" and a '\n' typed alone is
        // sent as it is.
        if (enter == Enter::CrLf) bytes += '\n';
    }
    send_line(options_.link == Link::Telnet ? TelnetClient::frame(bytes) : bytes);
}

void Session::send_raw(std::string_view bytes) {
    // No Enter translation and no telnet framing, so the bytes reach the program exactly as given.
    send_line(bytes);
}

void Session::console_type(std::string_view keys) {
    send_console(keys);
}

void Session::console_key(Key key) {
    // The key's sequence appears in the console screen's replies and is sent from there.
    console_screen_.press(key);
    send_console(console_screen_.take_replies());
}

testing::AssertionResult Session::wait_until(const std::function<bool()>& done,
                                             std::string_view what, Timeout timeout) {
    auto deadline = Clock::now() + timeout;
    for (;;) {
        // The condition is checked before the end, so a screen already complete passes even after
        // the program has exited.
        if (done()) return testing::AssertionSuccess();
        if (pid_ <= 0) return testing::AssertionFailure() << "the program did not start";
        // Once the program has ended and both connections are closed, no more output can come and
        // waiting longer is pointless.
        if (exited_ && line_fd_ < 0 && console_fd_ < 0) {
            return testing::AssertionFailure()
                   << "the program " << describe_status(status_) << " before " << what;
        }
        int left = remaining_ms(deadline);
        if (left == 0) {
            return testing::AssertionFailure()
                   << "no " << what << " within " << timeout.count() << " ms";
        }
        pump(left);
    }
}

testing::AssertionResult Session::wait_for(std::string_view text, Timeout timeout) {
    // The text is code page 437, turned into UTF-8 only for the failure message.
    return wait_until([&] { return caller_screen_.contains(text); },
                      "\"" + cp437_to_utf8(text) + "\" on the caller's screen", timeout);
}

testing::AssertionResult Session::wait_for_console(std::string_view text, Timeout timeout) {
    return wait_until([&] { return console_screen_.contains(text); },
                      "\"" + cp437_to_utf8(text) + "\" on the console", timeout);
}

testing::AssertionResult Session::wait_for_raw(std::string_view bytes, Timeout timeout) {
    return wait_until([&] { return raw_.find(bytes) != std::string::npos; },
                      "\"" + escape_bytes(bytes) + "\" on the line", timeout);
}

void Session::hangup() {
    // Closing the line lets the program see the caller hang up; the tty slave is closed too, so it
    // stops holding the device open.
    close_fd(line_fd_);
    close_fd(tty_slave_fd_);
}

void Session::send_signal(int sig) {
    // Sent only to the program itself, not to its process group, and only while it has not been
    // reaped.
    if (pid_ > 0 && !exited_) kill(pid_, sig);
}

void Session::advance_clock(int seconds) {
    // The FIFO line is a plus sign, the number of seconds and a newline, e.g. "+6\n".
    std::string line = "+" + std::to_string(seconds) + "\n";
    // The FIFO is non-blocking, so a write to a full pipe fails here instead of waiting.
    if (clock_fd_ < 0 || write(clock_fd_, line.data(), line.size()) != ssize_t(line.size())) {
        ADD_FAILURE() << "cannot move the program's clock: " << strerror(errno);
    }
}

int Session::wait_exit(Timeout timeout) {
    if (pid_ <= 0) return -1;
    testing::AssertionResult ended = wait_until([&] { return exited_; }, "exit", timeout);
    if (!ended) {
        ADD_FAILURE() << ended.message() << "; killing it";
        kill_all();
        return -1;
    }
    // Read the last output, so that raw() and the screens are complete.
    auto deadline = Clock::now() + kDrainAfterExit;
    // Reads until both connections close or kDrainAfterExit passes, for when something the program
    // started still holds the line.
    while ((line_fd_ >= 0 || console_fd_ >= 0) && remaining_ms(deadline) > 0) {
        pump(remaining_ms(deadline));
    }
    // A death by signal is reported as a shell reports it: SIGKILL (9) gives 137.
    if (WIFSIGNALED(status_)) return 128 + WTERMSIG(status_);
    return WEXITSTATUS(status_);
}

void Session::kill_all() {
    if (pid_ <= 0) return;
    if (!exited_) {
        // The whole process group: the program and whatever it started.
        kill(-pid_, SIGKILL);
        kill(pid_, SIGKILL);
        // Blocks until the program is reaped, so status_ is set and no zombie remains.
        reap(true);
    }
}

std::string Session::describe() const {
    std::string out;
    if (options_.link != Link::Local) out += "caller's screen:\n" + caller_screen_.dump();
    if (options_.console) out += "console:\n" + console_screen_.dump();
    constexpr size_t kTail = 1500;
    std::string_view tail(raw_);
    // Only the last 1500 bytes of the line go into the report.
    if (tail.size() > kTail) tail = tail.substr(tail.size() - kTail);
    if (options_.link != Link::Local) {
        out += "last bytes on the line: \"" + escape_bytes(tail) + "\"\n";
    }
    out += "program output: \"" + escape_bytes(output()) + "\"\n";
    // The final status when reaped, otherwise "still running".
    out += exited_ ? "the program " + describe_status(status_) + "\n" : "still running\n";
    return out;
}

}  // namespace harness
