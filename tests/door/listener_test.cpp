// The telnet listener with a stand-in game: a script that tells the caller its node and
// arguments, then stays on line until the caller hangs up.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "door/line.h"

namespace {

// Shell script run as the game: it takes the socket descriptor and node number from its arguments,
// writes "node N: arguments" to the caller, then reads the socket until end of file, so it stays
// alive as long as the caller stays connected.
const char kStandIn[] =
    "#!/bin/sh\n"
    "for a in \"$@\"; do\n"
    "  case $a in --socket=*) fd=${a#--socket=};; --node=*) node=${a#--node=};; esac\n"
    "done\n"
    "printf 'node %s: %s\\r\\n' \"$node\" \"$*\" >&\"$fd\"\n"
    "exec cat <&\"$fd\" >/dev/null\n";

// Reads until `until` has arrived or the other end closes; a generous limit keeps a
// broken listener from hanging the test.
std::string ReadUntil(int fd, const std::string& until) {
    std::string got;
    char buf[256];
    while (got.find(until) == std::string::npos) {
        struct pollfd p = {fd, POLLIN, 0};
        // Gives up after ten seconds with nothing readable, returning whatever has arrived so far.
        if (poll(&p, 1, 10000) <= 0) break;
        ssize_t n = read(fd, buf, sizeof buf);
        // End of file or a read error also ends the wait.
        if (n <= 0) break;
        got.append(buf, n);
    }
    return got;
}

class ListenerTest : public ::testing::Test {
   protected:
    // Writes the script into a fresh temporary directory and makes it executable.
    void SetUp() override {
        char dir_template[] = "/tmp/fellgard-listener-XXXXXX";
        ASSERT_NE(mkdtemp(dir_template), nullptr);
        dir = dir_template;
        script = dir + "/standin.sh";
        FILE* f = fopen(script.c_str(), "w");
        ASSERT_NE(f, nullptr);
        fputs(kStandIn, f);
        fclose(f);
        chmod(script.c_str(), 0755);
    }
    // Closes callers still open (entries set to -1 are already closed), kills and reaps a listener
    // still running, then removes the script and its directory.
    void TearDown() override {
        for (int fd : callers)
            if (fd >= 0) close(fd);
        if (listener > 0) {
            kill(listener, SIGKILL);
            waitpid(listener, nullptr, 0);
        }
        if (log >= 0) close(log);
        unlink(script.c_str());
        rmdir(dir.c_str());
    }

    // Starts the listener in a process of its own, its log on a pipe; returns its port.
    int Start(int nodes) {
        int pipefd[2];
        if (pipe(pipefd) != 0) return 0;
        listener = fork();
        if (listener == 0) {
            // The child's standard error, where the listener logs, goes into the pipe, and the
            // child exits with ListenerRun's return value.
            dup2(pipefd[1], STDERR_FILENO);
            close(pipefd[0]);
            _exit(ListenerRun(script.c_str(), "127.0.0.1:0", "game.cfg", nodes));
        }
        close(pipefd[1]);
        log = pipefd[0];
        std::string line = ReadUntil(log, ".\n");
        size_t colon = line.find("127.0.0.1:");
        return colon == std::string::npos ? 0 : atoi(line.c_str() + colon + 10);
    }

    // Connects a new caller over loopback and keeps the descriptor for TearDown.
    int Call(int port) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        struct sockaddr_in addr = {};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        callers.push_back(fd);
        return fd;
    }

    std::string dir, script;
    pid_t listener = -1;
    int log = -1;
    std::vector<int> callers;
};

TEST_F(ListenerTest, NodesAreGivenOutAndTakenBack) {
    int port = Start(2);
    ASSERT_GT(port, 0);
    int first = Call(port);
    std::string said = ReadUntil(first, "\r\n");
    int fd = -1;
    char rest[64] = {};
    // The script's line must show the config file, a socket descriptor above standard error, and
    // the remaining arguments in order.
    EXPECT_EQ(sscanf(said.c_str(), "node 1: game.cfg --socket=%d %63[^\r]", &fd, rest), 2) << said;
    EXPECT_GT(fd, 2);
    EXPECT_STREQ(rest, "--telnet --node=1 --logon --charset=auto");
    int second = Call(port);
    EXPECT_EQ(ReadUntil(second, "\r\n").substr(0, 8), "node 2: ");
    int third = Call(port);
    // With both nodes taken, a third caller gets the busy message and is disconnected.
    EXPECT_EQ(ReadUntil(third, "\n"), "All nodes are busy. Please call again later.\r\n");
    char c;
    EXPECT_EQ(read(third, &c, 1), 0) << "the caller turned away is let go";

    // The first caller hangs up; once his node has ended, the next caller gets node 1.
    close(first);
    // Marked closed so TearDown skips it.
    callers[0] = -1;
    // Waits for the log to report node 1 ended before the next call, so the node is free again.
    std::string ended = ReadUntil(log, "Node 1: ended");
    ASSERT_NE(ended.find("Node 1: ended"), std::string::npos) << ended;
    int fourth = Call(port);
    EXPECT_EQ(ReadUntil(fourth, "\r\n").substr(0, 8), "node 1: ");

    // Told to stop, the listener stops every node and ends cleanly.
    kill(listener, SIGTERM);
    int status = 0;
    // SIGTERM must make the listener exit with code 0, close the remaining callers' connections
    // and stop accepting on the port.
    ASSERT_EQ(waitpid(listener, &status, 0), listener);
    // Already reaped, so TearDown must not kill it.
    listener = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(read(second, &c, 1), 0);
    EXPECT_EQ(read(fourth, &c, 1), 0);
    int late = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_NE(connect(late, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    close(late);
}

TEST_F(ListenerTest, BadArgumentsEndWithCodeOne) {
    struct Case {
        const char* where;
        int nodes;
    } cases[] = {{"", 8},     {"localhost:", 8},     {"127.0.0.1:99999", 8},
                 {"2x23", 8}, {"192.0.2.1:2323", 8}, {"127.0.0.1:0", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ListenerRun(script.c_str(), c.where, "g.cfg", c.nodes), 1)
            << c.where << " " << c.nodes;
}

}  // namespace
