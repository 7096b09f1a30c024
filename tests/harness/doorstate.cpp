// The door's state as text: the caller's values, the local screen, the line, the sysop's
// keys and rows, the start-up hook, the hang-up and the clock.
#include "tests/harness/doorstate.h"

#include <cmath>
#include <ctime>
#include <sstream>

#include "door/caller.h"
#include "door/console.h"
#include "door/line.h"
#include "door/screen.h"
#include "door/signals.h"
#include "door/startup.h"
#include "door/sysop.h"
#include "platform/clock.h"

namespace harness {

namespace {

// Every field of door_caller and its drop values as a "label value" line; enum fields are cast to
// int so they print as numbers.
void CallerValues(std::ostringstream& out) {
    const ::Caller& c = door_caller;
    const DropValues& d = c.drop;
    out << "user " << d.user_name << "\nfirst " << c.first_name << "\nalias " << d.alias
        << "\ncity " << d.city_state << "\nphone " << d.phone_number << "\nbbs " << d.bbs_name
        << "\nsysop " << d.sysop_name << "\ndoor " << c.door_name << "\ndrop dir " << c.drop_dir
        << "\nansi " << d.ansi_color << "\nsecurity " << d.security_level << "\nminutes "
        << d.minutes_left << "\nnode " << d.node << "\nerror correcting " << d.error_correcting
        << "\nport " << d.serial_port << "\nbaud " << d.baud_rate << "\nlocked "
        << c.locked_baud_rate << "\nirq " << c.nonstandard_irq << "\nfossil " << c.fossil
        << "\ndrop line " << static_cast<int>(d.line) << " " << d.line_fd << "\ndeclared "
        << d.declared_ansi << " " << d.declared_rip << " " << static_cast<int>(d.charset)
        << "\nwindow " << d.screen_width << "x" << d.screen_height << "\nlocal display "
        << d.local_display << "\nline kind " << static_cast<int>(c.line_kind) << "\nprobed "
        << c.probed_ansi << "\ntime on " << c.timeon_hour << ":" << c.timeon_minute << ":"
        << c.timeon_second << " at " << c.timeon_at << "\n";
}

// The cursor and colour, then every cell of the UI_ROWS by UI_COLS screen, counted from 1, as
// "char/attribute" numbers, so two states differ in text whenever any single cell differs.
void Screen(std::ostringstream& out) {
    out << "cursor " << UICursorRow() << "," << UICursorColumn() << " shown " << UIIsCursorOn()
        << "\ncolour " << UIFore << " on " << UIBack << "\n";
    for (int row = 1; row <= UI_ROWS; row++) {
        out << "row " << row << " ";
        for (int col = 1; col <= UI_COLS; col++) {
            UICell cell = UICellAt(row, col);
            out << static_cast<int>(cell.ch) << "/" << static_cast<int>(cell.attr) << " ";
        }
        out << "\n";
    }
}

// Whole seconds the door's clock runs ahead of the wall clock.
long ClockAhead() {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    // 1000LL makes the product 64-bit even where time_t is 32-bit; nanoseconds are cut to whole
    // milliseconds.
    int64_t wall_ms = now.tv_sec * 1000LL + now.tv_nsec / 1000000;
    // Rounded to the nearest second, so the few milliseconds between the two clock reads vanish:
    // 400 ms ahead prints 0, 1600 ms prints 2, and exactly 1500 prints 2, since lround rounds
    // halves away from zero.
    return std::lround((ClockNowMs() - wall_ms) / 1000.0);
}

}  // namespace

// Caller values, screen, then the line, console and sysop flags in a fixed order, so the text of a
// fresh program and of a reset one can be compared whole.
std::string DoorStateText() {
    std::ostringstream out;
    CallerValues(out);
    Screen(out);
    // The line and the hooks are printed only as set or not (1 or 0), never as addresses, which
    // would differ from process to process.
    out << "line " << (LineCurrent() != nullptr) << " open " << port_open << " utf8 " << LineUtf8()
        << " ring free " << LineRingFree() << " hung up " << LineHungUp() << "\nconsole "
        << ConsoleActive() << " keys " << ConsoleKeyWaiting() << "\nstatus " << statusline
        << " help " << help << " chat " << chat << " shell " << (TDDropToDOS != nullptr)
        << "\nstart-up hook " << (TDStartupErrorHook != nullptr) << "\nhung up by signal "
        << DoorHangupSignalled() << "\nclock ahead " << ClockAhead() << "\n";
    return out.str();
}

}  // namespace harness
