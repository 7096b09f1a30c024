// The line to the caller: the serial driver's calls over whichever backend start-up
// installed. Received bytes wait in a ring that the backends never overfill; output
// collects in a buffer that leaves in one write whenever the door waits or sleeps.
#include "door/line.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "door/caller.h"
#include "door/line_internal.h"
#include "door/signals.h"
#include "platform/clock.h"
#include "platform/pctext.h"

int16_t port_open = 0;

namespace {

constexpr size_t kRingSize = 1024;
// Output leaves at every wait; a screen that grows past this goes out in parts.
constexpr size_t kOutputLimit = 16 * 1024;

std::unique_ptr<LineBackend> backend;
uint8_t inbuff[kRingSize];
uint16_t eibuff = 0;  // where the next received byte is stored
uint16_t sibuff = 0;  // the next byte to hand out; empty when equal to eibuff
std::vector<uint8_t> output;
bool hung_up = false;
bool utf8 = false;
Utf8Decoder typed;  // a UTF-8 character the caller is part way through

// The line carries a caller only with a speed and an open backend; otherwise the door is
// local and every call does nothing.
bool Active() {
    return TDBaudRate != 0 && port_open && backend;
}

void ResetRing() {
    eibuff = sibuff = 0;
    typed = Utf8Decoder();
}

void StoreReceived(uint8_t byte) {
    uint16_t next = (eibuff + 1) % kRingSize;
    if (next == sibuff) return;  // full: backends read no more than fits, so never here
    inbuff[eibuff] = byte;
    eibuff = next;
}

int64_t MonotonicMs() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

// Waits for room to write, letting the hang-up signals in while it waits (the door keeps
// them blocked elsewhere). Returns false on a hang-up.
bool WaitWritable(int fd, int timeout_ms) {
    sigset_t mask;
    sigprocmask(SIG_BLOCK, nullptr, &mask);
    sigdelset(&mask, SIGHUP);
    sigdelset(&mask, SIGTERM);
    struct pollfd p = {fd, POLLOUT, 0};
    struct timespec ts = {timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
    int ready = ppoll(&p, 1, &ts, &mask);
    if (ready < 0 && errno == EINTR) return !hung_up && !DoorHangupSignalled();
    if (ready > 0 && (p.revents & (POLLERR | POLLNVAL))) return false;
    return true;
}

ssize_t WriteSome(int fd, const uint8_t* data, size_t len, bool is_socket) {
    if (is_socket) return send(fd, data, len, MSG_NOSIGNAL | MSG_DONTWAIT);
    return write(fd, data, len);
}

}  // namespace

bool LineWriteAll(int fd, const uint8_t* data, size_t len, bool is_socket) {
    int64_t deadline = MonotonicMs() + LINE_SEND_BUDGET_MS;
    while (len > 0) {
        ssize_t n = WriteSome(fd, data, len, is_socket);
        if (n > 0) {
            data += n;
            len -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
        int64_t left = deadline - MonotonicMs();
        if (left <= 0) return true;  // a caller who takes nothing for minutes loses it
        if (!WaitWritable(fd, static_cast<int>(left))) return false;
    }
    return true;
}

void LineUse(std::unique_ptr<LineBackend> next) {
    if (backend) backend->close();
    backend = std::move(next);
    port_open = 0;
    hung_up = false;
    output.clear();
    ResetRing();
}

LineBackend* LineCurrent() {
    return Active() ? backend.get() : nullptr;
}

void LineReset() {
    LineUse(nullptr);
    LineSetUtf8(false);
}

void LineSetUtf8(bool on) {
    utf8 = on;
    typed = Utf8Decoder();
}

bool LineUtf8() {
    return utf8;
}

void LineReportWindow(int columns, int rows) {
    constexpr int kMost = 999;
    if (columns > 0) TDScreenWidth = static_cast<int16_t>(columns < kMost ? columns : kMost);
    if (rows > 0) TDScreenHeight = static_cast<int16_t>(rows < kMost ? rows : kMost);
}

// A UTF-8 character never takes more room in the ring than its bytes did on the line.
void LineReceive(uint8_t byte) {
    if (!utf8) {
        StoreReceived(byte);
        return;
    }
    unsigned char cp437[2];
    int n = Utf8Feed(typed, byte, cp437);
    for (int i = 0; i < n; i++) StoreReceived(cp437[i]);
}

size_t LineRingFree() {
    size_t used = (eibuff + kRingSize - sibuff) % kRingSize;
    return kRingSize - 1 - used;
}

void LineFlush() {
    if (output.empty()) return;
    if (Active() && !hung_up && !backend->send(output.data(), output.size())) hung_up = true;
    output.clear();
}

void LinePump() {
    if (!Active() || hung_up) return;
    if (!backend->pump()) hung_up = true;
}

bool LineHungUp() {
    return hung_up;
}

void LineMarkHungUp() {
    hung_up = true;
}

bool LineBackend::relay_receive(std::string& bytes) {
    char buffer[1024];
    ssize_t n = read(fd(), buffer, sizeof buffer);
    if (n > 0) bytes.append(buffer, static_cast<size_t>(n));
    if (n == 0) return false;
    return n > 0 || errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}

bool LineLend(LineLoan& loan, bool stream) {
    loan = LineLoan();
    if (!Active() || hung_up) return false;
    LineFlush();
    int in_fd = -1, out_fd = -1;
    bool direct = backend->lend(in_fd, out_fd);
    if (stream && direct) {
        backend->take_back();  // relayed after all: the line stays as the door keeps it
        direct = false;
    }
    loan.relay = !direct;
    if (direct) {
        loan.in_fd = in_fd;
        loan.out_fd = out_fd;
    }
    return true;
}

void LineTakeBack(int quiet_ms) {
    if (!Active()) return;
    backend->take_back();
    // Never longer than this, however busy the line: a caller who keeps typing is
    // typing for the game.
    int64_t end = MonotonicMs() + 4 * quiet_ms;
    for (;;) {
        ResetRing();
        LinePump();  // also notices a caller who hung up while the program ran
        if (hung_up || LineRingFree() < kRingSize - 1) {
            if (hung_up || MonotonicMs() >= end) break;
            continue;
        }
        struct pollfd p = {backend->fd(), POLLIN, 0};
        if (p.fd < 0 || poll(&p, 1, quiet_ms) <= 0) break;
    }
    ResetRing();
}

bool LineRelayReceive(std::string& bytes) {
    if (!Active() || hung_up) return false;
    if (!backend->relay_receive(bytes)) hung_up = true;
    return !hung_up;
}

bool LineRelaySend(const uint8_t* data, size_t len) {
    if (!Active() || hung_up) return false;
    if (!backend->relay_send(data, len)) hung_up = true;
    return !hung_up;
}

void TDCommOpen(int port) {
    if (port_open || !backend) return;
    if (!LineOpenPortDevice(backend.get(), port)) {
        fprintf(stderr, "Cannot open the serial port %d: %s\n", port, strerror(errno));
        return;
    }
    ResetRing();
    port_open = 1;
}

void TDCommClose() {
    if (!port_open) return;
    LineFlush();
    port_open = 0;
    if (backend) backend->close();
    backend.reset();
}

void TDCommSetPort(int32_t speed, int databits, int parity, int stopbits) {
    if (!port_open) return;
    TDCommSetBaudRate(speed);
    TDCommSetDataFormat(databits, parity, stopbits);
}

void TDCommSetBaudRate(int32_t speed) {
    if (Active() && speed > 0) backend->set_speed(speed);
}

void TDCommSetDataFormat(int databits, int parity, int stopbits) {
    if (databits < 5 || databits > 8 || parity < 0 || parity > 2) return;
    if (stopbits != 1 && stopbits != 2) return;
    if (Active()) backend->set_data_format(databits, parity, stopbits);
}

// The kernel's serial driver runs the UART's receive FIFO itself.
void TDCommSetFIFO(int) {}

void TDCommPutch(int ch) {
    if (!Active() || hung_up) return;
    if (utf8)
        AppendUtf8(output, static_cast<uint8_t>(ch));
    else
        output.push_back(static_cast<uint8_t>(ch));
    if (output.size() >= kOutputLimit) LineFlush();
}

void TDCommPuts(const char* s) {
    while (*s) TDCommPutch(static_cast<unsigned char>(*s++));
}

// The next received byte; -1 when none is waiting (the terminal asks TDCommKeyPressed
// first), 0 in local mode.
int TDCommGetch() {
    if (!Active()) return 0;
    if (sibuff == eibuff) return -1;
    int byte = inbuff[sibuff];
    sibuff = (sibuff + 1) % kRingSize;
    return byte;
}

int TDCommKeyPressed() {
    if (!Active()) return 0;
    return sibuff != eibuff ? 1 : 0;
}

int TDCommIsCarrier() {
    if (!Active()) return 1;
    return !hung_up && backend->carrier() ? 1 : 0;
}

void TDCommSetDTR(int on) {
    if (Active()) backend->set_dtr(on != 0);
}

void TDCommModemString(const char* s) {
    if (!Active()) return;
    for (; *s; s++) {
        if (*s == '~') {
            DoorPause(500);
            continue;
        }
        if (*s == '^') {
            if (s[1]) TDCommPutch(*++s - 64);
        } else {
            TDCommPutch(static_cast<unsigned char>(*s));
        }
        LineFlush();
        DoorPause(50);
    }
    LineFlush();
}
