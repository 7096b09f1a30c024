// The telnet listener: a small front door for boards without a BBS package, or for a
// sysop who wants to call the game directly. Every caller gets the lowest free node and
// a process of his own; the listener only accepts, counts nodes and reaps.
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "door/line.h"

namespace {

constexpr int kMostNodes = 255;
// Callers still on line when the listener is told to stop get this long to save and go.
constexpr int kStopGraceMs = 30 * 1000;
// After running out of descriptors, accepting rests this long instead of spinning.
constexpr int kAcceptRestMs = 1000;

const char kBusyMessage[] = "All nodes are busy. Please call again later.\r\n";
const char kNoStartMessage[] = "The game cannot start right now. Please call again later.\r\n";

volatile sig_atomic_t stop_requested = 0;

void OnStop(int) {
    stop_requested = 1;
}
// Its arrival ends the wait; the loop then reaps.
void OnChild(int) {}

int64_t MonotonicMs() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

struct Endpoint {
    std::string host;
    std::string port;
};

// "[ADDRESS:]PORT"; an IPv6 address is written in brackets ("[::]:2323"). Without an
// address only this machine may call.
bool ParseEndpoint(const char* text, Endpoint& out) {
    std::string s = text ? text : "";
    size_t colon = s.rfind(':');
    out.host = colon == std::string::npos ? "" : s.substr(0, colon);
    out.port = colon == std::string::npos ? s : s.substr(colon + 1);
    if (out.host.size() >= 2 && out.host.front() == '[' && out.host.back() == ']')
        out.host = out.host.substr(1, out.host.size() - 2);
    if (out.host.empty()) out.host = "127.0.0.1";
    if (out.port.empty() || out.port.size() > 5) return false;
    for (char c : out.port)
        if (c < '0' || c > '9') return false;
    return atoi(out.port.c_str()) <= 65535;
}

std::string DescribeAddress(const struct sockaddr* sa) {
    char host[NI_MAXHOST], port[NI_MAXSERV];
    socklen_t len = sa->sa_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
    if (getnameinfo(sa, len, host, sizeof host, port, sizeof port,
                    NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return "?";
    if (sa->sa_family == AF_INET6) return std::string("[") + host + "]:" + port;
    return std::string(host) + ":" + port;
}

// Returns the listening socket, or -1 after saying why on standard error.
int OpenListener(const Endpoint& where) {
    struct addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    struct addrinfo* found = nullptr;
    int rc = getaddrinfo(where.host.c_str(), where.port.c_str(), &hints, &found);
    if (rc != 0) {
        fprintf(stderr, "Cannot listen on %s: %s\n", where.host.c_str(), gai_strerror(rc));
        return -1;
    }
    int fd = -1, saved = 0;
    for (struct addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) continue;
        int on = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (bind(fd, a->ai_addr, a->ai_addrlen) == 0 && listen(fd, 16) == 0) break;
        saved = errno;
        close(fd);
        fd = -1;
    }
    freeaddrinfo(found);
    if (fd < 0)
        fprintf(stderr, "Cannot listen on %s:%s: %s\n", where.host.c_str(), where.port.c_str(),
                strerror(saved));
    return fd;
}

// Says a line to a caller who cannot be served, then lets him go. Whatever his client
// already sent is read first, so that closing does not reset the connection before he
// has read the line; only so much is read, so a caller who keeps sending cannot hold the
// listener here.
void Turnaway(int fd, const char* message) {
    send(fd, message, strlen(message), MSG_NOSIGNAL | MSG_DONTWAIT);
    shutdown(fd, SHUT_WR);
    char junk[512];
    for (int reads = 0; reads < 64 && recv(fd, junk, sizeof junk, MSG_DONTWAIT) > 0; reads++) {
    }
    close(fd);
}

class Listener {
   public:
    Listener(const char* program, const char* config, int max_nodes)
        : program_(program), config_(config), nodes_(max_nodes + 1, 0) {}

    int Run(int listen_fd, const sigset_t& wait_mask) {
        listen_fd_ = listen_fd;
        for (;;) {
            Reap();
            if (stop_requested && !stopping_) BeginStop();
            if (stopping_ && Running() == 0) break;
            if (stopping_ && MonotonicMs() >= stop_deadline_) {
                KillRemaining();
                break;
            }
            Wait(wait_mask);
            if (accept_ready_) AcceptAll();
        }
        if (listen_fd_ >= 0) close(listen_fd_);
        fprintf(stderr, "Listener stopped.\n");
        return 0;
    }

   private:
    void Wait(const sigset_t& wait_mask) {
        struct pollfd p = {listen_fd_, POLLIN, 0};
        bool watch = listen_fd_ >= 0 && MonotonicMs() >= accept_rest_until_;
        int64_t now = MonotonicMs(), timeout = -1;
        if (stopping_) timeout = stop_deadline_ - now;
        if (!watch && listen_fd_ >= 0) {
            int64_t rest = accept_rest_until_ - now;
            timeout = timeout < 0 ? rest : std::min(timeout, rest);
        }
        if (stopping_ || !watch) timeout = std::max<int64_t>(timeout, 0);
        struct timespec ts = {static_cast<time_t>(timeout / 1000),
                              static_cast<long>(timeout % 1000) * 1000000L};
        int ready =
            ppoll(watch ? &p : nullptr, watch ? 1 : 0, timeout < 0 ? nullptr : &ts, &wait_mask);
        accept_ready_ = ready > 0 && (p.revents & POLLIN);
    }

    void AcceptAll() {
        for (;;) {
            struct sockaddr_storage from;
            socklen_t len = sizeof from;
            int fd = accept4(listen_fd_, reinterpret_cast<sockaddr*>(&from), &len, SOCK_CLOEXEC);
            if (fd >= 0) {
                Serve(fd, DescribeAddress(reinterpret_cast<sockaddr*>(&from)));
                continue;
            }
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                fprintf(stderr, "Cannot accept a caller: %s\n", strerror(errno));
                accept_rest_until_ = MonotonicMs() + kAcceptRestMs;
            }
            return;  // EAGAIN: nobody else is waiting
        }
    }

    int FreeNode() const {
        for (size_t n = 1; n < nodes_.size(); n++)
            if (nodes_[n] == 0) return static_cast<int>(n);
        return 0;
    }

    void Serve(int fd, const std::string& from) {
        int node = FreeNode();
        if (node == 0) {
            fprintf(stderr, "Caller from %s turned away: all nodes are busy.\n", from.c_str());
            Turnaway(fd, kBusyMessage);
            return;
        }
        pid_t pid = fork();
        if (pid == 0) RunNode(fd, node);
        if (pid < 0) {
            fprintf(stderr, "Cannot start node %d: %s\n", node, strerror(errno));
            Turnaway(fd, kNoStartMessage);
            return;
        }
        close(fd);
        nodes_[node] = pid;
        fprintf(stderr, "Node %d: caller from %s (process %d).\n", node, from.c_str(),
                static_cast<int>(pid));
    }

    // In the child: a session of its own, so that the sysop's Ctrl-C at the listener's
    // terminal never reaches a caller's game; the listener passes the stop on itself.
    [[noreturn]] void RunNode(int fd, int node) {
        setsid();
        if (fd <= STDERR_FILENO) fd = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        for (int sig : {SIGCHLD, SIGTERM, SIGINT, SIGHUP, SIGPIPE}) signal(sig, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        fcntl(fd, F_SETFD, 0);  // the game inherits the caller's connection
        int null_fd = open("/dev/null", O_RDONLY);
        if (null_fd >= 0 && null_fd != STDIN_FILENO) {
            dup2(null_fd, STDIN_FILENO);
            close(null_fd);
        }
        std::string socket_arg = "--socket=" + std::to_string(fd);
        std::string node_arg = "--node=" + std::to_string(node);
        // Callers of a listener come with every kind of terminal: the door finds out.
        const char* argv[] = {program_,         config_,   socket_arg.c_str(), "--telnet",
                              node_arg.c_str(), "--logon", "--charset=auto",   nullptr};
        execvp(program_, const_cast<char* const*>(argv));
        fprintf(stderr, "Cannot run %s: %s\n", program_, strerror(errno));
        send(fd, kNoStartMessage, strlen(kNoStartMessage), MSG_NOSIGNAL);
        _exit(127);
    }

    void Reap() {
        int status;
        pid_t pid;
        while ((pid = waitpid(-1, &status, WNOHANG)) > 0) Ended(pid, status);
    }

    void Ended(pid_t pid, int status) {
        for (size_t n = 1; n < nodes_.size(); n++) {
            if (nodes_[n] != pid) continue;
            nodes_[n] = 0;
            if (WIFSIGNALED(status))
                fprintf(stderr, "Node %zu: ended by signal %d.\n", n, WTERMSIG(status));
            else
                fprintf(stderr, "Node %zu: ended (exit code %d).\n", n, WEXITSTATUS(status));
        }
    }

    int Running() const {
        int count = 0;
        for (size_t n = 1; n < nodes_.size(); n++) count += nodes_[n] != 0;
        return count;
    }

    // Stops taking callers and asks every node to save and leave, as a BBS does when
    // it shuts down.
    void BeginStop() {
        stopping_ = true;
        stop_deadline_ = MonotonicMs() + kStopGraceMs;
        close(listen_fd_);
        listen_fd_ = -1;
        fprintf(stderr, "Stopping: %d node(s) still on line.\n", Running());
        for (size_t n = 1; n < nodes_.size(); n++)
            if (nodes_[n]) Signal(nodes_[n], SIGTERM);
    }

    // A node's whole process group hears it (the game and whatever it runs); a node
    // that has not yet made its group is signalled alone.
    static void Signal(pid_t pid, int sig) {
        if (kill(-pid, sig) != 0) kill(pid, sig);
    }

    void KillRemaining() {
        for (size_t n = 1; n < nodes_.size(); n++) {
            if (!nodes_[n]) continue;
            fprintf(stderr, "Node %zu did not stop; killing it.\n", n);
            Signal(nodes_[n], SIGKILL);
            int status;
            if (waitpid(nodes_[n], &status, 0) > 0) Ended(nodes_[n], status);
        }
    }

    const char* program_;
    const char* config_;
    std::vector<pid_t> nodes_;  // index = node number; 0 = free
    int listen_fd_ = -1;
    bool accept_ready_ = false;
    bool stopping_ = false;
    int64_t stop_deadline_ = 0;
    int64_t accept_rest_until_ = 0;
};

// Stop and child signals stay blocked except inside the wait, so none slips between a
// look at the flags and the sleep. Returns the mask to wait with.
sigset_t InstallListenerSignals(sigset_t& saved_mask) {
    struct sigaction stop = {}, child = {};
    stop.sa_handler = OnStop;
    child.sa_handler = OnChild;
    child.sa_flags = SA_NOCLDSTOP;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &stop, nullptr);
    sigaction(SIGCHLD, &child, nullptr);
    signal(SIGPIPE, SIG_IGN);
    sigset_t block;
    sigemptyset(&block);
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGCHLD}) sigaddset(&block, sig);
    sigprocmask(SIG_BLOCK, &block, &saved_mask);
    sigset_t wait_mask = saved_mask;
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGCHLD}) sigdelset(&wait_mask, sig);
    return wait_mask;
}

}  // namespace

int ListenerRun(const char* program, const char* address_port, const char* config, int max_nodes) {
    Endpoint where;
    if (!program || !*program || !config || !*config) {
        fprintf(stderr, "The listener needs the game program and its configuration file.\n");
        return 1;
    }
    if (!ParseEndpoint(address_port, where)) {
        fprintf(stderr,
                "Cannot listen on \"%s\": give [ADDRESS:]PORT, e.g. 2323 or 0.0.0.0:2323.\n",
                address_port ? address_port : "");
        return 1;
    }
    if (max_nodes < 1 || max_nodes > kMostNodes) {
        fprintf(stderr, "The number of nodes must be 1 to %d.\n", kMostNodes);
        return 1;
    }
    int listen_fd = OpenListener(where);
    if (listen_fd < 0) return 1;
    struct sockaddr_storage bound;
    socklen_t len = sizeof bound;
    getsockname(listen_fd, reinterpret_cast<sockaddr*>(&bound), &len);
    fprintf(stderr, "Listening on %s with %d node(s).\n",
            DescribeAddress(reinterpret_cast<sockaddr*>(&bound)).c_str(), max_nodes);

    stop_requested = 0;
    sigset_t saved_mask;
    sigset_t wait_mask = InstallListenerSignals(saved_mask);
    Listener listener(program, config, max_nodes);
    int code = listener.Run(listen_fd, wait_mask);
    sigprocmask(SIG_SETMASK, &saved_mask, nullptr);
    return code;
}
