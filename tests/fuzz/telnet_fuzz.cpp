// The telnet decoder of the socket line, fed a caller's raw stream in pieces of a size
// the input chooses. Whatever arrives, the game never gets more keys than bytes came in;
// a stream whose only commands are doubled 0xFF bytes reaches it as the bytes it stands
// for, with each Enter sent as CR LF or CR NUL as one CR; and the door answers nothing but
// three-byte option replies.
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "door/line.h"
#include "door/terminal.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr uint8_t IAC = 255, WILL = 251, WONT = 252, DO = 253, DONT = 254;

// Everything waiting at the caller's end of the socket.
std::string Drain(int fd) {
    std::string got;
    char buffer[4096];
    ssize_t n;
    while ((n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) got.append(buffer, n);
    return got;
}

// Bytes waiting to be read at the door's end.
int Waiting(int fd) {
    int count = 0;
    return ioctl(fd, FIONREAD, &count) == 0 ? count : 0;
}

// What the game should get from a stream whose only commands are doubled 0xFF bytes
// (false when it holds any other): each IAC IAC stands for one 0xFF, and each Enter sent
// as CR LF or CR NUL arrives as the CR alone.
bool PlainKeys(const std::string& stream, std::string& keys) {
    keys.clear();
    bool after_cr = false;
    for (size_t i = 0; i < stream.size(); i++) {
        char c = stream[i];
        if (static_cast<uint8_t>(c) == IAC && (++i == stream.size() || stream[i] != c))
            return false;
        if (after_cr && (c == '\n' || c == '\0')) {
            after_cr = false;
            continue;
        }
        after_cr = c == '\r';
        keys += c;
    }
    return true;
}

void CheckReplies(const std::string& replies) {
    FUZZ_CHECK(replies.size() % 3 == 0, "%zu bytes of replies", replies.size());
    for (size_t i = 0; i < replies.size(); i += 3) {
        uint8_t verb = static_cast<uint8_t>(replies[i + 1]);
        FUZZ_CHECK(static_cast<uint8_t>(replies[i]) == IAC &&
                       (verb == WILL || verb == WONT || verb == DO || verb == DONT),
                   "reply %02x %02x at %zu", static_cast<uint8_t>(replies[i]), verb, i);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    size_t piece = 1 + data[0] % 64;
    std::string stream(reinterpret_cast<const char*>(data + 1), size - 1);

    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) abort();
    int door = sv[0], caller = sv[1];
    TDResetState();
    LineUse(LineOpenSocket(door, true));
    TDBaudRate = 38400;
    TDCommOpen(1);
    Drain(caller);  // the door's own offers at open

    std::string keys, replies;
    for (size_t at = 0; at < stream.size() && !LineHungUp(); at += piece) {
        std::string part = stream.substr(at, piece);
        if (send(caller, part.data(), part.size(), 0) != static_cast<ssize_t>(part.size())) abort();
        while (Waiting(door) > 0 && !LineHungUp()) {
            LinePump();
            while (TDCommKeyPressed()) keys += static_cast<char>(TDCommGetch());
        }
        replies += Drain(caller);
    }

    FUZZ_CHECK(keys.size() <= stream.size(), "%zu keys from %zu bytes", keys.size(), stream.size());
    std::string expected;
    if (PlainKeys(stream, expected)) FUZZ_CHECK(keys == expected, "text changed on its way in");
    CheckReplies(replies);

    TDResetState();
    close(door);
    close(caller);
    return 0;
}
