// The command line of the sysop's programs. Each answers --help with its usage on
// standard output and exit code 0, and a command line it cannot take (a switch it does
// not know, an argument too many or too few) with the usage on standard error and exit
// code 2, so a sysop's script never runs one by mistake.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace usage {

// Ends the program with `text` on standard output when --help (or -h) is on the
// command line.
inline void AnswerHelp(int argc, char** argv, const char* text) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(text, stdout);
            std::exit(0);
        }
    }
}

// Ends the program with `text` on standard error and exit code 2.
[[noreturn]] inline void Refuse(const char* text) {
    std::fputs(text, stderr);
    std::exit(2);
}

// A switch ("-x", "--x"), as opposed to a name or a number; "-" alone is a name.
inline bool IsSwitch(const char* arg) {
    return arg[0] == '-' && arg[1] != '\0';
}

}  // namespace usage
