// Programs run from inside the game: their exit code comes back, the game directory is
// restored, and the child gets blocking descriptors while the door's line keeps its own.
#include "runner/runner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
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

// The sysop's scripts are found in the game directory whatever their letter case, other
// programs along the PATH; a script runs through the shell in the directory asked for,
// told where the game directory is, and the game directory is current again afterwards.
TEST(Runner, FindsScriptsAndRunsThemWhereAsked) {
    char before[PATH_MAX];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    std::string game = std::string(P_tmpdir) + "/runner-game-" + std::to_string(getpid());
    std::string node = game + "/NODE3";
    ASSERT_EQ(mkdir(game.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(node.c_str(), 0700), 0);
    ASSERT_EQ(chdir(game.c_str()), 0);
    FILE* script = fopen("export1.bat", "w");
    ASSERT_NE(script, nullptr);
    fputs("pwd > WHERE.TXT\necho \"$FELLGARD_DIR\" >> WHERE.TXT\nexit 5\n", script);
    fclose(script);

    EXPECT_EQ(FindProgram("EXPORT1.BAT"), game + "/export1.bat");
    EXPECT_EQ(FindProgram("sh").empty(), false);
    EXPECT_EQ(FindProgram("IMPORT1.BAT"), "");
    EXPECT_EQ(RunBatch("IMPORT1.BAT", "NODE3"), -1);
    EXPECT_EQ(RunBatch("EXPORT1.BAT", "NODE3"), 5);

    char after[PATH_MAX];
    ASSERT_NE(getcwd(after, sizeof after), nullptr);
    EXPECT_EQ(std::string(after), game);
    FILE* where = fopen("NODE3/WHERE.TXT", "r");
    ASSERT_NE(where, nullptr);
    char lines[2][PATH_MAX] = {};
    for (auto& line : lines)
        if (!fgets(line, sizeof line, where)) line[0] = 0;
    fclose(where);
    EXPECT_EQ(std::string(lines[0]), node + "\n");
    EXPECT_EQ(std::string(lines[1]), game + "\n");
    ASSERT_EQ(chdir(before), 0);
    std::filesystem::remove_all(game);
}
