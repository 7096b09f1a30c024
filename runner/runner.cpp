#include "runner/runner.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "door/signals.h"
#include "door/terminal.h"

int RunProgram(const char* program, char* const argv[]) {
    TDFlush();
    char cwd[PATH_MAX];
    bool have_cwd = getcwd(cwd, sizeof cwd) != nullptr;
    // The door reads and writes the caller's line without blocking; a child expects
    // ordinary blocking descriptors. The flags belong to the line, so they come back.
    int saved_flags[2] = {fcntl(0, F_GETFL), fcntl(1, F_GETFL)};
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        DoorChildSignals();
        for (int fd = 0; fd < 2; fd++)
            if (saved_flags[fd] >= 0) fcntl(fd, F_SETFL, saved_flags[fd] & ~O_NONBLOCK);
        execvp(program, argv);
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    for (int fd = 0; fd < 2; fd++)
        if (saved_flags[fd] >= 0) fcntl(fd, F_SETFL, saved_flags[fd]);
    if (have_cwd && chdir(cwd) != 0) {
        // The game directory vanished under us; the next file operation reports it.
    }
    if (!WIFEXITED(status)) return -1;
    return WEXITSTATUS(status) == 127 ? -1 : WEXITSTATUS(status);
}

int RunBatch(const char* batchfile, const char* arg) {
    char* argv[] = {const_cast<char*>("sh"), const_cast<char*>(batchfile), const_cast<char*>(arg),
                    nullptr};
    if (!arg) argv[2] = nullptr;
    return RunProgram("/bin/sh", argv);
}
