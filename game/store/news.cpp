#include "game/store/news.h"

#include "game/store/share.h"

std::string NewsEntry(const char* text) {
    std::string entry = "\x1b[34m+==+\n\x1b[36m";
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
