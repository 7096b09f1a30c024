// Runs a batch file or another program from inside the game and comes back to it.
#pragma once

#include <string>

// What the program makes of the caller's line. A TERMINAL program (another door) gets the
// line itself where the hand-over allows, else a terminal of its own that the door relays.
// A STREAM program (a file transfer) only needs the caller's bytes: it always gets a plain
// byte stream that the door relays, so no terminal can drop its last bytes as it ends.
enum class LineAs { TERMINAL, STREAM };

// Runs `program` with `argv` (argv[0] first, null-terminated) and waits for it, in
// `directory` (null: the game directory). The door's output goes out first, then the
// caller's line is the program's standard input and output, whatever carries it; the
// door reads nothing meanwhile. The program's time is the caller's: when his time runs
// out or he hangs up, the program is stopped. Afterwards the line is the door's again and
// the game directory is the current one, whatever the program did. The program finds the
// game directory in FELLGARD_DIR. Returns the program's exit code, or -1 when it could
// not be run or was stopped or killed by a signal.
int RunProgram(const char* program, char* const argv[], const char* directory = nullptr,
               LineAs as = LineAs::TERMINAL);

// Where the program `name` is: in the game directory (any letter case), else along the
// PATH. Empty when it is nowhere.
std::string FindProgram(const std::string& name);

// Runs the sysop's program or script `name`, found as FindProgram finds it, without
// arguments, in `directory` (null: the game directory). A name ending in ".BAT" (any
// case) is a shell script and runs through /bin/sh. Returns as RunProgram does; -1 when
// the program is nowhere.
int RunBatch(const char* name, const char* directory = nullptr, LineAs as = LineAs::TERMINAL);
