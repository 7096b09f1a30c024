// The Visitor Center: who is in town (every warrior on line, read from the roster), the
// residents' list, and pages, which wait in the recipient's page file until his next
// key-wait.
#include "game/multinode/visitors.h"

#include <cstring>

#include "door/terminal.h"
#include "game/core/location.h"
#include "game/core/menu.h"
#include "game/core/play.h"
#include "game/core/status.h"
#include "game/multinode/chat.h"
#include "game/multinode/presence.h"
#include "game/store/globals.h"
#include "game/store/roster.h"
#include "game/town/town.h"
#include "platform/pctext.h"

namespace {

constexpr int kLinesAPage = 16;
constexpr int kNameTyped = 24;
constexpr int kPageLineTyped = 79;

void WhoIsInTown() {
    TDClrScr();
    TDSetColor(10, 0);
    TDPuts("You scan the town to see who is here with you.\n\n");
    TDPuts("You find...\n\n");
    const std::vector<play> roster = RosterLoad();
    int shown = 0;
    for (int32_t record : WarriorsOnline()) {
        if (static_cast<size_t>(record) >= roster.size()) continue;
        const play& warrior = roster[static_cast<size_t>(record)];
        TDSetColor(15, 0);
        TDPrintf("A %s %s, from %s BBS, at the %s.\n", LevelTitle(warrior.level), warrior.name,
                 warrior.from, warrior.where);
        if (++shown % kLinesAPage == 0) keywait();
    }
    keywait();
}

void NotAround(const std::string& name) {
    TDSetColor(14, 0);
    TDPrintf("\n%s does not seem to be around here now.\n\n", name.c_str());
    keywait();
}

// The message is typed before anything is written, so no file is held while the caller
// types; a line of one character or none ends it.
std::vector<std::string> TypedMessage() {
    TDClrScr();
    TDSetColor(3, 0);
    TDPuts("\nEnter your page message (blank line saves) :\n");
    TDSetColor(7, 0);
    TDPuts(("|" + std::string(77, '.') + "|\n").c_str());
    std::vector<std::string> lines;
    for (;;) {
        TDSetColor(11, 0);
        char typed[kPageLineTyped] = "";
        TDGets(typed, sizeof typed);
        if (std::strlen(typed) <= 1) return lines;
        lines.emplace_back(typed);
    }
}

constexpr MenuItem kVisitorItems[] = {
    {'W', "Who's in town."},      {'L', "List residents."}, {'P', "Page other resident."},
    {'C', "Chat with visitors."}, {'Y', "Your stats."},     {'R', "Return to town."},
};

const LocationKey kVisitorKeys[] = {
    {'W', WhoIsInTown}, {'L', ResidentList}, {'P', page}, {'C', chat}};

}  // namespace

std::string PageText(const std::string& sender, const std::vector<std::string>& lines) {
    std::string text = "\x1b[32m" + sender + " sent you this page:\x1b[37m\n\n";
    for (const std::string& line : lines) text += PlainText(line) + "\n";
    return text + "\x1b[34m+==+==+==+==+\n\n";
}

// The first resident whose name begins with the typed text is the one meant, even when a
// later one of that name is on line.
void page() {
    const std::string typed = Ask(11, "\n\nWho do you wish to page ? ", 14, kNameTyped);
    const std::vector<play> named = ResidentsNamed(RosterLoad(), typed.c_str());
    if (named.empty()) return NotAround(PlainText(typed));
    const play& to = named.front();
    const std::string name = ShownField(to.name, sizeof to.name);
    if (!online(to.record)) return NotAround(name);
    TDSetColor(14, 0);
    TDPrintf("\nYou want to page %s ? ", name.c_str());
    if (MenuKey() != 'Y') return;
    const std::string text = PageText(ShownField(DMK.name, sizeof DMK.name), TypedMessage());
    if (!LeavePage(to.record, name, text)) return NotAround(name);
    TDSetColor(15, 0);
    TDPrintf("\nPage sent to %s\n\n", name.c_str());
    keywait();
}

const Location VISITORS = {
    .where = Place::VISITOR,
    .menu = "VISITOR",
    .title = "Visitors Center",
    .items = kVisitorItems,
    .keys = kVisitorKeys,
};

void visitors() {
    Visit(VISITORS);
}

[[maybe_unused]] const bool kVisitorsInDistrict = AddEntrance(RESIDENTIAL, 'V', visitors);
