// Door start-up: the configuration file, the drop file or a logon, the caller's line, the
// local screen; then the terminal detections, the modem hang-up and the exit handler.
#include "door/startup.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "door/console.h"
#include "door/dropfile.h"
#include "door/line.h"
#include "door/screen.h"
#include "door/signals.h"
#include "door/startoptions.h"
#include "door/sysop.h"
#include "door/terminal.h"
#include "door/wait.h"
#include "platform/clock.h"

void (*TDStartupErrorHook)(const char* text) = nullptr;

namespace {

// The command line; what it decides about the caller is kept in door_caller.
StartOptions options;
// What the drop file says; a BBSDEV.DRP may declare the terminal's ANSI and RIP answers
// (-1: not said, so the detections ask), its character set and the local display.
const DropValues& drop = door_caller.drop;
// The longest echo of a terminal's answer that the detections throw away.
constexpr size_t kMostReplyBytes = 4096;
// A graphics terminal's answer: "RIPSCRIP" and six digits of version.
constexpr size_t kRipAnswerLength = 14;

// A start-up message on the console. The frame's square is the PC character 0xFE; at a
// local game on a UTF-8 terminal it is written as that terminal's square instead, so the
// sysop does not see a broken character.
void Say(const StartupMessage& message) {
    std::string framed = FramedMessage(message);
    if (WantsLocal(options) && isatty(STDOUT_FILENO)) {
        const char* lang = getenv("LC_ALL");
        if (!lang || !*lang) lang = getenv("LC_CTYPE");
        if (!lang || !*lang) lang = getenv("LANG");
        if (lang && (strcasestr(lang, "UTF-8") || strcasestr(lang, "utf8")))
            framed.replace(0, 1, "\u25A0");
    }
    fwrite(framed.data(), 1, framed.size(), stdout);
    fflush(stdout);
}

// Ends the start-up with its message on the console; no door clean-up has been set up.
[[noreturn]] void StartupFail(const StartupMessage& message) {
    Say(message);
    if (TDStartupErrorHook) TDStartupErrorHook(message.text.c_str());
    exit(1);
}

// A typed name: no control characters, no blanks around it, at most 80 characters.
std::string CleanName(const std::string& typed) {
    char field[81];
    CopyField(field, DropTrim(typed));
    return DropTrim(field);
}

// Reads one line typed at the console, waiting with the hang-up signals let in. Returns
// false at the end of input.
bool ReadConsoleLine(std::string& line) {
    sigset_t mask;
    sigprocmask(SIG_SETMASK, nullptr, &mask);
    sigdelset(&mask, SIGHUP);
    sigdelset(&mask, SIGTERM);
    line.clear();
    bool any = false;
    for (;;) {
        struct pollfd p = {STDIN_FILENO, POLLIN, 0};
        int ready = ppoll(&p, 1, nullptr, &mask);
        if (DoorHangupSignalled()) exit(0);
        if (ready < 0 && errno == EINTR) continue;
        char c;
        ssize_t n = ready < 0 ? -1 : read(STDIN_FILENO, &c, 1);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return any;
        any = true;
        if (c == '\n') return true;
        if (c != '\r' && line.size() < 255) line.push_back(c);
    }
}

void SetUserName(const std::string& name) {
    CopyField(TDUserName, name);
    CopyField(TDAlias, name);
}

// The sysop plays at the console: the name is asked there, and no drop file is read.
void LocalLogon() {
    Say({"Local Logon", "\n"});
    std::string name;
    while (name.empty()) {
        Say({"Please enter your name: ", ""});
        std::string typed;
        if (!ReadConsoleLine(typed))
            StartupFail({"ERROR: No name given for the local logon!", END_BELLS_NEWLINE});
        name = CleanName(typed);
    }
    SetUserName(name);
}

// The sysop's own names in the configuration win over what a drop file says.
void UseConfigNames(const DoorConfig& config) {
    if (config.bbs_name[0]) CopyField(TDBBSName, config.bbs_name);
    if (config.sysop_name[0]) CopyField(TDSysopName, config.sysop_name);
}

void CopyDirectory(const std::string& dir) {
    size_t n = dir.size() < sizeof doorfilepath - 1 ? dir.size() : sizeof doorfilepath - 1;
    memcpy(doorfilepath, dir.data(), n);
    doorfilepath[n] = 0;
}

// Who the caller is: the sysop at the console, a caller who gives his name on the line,
// or the caller a drop file describes.
void ReadCaller(const DoorConfig& config) {
    if (WantsLocal(options)) {
        LocalLogon();
        return;
    }
    std::string dir = DropDirectory(config.drop_dir);
    CopyDirectory(dir);
    if (options.logon) {
        // The caller is on the line and gives his name there once it is open.
        TDBaudRate = TDLockedBaudRate ? TDLockedBaudRate : UNSTATED_SPEED;
        return;
    }
    // A board that writes BBSDEV.DRP names it in the environment, whatever the type. The
    // reader fills in what its file says and leaves the rest at the door's defaults.
    StartupMessage error;
    const char* bbsdev = getenv(BBSDEV_VARIABLE);
    bool read = bbsdev && *bbsdev ? ReadBbsdevFile(bbsdev, time(nullptr), door_caller.drop, error)
                                  : ReadDropFile(config.bbs_type, dir, door_caller.drop, error);
    if (!read) StartupFail(error);
    // A local game takes its keys from the console; without a terminal there, nobody
    // could ever type one and the door would sit silent until its silence limit.
    if (TDBaudRate == 0 && !isatty(STDIN_FILENO))
        StartupFail(
            {"ERROR: Local logon without a terminal on standard input!", END_BELLS_NEWLINE});
}

void TDReadConfig() {
    if (options.positional.empty())
        StartupFail({"ERROR: Config file name not specified on command line!", END_BELLS_NEWLINE});
    DoorConfig config;
    StartupMessage error;
    if (!ReadDoorConfig(options.positional[0], config, error)) StartupFail(error);
    TDLockedBaudRate = config.locked_baud_rate;
    ReadCaller(config);
    UseConfigNames(config);
}

void CheckIrq() {
    TDFOSSIL = 0;  // no FOSSIL driver on this system
    int32_t irq = RequestedIrq(options);
    if (irq < 0 || irq > 15) StartupFail({"ERROR: Invalid Nonstandard IRQ!", END_BELLS_NEWLINE});
    TDNonStandardIRQ = static_cast<int16_t>(irq);
}

void OpenLine() {
    LineChoice choice;
    StartupMessage error;
    if (!ChooseLine(options, TDBaudRate, TDSerialPort, drop.line, drop.line_fd, choice, error))
        StartupFail(error);
    door_caller.line_kind = choice.kind;
    std::unique_ptr<LineBackend> backend;
    std::string what;
    switch (choice.kind) {
        case LineKind::NONE:
            return;
        case LineKind::STDIO:
            backend = LineOpenStdio();
            what = "standard input and output";
            break;
        case LineKind::SOCKET:
            backend = LineOpenSocket(choice.fd, options.telnet);
            what = "socket " + std::to_string(choice.fd);
            break;
        case LineKind::TTY:
            backend = LineOpenTty(choice.device.c_str(), choice.fd);
            what = choice.fd >= 0 ? "serial handle " + std::to_string(choice.fd) : choice.device;
            break;
    }
    if (!backend)
        StartupFail(
            {"ERROR: Unable to open the caller's line on " + what + ": " + strerror(errno) + "!",
             END_BELLS_NEWLINE});
    LineUse(std::move(backend));
}

// The sysop's console runs for a local game, and on request beside a remote caller unless
// the caller is on this very terminal.
void StartConsole() {
    bool asked = options.console || drop.local_display;
    bool wanted = TDBaudRate == 0 || (asked && door_caller.line_kind != LineKind::STDIO);
    if (wanted) ConsoleStart();  // without a terminal the screen stays in memory
}

// A caller handed over without a drop file gives his name on the line.
void LineLogon() {
    std::string name;
    while (name.empty()) {
        char typed[81];
        TDPuts("Please enter your name: ");
        TDGets(typed, sizeof typed);
        name = CleanName(typed);
    }
    SetUserName(name);
    CopyField(TDUserFirstName, FirstName(TDUserName));
    TDStatusLine();
}

// Waits on the door's clock for a byte from the caller; -1 when none came in time.
int AwaitByte(int ms) {
    int64_t deadline = ClockNowMs() + ms;
    for (;;) {
        if (DoorHangupSignalled() || !TDCommIsCarrier()) TDExit(0);
        if (TDCommKeyPressed()) return TDCommGetch();
        int64_t left = deadline - ClockNowMs();
        if (left <= 0) return -1;
        DoorWait(static_cast<int>(left));
    }
}

// Throws away what the caller sent before a query, so only the answer is read.
void DiscardWaiting() {
    for (size_t i = 0; i < kMostReplyBytes; i++) {
        if (!TDCommKeyPressed()) LinePump();
        if (!TDCommIsCarrier() || !TDCommKeyPressed()) return;
        TDCommGetch();
    }
}

// True once `answer` is a whole answer to a detection query: a cursor report ends with
// "R" (ESC [ row ; column R), a graphics answer has its fixed length. Nothing more of it
// can come, so no quiet wait is needed.
bool AnswerComplete(const std::string& answer, int expected) {
    if (expected == 27) return answer.size() > 1 && answer.back() == 'R';
    return answer.size() >= kRipAnswerLength;
}

// Sends a query and takes the caller's terminal as knowing it when the answer starts with
// `expected`. The rest of the answer is read up to its end; an answer that stops short is
// read until the line has been quiet for a second.
int Detect(const char* query, int expected, std::string* reply = nullptr) {
    DiscardWaiting();
    for (const char* p = query; *p; p++) TDCommPutch(static_cast<unsigned char>(*p));
    int first = AwaitByte(TDBaudRate >= 2400 ? 3000 : 6000);
    if (first != expected) return 0;
    std::string answer(1, static_cast<char>(first));
    int quiet = ClockScaleMs(1000);
    if (quiet < 50) quiet = 50;
    while (!AnswerComplete(answer, expected) && answer.size() < kMostReplyBytes) {
        int next = AwaitByte(quiet);
        if (next < 0) break;
        answer += static_cast<char>(next);
    }
    if (reply) *reply = answer;
    return 1;
}

// The ANSI query and what erases its echo on a terminal that prints it instead.
constexpr const char* kAnsiQuery = "\x1b[6n\b \b\b \b\b \b\b \b";
// An e-acute in UTF-8: one column on a UTF-8 terminal, two characters on an 8-bit one.
constexpr const char* kCharsetProbe = "\r\xC3\xA9";

// The column of a cursor report "ESC [ row ; column R"; 0 when it is none.
int ReportedColumn(const std::string& answer) {
    size_t semi = answer.find(';');
    if (answer.size() < 4 || answer[1] != '[' || semi == std::string::npos) return 0;
    return DropNumber(answer.substr(semi + 1));
}

// Finds out at once whether the terminal knows ANSI and whether it speaks UTF-8: the probe
// goes out at the start of the line just before the cursor query, so the reported column
// is 2 on a UTF-8 terminal and 3 on an 8-bit one. The query's own erasers and a final
// blanking take the probe off either screen. The ANSI answer is kept for TDDetectANSI.
void ProbeCharset() {
    std::string query = std::string(kCharsetProbe) + kAnsiQuery + "\r  \r";
    std::string answer;
    door_caller.probed_ansi = static_cast<int16_t>(Detect(query.c_str(), 27, &answer));
    LineSetUtf8(door_caller.probed_ansi && ReportedColumn(answer) == 2);
}

// The window the game's screens are drawn for: 80 columns, and the 23 rows of the caller's
// part of the screen with a row below them for the prompts.
constexpr int kExpectedColumns = 80;
constexpr int kExpectedRows = 24;

// How long a telnet client may take to say whether it reports its window; a client that
// ignores the question costs no more than this once, at start-up.
constexpr int kWindowReportMs = 1000;

// Waits for the telnet client's answer about its window, for up to a second.
void AwaitWindowReport() {
    int64_t deadline = ClockNowMs() + kWindowReportMs;
    for (;;) {
        LineBackend* line = LineCurrent();
        if (!line || !line->window_pending() || !TDCommIsCarrier()) return;
        int64_t left = deadline - ClockNowMs();
        if (left <= 0) return;
        DoorWait(static_cast<int>(left));
        LinePump();
    }
}

// A caller whose window is known to be smaller than the screens is told once, before the
// first screen, what size the game expects.
void TellWindowSize() {
    if (TDBaudRate == 0) return;
    AwaitWindowReport();
    bool narrow = TDScreenWidth > 0 && TDScreenWidth < kExpectedColumns;
    bool short_window = TDScreenHeight > 0 && TDScreenHeight < kExpectedRows;
    if (!narrow && !short_window) return;
    TDSetColor(14, 0);
    int columns = TDScreenWidth > 0 ? TDScreenWidth : kExpectedColumns;
    int rows = TDScreenHeight > 0 ? TDScreenHeight : kExpectedRows;
    TDPrintf("\n\rYour window is %d x %d; this game is drawn for %d x %d.\n\r", columns, rows,
             kExpectedColumns, kExpectedRows);
    TDSetColor(7, 0);
    TDPuts("Make it larger if you can, then press a key.");
    TDGetch();
    TDPuts("\n\r");
}

// The caller's character set: the drop file's, else the command line's; "auto" probes
// unless the drop file declared the terminal (no query may go to such a caller).
void ChooseCharset() {
    Charset charset = drop.charset != Charset::UNSTATED ? drop.charset : options.charset;
    if (TDBaudRate == 0) return;
    if (charset == Charset::AUTO) {
        if (drop.declared_ansi < 0) ProbeCharset();
        return;
    }
    LineSetUtf8(charset == Charset::UTF8);
}

// Watches the carrier for up to `ms`; what the caller sends meanwhile is thrown away.
void WatchCarrier(int ms) {
    int64_t deadline = ClockNowMs() + ms;
    while (TDCommIsCarrier() && !DoorHangupSignalled()) {
        while (TDCommKeyPressed()) TDCommGetch();
        int64_t left = deadline - ClockNowMs();
        if (left <= 0) return;
        DoorWait(static_cast<int>(left));
    }
}

}  // namespace

void TDInitialize(int argc, char** argv) {
    StartupMessage error;
    if (!ParseStartOptions(argc, argv, options, error)) StartupFail(error);
    DoorInstallSignals();
    SysopAttach();
    UIInitialize();
    TDReadConfig();
    if (options.node >= 0) TDNode = static_cast<int16_t>(options.node);
    CopyField(TDUserFirstName, FirstName(TDUserName));
    CheckIrq();
    OpenLine();
    TDCommOpen(TDSerialPort);
    if (door_caller.line_kind != LineKind::NONE && !port_open)
        StartupFail({"ERROR: Unable to open the caller's line!", END_BELLS_NEWLINE});
    TDCommSetPort(TDLockedBaudRate ? TDLockedBaudRate : TDBaudRate, 8, 0, 1);
    StartConsole();
    TDAtExit(TDExitHandler);
    TDMarkTimeOn();
    UIFill(1, 1, 25, 80, ' ', 7);
    UICursorMove(1, 1);
    TDStatusLine();
    ChooseCharset();
    TellWindowSize();
    if (options.logon && TDBaudRate != 0) LineLogon();
}

int TDDetectANSI() {
    if (TDBaudRate == 0) return 1;
    if (drop.declared_ansi >= 0) return drop.declared_ansi;
    if (door_caller.probed_ansi >= 0) return door_caller.probed_ansi;
    return Detect(kAnsiQuery, 27);
}

int TDDetectRIPScrip() {
    if (TDBaudRate == 0) return 0;
    if (drop.declared_rip >= 0) return drop.declared_rip;
    return Detect("\x1b[!\b \b\b \b\b \b", 'R');
}

void TDHangUp() {
    if (TDBaudRate == 0 || !TDCommIsCarrier()) return;
    LineKind line_kind = door_caller.line_kind;
    if (line_kind != LineKind::TTY) {
        // Without a modem, hanging up is ending the connection.
        LineFlush();
        LineBackend* line = LineCurrent();
        if (line_kind == LineKind::SOCKET && line) shutdown(line->fd(), SHUT_RDWR);
        LineMarkHungUp();
        return;
    }
    TDCommSetDTR(0);
    WatchCarrier(10000);
    TDCommSetDTR(1);
    if (!TDCommIsCarrier()) return;
    TDCommModemString("~~~+++~~~ATH0^M");
    WatchCarrier(10000);
}

void StartupReset() {
    options = StartOptions{};
    TDStartupErrorHook = nullptr;
}

void TDExitHandler() {
    TDSetColor(7, 0);
    TDDelay(1000);
    TDCommClose();
    UIFill(1, 1, 25, 80, ' ', 7);
    UICursorMove(1, 1);
    if (ConsoleActive()) ConsoleStop();
}
