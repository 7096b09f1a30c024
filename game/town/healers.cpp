// The healers in town and in the hunting areas: hit points for coins.
#include "game/town/healers.h"

#include <algorithm>
#include <span>
#include <string>

#include "door/terminal.h"
#include "game/core/location.h"
#include "game/core/menu.h"
#include "game/core/play.h"
#include "game/store/globals.h"
#include "game/town/town.h"

namespace {

void Dots(int count) {
    for (int i = 0; i < count; i++) {
        TDDelay(100);
        TDPuts(" .");
    }
}

// `price` is the price per hit point of this visit, fixed as the warrior came in.
void HealBody(HealerKind healer, int32_t price) {
    std::string name = ShownField(DMK.name, sizeof DMK.name);
    TDSetColor(13, 0);
    if (DMK.hitpoints >= DMK.maxhitpoints) {
        TDPrintf("\n\n%s, you look fine to us. No healing necessary.\n\n", name.c_str());
        keywait();
        return;
    }
    if (DMK.coins == 0) {
        TDPrintf("\n\n%s, you do not have any coins.\n\n", name.c_str());
        keywait();
        return;
    }
    TDPuts("\n\nThe healers chant and rub some ointment on your\n");
    TDPuts("sore and aching body.");
    if (healer == TOWN_HEALER) Dots(6);
    TDSetColor(5, 0);
    TDPuts("\n\nYou feel the warmth as the ointment penetrates to\n");
    TDPuts("your very sole.\n");
    int32_t points = Heal(DMK, price);
    TDSetColor(11, 0);
    TDPrintf("\nYou are healed for %d hit points...\n\n", points);
    keywait();
}

// A caller whose RIPscrip screen is in the way turns it off here.
void RipOff() {
    if (RIP == 0) return;
    RIP = 0;
    TDPuts("\n!|1K|*|#|#|#\n");
    TDClrScr();
}

void DrawMenu(const char* title, const char* leave, int32_t price) {
    MT(title);
    MI('H', "Heal your sore and aching body.");
    MI('Y', "Your stats.");
    MI('R', leave);
    TDSetColor(7, 0);
    TDPrintf("\nHit points cost %d to heal.\n", price);
    MC();
}

// One visit of the healers of `kind`, at the price per hit point of the warrior's level as
// he comes in. Only the town's healers turn a RIPscrip screen off.
void VisitHealers(HealerKind kind, Place where, const char* menu, const char* title,
                  const char* leave) {
    const int32_t price = HealPrice(kind, DMK.level);
    const LocationKey keys[] = {{'H', [=] { HealBody(kind, price); }}, {'@', RipOff}};
    Visit({
        .where = where,
        .menu = menu,
        .draw = [=] { DrawMenu(title, leave, price); },
        .keys = std::span(keys, kind == TOWN_HEALER ? 2 : 1),
    });
}

}  // namespace

void healers() {
    VisitHealers(TOWN_HEALER, Place::TOWN_HEALER, "healer", "The Healers",
                 "Return to the Town Proper.");
}

void ahealers() {
    VisitHealers(AREA_HEALER, Place::AREA_HEALER, "ahealer", "Area Healers", "Resume hunting.");
}

[[maybe_unused]] const bool kHealersInTown = AddEntrance(TOWN, 'H', healers);
