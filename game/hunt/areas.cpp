// The hunting areas: IceWind Tundra, BlackWater Forest and RedSands Desert behind the
// Front Gate, Death Island off the town and the UnderWorld under the keep. All share one
// menu: hunt, the area healer, camp, stats and the way back; the gate areas also know
// the deep hunt and the quick heal, which their menus do not show.
#include "game/hunt/areas.h"

#include <span>

#include "door/terminal.h"
#include "game/core/location.h"
#include "game/core/menu.h"
#include "game/core/play.h"
#include "game/hunt/hunt.h"
#include "game/keep/keep.h"
#include "game/store/globals.h"
#include "game/town/healers.h"
#include "game/town/town.h"

namespace {

// The area menu's last lines: the fights left today and the artifacts carried.
void Footer(int label_colour) {
    // The labels take the caller's colour and the two counts are always white; the fights shown
    // are the ones that HuntHere and DeepHuntHere each spend one of.
    TDSetColor(label_colour, 0);
    TDPuts("\nArea fights : ");
    TDSetColor(15, 0);
    TDPrintf("%d", DMK.fights);
    TDSetColor(label_colour, 0);
    TDPuts("     Artifacts : ");
    TDSetColor(15, 0);
    TDPrintf("%d\n", DMK.artifact);
}

// Draws only the items given, so the screen shows only what the area lists; the keys that answer
// come from the Location's key table, which can hold more. The label colour defaults to 7; only
// the UnderWorld passes 2.
void DrawArea(const char* title, std::span<const MenuItem> items, int label_colour = 7) {
    MT(title);
    for (const MenuItem& item : items) MI(item.pick, item.text);
    Footer(label_colour);
    MC();
}

// Only these lines are drawn; Y and R are listed here but get no entry in the key tables below.
constexpr MenuItem kTundraItems[] = {{'H', "Hunt in tundra."},
                                     {'V', "Visit Healers."},
                                     {'C', "Camp in tundra."},
                                     {'Y', "Your Stats."},
                                     {'R', "Return to gate."}};
constexpr MenuItem kForestItems[] = {{'H', "Hunt in forest."},
                                     {'V', "Visit Healers."},
                                     {'C', "Camp in forest."},
                                     {'Y', "Your Stats."},
                                     {'R', "Return to gate."}};
constexpr MenuItem kDesertItems[] = {{'H', "Hunt in desert."},
                                     {'V', "Visit Healers."},
                                     {'C', "Camp in desert."},
                                     {'Y', "Your Stats."},
                                     {'R', "Return to gate."}};
constexpr MenuItem kIslandItems[] = {{'H', "Hunt on island."},
                                     {'V', "Visit Healers."},
                                     {'C', "Camp on island."},
                                     {'Y', "Your Stats."},
                                     {'R', "Return to gate."}};
constexpr MenuItem kUnderItems[] = {{'H', "Hunt in UnderWorld."},
                                    {'C', "Camp in UnderWorld."},
                                    {'Y', "Your Stats."},
                                    {'R', "Return to keep."}};

// Shared by the three gate areas: D and Q answer there although no item list shows them.
const LocationKey kGateAreaKeys[] = {
    {'H', HuntHere}, {'D', DeepHuntHere}, {'Q', quick}, {'V', ahealers}, {'C', camp},
};
// Death Island has the healer and camp but no deep hunt or quick heal; the UnderWorld below also
// has no healer.
const LocationKey kIslandKeys[] = {{'H', HuntHere}, {'V', ahealers}, {'C', camp}};
const LocationKey kUnderKeys[] = {{'H', HuntHere}, {'C', camp}};

// An area gives a draw function in place of a title and items, so its screen can end with the
// fights and artifacts footer.
const Location TUNDRA = {
    .where = Place::TUNDRA,
    .menu = "north",
    .draw = [] { DrawArea("IceWind Tundra", kTundraItems); },
    .keys = kGateAreaKeys,
};
const Location FOREST = {
    .where = Place::FOREST,
    .menu = "east",
    .draw = [] { DrawArea("BlackWater Forest", kForestItems); },
    .keys = kGateAreaKeys,
};
const Location DESERT = {
    .where = Place::DESERT,
    .menu = "west",
    .draw = [] { DrawArea("RedSands Desert", kDesertItems); },
    .keys = kGateAreaKeys,
};
const Location ISLAND = {
    .where = Place::ISLAND,
    .menu = "dback",
    .draw = [] { DrawArea("Death Island", kIslandItems); },
    .keys = kIslandKeys,
};
// The only area that draws its footer labels in colour 2.
const Location UNDERWORLD = {
    .where = Place::UNDERWORLD,
    .menu = "under",
    .draw = [] { DrawArea("UnderWorld", kUnderItems, 2); },
    .keys = kUnderKeys,
};

// The Front Gate: an area is entered only with the gear it asks for.
void NeedGear(const char* gear, const char* area) {
    // The message names the gear and the area, then waits for a key; the caller returns without
    // entering the area.
    TDSetColor(7, 0);
    TDPrintf("\n\nSorry you need to purchase a %s\n", gear);
    TDPrintf("to hunt in %s.\n\n", area);
    keywait();
}

void North() {
    // A zero parka entry keeps the warrior at the gate; any other value lets him into the tundra.
    if (DMK.equipment[EQUIP_PARKA] == 0) return NeedGear("Parka", "IceWind Tundra");
    Visit(TUNDRA);
}

void East() {
    // The forest asks for no gear.
    Visit(FOREST);
}

void West() {
    // The waterskin entry is what the desert checks, though the message calls it a Canteen.
    if (DMK.equipment[EQUIP_WATERSKIN] == 0) return NeedGear("Canteen", "RedSands Desert");
    Visit(DESERT);
}

constexpr MenuItem kGateItems[] = {{'N', "North to IceWind Tundra."},
                                   {'E', "East to BlackWater Forest."},
                                   {'W', "West to RedSands Desert."},
                                   {'Y', "Your Stats."},
                                   {'R', "Return to town."}};
// Only the three ways out have handlers here; Y and R are listed in kGateItems but have no entry
// in this table.
const LocationKey kGateKeys[] = {{'N', North}, {'E', East}, {'W', West}};

const Location GATE = {
    .where = Place::GATE,
    .menu = "gate",
    .title = "Front Gate",
    .items = kGateItems,
    .keys = kGateKeys,
};

}  // namespace

// Each area is visited from inside this call, so leaving an area brings the warrior back to the
// gate's menu.
void gate() {
    Visit(GATE);
}

void dback() {
    Visit(ISLAND);
}

void under() {
    Visit(UNDERWORLD);
}

// These registrations run during static initialization; each bool only keeps what AddEntrance
// returned.
[[maybe_unused]] const bool kGateInTown = AddEntrance(TOWN, 'G', gate);
[[maybe_unused]] const bool kIslandInTown = AddEntrance(TOWN, 'D', dback);
[[maybe_unused]] const bool kUnderWorldInKeep = AddEntrance(KEEP, 'E', under);
