// The drop-file readers: every BBS type from a small file written to a fresh directory,
// what it fills in, what it leaves alone, and the messages of files that cannot be used.
#include "door/dropfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/harness/gamedir.h"

namespace {

// Lines of a text drop file; a line that a case does not name holds its own number, so a
// reader that takes the wrong line reads a wrong value.
std::string TextFile(int count, const std::map<int, std::string>& lines, const char* end = "\n") {
    // Lines are numbered from 1, so the keys of a case are the line numbers a reader documents,
    // and every line, the last one included, gets the end marker: TextFile(3, {{2, "x"}}) gives
    // "1\nx\n3\n". A key above count is never written.
    std::string text;
    for (int i = 1; i <= count; i++) {
        auto it = lines.find(i);
        text += (it != lines.end() ? it->second : std::to_string(i)) + end;
    }
    return text;
}

const std::map<int, std::string> kDoorSys = {
    {1, "COM2:"},   {2, "19200"},     {4, "3"},   {10, "John Smith"}, {11, "Reno"},
    {12, "555-12"}, {15, "  +100xy"}, {19, "45"}, {20, "GR"},         {36, "Johnny"},
};

// A fixture with some of its lines or fields changed.
template <typename Key>
std::map<Key, std::string> With(std::map<Key, std::string> base,
                                const std::map<Key, std::string>& changes) {
    // The base map is taken by value, so the shared fixtures stay as they are; a change for a key
    // the base lacks adds that line or field.
    for (const auto& [key, text] : changes) base[key] = text;
    return base;
}

// PCBOARD.SYS (128 bytes) and USERS (400 bytes) with the fields a case gives.
std::string Binary(size_t size, const std::map<size_t, std::string>& fields) {
    // Every byte that no field covers is 'z', so a reader that takes a field from a wrong offset
    // gets letters rather than blanks or zeros. An offset past the end makes std::string::replace
    // throw std::out_of_range.
    std::string data(size, 'z');
    for (const auto& [offset, bytes] : fields) data.replace(offset, bytes.size(), bytes);
    return data;
}

// Offsets into the 128-byte PCBOARD.SYS: the cases expect ANSI from the flag at 11, the speed from
// 18, the name at 84 with its trailing blanks cut, the minutes at 109, the node at 111 and the
// port at 125.
const std::map<size_t, std::string> kPcboard = {
    {11, "Y"},
    {18, " 2400"},
    {84, "MARY JONES               "},
    {109, std::string("\x2c\x01", 2)},  // 300 minutes
    {111, "\xff"},                      // node -1
    {125, "2"},
};
// The cases expect the city and the phone number without the blanks around them.
const std::map<size_t, std::string> kUsers = {
    {25, "  Tulsa, OK             "}, {61, " 918-555-0101"}, {107, "\xc8"},  // security 200
};

// The caller's values as "field=value" texts; a case checks the fields it names.
std::map<std::string, std::string> Describe(const DropValues& v) {
    // Indexed by the numeric value of v.line, so the names must stay in the order of that
    // enumeration's values.
    static const char* kLines[] = {"unstated", "local", "stdio", "socket", "tty"};
    // Every value becomes text so that one string comparison checks any field; "declared" joins
    // the two flags as ansi,rip and "size" gives width x height, so 132 and 40 read as 132x40.
    return {
        {"user", v.user_name},
        {"city", v.city_state},
        {"phone", v.phone_number},
        {"alias", v.alias},
        {"bbs", v.bbs_name},
        {"ansi", std::to_string(v.ansi_color)},
        {"security", std::to_string(v.security_level)},
        {"minutes", std::to_string(v.minutes_left)},
        {"node", std::to_string(v.node)},
        {"ec", std::to_string(v.error_correcting)},
        {"port", std::to_string(v.serial_port)},
        {"baud", std::to_string(v.baud_rate)},
        {"line", kLines[static_cast<int>(v.line)]},
        {"fd", std::to_string(v.line_fd)},
        {"sysop", v.sysop_name},
        {"declared", std::to_string(v.declared_ansi) + "," + std::to_string(v.declared_rip)},
        {"charset", std::to_string(static_cast<int>(v.charset))},
        {"size", std::to_string(v.screen_width) + "x" + std::to_string(v.screen_height)},
        {"display", std::to_string(v.local_display)},
    };
}

// One ReadDropFile case: the BBS type, the files written into the drop directory and the values
// expected after the read.
struct Case {
    const char* name;
    // Passed as written, in any letter case; the unknown-type case expects the message to show it
    // in upper case, xyz as XYZ.
    const char* type;
    // A name may hold a subdirectory: DOOR.SYS/x makes DOOR.SYS a directory. The bytes may hold
    // the placeholders that Fill replaces.
    std::vector<std::pair<std::string, std::string>> files;  // name, bytes
    // Each entry is split at its first '=' and a field a case does not name goes unchecked; naming
    // "error" also makes the test expect the read to fail.
    std::vector<std::string> expect;  // "field=value", or "error=TEXT" and "ending=..."
};

// gtest uses this to print a failing parameter; printing the name alone keeps the binary file
// bytes out of the failure output.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Placeholders replaced when the case runs: the directory, an open socket, an open
// descriptor that is no socket, and one that is closed.
std::string Fill(std::string text, const std::string& dir, int sock, int plain) {
    // Each key is replaced wherever it occurs, "fd={SOCK}" with sock 5 giving "fd=5"; the test
    // applies the same replacement to the file bytes and to the expected texts, so both sides name
    // the same descriptors and directory.
    const std::pair<std::string, std::string> keys[] = {
        {"{DIR}", dir}, {"{SOCK}", std::to_string(sock)}, {"{FILE}", std::to_string(plain)}};
    for (const auto& [key, value] : keys)
        for (size_t at; (at = text.find(key)) != std::string::npos;)
            text.replace(at, key.size(), value);
    return text;
}

// The expected message endings: after a file that opened but could not be read, a newline then two
// bells; after a file that is missing or unusable, two bells then a newline.
const std::string kReadError = "ending=\n\a\a";
const std::string kOpenError = "ending=\a\a\n";
// Longer than the 80 characters the over-long case expects a name to keep.
const std::string kLong(300, 'N');

std::string Door32(const std::string& comm, const std::string& handle, const std::string& speed,
                   const std::string& minutes = "60", const std::string& emulation = "1") {
    return TextFile(11,
                    {{1, comm},
                     {2, handle},
                     {3, speed},
                     {4, "Night Owl BBS"},
                     {6, "Ann Lee"},
                     {7, "Nightowl"},
                     {8, "30"},
                     {9, minutes},
                     {10, emulation},
                     {11, "4"}},
                    "\r\n");
}

// Each case reads into values preset with an old phone, an old city and node 9, so expecting one
// of those shows that the type leaves the field alone. CHAIN.TXT cases expect seconds cut down to
// whole minutes: 3599.5 gives 59 and 36000 gives 600.
const std::vector<Case> kCases = {
    {"DOOR.SYS with DOS line ends",
     "gap",
     {{"DOOR.SYS", TextFile(36, kDoorSys, "\r\n")}},
     {"port=2", "baud=19200", "node=3", "user=John Smith", "city=Reno", "phone=555-12",
      "security=100", "minutes=45", "ansi=1", "alias=Johnny", "ec=0", "line=unstated"}},
    {"DOOR.SYS found in lower case",
     "GAP",
     {{"door.sys", TextFile(36, kDoorSys)}},
     {"user=John Smith", "alias=Johnny"}},
    {"DOOR.SYS COM0 is local whatever the speed",
     "GAP",
     {{"DOOR.SYS", TextFile(36, With<int>(kDoorSys, {{1, "COM0:"}, {2, "2400"}}))}},
     {"port=0", "baud=0"}},
    {"DOOR.SYS 16-bit fields keep their low bits, flags are exact",
     "GAP",
     {{"DOOR.SYS", TextFile(36, With<int>(kDoorSys, {{19, "70000"}, {15, "-5"}, {20, "gr"}}))}},
     {"minutes=4464", "security=-5", "ansi=0"}},
    {"DOOR.SYS over-long values are cut and do not spill into the next line",
     "GAP",
     {{"DOOR.SYS", TextFile(36, With<int>(kDoorSys, {{10, kLong}, {2, "9" + kLong}}))}},
     {"user=" + kLong.substr(0, 80), "city=Reno", "node=3"}},
    {"DOOR.SYS control characters never reach a name",
     "GAP",
     {{"DOOR.SYS", TextFile(36, With<int>(kDoorSys, {{10, "Evil\x1b[2J\x07Name"},
                                                     {11, std::string("Re\0no", 5)}}))}},
     {"user=Evil[2JName", "city=Re"}},
    {"DOOR.SYS of 35 lines",
     "GAP",
     {{"DOOR.SYS", TextFile(35, kDoorSys)}},
     {"error=Error reading file: {DIR}DOOR.SYS!", kReadError}},
    {"DOOR.SYS ended early by Ctrl-Z",
     "GAP",
     {{"DOOR.SYS", TextFile(20, kDoorSys) + "\x1a" + TextFile(16, {})}},
     {"error=Error reading file: {DIR}DOOR.SYS!", kReadError}},
    {"DOOR.SYS of binary junk",
     "GAP",
     {{"DOOR.SYS", std::string("\x00\xff\x1b\x01\x80junk\x00\x00\xfe", 13)}},
     {"error=Error reading file: {DIR}DOOR.SYS!", kReadError}},
    {"DOOR.SYS missing", "GAP", {}, {"error=ERROR: {DIR}DOOR.SYS not found!", kOpenError}},
    {"DOOR.SYS that is a directory",
     "GAP",
     {{"DOOR.SYS/x", ""}},
     {"error=ERROR opening file: {DIR}DOOR.SYS!", kOpenError}},
    {"DORINFO1.DEF joins first and last name",
     "RBBS",
     {{"DORINFO1.DEF", TextFile(12, {{4, "COM1"},
                                     {5, "2400 BAUD,N,8,1"},
                                     {7, "JOHN"},
                                     {8, "SMITH"},
                                     {9, "Boise"},
                                     {10, "1"},
                                     {11, "20"},
                                     {12, "30"}})}},
     {"user=JOHN SMITH", "alias=JOHN SMITH", "port=1", "baud=2400", "city=Boise", "ansi=1",
      "security=20", "minutes=30", "node=9", "phone=old phone"}},
    {"DORINFO1.DEF short port field",
     "RBBS",
     {{"DORINFO1.DEF", TextFile(12, {{4, "CO"}, {10, "0"}})}},
     {"port=0", "ansi=0"}},
    {"CALLINFO.BBS",
     "WC",
     {{"CALLINFO.BBS", TextFile(35, {{1, "Amy Wu"},
                                     {2, "3"},
                                     {3, "Ely"},
                                     {4, "15"},
                                     {5, "25"},
                                     {6, "COLOR"},
                                     {17, "555-77"},
                                     {29, "COM2"},
                                     {33, "MNP/ARQ Connection"},
                                     {35, "6"}})}},
     {"user=Amy Wu", "alias=Amy Wu", "baud=9600", "city=Ely", "security=15", "minutes=25", "ansi=1",
      "phone=555-77", "port=2", "ec=1", "node=6"}},
    {"CALLINFO.BBS unknown speed code leaves the speed",
     "WC",
     {{"CALLINFO.BBS", TextFile(35, {{2, "7"}, {6, "MONO"}, {33, "None"}})}},
     {"baud=0", "ansi=0", "ec=0"}},
    {"SFDOORS.DAT",
     "SF",
     {{"SFDOORS.DAT", TextFile(24, {{2, "Bo Dee"},
                                    {5, "14400"},
                                    {6, "3"},
                                    {7, "50"},
                                    {10, "TRUE"},
                                    {11, "40"},
                                    {21, "TRUE"},
                                    {24, "2"}})}},
     {"user=Bo Dee", "alias=Bo Dee", "baud=14400", "port=3", "minutes=50", "ansi=1", "security=40",
      "ec=1", "node=2"}},
    {"CHAIN.TXT seconds become minutes",
     "WWIV",
     {{"CHAIN.TXT", TextFile(21, {{2, "Zed"},
                                  {3, "Zed Zulu"},
                                  {9, "80"},
                                  {10, " 50"},
                                  {11, "255"},
                                  {14, "1"},
                                  {16, "3599.5"},
                                  {20, "2400"},
                                  {21, "1"}})}},
     {"alias=Zed", "user=Zed Zulu", "size=80x50", "security=255", "ansi=1", "minutes=59",
      "baud=2400", "port=1", "node=9", "city=old city"}},
    {"CHAIN.TXT ten hours do not wrap negative",
     "WWIV",
     {{"CHAIN.TXT", TextFile(21, {{16, "36000"}, {10, "tall"}})}},
     {"minutes=600", "size=9x0"}},
    {"TRIBBS.SYS",
     "TRIBBS",
     {{"TRIBBS.SYS", TextFile(19, {{2, "Cy Fox"},
                                   {4, "12"},
                                   {6, "Y"},
                                   {7, "33"},
                                   {8, "555-99"},
                                   {11, "5"},
                                   {12, "4"},
                                   {13, "57600"},
                                   {16, "Y"},
                                   {19, "Foxy"}})}},
     {"user=Cy Fox", "security=12", "ansi=1", "minutes=33", "phone=555-99", "node=5", "port=4",
      "baud=57600", "ec=1", "alias=Foxy"}},
    {"PCBOARD.SYS and USERS",
     "PCB",
     {{"PCBOARD.SYS", Binary(128, kPcboard)}, {"USERS", Binary(400, kUsers)}},
     {"ansi=1", "baud=2400", "user=MARY JONES", "alias=MARY JONES", "minutes=300", "node=-1",
      "port=2", "city=Tulsa, OK", "phone=918-555-0101", "security=200"}},
    {"PCBOARD.SYS blank name and junk port",
     "PCB",
     {{"PCBOARD.SYS",
       Binary(128, With<size_t>(kPcboard, {{84, std::string(25, ' ')}, {125, "x"}, {11, "N"}}))},
      {"USERS", Binary(400, kUsers)}},
     {"user=", "port=0", "ansi=0"}},
    {"PCBOARD.SYS too short",
     "PCB",
     {{"PCBOARD.SYS", Binary(127, {})}, {"USERS", Binary(400, kUsers)}},
     {"error=Error reading file: {DIR}PCBOARD.SYS!", kReadError}},
    {"USERS too short",
     "PCB",
     {{"PCBOARD.SYS", Binary(128, kPcboard)}, {"users", Binary(399, kUsers)}},
     {"error=Error reading file: {DIR}users!", kReadError}},
    {"USERS missing",
     "PCB",
     {{"PCBOARD.SYS", Binary(128, kPcboard)}},
     {"error=ERROR: {DIR}USERS not found!", kOpenError}},
    {"DOOR32.SYS telnet on standard input and output",
     "door32",
     {{"door32.sys", Door32("2", "-1", "115200", "3600", "0")}},
     {"line=stdio", "baud=115200", "bbs=Night Owl BBS", "user=Ann Lee", "alias=Nightowl",
      "security=30", "minutes=1440", "ansi=0", "node=4", "fd=-1"}},
    {"DOOR32.SYS telnet socket, speed not stated",
     "DOOR32",
     {{"DOOR32.SYS", Door32("2", "{SOCK}", "0")}},
     {"line=socket", "fd={SOCK}", "baud=38400", "ansi=1", "minutes=60"}},
    {"DOOR32.SYS local with a socket handle",
     "DOOR32",
     {{"DOOR32.SYS", Door32("0", "{SOCK}", "19200")}},
     {"line=socket", "fd={SOCK}", "baud=19200"}},
    {"DOOR32.SYS local",
     "DOOR32",
     {{"DOOR32.SYS", Door32("0", "{FILE}", "19200", "-5")}},
     {"line=local", "fd=-1", "baud=0", "minutes=-5"}},
    {"DOOR32.SYS names only an alias",
     "DOOR32",
     {{"DOOR32.SYS", TextFile(11, {{1, "0"}, {6, ""}, {7, "Solo"}})}},
     {"user=Solo", "alias=Solo"}},
    {"DOOR32.SYS handle that is no socket",
     "DOOR32",
     {{"DOOR32.SYS", Door32("2", "{FILE}", "0")}},
     {"error=ERROR: Handle {FILE} in {DIR}DOOR32.SYS is not an open socket!", kOpenError}},
    {"DOOR32.SYS serial handle that is no device",
     "DOOR32",
     {{"DOOR32.SYS", Door32("1", "{SOCK}", "0")}},
     {"error=ERROR: Handle {SOCK} in {DIR}DOOR32.SYS is not an open serial device!", kOpenError}},
    {"DOOR32.SYS unknown connection type",
     "DOOR32",
     {{"DOOR32.SYS", Door32("telnet\x1b", "-1", "0")}},
     {"error=ERROR: Connection type telnet in {DIR}DOOR32.SYS is not 0, 1 or 2!", kOpenError}},
    {"DOOR32.SYS of ten lines",
     "DOOR32",
     {{"DOOR32.SYS", TextFile(10, {{1, "2"}, {2, "-1"}})}},
     {"error=Error reading file: {DIR}DOOR32.SYS!", kReadError}},
    {"unknown BBS type", "xyz", {}, {"error=Invalid BBS type XYZ!", kOpenError}},
    {"BBSDEV.DRP in the drop directory for the type BBSDEV",
     "bbsdev",
     {{"bbsdev.drp",
       TextFile(19,
                {{1, "1.0"}, {2, "stdio"}, {4, "Wren"}, {8, "Y"}, {9, "N"}, {11, ""}, {19, "N"}})}},
     {"user=Wren", "line=stdio", "minutes=1440"}},
};

// BBSDEV.DRP, read at a fixed moment: 2026-03-14 20:00:00 UTC.
constexpr int64_t kNow = 1773518400;

const std::map<int, std::string> kBbsdev = {
    {1, "1.0"},
    {2, "stdio"},
    {3, ""},
    {4, "Jos\xC3\xA9 Ng\xE2\x98\x83"},  // an e-acute CP437 has, a snowman it lacks
    {5, "u-77"},
    {6, "132"},
    {7, "40"},
    {8, "Y"},
    {9, "N"},
    {10, "1.316"},
    {11, "2026-03-14T21:30:59Z"},
    {12, "UTF-8"},
    {13, "en-GB"},
    {14, "NewBoard 2.1"},
    {15, "The Gr\xC3\xBCn Board"},
    {16, "Sysop \x1b[2JSam"},
    {17, "90"},
    {18, "7"},
    {19, "Y"},
};

// The whole file with some lines changed, CR LF ends unless end says otherwise; a count below 19
// drops the last lines, as the 18-line case needs.
std::string Bbsdev(const std::map<int, std::string>& changes = {}, int count = 19,
                   const char* end = "\r\n") {
    return TextFile(count, With<int>(kBbsdev, changes), end);
}

// A ReadBbsdevFile case, which has no BBS type because the file name is fixed.
struct BbsdevCase {
    const char* name;
    std::optional<std::string> file;  // none: no file
    std::vector<std::string> expect;
};

void PrintTo(const BbsdevCase& c, std::ostream* os) {
    *os << c.name;
}

// Holds {DIR} so that Fill fills it like any expected text; the test always writes the file as
// BBSDEV.DRP.
const std::string kBbsdevPath = "{DIR}BBSDEV.DRP";
std::string LineError(int line, const std::string& what) {
    return "error=ERROR: Line " + std::to_string(line) + " of " + kBbsdevPath + ": " + what + "!";
}

const std::vector<BbsdevCase> kBbsdevCases = {
    {"stdio with DOS line ends",
     Bbsdev(),
     {"line=stdio", "fd=-1", "user=Jos\x82 Ng?", "alias=Jos\x82 Ng?", "size=132x40", "declared=1,0",
      "ansi=1", "minutes=90", "charset=2", "bbs=The Gr\x81n Board", "sysop=Sysop [2JSam",
      "security=90", "node=7", "display=1", "baud=38400", "port=0"}},
    {"socket with Unix line ends",
     Bbsdev({{2, "Socket"}, {3, " {SOCK} "}, {8, "n"}, {9, "yes"}, {19, "no"}}, 19, "\n"),
     {"line=socket", "fd={SOCK}", "declared=0,1", "ansi=0", "display=0"}},
    {"byte order mark, later 1.x, CP437 and no log-off time",
     "\xEF\xBB\xBF" + Bbsdev({{1, "1.2"}, {11, " "}, {12, "ibm437"}}),
     {"charset=1", "minutes=1440"}},
    {"unknown character set and odd sizes are left to the door",
     Bbsdev({{6, "wide"}, {7, "0"}, {12, "KOI8-R"}}),
     {"charset=0", "size=0x0"}},
    {"log-off time with an offset and a fraction",
     Bbsdev({{11, "2026-03-14T23:15:00.25+02:00"}}),
     {"minutes=75"}},
    {"log-off time passed", Bbsdev({{11, "2026-03-14t19:00:00z"}}), {"minutes=0"}},
    {"log-off time days away is a day", Bbsdev({{11, "2026-03-20 10:00:00Z"}}), {"minutes=1440"}},
    {"more than 19 lines", Bbsdev() + "extra\r\n", {"user=Jos\x82 Ng?"}},
    {"missing", std::nullopt, {"error=ERROR: " + kBbsdevPath + " not found!", kOpenError}},
    {"18 lines",
     Bbsdev({}, 18),
     {"error=ERROR: " + kBbsdevPath + " ends before line 19!", kOpenError}},
    {"empty", "", {"error=ERROR: " + kBbsdevPath + " ends before line 1!", kOpenError}},
    {"version 2.0", Bbsdev({{1, "2.0"}}), {LineError(1, "version 2.0 is not 1.0"), kOpenError}},
    {"version 1", Bbsdev({{1, "1"}}), {LineError(1, "version 1 is not 1.0"), kOpenError}},
    {"serial connection",
     Bbsdev({{2, "serial"}}),
     {LineError(2, "connection type serial is neither stdio nor socket"), kOpenError}},
    {"socket handle that is no socket",
     Bbsdev({{2, "socket"}, {3, "{FILE}"}}),
     {LineError(3, "handle {FILE} is not an open socket"), kOpenError}},
    {"socket handle that is no number",
     Bbsdev({{2, "socket"}, {3, "-1"}}),
     {LineError(3, "handle -1 is not an open socket"), kOpenError}},
    {"ANSI answer neither Y nor N",
     Bbsdev({{8, "maybe"}}),
     {LineError(8, "answer maybe is not Y or N"), kOpenError}},
    {"RIP answer empty", Bbsdev({{9, ""}}), {LineError(9, "no Y or N answer"), kOpenError}},
    {"local display answer wrong",
     Bbsdev({{19, "1"}}),
     {LineError(19, "answer 1 is not Y or N"), kOpenError}},
    {"log-off time that is no time",
     Bbsdev({{11, "tomorrow"}}),
     {LineError(11, "log-off time tomorrow is no RFC 3339 date and time"), kOpenError}},
    {"log-off time without a zone",
     Bbsdev({{11, "2026-03-14T21:30:00"}}),
     {LineError(11, "log-off time 2026-03-14T21:30:00 is no RFC 3339 date and time"), kOpenError}},
};

// Runs ReadBbsdevFile once for each entry of kBbsdevCases.
class BbsdevTest : public ::testing::TestWithParam<BbsdevCase> {};

TEST_P(BbsdevTest, Reads) {
    const BbsdevCase& c = GetParam();
    harness::GameDir dir;
    // pair[0] gives {SOCK} an open socket and /dev/null gives {FILE} an open descriptor that is no
    // socket; pair[1] only keeps the socket's other end open.
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    int plain = open("/dev/null", O_RDONLY);
    std::string base = dir.path() + "/";
    // A case with no file writes nothing, so the missing case finds no BBSDEV.DRP.
    if (c.file) dir.write("BBSDEV.DRP", Fill(*c.file, base, pair[0], plain));

    DropValues values;
    StartupMessage error;
    // kNow is passed as the present moment, so every log-off time yields a fixed minute count.
    bool ok = ReadBbsdevFile(base + "BBSDEV.DRP", kNow, values, error);
    // The message text and ending join the map so that a case checks them like any other field; a
    // case naming neither accepts any message.
    std::map<std::string, std::string> got = Describe(values);
    got["error"] = error.text;
    got["ending"] = error.ending;
    bool expects_error = false;
    for (const std::string& e : c.expect) {
        std::string want = Fill(e, base, pair[0], plain);
        // Only the first '=' splits, so an expected value may itself contain '='. A field name
        // Describe never makes reads back as empty through operator[].
        size_t eq = want.find('=');
        std::string field = want.substr(0, eq);
        if (field == "error") expects_error = true;
        EXPECT_EQ(got[field], want.substr(eq + 1)) << field;
    }
    // The read must fail exactly when the case names an error.
    EXPECT_EQ(ok, !expects_error) << error.text;
    close(pair[0]);
    close(pair[1]);
    close(plain);
}

// gtest test names allow only letters, digits and '_', so every other character of a case name
// becomes '_'; names must stay distinct after that change.
INSTANTIATE_TEST_SUITE_P(Lines, BbsdevTest, ::testing::ValuesIn(kBbsdevCases),
                         [](const ::testing::TestParamInfo<BbsdevCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; p++)
                                 name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// The name match ignores letter case and the blanks around it, and accepts UTF-8 with or without
// the hyphen; a set it does not know gives UNSTATED.
TEST(DropFileTest, CharsetNames) {
    EXPECT_EQ(CharsetFromName("IBM437"), Charset::CP437);
    EXPECT_EQ(CharsetFromName(" cp437 "), Charset::CP437);
    EXPECT_EQ(CharsetFromName("utf-8"), Charset::UTF8);
    EXPECT_EQ(CharsetFromName("UTF8"), Charset::UTF8);
    EXPECT_EQ(CharsetFromName("ISO-8859-1"), Charset::UNSTATED);
    EXPECT_EQ(CharsetFromName(""), Charset::UNSTATED);
}

// Runs ReadDropFile once for each entry of kCases.
class DropFileTest : public ::testing::TestWithParam<Case> {};

TEST_P(DropFileTest, Reads) {
    const Case& c = GetParam();
    harness::GameDir dir;
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    int plain = open("/dev/null", O_RDONLY);
    std::string base = dir.path() + "/";
    for (const auto& [name, bytes] : c.files) dir.write(name, Fill(bytes, base, pair[0], plain));

    DropValues values;
    // Preset values the cases look for: any type that does not fill a field must leave these in
    // place.
    CopyField(values.phone_number, "old phone");
    CopyField(values.city_state, "old city");
    values.node = 9;
    StartupMessage error;
    // base ends in '/', and the expected messages show the directory joined directly to the file
    // name.
    bool ok = ReadDropFile(c.type, base, values, error);
    // The descriptors are closed before the checks, which use only their numbers through Fill.
    close(pair[0]);
    close(pair[1]);
    close(plain);

    std::map<std::string, std::string> got = Describe(values);
    got["error"] = error.text;
    got["ending"] = error.ending;
    bool expects_error = false;
    for (const std::string& e : c.expect) {
        std::string want = Fill(e, base, pair[0], plain);
        size_t eq = want.find('=');
        std::string field = want.substr(0, eq);
        if (field == "error") expects_error = true;
        EXPECT_EQ(got[field], want.substr(eq + 1)) << field;
    }
    EXPECT_EQ(ok, !expects_error) << error.text;
}

// Test names are formed the same way as for the BBSDEV.DRP cases.
INSTANTIATE_TEST_SUITE_P(AllTypes, DropFileTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; p++)
                                 name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// The message is expected to start with the byte 0xFE and a space, then the text, then the ending
// unchanged; the last check expects ESC, CR and DEL taken out while the printable rest of the
// sequence stays.
TEST(DropFileTest, FramedMessage) {
    EXPECT_EQ(FramedMessage({"Local Logon", "\n"}), "\xfe Local Logon\n");
    EXPECT_EQ(FramedMessage({"Error reading file: X!", END_NEWLINE_BELLS}),
              "\xfe Error reading file: X!\n\a\a");
    // A value from a file never steers the terminal the message goes to.
    EXPECT_EQ(FramedMessage({"ERROR: /bbs\x1b[2J\r\x7f/DOOR.SYS not found!", END_BELLS_NEWLINE}),
              "\xfe ERROR: /bbs[2J/DOOR.SYS not found!\a\a\n");
}

}  // namespace
