// What the programs that play many callers at once share: the town they play in, the
// nodes' drop files, and the figures they report.
#pragma once
#include <sys/types.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tests/harness/gamedir.h"
#include "tests/harness/screen.h"

namespace crowd {

// The value below which `fraction` of `values` lie (0.5: the median).
double Percentile(std::vector<double> values, double fraction);

// The last row of the screen with something on it, to say where a caller stopped.
std::string LastLine(const harness::Screen& screen);

// The nodes' exit codes as "3 x 0, 1 x 3" (nodes x code), from code -> nodes.
std::string ExitCodes(const std::map<int, int>& codes);

// User plus system CPU time the process `pid` has spent so far, in milliseconds.
double CpuMs(pid_t pid);

// Makes the town as the sysop does: the default world, then the initializer.
void MakeTown(const harness::GameDir& dir);

// Writes node `node`'s drop file for the board user `user`, in a folder of the node's
// own, and its door configuration; returns the configuration's name.
std::string WriteNode(const harness::GameDir& dir, int node, const std::string& user);

// The nodes' waits for files held by other nodes, from the lines they append to `name`
// (their FELLGARD_SHARE_STATS) as they end; a killed node leaves none.
std::string LockWaits(const harness::GameDir& dir, const std::string& name);

// What a caller reads in the bytes the door sent: escape sequences and carriage returns
// left out.
std::string PlainText(std::string_view bytes);

}  // namespace crowd
