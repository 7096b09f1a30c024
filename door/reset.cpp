// The door's state as it stands before start-up, for tests that run the door in-process.
#include "door/console.h"
#include "door/line.h"
#include "door/screen.h"
#include "door/startup.h"
#include "door/sysop.h"
#include "door/terminal.h"

void TDResetState() {
    UIInitialize();
    TDLocalReset();
    LineUse(nullptr);
    LineSetUtf8(false);
    while (ConsoleKeyWaiting()) ConsolePopKey();

    for (char* text : {TDUserName, TDUserFirstName, TDDoorName, TDCityState, TDPhoneNumber,
                       TDBBSName, TDSysopName, TDAlias, doorfilepath})
        text[0] = '\0';
    TDSecurityLevel = 0;
    TDNode = 1;
    TDErrorCorrecting = 0;
    TDLockedBaudRate = 0;
    TDSerialPort = 0;
    TDNonStandardIRQ = 0;
    TDFOSSIL = 0;
    TDDropToDOS = nullptr;

    TDAnsiColor = 1;
    TDBaudRate = 0;
    TDMinutesLeft = 60;
    TDScreenWidth = 0;
    TDScreenHeight = 0;
    TDMarkTimeOn();

    statusline = 1;
    help = 0;
    chat = 0;
}
