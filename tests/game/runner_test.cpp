// Programs run from inside the game: their exit code comes back, the game directory is
// restored, and the child gets blocking descriptors while the door's line keeps its own.
#include "runner/runner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

TEST(Runner, ExitCodeDirectoryAndDescriptors) {
    char before[PATH_MAX];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    // Standard input of a pipe of our own: the one we inherited is shared with other
    // test programs running beside us, and its flags are theirs too.
    int saved_stdin = dup(0);
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    dup2(pipe_fds[0], 0);
    int flags = fcntl(0, F_GETFL);
    ASSERT_GE(flags, 0);
    fcntl(0, F_SETFL, flags | O_NONBLOCK);

    char* code[] = {const_cast<char*>("sh"), const_cast<char*>("-c"),
                    const_cast<char*>("cd / && exit 3"), nullptr};
    EXPECT_EQ(RunProgram("/bin/sh", code), 3);
    char after[PATH_MAX];
    ASSERT_NE(getcwd(after, sizeof after), nullptr);
    EXPECT_STREQ(after, before);

    // The child's standard input is blocking (its fdinfo flags lack O_NONBLOCK); the
    // door gets its own flags back afterwards.
    std::string out = std::string(P_tmpdir) + "/runner-flags-" + std::to_string(getpid());
    std::string script = "cat /proc/self/fdinfo/0 > " + out;
    char* show[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), script.data(), nullptr};
    ASSERT_EQ(RunProgram("/bin/sh", show), 0);
    FILE* f = fopen(out.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char line[128];
    unsigned long child_flags = O_NONBLOCK;
    while (fgets(line, sizeof line, f))
        if (sscanf(line, "flags: %lo", &child_flags) == 1) break;
    fclose(f);
    unlink(out.c_str());
    EXPECT_EQ(child_flags & O_NONBLOCK, 0u);
    EXPECT_TRUE(fcntl(0, F_GETFL) & O_NONBLOCK);
    dup2(saved_stdin, 0);
    close(saved_stdin);
    close(pipe_fds[0]);
    close(pipe_fds[1]);

    char* missing[] = {const_cast<char*>("no-such-program-here"), nullptr};
    EXPECT_EQ(RunProgram("no-such-program-here", missing), -1);
}
