// The door configuration file and the drop files of the BBS packages. Text drop files are
// read as DOS text mode reads them: carriage returns dropped, a Ctrl-Z ends the file.
#include "door/dropfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <ctime>
#include <vector>

#include "platform/files.h"
#include "platform/pctext.h"

namespace {

// The longest line a reader keeps; the rest of a longer line is skipped, so a long line
// never spills into the next one.
constexpr size_t kLineMost = 255;

using Lines = std::vector<std::string>;

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return text;
}

// A path with its file name in upper case, as the door names the configuration file in
// its messages; the directory stays as given, since on this system its case matters.
std::string UpperName(const std::string& path) {
    size_t slash = path.rfind('/');
    size_t name = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(0, name) + Upper(path.substr(name));
}

StartupMessage Message(const std::string& text, const char* ending) {
    return StartupMessage{text, ending};
}

// A value from a file shown in a message: no control characters, not too long.
std::string Shown(const std::string& text) {
    std::string out;
    for (unsigned char c : text)
        if (c >= 32 && c != 127 && out.size() < 40) out.push_back(static_cast<char>(c));
    return out;
}

// Reads the next line. A NUL ends the line's text, as it ends a C string. Returns false
// at the end of the file.
bool NextLine(FILE* file, std::string& line) {
    line.clear();
    bool any = false, cut = false;
    int c;
    while ((c = getc(file)) != EOF) {
        if (c == 0x1A) {
            // Ctrl-Z ends the file: nothing after it is read.
            fseek(file, 0, SEEK_END);
            break;
        }
        any = true;
        if (c == '\n') break;
        if (c == '\r') continue;
        if (c == 0) cut = true;
        if (!cut && line.size() < kLineMost) line.push_back(static_cast<char>(c));
    }
    return any;
}

// Reads the first `count` lines, or fails with the read error naming `shown`.
bool ReadLines(FILE* file, size_t count, const std::string& shown, Lines& lines,
               StartupMessage& error) {
    lines.assign(count + 1, std::string());  // lines[1] is the first line
    for (size_t i = 1; i <= count; i++) {
        if (!NextLine(file, lines[i])) {
            error = Message("Error reading file: " + shown + "!", END_NEWLINE_BELLS);
            return false;
        }
    }
    return true;
}

bool IsRegularFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Opens a drop file of `directory`, found whatever the case of its name.
FILE* OpenDropFile(const std::string& directory, const char* name, std::string& path,
                   StartupMessage& error) {
    path = FindFileNoCase(directory, name);
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        error = Message("ERROR: " + directory + name + " not found!", END_BELLS_NEWLINE);
        return nullptr;
    }
    FILE* file = IsRegularFile(path) ? fopen(path.c_str(), "rb") : nullptr;
    if (!file) error = Message("ERROR opening file: " + path + "!", END_BELLS_NEWLINE);
    return file;
}

// A port field: the number after its first three characters ("COM2:" gives 2).
int16_t PortField(const std::string& text) {
    return text.size() < 3 ? 0 : Low16(DropNumber(text.substr(3)));
}

int16_t Flag(const std::string& text, const char* word) {
    return text == word ? 1 : 0;
}

void ReadDoorSys(const Lines& l, DropValues& v) {
    v.serial_port = PortField(l[1]);
    v.baud_rate = v.serial_port != 0 ? DropNumber(l[2]) : 0;
    v.node = Low16(DropNumber(l[4]));
    CopyField(v.user_name, l[10]);
    CopyField(v.city_state, l[11]);
    CopyField(v.phone_number, l[12]);
    v.security_level = Low16(DropNumber(l[15]));
    v.minutes_left = Low16(DropNumber(l[19]));
    v.ansi_color = Flag(l[20], "GR");
    CopyField(v.alias, l[36]);
}

void ReadDorinfo(const Lines& l, DropValues& v) {
    v.serial_port = PortField(l[4]);
    v.baud_rate = DropNumber(l[5]);
    CopyField(v.user_name, l[7] + " " + l[8]);
    CopyField(v.city_state, l[9]);
    v.ansi_color = Flag(l[10], "1");
    v.security_level = Low16(DropNumber(l[11]));
    v.minutes_left = Low16(DropNumber(l[12]));
    CopyField(v.alias, v.user_name);
}

void ReadCallinfo(const Lines& l, DropValues& v) {
    static const int32_t kSpeeds[] = {2400, 300, 1200, 9600, 19200, 0};
    CopyField(v.user_name, l[1]);
    int32_t code = DropNumber(l[2]);
    if (code >= 0 && code <= 5) v.baud_rate = kSpeeds[code];
    CopyField(v.city_state, l[3]);
    v.security_level = Low16(DropNumber(l[4]));
    v.minutes_left = Low16(DropNumber(l[5]));
    v.ansi_color = Flag(l[6], "COLOR");
    CopyField(v.phone_number, l[17]);
    v.serial_port = PortField(l[29]);
    if (l[33] == "MNP/ARQ Connection") v.error_correcting = 1;
    v.node = Low16(DropNumber(l[35]));
    CopyField(v.alias, v.user_name);
}

void ReadSfdoors(const Lines& l, DropValues& v) {
    CopyField(v.user_name, l[2]);
    v.baud_rate = DropNumber(l[5]);
    v.serial_port = Low16(DropNumber(l[6]));
    v.minutes_left = Low16(DropNumber(l[7]));
    v.ansi_color = Flag(l[10], "TRUE");
    v.security_level = Low16(DropNumber(l[11]));
    if (l[21] == "TRUE") v.error_correcting = 1;
    v.node = Low16(DropNumber(l[24]));
    CopyField(v.alias, v.user_name);
}

// Seconds left become minutes. They are divided before they are narrowed, so a caller
// with more than nine hours left does not wrap round to a negative time.
int16_t MinutesFromSeconds(int32_t seconds) {
    int32_t minutes = seconds / 60;
    if (minutes > INT16_MAX) return INT16_MAX;
    if (minutes < INT16_MIN) return INT16_MIN;
    return static_cast<int16_t>(minutes);
}

// A screen size: a whole number from 1 to 999; anything else is not stated.
int16_t ScreenSize(const std::string& text) {
    std::string t = DropTrim(text);
    if (t.empty() || t.size() > 3) return 0;
    for (char c : t)
        if (!isdigit(static_cast<unsigned char>(c))) return 0;
    return static_cast<int16_t>(DropNumber(t));
}

void ReadChain(const Lines& l, DropValues& v) {
    CopyField(v.alias, l[2]);
    CopyField(v.user_name, l[3]);
    v.security_level = Low16(DropNumber(l[11]));
    v.ansi_color = Flag(l[14], "1");
    v.minutes_left = MinutesFromSeconds(DropNumber(l[16]));
    v.baud_rate = DropNumber(l[20]);
    v.serial_port = Low16(DropNumber(l[21]));
    v.screen_width = ScreenSize(l[9]);
    v.screen_height = ScreenSize(l[10]);
}

void ReadTribbs(const Lines& l, DropValues& v) {
    CopyField(v.user_name, l[2]);
    v.security_level = Low16(DropNumber(l[4]));
    v.ansi_color = Flag(l[6], "Y");
    v.minutes_left = Low16(DropNumber(l[7]));
    CopyField(v.phone_number, l[8]);
    v.node = Low16(DropNumber(l[11]));
    v.serial_port = Low16(DropNumber(l[12]));
    v.baud_rate = DropNumber(l[13]);
    if (l[16] == "Y") v.error_correcting = 1;
    CopyField(v.alias, l[19]);
}

bool IsSocket(int32_t fd) {
    struct stat st;
    return fd >= 0 && fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

bool IsTerminal(int32_t fd) {
    return fd >= 0 && isatty(fd);
}

// DOOR32.SYS line 1 must be a plain 0, 1 or 2.
int CommType(const std::string& text) {
    std::string t = DropTrim(text);
    if (t.size() != 1 || t[0] < '0' || t[0] > '2') return -1;
    return t[0] - '0';
}

// DOOR32.SYS line 2 says where the caller is; the descriptor is checked before it is
// trusted, since a stale or foreign number would have the door talk to the wrong file.
bool Door32Line(const Lines& l, const std::string& path, DropValues& v, StartupMessage& error) {
    int comm = CommType(l[1]);
    int32_t handle = DropNumber(l[2]);
    std::string shown = Shown(DropTrim(l[2]));
    if (comm < 0) {
        error = Message("ERROR: Connection type " + Shown(DropTrim(l[1])) + " in " + path +
                            " is not 0, 1 or 2!",
                        END_BELLS_NEWLINE);
        return false;
    }
    v.line_fd = -1;
    if (comm == 0) {
        v.line = IsSocket(handle) ? DropLine::SOCKET : DropLine::LOCAL;
    } else if (comm == 1) {
        if (!IsTerminal(handle)) {
            error =
                Message("ERROR: Handle " + shown + " in " + path + " is not an open serial device!",
                        END_BELLS_NEWLINE);
            return false;
        }
        v.line = DropLine::TTY;
    } else if (IsSocket(handle)) {
        v.line = DropLine::SOCKET;
    } else if (handle == -1 || handle == 0) {
        v.line = DropLine::STDIO;  // the BBS left the caller on standard input and output
    } else {
        error = Message("ERROR: Handle " + shown + " in " + path + " is not an open socket!",
                        END_BELLS_NEWLINE);
        return false;
    }
    if (v.line == DropLine::SOCKET || v.line == DropLine::TTY) v.line_fd = handle;
    return true;
}

bool ReadDoor32(const Lines& l, const std::string& path, DropValues& v, StartupMessage& error) {
    if (!Door32Line(l, path, v, error)) return false;
    int32_t speed = DropNumber(l[3]);
    if (v.line == DropLine::LOCAL)
        v.baud_rate = 0;
    else
        v.baud_rate = speed > 0 ? speed : UNSTATED_SPEED;
    CopyField(v.bbs_name, l[4]);
    CopyField(v.user_name, l[6]);
    CopyField(v.alias, l[7]);
    // Packages without real names write the alias alone, and the other way round.
    if (!v.user_name[0]) CopyField(v.user_name, v.alias);
    if (!v.alias[0]) CopyField(v.alias, v.user_name);
    v.security_level = Low16(DropNumber(l[8]));
    int32_t minutes = DropNumber(l[9]);
    if (minutes > DOOR32_MOST_MINUTES) minutes = DOOR32_MOST_MINUTES;
    v.minutes_left = static_cast<int16_t>(minutes < INT16_MIN ? INT16_MIN : minutes);
    v.ansi_color = DropNumber(l[10]) == 0 ? 0 : 1;
    v.node = Low16(DropNumber(l[11]));
    return true;
}

// BBSDEV.DRP: a UTF-8 text of 19 lines, found through the environment. It is strict where
// a wrong value would have the door talk wrongly (version, connection, the Y/N answers)
// and lenient where boards differ (case, blanks, an empty or odd size, an unknown
// character set, which leaves the choice to the command line).
constexpr size_t kBbsdevLines = 19;

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return text;
}

StartupMessage BbsdevError(const std::string& path, size_t line, const std::string& what) {
    return Message("ERROR: Line " + std::to_string(line) + " of " + path + ": " + what + "!",
                   END_BELLS_NEWLINE);
}

// "Y" or "N" in any case, also written out ("Yes", "no"); -1 for anything else.
int YesNo(const std::string& text) {
    std::string t = Lower(DropTrim(text));
    if (t == "y" || t == "yes") return 1;
    if (t == "n" || t == "no") return 0;
    return -1;
}

// The version: "1.0", or a later 1.x that only adds meaning to lines 1.0 leaves free.
bool KnownVersion(const std::string& text) {
    std::string t = DropTrim(text);
    if (t.size() < 3 || t.compare(0, 2, "1.") != 0) return false;
    for (size_t i = 2; i < t.size(); i++)
        if (!isdigit(static_cast<unsigned char>(t[i]))) return false;
    return true;
}

bool BbsdevConnection(const Lines& l, const std::string& path, DropValues& v,
                      StartupMessage& error) {
    std::string type = Lower(DropTrim(l[2]));
    if (type == "stdio") {
        v.line = DropLine::STDIO;
        v.line_fd = -1;
        return true;
    }
    if (type != "socket") {
        error = BbsdevError(
            path, 2, "connection type " + Shown(DropTrim(l[2])) + " is neither stdio nor socket");
        return false;
    }
    std::string handle = DropTrim(l[3]);
    bool number = !handle.empty() && handle.size() < 10 &&
                  handle.find_first_not_of("0123456789") == std::string::npos;
    if (!number || !IsSocket(DropNumber(handle))) {
        error = BbsdevError(path, 3, "handle " + Shown(handle) + " is not an open socket");
        return false;
    }
    v.line = DropLine::SOCKET;
    v.line_fd = DropNumber(handle);
    return true;
}

// Minutes until the log-off time: none left once it has passed, at most a day; a day when
// the board sets no time.
bool BbsdevMinutes(const std::string& text, int64_t now, int16_t& minutes) {
    std::string t = DropTrim(text);
    if (t.empty()) {
        minutes = DOOR32_MOST_MINUTES;
        return true;
    }
    int64_t off;
    if (!ParseRfc3339(t, off)) return false;
    int64_t left = (off - now) / 60;
    if (left < 0) left = 0;
    if (left > DOOR32_MOST_MINUTES) left = DOOR32_MOST_MINUTES;
    minutes = static_cast<int16_t>(left);
    return true;
}

void CopyUtf8Field(char (&field)[81], const std::string& text) {
    CopyField(field, Cp437FromUtf8(DropTrim(text)));
}

bool ReadBbsdev(const Lines& l, const std::string& path, int64_t now, DropValues& v,
                StartupMessage& error) {
    if (!KnownVersion(l[1])) {
        error = BbsdevError(path, 1, "version " + Shown(DropTrim(l[1])) + " is not 1.0");
        return false;
    }
    if (!BbsdevConnection(l, path, v, error)) return false;
    int ansi = YesNo(l[8]), rip = YesNo(l[9]), local = YesNo(l[19]);
    size_t wrong = ansi < 0 ? 8 : rip < 0 ? 9 : local < 0 ? 19 : 0;
    if (wrong) {
        std::string given = Shown(DropTrim(l[wrong]));
        error = BbsdevError(
            path, wrong, given.empty() ? "no Y or N answer" : "answer " + given + " is not Y or N");
        return false;
    }
    if (!BbsdevMinutes(l[11], now, v.minutes_left)) {
        error = BbsdevError(
            path, 11, "log-off time " + Shown(DropTrim(l[11])) + " is no RFC 3339 date and time");
        return false;
    }
    CopyUtf8Field(v.user_name, l[4]);
    CopyField(v.alias, v.user_name);
    v.screen_width = ScreenSize(l[6]);
    v.screen_height = ScreenSize(l[7]);
    v.ansi_color = v.declared_ansi = static_cast<int16_t>(ansi);
    v.declared_rip = static_cast<int16_t>(rip);
    v.charset = CharsetFromName(DropTrim(l[12]));
    CopyUtf8Field(v.bbs_name, l[15]);
    CopyUtf8Field(v.sysop_name, l[16]);
    v.security_level = Low16(DropNumber(l[17]));
    v.node = Low16(DropNumber(l[18]));
    v.local_display = local == 1;
    v.baud_rate = UNSTATED_SPEED;
    v.serial_port = 0;
    return true;
}

// A fixed-width text field of a binary file: bytes up to the width or a NUL, trimmed.
std::string BinaryField(const unsigned char* data, size_t width) {
    std::string text;
    for (size_t i = 0; i < width && data[i]; i++) text.push_back(static_cast<char>(data[i]));
    return DropTrim(text);
}

bool ReadBinary(const std::string& directory, const char* name, unsigned char* data, size_t size,
                StartupMessage& error) {
    std::string path;
    FILE* file = OpenDropFile(directory, name, path, error);
    if (!file) return false;
    size_t got = fread(data, 1, size, file);
    fclose(file);
    if (got < size) {
        error = Message("Error reading file: " + path + "!", END_NEWLINE_BELLS);
        return false;
    }
    return true;
}

bool ReadPcboard(const std::string& directory, DropValues& v, StartupMessage& error) {
    unsigned char sys[128], user[400];
    if (!ReadBinary(directory, "PCBOARD.SYS", sys, sizeof sys, error)) return false;
    if (!ReadBinary(directory, "USERS", user, sizeof user, error)) return false;
    v.ansi_color = sys[11] == 'Y' ? 1 : 0;
    v.baud_rate = DropNumber(BinaryField(sys + 18, 5));
    CopyField(v.user_name, BinaryField(sys + 84, 25));
    v.minutes_left = static_cast<int16_t>(sys[109] | (sys[110] << 8));
    v.node = static_cast<int8_t>(sys[111]);
    // A port byte that is no digit names no port.
    v.serial_port = isdigit(sys[125]) ? sys[125] - '0' : 0;
    CopyField(v.city_state, BinaryField(user + 25, 24));
    CopyField(v.phone_number, BinaryField(user + 61, 13));
    v.security_level = user[107];
    CopyField(v.alias, v.user_name);
    return true;
}

// A text drop file: its name, how many lines it needs and how they are read.
struct TextDropFile {
    const char* type;
    const char* name;
    size_t lines;
    void (*read)(const Lines&, DropValues&);
};

const TextDropFile kTextDropFiles[] = {
    {"GAP", "DOOR.SYS", 36, ReadDoorSys},     {"RBBS", "DORINFO1.DEF", 12, ReadDorinfo},
    {"WC", "CALLINFO.BBS", 35, ReadCallinfo}, {"SF", "SFDOORS.DAT", 24, ReadSfdoors},
    {"WWIV", "CHAIN.TXT", 21, ReadChain},     {"TRIBBS", "TRIBBS.SYS", 19, ReadTribbs},
    {"DOOR32", "DOOR32.SYS", 11, nullptr},
};

bool ReadTextDropFile(const TextDropFile& kind, const std::string& directory, DropValues& values,
                      StartupMessage& error) {
    std::string path;
    FILE* file = OpenDropFile(directory, kind.name, path, error);
    if (!file) return false;
    Lines lines;
    bool ok = ReadLines(file, kind.lines, path, lines, error);
    fclose(file);
    if (!ok) return false;
    if (!kind.read) return ReadDoor32(lines, path, values, error);
    kind.read(lines, values);
    return true;
}

}  // namespace

// The text carries no control characters: it names values from the configuration file,
// the drop file and the command line, and on a stdio door it goes to the caller's line.
std::string FramedMessage(const StartupMessage& message) {
    std::string text;
    for (unsigned char c : message.text)
        if (c >= 32 && c != 127) text.push_back(static_cast<char>(c));
    return "\xFE " + text + message.ending;
}

int32_t DropNumber(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && isspace(static_cast<unsigned char>(text[i]))) i++;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    uint32_t value = 0;
    for (; i < text.size() && isdigit(static_cast<unsigned char>(text[i])); i++)
        value = value * 10 + static_cast<uint32_t>(text[i] - '0');
    if (negative) value = 0u - value;
    return static_cast<int32_t>(value);
}

std::string DropTrim(const std::string& text) {
    size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) return std::string();
    std::string out = text.substr(start);
    while (out.size() > 1 && out.back() == ' ') out.pop_back();
    return out;
}

void CopyField(char (&field)[81], const std::string& text) {
    size_t n = 0;
    for (unsigned char c : text) {
        if (n == sizeof field - 1) break;
        if (c < 32 || c == 127) continue;  // a name must not carry control sequences
        field[n++] = static_cast<char>(c);
    }
    field[n] = 0;
}

std::string FirstName(const std::string& name) {
    return name.substr(0, name.find(' '));
}

std::string DropDirectory(const std::string& configured) {
    std::string dir = configured;
    for (char& c : dir)
        if (c == '\\') c = '/';
    if (dir.empty()) return "./";
    if (dir.back() != '/') dir.push_back('/');
    return dir;
}

bool ReadDoorConfig(const std::string& argument, DoorConfig& config, StartupMessage& error) {
    std::string path = FindPathNoCase(argument);
    FILE* file = IsRegularFile(path) ? fopen(path.c_str(), "rb") : nullptr;
    if (!file) {
        error = Message("ERROR: Unable to open file: " + argument + "!", END_BELLS_NEWLINE);
        return false;
    }
    Lines lines;
    bool ok = ReadLines(file, 5, UpperName(argument), lines, error);
    fclose(file);
    if (!ok) return false;
    config.bbs_type = DropTrim(lines[1]);
    config.drop_dir = DropTrim(lines[2]);
    CopyField(config.bbs_name, lines[3]);
    CopyField(config.sysop_name, lines[4]);
    config.locked_baud_rate = DropNumber(lines[5]);
    return true;
}

bool ReadBbsdevFile(const std::string& path, int64_t now, DropValues& values,
                    StartupMessage& error) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        error = Message("ERROR: " + path + " not found!", END_BELLS_NEWLINE);
        return false;
    }
    FILE* file = IsRegularFile(path) ? fopen(path.c_str(), "rb") : nullptr;
    if (!file) {
        error = Message("ERROR opening file: " + path + "!", END_BELLS_NEWLINE);
        return false;
    }
    Lines lines(kBbsdevLines + 1);
    size_t got = 0;
    while (got < kBbsdevLines && NextLine(file, lines[got + 1])) got++;
    fclose(file);
    if (got < kBbsdevLines) {
        error = Message("ERROR: " + path + " ends before line " + std::to_string(got + 1) + "!",
                        END_BELLS_NEWLINE);
        return false;
    }
    // A UTF-8 file may begin with a byte order mark.
    if (lines[1].compare(0, 3, "\xEF\xBB\xBF") == 0) lines[1].erase(0, 3);
    return ReadBbsdev(lines, path, now, values, error);
}

bool ParseRfc3339(const std::string& text, int64_t& seconds) {
    int year, month, day, hour, minute, second, used = 0;
    char t;
    if (sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d%n", &year, &month, &day, &t, &hour, &minute,
               &second, &used) != 7 ||
        used != 19)
        return false;
    if ((t != 'T' && t != 't' && t != ' ') || month < 1 || month > 12 || day < 1 || day > 31 ||
        hour > 23 || minute > 59 || second > 60 || text[4] != '-' || text[7] != '-')
        return false;
    size_t at = 19;
    if (at < text.size() && text[at] == '.') {
        at++;
        size_t digits = at;
        while (at < text.size() && isdigit(static_cast<unsigned char>(text[at]))) at++;
        if (at == digits) return false;
    }
    int64_t offset = 0;
    std::string zone = text.substr(at);
    if (zone == "Z" || zone == "z") {
        offset = 0;
    } else if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':' &&
               isdigit(static_cast<unsigned char>(zone[1])) &&
               isdigit(static_cast<unsigned char>(zone[2])) &&
               isdigit(static_cast<unsigned char>(zone[4])) &&
               isdigit(static_cast<unsigned char>(zone[5]))) {
        int hours = (zone[1] - '0') * 10 + (zone[2] - '0');
        int minutes = (zone[4] - '0') * 10 + (zone[5] - '0');
        if (hours > 23 || minutes > 59) return false;
        offset = (hours * 60 + minutes) * 60;
        if (zone[0] == '-') offset = -offset;
    } else {
        return false;
    }
    struct tm tm = {};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    seconds = static_cast<int64_t>(timegm(&tm)) - offset;
    return true;
}

Charset CharsetFromName(const std::string& name) {
    std::string n = Lower(DropTrim(name));
    for (const char* cp437 : {"ibm437", "cp437", "437", "cspc8codepage437"})
        if (n == cp437) return Charset::CP437;
    for (const char* utf8 : {"utf-8", "utf8", "csutf8"})
        if (n == utf8) return Charset::UTF8;
    return Charset::UNSTATED;
}

bool ReadDropFile(const std::string& bbs_type, const std::string& directory, DropValues& values,
                  StartupMessage& error) {
    std::string type = Upper(bbs_type);
    if (type == "BBSDEV") {
        std::string path = FindFileNoCase(directory, BBSDEV_NAME);
        return ReadBbsdevFile(path, time(nullptr), values, error);
    }
    if (type == "PCB") return ReadPcboard(directory, values, error);
    for (const TextDropFile& kind : kTextDropFiles)
        if (type == kind.type) return ReadTextDropFile(kind, directory, values, error);
    error = Message("Invalid BBS type " + Shown(type) + "!", END_BELLS_NEWLINE);
    return false;
}
