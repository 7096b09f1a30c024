// Command lines run through /bin/sh as a sysop types them, their output caught, for the
// tests of the installed game and of the setup pages.
#pragma once
#include <filesystem>
#include <string>

namespace harness {

struct Ran {
    int code;  // the exit code; -1 when the shell did not end on its own
    std::string out;
    std::string errors;
};

// `text` in single quotes for the shell, quotes inside it kept.
std::string ShellQuoted(const std::string& text);

// Runs `command` with /dev/null as its input.
Ran Shell(const std::string& command);

// The file's bytes; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

}  // namespace harness
