#include "game/store/nodefiles.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "game/store/share.h"

std::string NodeFile(int32_t record, const char* extension) {
    char name[32];
    snprintf(name, sizeof name, "%ld%s", static_cast<long>(record), extension);
    return name;
}

std::vector<int32_t> NodeFileRecords(const char* extension) {
    std::vector<int32_t> records;
    DIR* dir = opendir(".");
    if (dir == nullptr) ShareFail(".");
    while (dirent* entry = readdir(dir)) {
        long n = -1;
        if (std::sscanf(entry->d_name, "%ld", &n) != 1 || n < 0 || n > INT32_MAX) continue;
        int32_t record = static_cast<int32_t>(n);
        if (NodeFile(record, extension) == entry->d_name) records.push_back(record);
    }
    closedir(dir);
    std::sort(records.begin(), records.end());
    return records;
}

// A file that cannot be deleted is noted in the log and the others still go: a presence
// file left behind is stale once its node has ended, since nobody holds it.
void RemoveNodeFiles(int32_t record) {
    for (const char* extension : {".MUL", ".OAT", ".BTL", ".PGE", ".CHT", ".ICH"})
        ShareRemove(NodeFile(record, extension));
}

bool TakePages(int32_t record, std::string& text) {
    return TakeNodeFile(record, ".PGE", text);
}

bool TakeNodeFile(int32_t record, const char* extension, std::string& text) {
    std::string name = NodeFile(record, extension);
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
