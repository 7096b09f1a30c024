// The residential district: resident fights, the neighbourhoods, the housing authority
// and the visitors' centre.
#include <cstdio>

#include "door/terminal.h"
#include "game/core/globals.h"
#include "game/core/menu.h"
#include "game/core/status.h"
#include "game/town/town.h"

namespace {

void ResidentialMenu() {
    if (menusys("RESID")) return;
    MT("Residential district");
    MI('L', "Look for Residents.");
    MI('N', "Neighborhoods.");
    MI('H', "Housing authority.");
    MI('V', "Visitors Center.");
    MI('R', "Return to Town proper.");
    MC();
}

}  // namespace

// The resident fights (L), the neighbourhoods (N), the housing authority (H) and the
// visitors' centre (V) open as their places are built; until then their keys do nothing.
// The record is not written here: the town writes it again on the way back.
void residential() {
    SetWhere(WHERE_RESIDENTIAL);
    while (!DONE) {
        ResidentialMenu();
        int key = menukey();
        if (commonkey(key)) continue;
        switch (key) {
            case 'R':
            case 13:
                return;
            default:
                break;
        }
    }
}
