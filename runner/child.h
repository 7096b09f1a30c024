// The program the runner starts: its process, the wait for its end, and stopping it when
// the caller's time runs out or he hangs up.
#pragma once

#include <sys/types.h>

// How to start the program and what it gets as standard input and output.
struct ChildStart {
    const char* program = nullptr;
    char* const* argv = nullptr;
    const char* directory = nullptr;       // where it runs; null: the game directory
    const char* game_directory = nullptr;  // given to it as FELLGARD_DIR
    int in_fd = -1;
    int out_fd = -1;
    // The caller's line, watched for his hanging up while the program has it; -1: none.
    int hangup_fd = -1;
};

// Runs the program on the given descriptors and waits for its end (or stops it).
// Returns its exit code, or -1 when it could not run or was stopped or killed.
int RunDirect(const ChildStart& start);
// Runs the program on a pseudo-terminal of its own (`terminal`) or a plain byte stream,
// and relays its bytes to and from the caller's line until it ends (or is stopped).
// Returns as RunDirect does.
int RunRelayed(const ChildStart& start, bool terminal);

// Internals the two share.
namespace child {

// Forks and execs the program in a process group of its own (a session of its own on
// `pty_slave`, when one is named, which becomes its terminal and its standard input and
// output). Returns the pid, -1 when fork failed.
pid_t Spawn(const ChildStart& start, const char* pty_slave);
// A descriptor that becomes readable when the process ends (pidfd), or -1.
int WatchExit(pid_t pid);
// Stops the program's process group: asked to end first, killed when it does not within
// a few seconds. Reaps it.
void Stop(pid_t pid, int exit_fd);
// Reaps the ended program and turns its status into the runner's result.
int Reap(pid_t pid);
// True when poll() saw the caller's end of the line close.
bool HungUp(short revents);
// True when the door must stop the program now: the caller hung up or ran out of time.
bool MustStop();
// Milliseconds the door may wait before it must look again (the caller's time left).
int WaitBudgetMs();
// Takes the terminal's foreground back after a program that had it.
void ReclaimForeground(int fd);

}  // namespace child
