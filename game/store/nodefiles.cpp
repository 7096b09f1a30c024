#include "game/store/nodefiles.h"

#include <cstdio>

#include "game/store/share.h"

std::string NodeFile(int32_t record, const char* extension) {
    char name[32];
    snprintf(name, sizeof name, "%ld%s", static_cast<long>(record), extension);
    return name;
}

// A file that cannot be deleted is noted in the log and the others still go: a presence
// file left behind is stale once its node has ended, since nobody holds it.
void RemoveNodeFiles(int32_t record) {
    for (const char* extension : {".MUL", ".OAT", ".BTL", ".PGE", ".CHT", ".ICH"})
        ShareRemove(NodeFile(record, extension));
}
