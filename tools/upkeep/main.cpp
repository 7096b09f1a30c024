// dmkupkeep GAMEDIR: runs today's upkeep of the town in GAMEDIR from a timer, so that a
// quiet board's town is kept even when nobody calls. The upkeep runs at most once a day,
// whether a node or this command comes first. Prints the easy targets it found.
// Exit codes: 0 the upkeep ran or had already run today, 2 a wrong command, 3 a file of
// the town could not be used, 5 no roster in GAMEDIR.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "game/store/log.h"
#include "game/store/random.h"
#include "game/store/roster.h"
#include "game/store/share.h"
#include "game/store/upkeep.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "tools/usage.h"

namespace {

constexpr const char* kUsage =
    "usage: dmkupkeep GAMEDIR\n"
    "  runs today's upkeep of the town in GAMEDIR unless it has run today already\n"
    "  exit codes: 0 it ran or had run, 2 a wrong command, 3 a file of the town could not\n"
    "  be used, 5 no roster in GAMEDIR\n";

void PrintReport(const UpkeepReport& report) {
    printf("Lets see who we can find for easy targets!\n\n");
    for (const EasyTarget& target : report.easy_targets)
        printf("%s, worth %d coins.\n", target.name.c_str(), target.bounty);
    if (report.easy_targets.empty()) printf("Sorry, no easy targets today.\n");
}

}  // namespace

int main(int argc, char** argv) {
    usage::AnswerHelp(argc, argv, kUsage);
    if (argc != 2 || usage::IsSwitch(argv[1])) usage::Refuse(kUsage);
    if (chdir(argv[1]) != 0) {
        fprintf(stderr, "dmkupkeep: %s: %s\n", argv[1], strerror(errno));
        return 3;
    }
    ShareNewFilesWithTownGroup("");
    LogDoing("upkeep timer");
    if (!ShareExists(ROSTER_FILE)) {
        fprintf(stderr, "dmkupkeep: no %s in %s: run dmkinit first\n", ROSTER_FILE, argv[1]);
        LogEvent("exit 5", ROSTER_FILE, LogReason(ENOENT));
        return 5;
    }
    dice::Randomize();
    UpkeepReport report = UpkeepRun(ClockLocalTime());
    if (!report.ran) {
        printf("Today's upkeep has already run.\n");
        return 0;
    }
    PrintReport(report);
    return 0;
}
