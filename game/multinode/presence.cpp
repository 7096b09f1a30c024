// Presence files: N.MUL tells the other nodes that warrior N is on line, and pages left
// by other nodes wait in N.PGE until N's next key-wait.
//
// The node keeps its N.MUL open under a shared lock for the whole call. A node that dies
// without its exit handler leaves the file behind, but the system drops the lock with the
// process: a presence file nobody holds is stale, and its warrior counts as off line.
#include "game/multinode/presence.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "door/terminal.h"
#include "game/core/flow.h"
#include "game/core/menu.h"
#include "game/store/globals.h"
#include "game/store/share.h"

namespace {

// This node's own presence file, held open (and locked) until the program ends. It is
// never destroyed, so no exit handler can find it closed under its feet.
SharedFile& Presence() {
    static SharedFile* held = new SharedFile;
    return *held;
}

// Takes the pages waiting in `name`: read and deleted under one hold, so that a page
// another node adds meanwhile is either taken with them or waits for the next time. False
// when there is nothing to show: no file, none this node may read and write, or an empty
// one. A file that cannot be read or emptied ends the game (it would be shown again and
// again otherwise).
bool TakePages(const std::string& name, std::string& text) {
    SharedFile file = ShareTryOpen(name, OPEN_UPDATE, SHARE_EXCLUSIVE);
    if (!file) {
        bool passed_over = errno == ENOENT || errno == EACCES || errno == EPERM || errno == EROFS ||
                           errno == EAGAIN;
        if (passed_over) return false;
        ShareFail(name);
    }
    if (!ShareReadText(file, text)) ShareFail(name);
    if (text.empty()) return false;
    if (!ShareRemoveHeld(file)) ShareFail(name);
    return true;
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

// Before the caller's warrior is loaded, DMK's record number is nobody's: the pages of
// whoever holds record 0 must not be shown to this caller, nor lost. The key-wait after
// the pages looks for none itself.
void paged() {
    static bool showing = false;
    if (!PlayerLoaded || showing) return;
    std::string text;
    if (!TakePages(NodeFile(DMK.record, ".PGE"), text)) return;
    TDSetColor(3, 0);
    TDDisplayText(text);
    showing = true;
    keywait();
    showing = false;
}
