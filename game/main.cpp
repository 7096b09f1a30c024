// dmk2: the door game. Run by the board with a door configuration file, or as a telnet
// listener that starts one node of itself per caller:
//   dmk2 CONFIG [LOCAL | IRQ] [switches of the door layer]
//   dmk2 --listen [ADDRESS:]PORT CONFIG [--nodes=N]
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "door/line.h"
#include "game/core/flow.h"

namespace {

constexpr int kDefaultNodes = 8;

void Usage() {
    fprintf(stderr,
            "usage: dmk2 CONFIG [LOCAL]\n"
            "       dmk2 --listen [ADDRESS:]PORT CONFIG [--nodes=N]\n");
}

// The listener starts this same program for every caller, so it needs its own path even
// when it was found through PATH or the game directory is changed later.
std::string OwnPath(const char* argv0) {
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length > 0) return std::string(path, static_cast<size_t>(length));
    if (realpath(argv0, path)) return path;
    return argv0;
}

int Listen(int argc, char** argv) {
    if (argc < 4 || argc > 5) {
        Usage();
        return 1;
    }
    int nodes = kDefaultNodes;
    if (argc == 5) {
        char* end = nullptr;
        if (strncmp(argv[4], "--nodes=", 8) != 0) {
            Usage();
            return 1;
        }
        long value = strtol(argv[4] + 8, &end, 10);
        if (end == argv[4] + 8 || *end != '\0' || value < 1 || value > 255) {
            fprintf(stderr, "dmk2: --nodes wants a number from 1 to 255\n");
            return 1;
        }
        nodes = static_cast<int>(value);
    }
    return ListenerRun(OwnPath(argv[0]).c_str(), argv[2], argv[3], nodes);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && strcmp(argv[1], "--listen") == 0) return Listen(argc, argv);
    return GameMain(argc, argv);
}
