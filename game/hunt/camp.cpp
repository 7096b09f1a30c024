// Camping: a night outside town in a tent or the warrior's cabin ends his day; he wakes
// at the camp on his next call.
#include <string>

#include "door/terminal.h"
#include "game/core/location.h"
#include "game/core/menu.h"
#include "game/core/play.h"
#include "game/core/travel.h"
#include "game/hunt/hunt.h"
#include "game/store/globals.h"
#include "game/store/roster.h"

namespace {

// The night is over for this call; the caller may take his warrior to another board.
void EndOfDay() {
    export_player();
    keywait();
    DONE = 1;
}

void NightInTent() {
    TDSetColor(11, 0);
    TDPuts("\n\nYou find a sheltered place to set up\n");
    TDPuts("your tent and crawl inside to sleep until\n\n");
    TDPuts("tomorrow.\n");
    DMK.equipment[EQUIP_TENTS]--;
    EndOfDay();
}

// The cabin serves wherever the warrior camps.
void NightInCabin() {
    TDSetColor(11, 0);
    TDPuts("\n\nYour Cabin lies just to the east.\n");
    TDPuts("After stowing your gear you climb into\n");
    TDPuts("bed to sleep until tomorrow.\n\n");
    EndOfDay();
}

}  // namespace

void camp() {
    const bool tents = DMK.equipment[EQUIP_TENTS] > 0;
    const bool cabin = DMK.equipment[EQUIP_CABIN] != 0;
    if (!tents && !cabin) {
        TDSetColor(15, 0);
        TDPuts("\n\nYou need something to camp in.\n\n");
        keywait();
        return;
    }
    SetWhere(Place::CAMP);
    roster::pwrite(DMK);
    TDSetColor(11, 0);
    TDPuts("\n\nBeing tired and not wanting to call attention to yourself,\n");
    TDPuts("you decide to spend the night outside of town.\n\n");
    TDSetColor(3, 0);
    if (tents) TDPuts("[T] Stay in tent.\n");
    if (cabin) TDPuts("[C] Stay in cabin.\n");
    TDPuts("[R] Return to area.\n\n");
    TDSetColor(11, 0);
    TDPrintf("%s, your command ? ", ShownField(DMK.name, sizeof DMK.name).c_str());
    int key = MenuKey();
    if (key == 'R' || key == '\r') return;
    if (key == 'T' && tents) return NightInTent();
    if (key == 'C' && cabin) return NightInCabin();
    CommonKey(key);  // the stats or expert mode; every other key only pauses
    TDPuts("\n");    // the key-wait under the question, which stays readable
    keywait();
}
