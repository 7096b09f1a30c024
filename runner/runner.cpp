#include "runner/runner.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "door/terminal.h"
#include "door/wait.h"

int RunProgram(const char* program, char* const argv[]) {
    TDFlush();
    char cwd[PATH_MAX];
    bool have_cwd = getcwd(cwd, sizeof cwd) != nullptr;
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        DoorChildSignals();
        execvp(program, argv);
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (have_cwd && chdir(cwd) != 0) {
        // The game directory vanished under us; the next file operation reports it.
    }
    if (!WIFEXITED(status)) return -1;
    return WEXITSTATUS(status) == 127 ? -1 : WEXITSTATUS(status);
}

int RunBatch(const char* batchfile, const char* arg) {
    char* argv[] = {const_cast<char*>("sh"), const_cast<char*>(batchfile),
                    const_cast<char*>(arg), nullptr};
    if (!arg) argv[2] = nullptr;
    return RunProgram("/bin/sh", argv);
}
