/*
 * Copies each of the three units out of the scratch root into `into`, points every installed path
 * they name into the root, and runs systemd-analyze verify on the copies from inside `into`.
 */
#include "tests/install/units.h"

#include <regex>

const char* const kUnits[3] = {"fellgard-listener.service", "fellgard-upkeep.service",
                               "fellgard-upkeep.timer"};

harness::Ran VerifyUnits(const std::string& root, const std::string& unit_dir,
                         const std::vector<std::string>& paths, const std::string& man_dir,
                         const harness::GameDir& into) {
    std::string names;
    for (const char* unit : kUnits) {
        std::string text = harness::ReadFile(root + unit_dir + "/" + unit);
        // A path counts only after a line start, "=" or space and before "/", space or newline;
        // with root "/r", "ExecStart=/usr/games/dmkupkeep" becomes
        // "ExecStart=/r/usr/games/dmkupkeep".
        for (const std::string& path : paths)
            text = std::regex_replace(text, std::regex("(^|[= ])" + path + "(?=[/ \n])"),
                                      "$1" + root + path);
        into.write(unit, text);
        names += std::string(" ./") + unit;
    }
    return harness::Shell("cd " + harness::ShellQuoted(into.path()) + " && MANPATH=" +
                          harness::ShellQuoted(root + man_dir) + " systemd-analyze verify" + names);
}
