// The ANSI parser and the local interpreter on the screen grid, fed whatever a display
// file, a menu or another caller's text may hold: every sequence the parser reports keeps
// within its bounds; after every byte the cursor stays inside the caller's text area
// (rows 1-23 of 80 columns) and the colours stay PC colours, and the sysop's status rows
// are never written.
#include <cstdint>
#include <cstring>

#include "door/ansi.h"
#include "door/screen.h"
#include "door/terminal.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void CheckScreenState(size_t at) {
    int row = UICursorRow(), col = UICursorColumn();
    FUZZ_CHECK(row >= 1 && row <= 23 && col >= 1 && col <= UI_COLS,
               "cursor at row %d column %d after byte %zu", row, col, at);
    FUZZ_CHECK(UIFore >= 0 && UIFore <= 15 && UIBack >= 0 && UIBack <= 15,
               "colours %d on %d after byte %zu", UIFore, UIBack, at);
}

void IgnoreByte(void*, int) {}

void CheckSequence(void*, const AnsiSequence& s) {
    FUZZ_CHECK(s.count >= 0 && s.count <= ANSI_MOST_PARAMS, "%d numbers", s.count);
    for (int i = 0; i < s.count; i++)
        FUZZ_CHECK(s.params[i] >= 0 && s.params[i] <= ANSI_MOST_VALUE, "number %d is %d", i,
                   s.params[i]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AnsiParser parser;
    const AnsiCalls checks = {IgnoreByte, IgnoreByte, CheckSequence, nullptr};
    for (size_t i = 0; i < size; i++) AnsiFeed(parser, checks, data[i]);

    TDResetState();
    UICell status_rows[2 * UI_COLS];
    UISave(24, 1, 25, UI_COLS, status_rows);
    for (size_t i = 0; i < size; i++) {
        TDLocalPutch(data[i]);
        CheckScreenState(i);
    }
    UICell after[2 * UI_COLS];
    UISave(24, 1, 25, UI_COLS, after);
    FUZZ_CHECK(memcmp(status_rows, after, sizeof after) == 0, "a status row was written");
    return 0;
}
