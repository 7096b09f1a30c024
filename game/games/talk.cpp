// Tavern talk.
#include "game/games/talk.h"

#include <algorithm>
#include <cstring>

#include "door/terminal.h"
#include "game/core/menu.h"
#include "game/core/play.h"
#include "game/store/globals.h"
#include "game/store/share.h"

std::vector<std::string> TalkPlaces(const std::string& text) {
    std::vector<std::string> places(TALK_PLACES);
    size_t at = 0;
    for (std::string& place : places) {
        if (at >= text.size()) break;
        size_t end = text.find('\n', at);
        // Each place takes its line end with it: "ab\ncd" gives "ab\n" (length 3) and then "cd"
        // (length 2, no line end).
        size_t length = end == std::string::npos ? text.size() - at : end - at + 1;
        // A line longer than 109 characters is cut here, and since `at` moves only by `length`,
        // its rest starts the next place.
        if (length > static_cast<size_t>(TALK_LINE_MOST)) length = TALK_LINE_MOST;
        place = text.substr(at, length);
        at += length;
    }
    return places;
}

std::string TalkRemark(const char* name, const std::string& typed) {
    std::string said;
    for (unsigned char ch : typed) {
        if (said.size() == static_cast<size_t>(TALK_REMARK_MOST)) break;
        // Bytes below 32 and DEL are dropped, and bytes from 128 up are kept; only kept characters
        // count toward the 60.
        if (ch >= 32 && ch != 127) said.push_back(static_cast<char>(ch));
    }
    return "\x1b[34m" + ShownField(name, sizeof play::name) + "\x1b[0;1m: \x1b[36m" + said + "\n";
}

std::string TalkWith(const std::string& text, const std::string& remark) {
    // The oldest remark makes room only when all fifteen places are taken, so a new town's
    // talk grows to fifteen remarks instead of keeping one.
    std::vector<std::string> places = TalkPlaces(text);
    // Places fill in order and none is ever an empty string before the text ends, so the first
    // empty place follows every remark.
    auto free_place = std::find(places.begin(), places.end(), std::string());
    if (free_place == places.end()) {
        places.erase(places.begin());
        places.push_back(remark);
    } else {
        *free_place = remark;
    }
    std::string after;
    for (const std::string& place : places) {
        if (place.empty()) continue;
        after += place;
        // A place cut at 109 characters has no line end, so it gets one here and is written back
        // as a line of its own.
        if (place.back() != '\n') after += '\n';
    }
    return after;
}

std::string TalkRead() {
    // Writers are kept out only while reading; other readers may still open the file.
    SharedFile held = ShareOpen(TALK_FILE, OPEN_READ, SHARE_DENYWRITE);
    std::string text;
    if (!ShareReadText(held, text)) ShareFail(TALK_FILE);
    return text;
}

std::string TalkAdd(const std::string& remark) {
    // The read, the change and the rewrite all use this one exclusive hold, so no other node's
    // remark can land between them.
    SharedFile held = ShareOpen(TALK_FILE, OPEN_UPDATE, SHARE_EXCLUSIVE);
    std::string text;
    if (!ShareReadText(held, text)) ShareFail(TALK_FILE);
    std::string after = TalkWith(text, remark);
    if (!ShareReplace(held, after)) ShareFail(TALK_FILE);
    return after;
}

namespace {

// The places of the ruler that shows how long a remark may be: a mark every ten.
std::string Ruler() {
    // 1 + 8 + 5 × 10 + 1 = 60 places, one for each character a remark may have.
    std::string ruler = "\xFE........";
    for (int i = 0; i < 5; i++) ruler += "\xFE.........";
    return ruler + "\xFE";
}

// The talk as the file holds it, its colours included.
void ShowTalk(const std::string& text) {
    TDClrScr();
    TDPuts("Talk at Tavern:\n\n");
    // Sent byte by byte, so the colour codes kept in the file reach the terminal.
    for (unsigned char ch : text) TDPutch(ch);
}

void Choice(char key, const char* rest) {
    TDSetColor(10, 0);
    TDPuts("[");
    TDSetColor(2, 0);
    TDPutch(key);
    TDSetColor(10, 0);
    TDPuts("]");
    TDSetColor(2, 0);
    TDPuts(rest);
}

// The warrior's remark, typed over the ruler.
std::string AskRemark() {
    std::string name = ShownField(DMK.name, sizeof DMK.name);
    TDSetColor(2, 0);
    TDPuts("\n\nAdd to the conversation. (Upto 60 charactures)\n\n");
    TDSetColor(3, 0);
    TDPuts(name.c_str());
    TDSetColor(15, 0);
    TDPuts(": ");
    TDSetColor(8, 0);
    TDPuts(Ruler().c_str());
    // Moves back past the name and ": " so typing starts over the ruler.
    TDGotoXY(static_cast<int>(name.size()) + 3, TDWhereY());
    TDSetColor(10, 0);
    char typed[TALK_REMARK_MOST + 1];
    TDGets(typed, sizeof typed);
    return typed;
}

}  // namespace

void talk() {
    std::string text = TalkRead();
    TDSetColor(15, 0);
    ShowTalk(text);
    TDSetColor(10, 0);
    TDPuts("\n");
    Choice('A', "dd to Conversation   ");
    Choice('C', "ontinue without talking");
    // Any key but A leaves without touching the file.
    if (MenuKey() != 'A') return;
    std::string after = TalkAdd(TalkRemark(DMK.name, AskRemark()));
    // Shows the file as written, which holds any remarks other nodes added too.
    ShowTalk(after);
    TDPuts("\n");
    keywait();
}
