// The sysop's ".BBS" menu files with their "@X" colour codes, read as the menus read them
// (carriage returns dropped, a Ctrl-Z ends the file) and shown on the local screen.
// Whatever the file holds, the cursor stays in the caller's text area and the colours
// stay PC colours; a file without a colour code is never called malformed; every
// colour code character names a PC colour.
#include <cstdint>
#include <string>

#include "door/screen.h"
#include "door/terminal.h"
#include "game/core/menu.h"
#include "game/core/play.h"
#include "game/store/globals.h"
#include "platform/files.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ResetGameState();
    fuzz::WriteScratch("MENU.BBS", data, size);
    std::string text;
    FUZZ_CHECK(ReadTextFile(fuzz::ScratchDir() + "MENU.BBS", text), "the menu cannot be read");
    FUZZ_CHECK(text.find_first_of(std::string("\r\x1a", 2)) == std::string::npos,
               "a carriage return or end mark in the text");

    bool shown = ShowCodedText(text);
    FUZZ_CHECK(shown || text.find('@') != std::string::npos, "plain text called malformed");
    int row = UICursorRow(), col = UICursorColumn();
    FUZZ_CHECK(row >= 1 && row <= 23 && col >= 1 && col <= UI_COLS, "cursor at row %d column %d",
               row, col);
    FUZZ_CHECK(UIFore >= 0 && UIFore <= 15 && UIBack >= 0 && UIBack <= 15, "colours %d on %d",
               UIFore, UIBack);
    for (size_t i = 0; i < size; i++) {
        int colour = WCColor(data[i]);
        FUZZ_CHECK(colour >= 0 && colour <= 15, "colour %d for code %d", colour, data[i]);
    }
    return 0;
}
