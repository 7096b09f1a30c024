// The one home of the caller's values, and the door's old names for them.
#include "door/caller.h"

// Keeps the caller's values in one object and binds each of the door's older global names to a
// field of it, so both names read and write the same storage.
Caller door_caller;

// Each old name is a reference, not a copy: writing TDUserName fills door_caller.drop.user_name,
// and sizeof still sees 81 bytes.
char (&TDUserName)[81] = door_caller.drop.user_name;
char (&TDUserFirstName)[81] = door_caller.first_name;
char (&TDDoorName)[81] = door_caller.door_name;
char (&TDCityState)[81] = door_caller.drop.city_state;
char (&TDPhoneNumber)[81] = door_caller.drop.phone_number;
char (&TDBBSName)[81] = door_caller.drop.bbs_name;
char (&TDSysopName)[81] = door_caller.drop.sysop_name;
char (&TDAlias)[81] = door_caller.drop.alias;
char (&doorfilepath)[81] = door_caller.drop_dir;
int16_t& TDSecurityLevel = door_caller.drop.security_level;
int16_t& TDNode = door_caller.drop.node;
int16_t& TDErrorCorrecting = door_caller.drop.error_correcting;
// These bind to the Caller's own fields, not to the drop file's values.
int32_t& TDLockedBaudRate = door_caller.locked_baud_rate;
int16_t& TDSerialPort = door_caller.drop.serial_port;
int16_t& TDNonStandardIRQ = door_caller.nonstandard_irq;
int16_t& TDFOSSIL = door_caller.fossil;
int16_t& TDAnsiColor = door_caller.drop.ansi_color;
int32_t& TDBaudRate = door_caller.drop.baud_rate;
int16_t& TDMinutesLeft = door_caller.drop.minutes_left;
// timeon_at has no old name and is reached only through door_caller.
int16_t& timeonh = door_caller.timeon_hour;
int16_t& timeonm = door_caller.timeon_minute;
int16_t& timeons = door_caller.timeon_second;
int16_t& TDScreenWidth = door_caller.drop.screen_width;
int16_t& TDScreenHeight = door_caller.drop.screen_height;
