#include "runner/runner.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "door/signals.h"
#include "door/terminal.h"
#include "platform/files.h"

int RunProgram(const char* program, char* const argv[], const char* directory) {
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
        if (have_cwd) setenv("FELLGARD_DIR", cwd, 1);
        if (directory && chdir(directory) != 0) _exit(127);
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

int RunBatch(const char* name, const char* directory) {
    std::string found = FindProgram(name);
    if (found.empty()) return -1;
    bool script = found.size() >= 4 && strcasecmp(found.c_str() + found.size() - 4, ".BAT") == 0;
    if (script) {
        char* argv[] = {const_cast<char*>("sh"), found.data(), nullptr};
        return RunProgram("/bin/sh", argv, directory);
    }
    char* argv[] = {found.data(), nullptr};
    return RunProgram(found.c_str(), argv, directory);
}
