// Presence files: N.MUL tells the other nodes that warrior N is on line, and pages left
// by other nodes wait in N.PGE until N's next key-wait (play.h shows them).
//
// The node keeps its N.MUL open under a shared lock for the whole call. A node that dies
// without its exit handler leaves the file behind, but the system drops the lock with the
// process: a presence file nobody holds is stale, and its warrior counts as off line.
//
// For the sysop's status command the file holds the warrior's name and the node's number,
// a line each, and its modification time follows the caller's keys: each key marks it,
// at most once in 20 seconds, so the file says how long he has been idle to within that.
#include "game/multinode/presence.h"

#include <cstdint>
#include <string>

#include "door/caller.h"
#include "door/terminal.h"
#include "game/core/play.h"
#include "game/store/globals.h"
#include "game/store/roster.h"
#include "game/store/share.h"
#include "platform/clock.h"

namespace {

// This node's own presence file, held open (and locked) until the program ends. It is
// never destroyed, so no exit handler can find it closed under its feet.
SharedFile& Presence() {
    static SharedFile* held = new SharedFile;
    return *held;
}

constexpr int64_t kMarkEveryMs = 20 * 1000;

// The door's clock when the presence file was last marked.
int64_t& LastMark() {
    static int64_t last = 0;
    return last;
}

// A key of the caller's: the presence file's time becomes now, unless it was marked a
// moment ago (a clock set back marks it at once). A mark that fails changes nothing the
// game needs.
void MarkKey() {
    int64_t now = ClockNowMs();
    if ((now >= LastMark() && now - LastMark() < kMarkEveryMs) || !Presence()) return;
    LastMark() = now;
    ShareTouch(Presence());
}

}  // namespace

// The lock is shared, so a second node of the same warrior (one caller on two lines) marks
// him too instead of waiting on the first.
void multi() {
    std::string name = NodeFile(DMK.record, ".MUL");
    SharedFile file = ShareOpen(name, OPEN_CREATE, SHARE_DENYWRITE);
    std::string shown =
        ShownField(DMK.name, sizeof DMK.name) + "\n" + std::to_string(TDNode) + "\n";
    ShareMustWriteAt(file, 0, shown.data(), shown.size());
    Presence() = std::move(file);
    LastMark() = ClockNowMs();
    TDSetKeyHook(MarkKey);
}

int online(int32_t record) {
    return WarriorOnLine(record) ? 1 : 0;
}

std::vector<int32_t> WarriorsOnline() {
    std::vector<int32_t> records = NodeFileRecords(".MUL");
    std::erase_if(records, [](int32_t record) { return !online(record); });
    return records;
}

namespace {

// True when the warrior of `record` is on line and the roster still names him `name`
// (a newcomer who took the number of a purged warrior bears a name of his own).
bool OnLineAs(int32_t record, const std::string& name) {
    play now;
    return online(record) && RosterRead(record, now) &&
           ShownField(now.name, sizeof now.name) == name;
}

}  // namespace

// The check is made under the hold of the page file, and a node's exit handler removes
// the presence file before the page file: a warrior seen on line here has not yet had his
// pages removed, so the page is either shown to him or removed with the rest.
bool LeavePage(int32_t record, const std::string& name, const std::string& text) {
    std::string file_name = NodeFile(record, ".PGE");
    SharedFile file = ShareOpen(file_name, OPEN_APPEND, SHARE_EXCLUSIVE);
    if (!OnLineAs(record, name)) {
        if (ShareSize(file) == 0) ShareRemoveHeld(file);
        return false;
    }
    if (!ShareAppend(file, text.data(), text.size())) ShareFail(file_name);
    return true;
}
