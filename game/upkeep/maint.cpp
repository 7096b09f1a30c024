#include "game/upkeep/maint.h"

#include "door/clock.h"
#include "door/terminal.h"
#include "game/core/flow.h"
#include "game/upkeep/upkeep.h"

namespace {

void ShowEasyTargets(const UpkeepReport& report) {
    TDSetColor(10, 0);
    TDPuts("\n\nLets see who we can find for easy targets!\n\n");
    TDSetColor(2, 0);
    for (const EasyTarget& target : report.easy_targets)
        TDPrintf("%s, worth %d coins.\n", target.name.c_str(), target.bounty);
    if (report.easy_targets.empty()) {
        TDSetColor(15, 0);
        TDPuts("Sorry, no easy targets today.\n\n");
    }
    keywait();
}

}  // namespace

void purge() {
    UpkeepReport report = UpkeepRun(ClockLocalTime());
    if (report.ran) ShowEasyTargets(report);
}

void maint() {
    purge();
}
