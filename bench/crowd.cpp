/*
 * Builds the game directory and each node's drop files for the crowd benches, reads a node
 * process's CPU time from /proc, strips escape sequences from what a session sent, and turns
 * samples, exit-code counts and the wait-stats file into report text. The functions keep no state
 * of their own; a failed town setup ends the whole program.
 */
#include "bench/crowd.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace crowd {

double Percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    // The index is the fraction of the count, rounded down and clamped to the last element: with
    // 10 values, 0.5 gives index 5 (the sixth smallest), while 0.99 gives 9 and 1.0 gives 10,
    // clamped to 9, so both give the largest.
    size_t at = static_cast<size_t>(fraction * static_cast<double>(values.size()));
    return values[std::min(at, values.size() - 1)];
}

std::string LastLine(const harness::Screen& screen) {
    // Rows are numbered from 1, so the scan runs from rows() down to 1.
    for (int row = screen.rows(); row >= 1; --row)
        if (!screen.row(row).empty()) return harness::cp437_to_utf8(screen.row(row));
    return "(a blank screen)";
}

std::string ExitCodes(const std::map<int, int>& codes) {
    std::string text;
    for (const auto& [code, nodes] : codes) {
        if (!text.empty()) text += ", ";
        text += std::to_string(nodes) + " x " + std::to_string(code);
    }
    return text;
}

double CpuMs(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name in parentheses may hold spaces, so fields are counted after the last ')';
    // skipping two bytes lands on the state, field 3. An unreadable stat file gives 0.
    if (stat.rfind(')') == std::string::npos) return 0;
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long ticks = 0;  // utime and stime are fields 14 and 15, counting the pid as 1
    for (int i = 3; fields >> field && i <= 15; i++)
        if (i == 14 || i == 15) ticks += std::stol(field);
    // Clock ticks to milliseconds: 250 ticks at 100 ticks a second give 2500 ms.
    return static_cast<double>(ticks) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void MakeTown(const harness::GameDir& dir) {
    // The sample transfer scripts are left out: the callers quit without the download offer.
    std::string setup = "cp " FELLGARD_BUILD_DIR "/world/* '" + dir.path() + "' && cd '" +
                        dir.path() +
                        "' && rm -f EXPORT*.BAT IMPORT*.BAT && " FELLGARD_BUILD_DIR
                        "/tools/dmkinit/dmkinit >/dev/null";
    if (std::system(setup.c_str()) != 0) {
        std::fprintf(stderr, "cannot make the town in %s\n", dir.path().c_str());
        std::exit(1);
    }
}

std::string WriteNode(const harness::GameDir& dir, int node, const std::string& user) {
    std::string drop = "node" + std::to_string(node);
    dir.write(drop + "/BOARD.TXT", "node " + std::to_string(node) + "\n");
    harness::Caller who;
    who.name = user;
    who.node = node;
    dir.write_door_sys(who, dir.file(drop));
    harness::DoorConfig config;
    config.drop_dir = dir.file(drop);
    return dir.write_config(config, "NODE" + std::to_string(node) + ".CFG");
}

std::string LockWaits(const harness::GameDir& dir, const std::string& name) {
    if (!dir.exists(name)) return "no node waited for a file";
    std::istringstream lines(dir.read(name));
    long waits = 0, count = 0;
    long long total = 0, longest = 0, ms = 0, most = 0;
    std::string word;
    // Reading stops at the first line that does not fit word, count, word, ms, word, most.
    while (lines >> word >> count >> word >> ms >> word >> most) {
        waits += count;
        total += ms;
        longest = std::max(longest, most);
    }
    char text[128];
    std::snprintf(text, sizeof text,
                  "%ld waits for files held by other nodes, %lld ms in all, "
                  "the longest %lld ms",
                  waits, total, longest);
    return text;
}

std::string PlainText(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (c == '\x1b') {
            if (i + 1 < bytes.size() && bytes[i + 1] == '[') {
                // Skips ESC, '[' and the parameter bytes; the loop's own ++i then skips the final
                // byte in '@'..'~'. A sequence cut off at the end drops the rest of the bytes.
                i += 2;
                while (i < bytes.size() && !(bytes[i] >= '@' && bytes[i] <= '~')) ++i;
            } else {
                // Any other escape drops itself and exactly one following byte.
                ++i;
            }
            continue;
        }
        if (c != '\r') text += c;
    }
    return text;
}

}  // namespace crowd
