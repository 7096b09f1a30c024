// Presence files: N.MUL tells the other nodes that warrior N is on line, and pages left
// by other nodes wait in N.PGE until N's next key-wait (play.h shows them).
//
// The node keeps its N.MUL open under a shared lock for the whole call. A node that dies
// without its exit handler leaves the file behind, but the system drops the lock with the
// process: a presence file nobody holds is stale, and its warrior counts as off line.
#include "game/multinode/presence.h"

#include <string>

#include "game/core/play.h"
#include "game/store/globals.h"
#include "game/store/roster.h"
#include "game/store/share.h"

namespace {

// This node's own presence file, held open (and locked) until the program ends. It is
// never destroyed, so no exit handler can find it closed under its feet.
SharedFile& Presence() {
    static SharedFile* held = new SharedFile;
    return *held;
}

}  // namespace

// The lock is shared, so a second node of the same warrior (one caller on two lines) marks
// him too instead of waiting on the first.
void multi() {
    std::string name = NodeFile(DMK.record, ".MUL");
    SharedFile file = ShareOpen(name, OPEN_CREATE, SHARE_DENYWRITE);
    std::string shown = ShownField(DMK.name, sizeof DMK.name);
    ShareMustWriteAt(file, 0, shown.data(), shown.size());
    Presence() = std::move(file);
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
