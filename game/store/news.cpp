#include "game/store/news.h"

#include "game/store/log.h"
#include "game/store/share.h"
#include "platform/pctext.h"

namespace {

// The line that begins each entry.
constexpr const char* kEntryMark = "+==+";

void AddEntry(std::vector<std::string>& entries, std::string entry) {
    while (!entry.empty() && (entry.back() == '\n' || entry.back() == ' ')) entry.pop_back();
    if (!entry.empty()) entries.push_back(entry);
}

}  // namespace

std::string NewsEntry(const char* text) {
    std::string entry = std::string("\x1b[34m") + kEntryMark + "\n\x1b[36m";
    for (; *text; text++) {
        unsigned char ch = static_cast<unsigned char>(*text);
        if (ch >= 32 ? ch != 127 : ch == '\n') entry.push_back(*text);
    }
    return entry + "\n\n";
}

void happen(const char* text) {
    std::string entry = NewsEntry(text);
    // Waiting for the news file, rather than giving up at once, keeps a node from ending
    // only because another node was adding its own news at the same moment.
    SharedFile file = ShareOpen(NEWS_FILE, OPEN_APPEND, SHARE_EXCLUSIVE);
    if (!ShareAppend(file, entry.data(), entry.size())) ShareFail(NEWS_FILE);
}

void NewsRestart(const char* first) {
    SharedFile file = ShareOpen(NEWS_FILE, OPEN_APPEND, SHARE_EXCLUSIVE);
    if (!ShareReplace(file, NewsEntry(first))) ShareFail(NEWS_FILE);
}

std::string NewsRead() {
    SharedFile file = ShareTryOpen(NEWS_FILE, OPEN_READ, SHARE_DENYWRITE);
    std::string text;
    if (!file || !ShareReadText(file, text)) {
        LogNotRead("news not read", NEWS_FILE);
        return "";
    }
    return ColouredText(text);
}

std::vector<std::string> NewsEntries(const std::string& news) {
    std::vector<std::string> entries;
    std::string entry;
    for (const std::string& line : TextLines(WithoutColours(news))) {
        if (line == kEntryMark) {
            AddEntry(entries, entry);
            entry.clear();
        } else {
            entry += line + "\n";
        }
    }
    AddEntry(entries, entry);
    return entries;
}
