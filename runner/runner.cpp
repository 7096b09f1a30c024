#include "runner/runner.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "door/console.h"
#include "door/line.h"
#include "door/terminal.h"
#include "platform/files.h"
#include "runner/child.h"

namespace {

// How long the line must stay quiet after a program before the game reads it again: the
// caller's own transfer program may still be ending after ours.
constexpr int kQuietAfterProgramMs = 1000;

// What the program is given: the descriptors of its standard input and output, or (with
// `relay`) a terminal or stream of its own whose bytes the door carries to the line.
struct Hand {
    int in_fd = STDIN_FILENO;
    int out_fd = STDOUT_FILENO;
    bool relay = false;
    bool line = false;     // the caller's line is lent (else the door's own terminal)
    bool console = false;  // the sysop's console gave its terminal up for the program
    int saved_flags[2] = {-1, -1};
};

// The caller's line when there is one; otherwise (a local game) the terminal the door
// runs on, which the console hands over while the program has it.
Hand HandOver(LineAs as) {
    Hand hand;
    LineLoan loan;
    if (LineLend(loan, as == LineAs::STREAM)) {
        hand.line = true;
        hand.relay = loan.relay;
        hand.in_fd = loan.in_fd;
        hand.out_fd = loan.out_fd;
        return hand;
    }
    if (ConsoleActive() && ConsoleFd() >= 0 && ConsoleOutFd() >= 0) {
        ConsoleSuspend();
        hand.console = true;
        hand.in_fd = ConsoleFd();
        hand.out_fd = ConsoleOutFd();
    }
    // The door reads its terminal without blocking; a program expects blocking
    // descriptors. The flags belong to the terminal, so they come back afterwards.
    int fds[2] = {hand.in_fd, hand.out_fd};
    for (int i = 0; i < 2; i++) {
        hand.saved_flags[i] = fcntl(fds[i], F_GETFL);
        if (hand.saved_flags[i] >= 0) fcntl(fds[i], F_SETFL, hand.saved_flags[i] & ~O_NONBLOCK);
    }
    return hand;
}

void TakeBack(const Hand& hand) {
    if (hand.line) {
        LineTakeBack(kQuietAfterProgramMs);
        return;
    }
    int fds[2] = {hand.in_fd, hand.out_fd};
    for (int i = 0; i < 2; i++)
        if (hand.saved_flags[i] >= 0) fcntl(fds[i], F_SETFL, hand.saved_flags[i]);
    if (hand.console) ConsoleResume();
}

bool EndsInBat(const std::string& path) {
    return path.size() >= 4 && strcasecmp(path.c_str() + path.size() - 4, ".BAT") == 0;
}

}  // namespace

int RunProgram(const char* program, char* const argv[], const char* directory, LineAs as) {
    TDFlush();
    if (LineHungUp()) return -1;  // the caller is gone: nobody to run it for
    char cwd[PATH_MAX];
    bool have_cwd = getcwd(cwd, sizeof cwd) != nullptr;
    Hand hand = HandOver(as);
    ChildStart start;
    start.program = program;
    start.argv = argv;
    start.directory = directory;
    start.game_directory = have_cwd ? cwd : nullptr;
    start.in_fd = hand.in_fd;
    start.out_fd = hand.out_fd;
    start.hangup_fd = hand.line ? hand.in_fd : -1;
    int status = hand.relay ? RunRelayed(start, as == LineAs::TERMINAL) : RunDirect(start);
    TakeBack(hand);
    if (have_cwd && chdir(cwd) != 0) {
        // The game directory vanished under us; the next file operation reports it.
    }
    return status;
}

std::string FindProgram(const std::string& name) {
    if (name.empty()) return "";
    if (name.find('/') != std::string::npos) return access(name.c_str(), F_OK) == 0 ? name : "";
    std::string here = FindFileNoCase("", name);
    if (access(here.c_str(), F_OK) == 0) {
        char cwd[PATH_MAX];
        return getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + here : here;
    }
    const char* path = getenv("PATH");
    std::string dirs = path ? path : "";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return "";
}

int RunBatch(const char* name, const char* directory, LineAs as) {
    std::string found = FindProgram(name);
    if (found.empty()) return -1;
    if (EndsInBat(found)) {
        char* argv[] = {const_cast<char*>("sh"), found.data(), nullptr};
        return RunProgram("/bin/sh", argv, directory, as);
    }
    char* argv[] = {found.data(), nullptr};
    return RunProgram(found.c_str(), argv, directory, as);
}
