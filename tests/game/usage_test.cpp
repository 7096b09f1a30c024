// dmk2 says how it is used: on standard output when asked, on standard error with the
// start-up's error code when given a switch it does not know.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/harness/session.h"

namespace {

// Outcome of one run; code stays -1 when the pipes or spawn fail, or when the child does not exit
// normally (for example, killed by a signal).
struct Ran {
    int code = -1;
    std::string out, err;
};

// Reads until read returns 0 or -1, then closes fd, so the caller must not use or close it again.
std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
    close(fd);
    return text;
}

// Runs dmk2 in a directory of its own (a start-up error leaves a line in its log there).
Ran RunDmk2(const std::vector<std::string>& args, const std::string& dir) {
    int out[2], err[2];
    Ran ran;
    if (pipe(out) != 0 || pipe(err) != 0) return ran;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input comes from /dev/null, so any read of keys by dmk2 sees end-of-file instead of
    // waiting.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    std::string program = harness::dmk2_program();
    std::vector<char*> argv{program.data()};
    // argv needs writable char pointers, so the arguments are copied; the copies must live until
    // posix_spawn returns.
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid;
    int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write ends must be closed first, or ReadAll would never see end-of-file and
    // would block.
    close(out[1]);
    close(err[1]);
    ran.out = ReadAll(out[0]);
    ran.err = ReadAll(err[0]);
    int status = 0;
    // The child is reaped only if it was spawned.
    if (spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        ran.code = WEXITSTATUS(status);
    return ran;
}

}  // namespace

TEST(Usage, HelpOnStandardOutputAndAnUnknownSwitchOnStandardError) {
    harness::GameDir dir;
    struct Case {
        std::vector<std::string> args;
        int code;
        bool usage_out, usage_err;
    } cases[] = {
        {{"--help"}, 0, true, false},
        {{"game.cfg", "--help", "LOCAL"}, 0, true, false},
        {{"game.cfg", "--frobnicate"}, 1, false, true},
        {{"--node=many", "game.cfg"}, 1, false, true},
    };
    for (const Case& c : cases) {
        // Labels each case by its last argument, such as "--frobnicate" or "LOCAL".
        SCOPED_TRACE(c.args.back());
        Ran ran = RunDmk2(c.args, dir.path());
        EXPECT_EQ(ran.code, c.code) << ran.out << ran.err;
        // Both streams are checked each time, so usage text in the wrong stream fails the case as
        // well.
        EXPECT_EQ(ran.out.find("usage: dmk2 CONFIG") != std::string::npos, c.usage_out) << ran.out;
        EXPECT_EQ(ran.err.find("usage: dmk2 CONFIG") != std::string::npos, c.usage_err) << ran.err;
    }
}
