// The healers in town and in the hunting areas: hit points for coins.
#include "game/town/healers.h"

#include <algorithm>
#include <string>

#include "door/terminal.h"
#include "game/core/location.h"
#include "game/core/menu.h"
#include "game/core/play.h"
#include "game/store/globals.h"
#include "game/town/town.h"

namespace {

// The price per hit point where the warrior is, fixed as he comes in.
int32_t price_here = 0;

void Dots(int count) {
    for (int i = 0; i < count; i++) {
        TDDelay(100);
        TDPuts(" .");
    }
}

void HealBody(HealerKind healer) {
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
    int32_t points = Heal(DMK, price_here);
    TDSetColor(11, 0);
    TDPrintf("\nYou are healed for %d hit points...\n\n", points);
    keywait();
}

void HealInTown() {
    HealBody(TOWN_HEALER);
}

void HealInArea() {
    HealBody(AREA_HEALER);
}

// A caller whose RIPscrip screen is in the way turns it off here.
void RipOff() {
    if (RIP == 0) return;
    RIP = 0;
    TDPuts("\n!|1K|*|#|#|#\n");
    TDClrScr();
}

void DrawMenu(const char* title, const char* leave) {
    MT(title);
    MI('H', "Heal your sore and aching body.");
    MI('Y', "Your stats.");
    MI('R', leave);
    TDSetColor(7, 0);
    TDPrintf("\nHit points cost %d to heal.\n", price_here);
    MC();
}

void DrawTownMenu() {
    DrawMenu("The Healers", "Return to the Town Proper.");
}

void DrawAreaMenu() {
    DrawMenu("Area Healers", "Resume hunting.");
}

constexpr LocationKey kTownHealerKeys[] = {{'H', HealInTown}, {'@', RipOff}};
constexpr LocationKey kAreaHealerKeys[] = {{'H', HealInArea}};

const Location TOWN_HEALERS = {
    .where = Place::TOWN_HEALER,
    .menu = "healer",
    .draw = DrawTownMenu,
    .keys = kTownHealerKeys,
};

const Location AREA_HEALERS = {
    .where = Place::AREA_HEALER,
    .menu = "ahealer",
    .draw = DrawAreaMenu,
    .keys = kAreaHealerKeys,
};

}  // namespace

void healers() {
    price_here = HealPrice(TOWN_HEALER, DMK.level);
    Visit(TOWN_HEALERS);
}

void ahealers() {
    price_here = HealPrice(AREA_HEALER, DMK.level);
    Visit(AREA_HEALERS);
}

[[maybe_unused]] const bool kHealersInTown = AddEntrance(TOWN, 'H', healers);
