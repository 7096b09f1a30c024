// dmk2: the door game. Run by the board with a door configuration file, or as a telnet
// listener that starts one node of itself per caller (kUsage below).
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "door/line.h"
#include "door/startoptions.h"
#include "game/core/flow.h"

namespace {

constexpr int kDefaultNodes = 8;

constexpr const char* kUsage =
    "usage: dmk2 CONFIG [LOCAL | IRQ] [switches]\n"
    "       dmk2 --listen [ADDRESS:]PORT CONFIG [--nodes=N]\n"
    "       dmk2 --help\n"
    "CONFIG is the door configuration file; LOCAL plays at this terminal.\n"
    "The caller's line:\n"
    "  (none)                     standard input and output\n"
    "  --socket=FD                an inherited socket\n"
    "  --telnet                   the socket is the caller's raw telnet connection\n"
    "  --tty [--device=PATH]      a serial device (default /dev/ttyS<port-1>)\n"
    "  --console                  the sysop console here too, for a remote caller\n"
    "  --charset=cp437|utf8|auto  the caller's character set (default cp437)\n"
    "  --node=N                   this node's number\n"
    "  --logon                    the caller gives his name on the line\n"
    "Exit codes: 0 a normal end, 1 a start-up error or a full town, 2 quit at the\n"
    "welcome menu or no ANSI terminal, 3 a data file could not be used, 5 no roster.\n";

void Usage() {
    fputs(kUsage, stderr);
}

bool AskedForHelp(int argc, char** argv) {
    for (int i = 1; i < argc; i++)
        if (strcmp(argv[i], "--help") == 0) return true;
    return false;
}

// Switches the door does not know (or values it cannot use) get the usage; the door's
// start-up then names the switch and ends with its error code.
void CheckSwitches(int argc, char** argv) {
    StartOptions options;
    StartupMessage error;
    if (!ParseStartOptions(argc, argv, options, error)) Usage();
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
    if (AskedForHelp(argc, argv)) {
        fputs(kUsage, stdout);
        return 0;
    }
    if (argc >= 2 && strcmp(argv[1], "--listen") == 0) return Listen(argc, argv);
    CheckSwitches(argc, argv);
    return GameMain(argc, argv);
}
