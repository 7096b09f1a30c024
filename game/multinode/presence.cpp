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
    return ShareHeld(NodeFile(record, ".MUL")) ? 1 : 0;
}
