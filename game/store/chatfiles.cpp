#include "game/store/chatfiles.h"

#include <dirent.h>
#include <strings.h>

#include <algorithm>
#include <cstdlib>

#include "game/store/nodefiles.h"
#include "game/store/share.h"

namespace {

// This node's own marker, held open (and locked) while its warrior chats. It is never
// destroyed, so no exit handler can find it closed under its feet.
SharedFile& Marker() {
    static SharedFile* held = new SharedFile;
    return *held;
}

// The record number a marker's name begins with ("12.ICH" -> 12), or -1 for any other
// file.
int32_t MarkerRecord(const char* name) {
    char* end = nullptr;
    long record = strtol(name, &end, 10);
    if (end == name || record < 0 || record > INT32_MAX || strcasecmp(end, ".ICH") != 0) return -1;
    return static_cast<int32_t>(record);
}

}  // namespace

void ChatEnter(int32_t record) {
    // Lines spoken to a warrior who had already left wait no longer: he hears from now on.
    ShareRemove(NodeFile(record, ".CHT"));
    SharedFile file = ShareOpen(NodeFile(record, ".ICH"), OPEN_CREATE, SHARE_DENYWRITE);
    const char nul = 0;
    ShareMustWriteAt(file, 0, &nul, 1);
    Marker() = std::move(file);
}

void ChatLeave(int32_t record) {
    if (Marker()) ShareRemoveHeld(Marker());
    ShareClose(Marker());
    std::string unread;
    TakeNodeFile(record, ".CHT", unread);
}

std::vector<int32_t> ChatMembers() {
    std::vector<int32_t> members;
    DIR* dir = opendir(".");
    if (!dir) return members;
    while (struct dirent* entry = readdir(dir)) {
        int32_t record = MarkerRecord(entry->d_name);
        if (record < 0) continue;
        if (ShareHeld(entry->d_name))
            members.push_back(record);
        else
            ShareRemoveStale(entry->d_name);
    }
    closedir(dir);
    std::sort(members.begin(), members.end());
    return members;
}

std::string ChatClean(const std::string& message) {
    std::string clean;
    for (char c : message) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 32 && byte != 127) clean.push_back(c);
    }
    return clean;
}

std::string ChatLine(const std::string& speaker, const std::string& message) {
    return "\x1b[1m\x1b[37m" + speaker + " : " + "\x1b[36m" + message + "\n";
}

void ChatSpeak(int32_t speaker_record, const std::string& speaker, const std::string& colours,
               const std::string& message) {
    std::string line = ChatLine(ChatClean(speaker), colours + ChatClean(message));
    for (int32_t record : ChatMembers()) {
        if (record == speaker_record) continue;
        SharedFile file = ShareOpen(NodeFile(record, ".CHT"), OPEN_APPEND, SHARE_EXCLUSIVE);
        if (!ShareAppend(file, line.data(), line.size())) ShareFail(file.name);
    }
}

bool TakeChatLines(int32_t record, std::string& text) {
    return TakeNodeFile(record, ".CHT", text);
}
