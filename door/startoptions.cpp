// The door's command line: the configuration file, "LOCAL" or an interrupt line, and the
// switches with which a Linux BBS says how the caller is handed over.
#include "door/startoptions.h"

#include <strings.h>
#include <sys/stat.h>

#include <cctype>

namespace {

// A whole decimal number of at most nine digits; false for anything else.
bool WholeNumber(const std::string& text, int& value) {
    // At most nine digits keep the result below INT_MAX (999999999), so the loop cannot overflow;
    // leading zeros are accepted, so "007" gives 7, while an empty text, a sign or a blank gives
    // false.
    if (text.empty() || text.size() > 9) return false;
    value = 0;
    for (char c : text) {
        if (!isdigit(static_cast<unsigned char>(c))) return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// The value of "--name=value" when `arg` is that switch.
bool SwitchValue(const std::string& arg, const char* name, std::string& value) {
    // The prefix carries the "=", so "--socket" without a value, or "--sockets=3", does not match
    // and ends up as an unknown option.
    std::string prefix = std::string(name) + "=";
    if (arg.compare(0, prefix.size(), prefix) != 0) return false;
    value = arg.substr(prefix.size());
    return true;
}

// The switch as typed, without control characters, for a message.
std::string Shown(const std::string& arg) {
    std::string shown;
    // Drops control bytes and DEL and keeps at most 60 bytes, so a hostile or garbled argument
    // cannot steer the console that shows the message; bytes of 128 and above are kept.
    for (unsigned char c : arg)
        if (c >= 32 && c != 127 && shown.size() < 60) shown.push_back(static_cast<char>(c));
    return shown;
}

// Plain switches only set their flag; valued switches fill their field even when the value then
// proves invalid, so `o` is partly written whenever false is returned.
bool ParseSwitch(const std::string& arg, StartOptions& o, StartupMessage& error) {
    std::string value;
    bool valid = true;
    if (arg == "--telnet") {
        o.telnet = true;
    } else if (arg == "--tty") {
        o.tty = true;
    } else if (arg == "--console") {
        o.console = true;
    } else if (arg == "--logon") {
        o.logon = true;
    } else if (SwitchValue(arg, "--socket", value)) {
        valid = WholeNumber(value, o.socket_fd);
    } else if (SwitchValue(arg, "--node", value)) {
        // The bound keeps the later narrowing of the node to int16_t exact.
        valid = WholeNumber(value, o.node) && o.node <= INT16_MAX;
    } else if (SwitchValue(arg, "--charset", value)) {
        // Any name other than the three maps to UNSTATED, which serves here only as the mark of a
        // bad value.
        o.charset = value == "cp437"  ? Charset::CP437
                    : value == "utf8" ? Charset::UTF8
                    : value == "auto" ? Charset::AUTO
                                      : Charset::UNSTATED;
        valid = o.charset != Charset::UNSTATED;
    } else if (SwitchValue(arg, "--device", value)) {
        o.device = value;
        o.tty = true;  // naming the device asks for it
        valid = !value.empty();
    } else {
        error = StartupMessage{"ERROR: Unknown option " + Shown(arg) + "!", END_BELLS_NEWLINE};
        return false;
    }
    if (!valid)
        error =
            StartupMessage{"ERROR: Invalid value in option " + Shown(arg) + "!", END_BELLS_NEWLINE};
    return valid;
}

bool IsSocket(int fd) {
    struct stat st;
    return fd >= 0 && fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

}  // namespace

bool ParseStartOptions(int argc, char** argv, StartOptions& options, StartupMessage& error) {
    // Starts from the defaults on every call, so nothing from an earlier parse is left over.
    options = StartOptions();
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        // Only a leading "--" marks a switch: "-x" or "-" is kept as a positional argument, in its
        // order.
        if (arg.compare(0, 2, "--") != 0) {
            options.positional.push_back(arg);
            continue;
        }
        if (!ParseSwitch(arg, options, error)) return false;
    }
    return true;
}

bool WantsLocal(const StartOptions& options) {
    // Index 0 is the configuration file, so "LOCAL" is looked for in the second place only.
    return options.positional.size() > 1 && strcasecmp(options.positional[1].c_str(), "LOCAL") == 0;
}

int32_t RequestedIrq(const StartOptions& options) {
    if (options.positional.size() < 2 || WantsLocal(options)) return 0;
    return DropNumber(options.positional[1]);
}

bool ChooseLine(const StartOptions& options, int32_t baud_rate, int16_t serial_port,
                DropLine drop_line, int drop_fd, LineChoice& choice, StartupMessage& error) {
    choice = LineChoice();
    // Speed 0 is a local game: the choice stays NONE and no switch is checked, not even a bad
    // --socket.
    if (baud_rate == 0) return true;
    // Order of preference: --socket, the drop file's socket, --tty or --device, the drop file's
    // serial handle, then standard input and output.
    if (options.socket_fd >= 0) {
        if (!IsSocket(options.socket_fd)) {
            error = StartupMessage{"ERROR: Handle " + std::to_string(options.socket_fd) +
                                       " of --socket is not an open socket!",
                                   END_BELLS_NEWLINE};
            return false;
        }
        choice.kind = LineKind::SOCKET;
        choice.fd = options.socket_fd;
    } else if (drop_line == DropLine::SOCKET) {
        choice.kind = LineKind::SOCKET;
        choice.fd = drop_fd;
    } else if (options.tty) {
        choice.kind = LineKind::TTY;
        choice.device = options.device;
        if (choice.device.empty()) {
            if (serial_port < 1) {
                error = StartupMessage{"ERROR: No serial port to open; name it with --device=PATH!",
                                       END_BELLS_NEWLINE};
                return false;
            }
            // Ports count from 1 and devices from 0: serial port 2 opens /dev/ttyS1.
            choice.device = "/dev/ttyS" + std::to_string(serial_port - 1);
        }
    } else if (drop_line == DropLine::TTY) {
        choice.kind = LineKind::TTY;
        choice.fd = drop_fd;
    } else {
        choice.kind = LineKind::STDIO;
    }
    return true;
}
