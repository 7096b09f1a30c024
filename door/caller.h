// The caller as the door knows him: what the drop file or the logon said, what start-up
// learnt of his line and terminal, and when he came in. One home with one set of
// defaults, those of a fresh program; TDResetState puts them back.
#pragma once
#include <cstdint>

#include "door/dropfile.h"
#include "door/startoptions.h"

struct Caller {
    DropValues drop;  // what the drop file says; its initial values are the door's own
    char first_name[81] = "";
    char door_name[81] = "";
    char drop_dir[81] = "";  // where the drop file is, ending in "/"
    int32_t locked_baud_rate = 0;
    int16_t nonstandard_irq = 0;
    int16_t fossil = 0;
    LineKind line_kind = LineKind::NONE;
    // The terminal's ANSI answer to the start-up probe for the character set (-1: no
    // probe ran).
    int16_t probed_ansi = -1;
    // When he came in: the time of day, and the second of the door's clock (-1 until
    // noted; the first look at the time on notes it).
    int16_t timeon_hour = 0, timeon_minute = 0, timeon_second = 0;
    int64_t timeon_at = -1;
};

extern Caller door_caller;

// The names the game and the door have always used for these values.
extern char (&TDUserName)[81];
extern char (&TDUserFirstName)[81];
extern char (&TDDoorName)[81];
extern char (&TDCityState)[81];
extern char (&TDPhoneNumber)[81];
extern char (&TDBBSName)[81];
extern char (&TDSysopName)[81];
extern char (&TDAlias)[81];
extern char (&doorfilepath)[81];
extern int16_t& TDSecurityLevel;
extern int16_t& TDNode;
extern int16_t& TDErrorCorrecting;
extern int32_t& TDLockedBaudRate;
extern int16_t& TDSerialPort;
extern int16_t& TDNonStandardIRQ;
extern int16_t& TDFOSSIL;
extern int16_t& TDAnsiColor;
extern int32_t& TDBaudRate;
extern int16_t& TDMinutesLeft;
extern int16_t &timeonh, &timeonm, &timeons;
// The caller's window as the drop file or the telnet client states it; 0 when unknown.
// Paged text fills the window's height; the game's own screens stay 80 by 25.
extern int16_t& TDScreenWidth;
extern int16_t& TDScreenHeight;

// True while a caller is on the line (a local game has no speed).
inline bool CallerConnected() {
    return door_caller.drop.baud_rate != 0;
}
