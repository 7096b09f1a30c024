// The caller's way into the town: his warrior is found by his user name on this board, or
// a new one is made with him through the new-warrior dialogue.
#include "game/core/newuser.h"

#include <cstring>
#include <vector>

#include "door/startup.h"
#include "door/terminal.h"
#include "game/core/menu.h"
#include "game/core/play.h"
#include "game/core/status.h"
#include "game/multinode/presence.h"
#include "game/store/globals.h"
#include "game/store/houses.h"
#include "game/store/roster.h"

namespace {

constexpr int kNameBufferSize = NAME_LONGEST + 1;

// Blanks around a name would make it look like another, or like no name at all.
void TrimBlanks(char* name) {
    size_t start = std::strspn(name, " ");
    size_t length = std::strlen(name + start);
    while (length > 0 && name[start + length - 1] == ' ') --length;
    std::memmove(name, name + start, length);
    name[length] = '\0';
}

[[noreturn]] void TownFull() {
    TDSetColor(14, 0);
    TDPuts("\n\nSorry the town is full. You will have to wait for an opening.\n\n");
    keywait();
    EndGame(1, ROSTER_FILE, "the town is full");
}

void Duplicate() {
    TDSetColor(14, 0);
    TDPuts("\n\nSorry we have a warrior by that name already\n");
    TDSetColor(1, 0);
    TDPuts("\n<Hit a key to try again>");
    TDGetch();
}

enum NameAnswer { NAME_GIVEN_UP, NAME_AGAIN, NAME_CHOSEN };

// One round of the name dialogue; a chosen name is left in `name`.
NameAnswer AskName(char (&name)[kNameBufferSize]) {
    TDSetColor(9, 0);
    TDClrScr();
    TDPrintf("%s, welcome to Fellgard,\n\n", TDUserFirstName);
    TDPuts("Being new to the fields you must first choose a new name.\n\n");
    TDSetColor(3, 0);
    TDPuts("What would you like to be called -> ");
    TDSetColor(11, 0);
    char typed[kNameBufferSize] = "";
    TDGets(typed, sizeof typed);
    TidyName(name, sizeof name, typed);
    if (name[0] == '\0') {
        TDSetColor(14, 0);
        TDPuts("\n\nDo you wish to ABORT [Y/N]?");
        return MenuKey() == 'Y' ? NAME_GIVEN_UP : NAME_AGAIN;
    }
    if (std::strlen(name) < 2) return NAME_AGAIN;
    std::vector<play> roster = RosterLoad();
    if (static_cast<int>(roster.size()) >= ROSTER_MAX) TownFull();
    if (JudgeName(name, roster, OVR.name) == NAME_TAKEN) {
        Duplicate();
        return NAME_AGAIN;
    }
    TDSetColor(3, 0);
    TDPuts("\nYou want to be known as ");
    TDSetColor(11, 0);
    TDPrintf("%s ", name);
    TDSetColor(3, 0);
    TDPuts("? ");
    return MenuKey() == 'Y' ? NAME_CHOSEN : NAME_AGAIN;
}

// The slot a newcomer would take now: the first purged one, else the one past the end.
int SlotForNewcomer() {
    std::vector<play> roster = RosterLoad();
    int slot = DeletedSlot(roster);
    return slot >= 0 ? slot : static_cast<int>(roster.size());
}

}  // namespace

void TidyName(char* name, size_t width, const char* typed) {
    CopyText(name, width, typed);  // a name shown to every caller carries no controls
    TrimBlanks(name);
}

NameVerdict JudgeName(const char* name, const std::vector<play>& roster, const char* overlord,
                      int own) {
    size_t length = std::strlen(name);
    if (length == 0) return NAME_EMPTY;
    if (length < 2) return NAME_TOO_SHORT;
    return NameTaken(roster, name, overlord, own) ? NAME_TAKEN : NAME_FREE;
}

NameVerdict JudgeBroughtName(const char* name, const std::vector<play>& roster,
                             const char* overlord, int own) {
    char tidy[sizeof(play::name)] = "";
    TidyName(tidy, sizeof tidy, name);
    if (std::strcmp(tidy, name) != 0 || std::strlen(name) > NAME_LONGEST) return NAME_UNTIDY;
    return JudgeName(name, roster, overlord, own);
}

int newuser() {
    for (;;) {
        char name[kNameBufferSize] = "";
        NameAnswer answer = AskName(name);
        if (answer == NAME_GIVEN_UP) return 0;
        if (answer == NAME_AGAIN) continue;
        TDClrScr();
        TDSetColor(15, 0);
        TDPrintf("%s\n\n", TDDoorName);
        TDSetColor(10, 0);
        TDDisplayFile("NEWUSER.TXT");
        keywait();
        // A newcomer never moves into a former resident's house: the house of the slot he
        // is about to take goes first, and that of the slot he took after.
        HouseRemove(SlotForNewcomer());
        // Another node may have taken the name or the last room while this caller read.
        int slot = RosterClaim(DMK, name, TDUserName, TDBBSName, OVR.name);
        if (slot >= 0) HouseRemove(slot);
        if (slot == CLAIM_FULL) TownFull();
        if (slot == CLAIM_TAKEN) {
            Duplicate();
            continue;
        }
        SetPlayer(DMK);  // as claimed and written
        rank();
        return 1;
    }
}

int pfile() {
    std::vector<play> roster = RosterLoad();
    int found = FindPlayer(roster, TDUserName);
    if (found >= 0)
        SetPlayer(roster[static_cast<size_t>(found)]);
    else if (!newuser())
        return 0;
    multi();
    return 1;
}
