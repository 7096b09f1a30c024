// Door start-up: configuration file, drop files or the local logon, the line, the
// terminal detections, hang-up and the door's exit handler.
#pragma once
#include <cstdint>

extern char TDUserName[81];
extern char TDUserFirstName[81];
extern char TDDoorName[81];
extern char TDCityState[81];
extern char TDPhoneNumber[81];
extern char TDBBSName[81];
extern char TDSysopName[81];
extern char TDAlias[81];
extern int16_t TDSecurityLevel;
extern int16_t TDNode;
extern int16_t TDErrorCorrecting;
extern int32_t TDLockedBaudRate;
extern int16_t TDSerialPort;
extern int16_t TDNonStandardIRQ;
extern int16_t TDFOSSIL;
extern void (*TDDropToDOS)();
extern char doorfilepath[81];

// Called with the message's text when the start-up ends the program with exit code 1, so
// that the program can note it in a log of its own; the door keeps none. Null: nothing.
extern void (*TDStartupErrorHook)(const char* text);

void TDInitialize(int argc, char** argv);
int TDDetectANSI();
int TDDetectRIPScrip();
void TDHangUp();
void TDExitHandler();
