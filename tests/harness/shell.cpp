/*
 * Runs a sysop's command line through the shell with its output caught in files of a scratch
 * GameDir and reads them back; ShellQuoted quotes the paths that Shell splices in.
 */
#include "tests/harness/shell.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "tests/harness/gamedir.h"

namespace harness {

std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    // A quote closes the quoting, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

Ran Shell(const std::string& command) {
    GameDir caught;
    const std::string line = "(" + command + ") </dev/null >" +
                             ShellQuoted(caught.file("out.txt")) + " 2>" +
                             ShellQuoted(caught.file("errors.txt"));
    // A shell that did not exit normally, such as one killed by a signal, gives code -1.
    int status = std::system(line.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(caught.file("out.txt")),
            ReadFile(caught.file("errors.txt"))};
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace harness
