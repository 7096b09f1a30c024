// The game's systemd units checked by systemd-analyze where an install or the package
// laid them out in a scratch root.
#pragma once
#include <string>
#include <vector>

#include "tests/harness/gamedir.h"
#include "tests/harness/shell.h"

extern const char* const kUnits[3];

// Copies the units from `unit_dir` of the scratch root `root` into `into`, with the root
// put before each of the installed `paths` they name and nothing else changed (the units
// name the installed programs and the system's town, which lie in the root), and runs
// `systemd-analyze verify` on the copies, the manual pages they name looked up in the
// root's `man_dir`.
harness::Ran VerifyUnits(const std::string& root, const std::string& unit_dir,
                         const std::vector<std::string>& paths, const std::string& man_dir,
                         const harness::GameDir& into);
