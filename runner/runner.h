// Runs a batch file or another program from inside the game and comes back to it.
#pragma once

// Runs `program` with `argv` (argv[0] first, null-terminated) and waits for it. The
// door's output goes out first; the caller's line is left to the child; the game
// directory is restored afterwards. Returns the child's exit code, or -1 when it could
// not be run or was killed by a signal.
int RunProgram(const char* program, char* const argv[]);
// Runs a batch file through /bin/sh with its arguments and waits for it.
int RunBatch(const char* batchfile, const char* arg);
