#include "game/store/chatfiles.h"

#include "game/store/nodefiles.h"
#include "game/store/share.h"

namespace {

// This node's own marker, held open (and locked) while its warrior chats. It is never
// destroyed, so no exit handler can find it closed under its feet.
SharedFile& Marker() {
    static SharedFile* held = new SharedFile;
    return *held;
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
    for (int32_t record : NodeFileRecords(".ICH")) {
        std::string marker = NodeFile(record, ".ICH");
        if (ShareHeld(marker))
            members.push_back(record);
        else
            ShareRemoveStale(marker);
    }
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
