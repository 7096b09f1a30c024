// The town proper: the main menu of the game, one key per location.
#include "game/town/town.h"

#include <cstdio>

#include "door/terminal.h"
#include "game/core/flow.h"
#include "game/core/globals.h"
#include "game/core/menu.h"
#include "game/core/roster.h"
#include "game/core/status.h"
#include "game/mail/mail.h"

namespace {

// Death Island opens to warriors above level 10.
bool IslandOpen() {
    return DMK.level > 10;
}

void TownMenu() {
    if (menusys(IslandOpen() ? "main2" : "main1")) return;
    MT("Town proper");
    MI('K', "Keep of the OverLord.");
    MI('F', "Fellgard.");
    MI('I', "Inn of GrayBar.");
    MI('T', "Tavern.");
    MI('G', "Gate to hunting areas.");
    MI('C', "Church.");
    MI('S', "School.");
    MI('B', "Bank.");
    MI('H', "Healers.");
    MI('P', "Post Office.");
    MI('W', "Wharf district.");
    MI('R', "Residential district.");
    if (IslandOpen()) MI('*', "Door to Death Island.");
    MI('Q', "Quit to BBS.");
    MC();
}

}  // namespace

// The keep, the arena, the inn, the tavern, the gate, the church, the school, the bank, the
// healers, the wharf and Death Island open as their places are built; until then their
// keys do nothing.
void town() {
    while (!DONE) {
        SetWhere(WHERE_TOWN);
        pwrite(DMK);
        if (slainelsewhere()) break;
        TownMenu();
        int key = menukey();
        if (commonkey(key)) continue;
        switch (key) {
            case 'P':
                mail();
                break;
            case 'R':
                residential();
                break;
            case 'Q':
                DONE = static_cast<int16_t>(quit());
                break;
            default:
                break;
        }
    }
}
