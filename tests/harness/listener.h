// The game's telnet listener started from a command line, as a service unit or a sysop
// starts it, and a telnet caller of it who reads the screens as plain text.
//
//   harness::ListenerProcess listener("cd /town && exec dmk2 --listen 127.0.0.1:0 DOOR.CFG");
//   ASSERT_NE(listener.port(), 0) << listener.log();
//   harness::TelnetCaller caller(listener.port());
//   ASSERT_TRUE(caller.wait_for("Please enter your name:"));
//
// Every wait blocks in poll() with a generous limit, so a broken door fails the test
// rather than hanging it; the listener and its nodes are killed when the object ends.
#pragma once
#include <gtest/gtest.h>
#include <sys/types.h>

#include <string>

namespace harness {

class ListenerProcess {
   public:
    // Runs `command` with /bin/sh -c, the cosmetic delays and the town's gypsy off, its
    // standard error (the listener's log) read here; waits for its first line, which
    // tells the address it took.
    explicit ListenerProcess(const std::string& command);
    ~ListenerProcess();
    ListenerProcess(const ListenerProcess&) = delete;
    ListenerProcess& operator=(const ListenerProcess&) = delete;

    // The port it listens on; 0 when it did not say it listens on 127.0.0.1.
    int port() const { return port_; }
    // What it logged so far.
    const std::string& log() const { return log_; }
    // Reads the log until `text` has come after what an earlier wait found.
    testing::AssertionResult wait_for_log(const std::string& text);
    // Asks it to stop (SIGTERM) and returns its exit code; -1 when it was killed.
    int stop();

   private:
    pid_t pid_ = -1;
    int log_fd_ = -1;
    int port_ = 0;
    std::string log_;
    size_t seen_ = 0;
};

class TelnetCaller {
   public:
    // Connects to `port` of this machine. A cursor query is answered as a UTF-8 terminal
    // answers the door's probe of the character set.
    explicit TelnetCaller(int port);
    ~TelnetCaller();
    TelnetCaller(const TelnetCaller&) = delete;
    TelnetCaller& operator=(const TelnetCaller&) = delete;

    // Reads until `text` has come after what an earlier wait found; the text read is the
    // door's without colours, cursor moves and telnet commands.
    testing::AssertionResult wait_for(const std::string& text);
    void type(const std::string& keys);
    void hangup();

   private:
    void strip();

    int fd_ = -1;
    std::string pending_, text_;
    size_t seen_ = 0;
};

}  // namespace harness
