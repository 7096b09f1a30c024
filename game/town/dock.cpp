// The dock at the wharf, where the sysop links other door programs into the town. Each
// line of "SHIP.LST" is a ship in port; boarding ship n runs the sysop's shell script
// "DOOR<n>.BAT" with the caller's line handed to it, and the caller comes back to the dock
// when it ends, in the game directory, whatever the script did there.
#include <cstdlib>
#include <string>
#include <vector>

#include "door/terminal.h"
#include "game/core/location.h"
#include "game/core/menu.h"
#include "game/core/play.h"
#include "game/store/lists.h"
#include "game/store/share.h"
#include "game/town/wharf.h"
#include "platform/files.h"
#include "runner/runner.h"

namespace {

void DrawDock() {
    MT("Dock");
    MI(' ', "0 Return to Wharf.");
}

void ShowShips(const std::vector<std::string>& ships) {
    for (size_t i = 0; i < ships.size(); i++) {
        TDSetColor(10, 0);
        TDPuts("[");
        TDSetColor(15, 0);
        TDPrintf("%d", static_cast<int>(i + 1));
        TDSetColor(10, 0);
        TDPuts("]");
        TDSetColor(2, 0);
        TDPrintf(" %s\n", ships[i].c_str());
    }
}

// Runs the ship's script. A ship whose script is missing goes nowhere, and whatever the
// script ends with, the caller is back at the dock.
void Board(int ship) {
    std::string script = "DOOR" + std::to_string(ship) + ".BAT";
    RunBatch(script.c_str());
}

// The dock's question, after its menu. False sends the caller back to the wharf.
bool ChooseShip() {
    std::vector<std::string> ships;
    if (!ShipList(ships)) {
        TDSetColor(2, 0);
        TDPuts("\n\nSorry no ships in port today.\n\n");
        keywait();
        return false;
    }
    ShowShips(ships);
    std::string answer = Ask(10, "\nWhich ship do you wish to board? ", 15, 3);
    int ship = std::atoi(answer.c_str());
    if (ship == 0) return false;
    if (ship < 1 || ship > static_cast<int>(ships.size())) {
        TDSetColor(14, 0);
        TDPuts("\n\nThat is not a Ship number.\n\n");
        keywait();
        return true;
    }
    Board(ship);
    return true;
}

const Location DOCK = {
    .where = Place::DOCK,
    .menu = "dock",
    .draw = DrawDock,
    .question = ChooseShip,
};

}  // namespace

void ship() {
    Visit(DOCK);
}

[[maybe_unused]] const bool kDockOnWharf = AddEntrance(WHARF, 'D', ship);
