// The door configuration file and the drop files that BBS packages write about the caller.
// The readers are plain functions: they fill a record and report a start-up message on
// failure, and never touch the door's globals or end the program.
#pragma once
#include <cstdint>
#include <string>

// A start-up message: the door shows it as 0xFE, a blank, the text and the ending.
struct StartupMessage {
    std::string text;
    std::string ending;
};

// Endings of the start-up messages.
inline constexpr const char* END_BELLS_NEWLINE = "\a\a\n";
inline constexpr const char* END_NEWLINE_BELLS = "\n\a\a";

// The message as it is written to the console, its text without control characters.
std::string FramedMessage(const StartupMessage& message);

// The door configuration file, one value a line.
struct DoorConfig {
    std::string bbs_type;  // as written (trimmed of blanks)
    std::string drop_dir;  // as written
    char bbs_name[81] = "";
    char sysop_name[81] = "";
    int32_t locked_baud_rate = 0;
};

// Reads the configuration file named on the command line (found whatever the case of
// its name). Returns false with the message when it is missing, unreadable or short.
bool ReadDoorConfig(const std::string& argument, DoorConfig& config, StartupMessage& error);

// How the caller is connected, as the drop file says. Only DOOR32.SYS says it; the other
// types leave it to the command line.
enum class DropLine {
    UNSTATED,  // not said: stdio, or what the command line asks for
    LOCAL,     // the caller sits at the console
    STDIO,     // the caller is on standard input and output
    SOCKET,    // the caller is on the socket `line_fd`
    TTY,       // the caller is on the serial device open as `line_fd`
};

// The character set of the caller's terminal. Stored text is CP437 whatever the caller
// uses; a UTF-8 caller has it translated at the line.
enum class Charset {
    UNSTATED,  // not said: the command line decides
    CP437,     // eight-bit PC text, byte for byte
    UTF8,      // a UTF-8 terminal
    AUTO,      // find out with a probe at the terminal detection (command line only)
};

// What a drop file tells about the caller. The initial values are the door's own; a
// reader leaves the fields its file does not carry as it found them.
struct DropValues {
    char user_name[81] = "";
    char city_state[81] = "";
    char phone_number[81] = "";
    char alias[81] = "";
    char bbs_name[81] = "";  // DOOR32.SYS only
    int16_t ansi_color = 1;
    int16_t security_level = 0;
    int16_t minutes_left = 60;
    int16_t node = 1;
    int16_t error_correcting = 0;
    int16_t serial_port = 0;
    int32_t baud_rate = 0;
    DropLine line = DropLine::UNSTATED;
    int line_fd = -1;
    // Only BBSDEV.DRP says these; the others leave them unstated.
    char sysop_name[81] = "";
    int16_t declared_ansi = -1;  // -1 not said, else 0 or 1: no detection query is needed
    int16_t declared_rip = -1;
    Charset charset = Charset::UNSTATED;
    int16_t screen_width = 0;  // 0 not said
    int16_t screen_height = 0;
    bool local_display = false;
};

// The most minutes a DOOR32.SYS may grant; larger values (some packages write seconds)
// are cut to a day.
inline constexpr int DOOR32_MOST_MINUTES = 1440;
// The speed assumed for a caller on a connection whose speed nobody states (a DOOR32.SYS
// speed of 0, a caller who logs on at the line).
inline constexpr int32_t UNSTATED_SPEED = 38400;

// The drop-file directory with "/" as separator and a "/" at its end ("./" when empty).
std::string DropDirectory(const std::string& configured);

// Reads the drop file of a BBS type ("GAP", "PCB", "SF", "RBBS", "WC", "TRIBBS", "WWIV",
// "DOOR32"; any case) from `directory` into `values`. Returns false with the message
// when the type is unknown or the file is missing, unreadable, short or not understood.
bool ReadDropFile(const std::string& bbs_type, const std::string& directory, DropValues& values,
                  StartupMessage& error);

// The environment variable through which a board names its BBSDEV.DRP, and the name of
// that file in the drop-file directory for the configuration type "BBSDEV".
inline constexpr const char* BBSDEV_VARIABLE = "BBSDEV_DRP";
inline constexpr const char* BBSDEV_NAME = "BBSDEV.DRP";

// Reads the BBSDEV.DRP at `path` into `values`; `now` (seconds since 1970) turns its
// log-off time into minutes left. Returns false with a message naming the line when the
// file is missing, short, of another version or asks for a connection the door cannot use.
bool ReadBbsdevFile(const std::string& path, int64_t now, DropValues& values,
                    StartupMessage& error);

// An RFC 3339 date and time ("2026-03-14T21:07:45Z", "...+01:00", fractions allowed) as
// seconds since 1970. False when the text is not one.
bool ParseRfc3339(const std::string& text, int64_t& seconds);

// The character set an IANA name stands for ("IBM437", "CP437", "UTF-8", any case);
// UNSTATED for an empty or unknown name.
Charset CharsetFromName(const std::string& name);

// Number rules of the drop files: leading blanks skipped, an optional sign, then digits
// up to the first non-digit; a value that does not fit keeps its low 32 bits.
int32_t DropNumber(const std::string& text);
// The low 16 bits of a number, as the 16-bit fields keep it.
inline int16_t Low16(int32_t value) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFF));
}
// Removes all leading blanks, then trailing blanks while more than one character is left.
std::string DropTrim(const std::string& text);
// Copies text into an 81-byte field: control characters dropped, cut at 80 characters.
void CopyField(char (&field)[81], const std::string& text);
// `name` up to its first blank.
std::string FirstName(const std::string& name);
