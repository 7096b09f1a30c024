// Presence files: N.MUL tells the other nodes that warrior N is on line, and pages left
// by other nodes wait in N.PGE until N's next key-wait.
#include "game/multinode/presence.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "door/terminal.h"
#include "game/core/flow.h"
#include "game/core/globals.h"
#include "game/core/menu.h"
#include "game/core/share.h"

namespace {

std::string NodeFile(int32_t record, const char* extension) {
    char name[32];
    snprintf(name, sizeof name, "%ld%s", static_cast<long>(record), extension);
    return name;
}

}  // namespace

void multi() {
    std::string name = NodeFile(DMK.record, ".MUL");
    SharedFile file = ShareOpen(name, OPEN_CREATE, SHARE_EXCLUSIVE);
    std::string shown = ShownField(DMK.name, sizeof DMK.name);
    if (!ShareReplace(file, shown)) ShareFail(name);
}

int online(int32_t record) {
    return access(NodeFile(record, ".MUL").c_str(), F_OK) == 0 ? 1 : 0;
}

void paged() {
    std::string name = NodeFile(DMK.record, ".PGE");
    if (access(name.c_str(), R_OK | W_OK) != 0) return;
    TDSetColor(3, 0);
    TDDisplayFile(name.c_str());
    std::remove(name.c_str());
    keywait();
}

void RemoveNodeFiles(int32_t record) {
    for (const char* extension : {".MUL", ".OAT", ".BTL", ".PGE", ".CHT", ".ICH"})
        std::remove(NodeFile(record, extension).c_str());
}
