#include "game/store/nodefiles.h"

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/store/share.h"

std::string NodeFile(int32_t record, const char* extension) {
    char name[32];
    snprintf(name, sizeof name, "%ld%s", static_cast<long>(record), extension);
    return name;
}

std::vector<int32_t> NumberedFiles(const char* prefix, const char* extension) {
    std::vector<int32_t> numbers;
    DIR* dir = opendir(".");
    if (dir == nullptr) ShareFail(".");
    const size_t skip = std::strlen(prefix);
    while (dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strncmp(name, prefix, skip) != 0 ||
            !std::isdigit(static_cast<unsigned char>(name[skip])))
            continue;
        errno = 0;
        long n = std::strtol(name + skip, nullptr, 10);
        if (errno != 0 || n > INT32_MAX) continue;
        // Exactly the name the game gives the file: no sign, no leading zeros, nothing after.
        std::string expected = prefix + std::to_string(n) + extension;
        if (expected == name) numbers.push_back(static_cast<int32_t>(n));
    }
    closedir(dir);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

std::vector<int32_t> NodeFileRecords(const char* extension) {
    return NumberedFiles("", extension);
}

bool WarriorOnLine(int32_t record) {
    return ShareHeld(NodeFile(record, ".MUL"));
}

namespace {

// Reads what a presence file holds: the name on its first line, the node's number on the
// second (files of older nodes hold the name alone).
PresenceMark ReadMark(int32_t record) {
    PresenceMark mark;
    mark.record = record;
    SharedFile file = ShareTryOpen(NodeFile(record, ".MUL"), OPEN_READ, SHARE_COMPAT);
    std::string text;
    if (!file || !ShareReadText(file, text)) return mark;
    mark.marked = ShareModifiedTime(file);
    size_t end = text.find('\n');
    mark.name = text.substr(0, end);
    if (end == std::string::npos) return mark;
    std::string node = text.substr(end + 1);
    if (!node.empty() && node.back() == '\n') node.pop_back();
    if (!node.empty() && node.size() <= 5 &&
        std::all_of(node.begin(), node.end(), [](char c) { return c >= '0' && c <= '9'; }))
        mark.node = std::atoi(node.c_str());
    return mark;
}

}  // namespace

std::vector<PresenceMark> PresenceMarks() {
    std::vector<PresenceMark> marks;
    for (int32_t record : NodeFileRecords(".MUL")) {
        // Read first and asked after: a file whose node ends meanwhile is not listed.
        PresenceMark mark = ReadMark(record);
        if (WarriorOnLine(record)) marks.push_back(mark);
    }
    return marks;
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
