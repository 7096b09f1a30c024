// The caller through a modem on a serial device. The kernel's driver does what the UART
// code once did: speed and data format through termios, RTS/CTS and XON/XOFF flow
// control, the receive FIFO. The door reads the carrier from the modem status and
// leaves DTR raised when it closes, so the modem keeps the call for the BBS.
#include <errno.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "door/line.h"
#include "door/line_internal.h"

namespace {

struct SpeedCode {
    int32_t speed;
    speed_t code;
};

const SpeedCode kSpeeds[] = {
    {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},     {2400, B2400},
    {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
    {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

// Raw eight-bit bytes, hardware flow control and the caller's XON/XOFF: XOFF holds the
// door's output until XON or any other byte arrives (IXANY), and neither flow byte reaches
// the game. The carrier is watched (no CLOCAL), so a modem that drops it wakes the waiting
// door at once; HUPCL is off, so closing never drops DTR.
void MakeModemLine(struct termios& t) {
    cfmakeraw(&t);
    t.c_cflag |= CREAD | CRTSCTS;
    t.c_cflag &= ~(HUPCL | CLOCAL);
    t.c_iflag |= IXON | IXANY;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
}

}  // namespace

void LineSetDataFormat(struct termios& t, int databits, int parity, int stopbits) {
    static const tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB);
    t.c_cflag |= kSizes[databits - 5];
    if (parity == 1) t.c_cflag |= PARENB;
    if (parity == 2) t.c_cflag |= PARENB | PARODD;
    if (stopbits == 2) t.c_cflag |= CSTOPB;
}

namespace {

class TtyLine : public LineBackend {
   public:
    TtyLine(int fd, bool owned) { Attach(fd, owned); }
    TtyLine() = default;  // the device is named by the port when the door opens it
    ~TtyLine() override { close(); }

    bool OpenPort(int port) {
        if (fd_ >= 0) return true;
        if (port < 1) {
            errno = ENODEV;
            return false;
        }
        char path[32];
        snprintf(path, sizeof path, "/dev/ttyS%d", port - 1);
        int fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return false;
        if (!isatty(fd)) {
            ::close(fd);
            errno = ENOTTY;
            return false;
        }
        Attach(fd, true);
        return true;
    }

    int fd() const override { return fd_; }

    bool pump() override {
        if (fd_ < 0) return true;
        uint8_t buffer[1024];
        size_t want = std::min(LineRingFree(), sizeof buffer);
        if (want > 0) {
            ssize_t n = read(fd_, buffer, want);
            if (n == 0) return false;  // the driver hung the line up
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
            for (ssize_t i = 0; i < n; i++) LineReceive(buffer[i]);
        }
        ReadCarrier();
        return carrier_;
    }

    bool send(const uint8_t* data, size_t len) override {
        return fd_ >= 0 && LineWriteAll(fd_, data, len, false);
    }

    bool carrier() override { return carrier_; }

    void set_speed(int32_t speed) override {
        for (const SpeedCode& s : kSpeeds) {
            if (s.speed != speed) continue;
            struct termios t;
            if (fd_ < 0 || tcgetattr(fd_, &t) != 0) return;
            cfsetispeed(&t, s.code);
            cfsetospeed(&t, s.code);
            tcsetattr(fd_, TCSANOW, &t);
            return;
        }
        // A speed the driver does not know leaves the port as it is.
    }

    void set_data_format(int databits, int parity, int stopbits) override {
        struct termios t;
        if (fd_ < 0 || tcgetattr(fd_, &t) != 0) return;
        LineSetDataFormat(t, databits, parity, stopbits);
        tcsetattr(fd_, TCSANOW, &t);
    }

    void set_dtr(bool on) override {
        int bits = TIOCM_DTR;
        if (fd_ >= 0) ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bits);
    }

    // The program gets the modem line as the door set it (raw, eight bits, flow control),
    // blocking; whatever it changed is put back afterwards.
    bool lend(int& in_fd, int& out_fd) override {
        in_fd = out_fd = fd_;
        if (fd_ < 0) return true;
        lent_flags_ = fcntl(fd_, F_GETFL);
        fcntl(fd_, F_SETFL, lent_flags_ & ~O_NONBLOCK);
        have_lent_ = tcgetattr(fd_, &lent_) == 0;
        return true;
    }

    void take_back() override {
        if (fd_ < 0) return;
        if (have_lent_) tcsetattr(fd_, TCSANOW, &lent_);
        fcntl(fd_, F_SETFL, lent_flags_ | O_NONBLOCK);
        ReadCarrier();
    }

    // Puts the device's settings back, except that closing must not drop DTR.
    void close() override {
        if (fd_ < 0) return;
        if (have_saved_) {
            saved_.c_cflag &= ~HUPCL;
            tcsetattr(fd_, TCSANOW, &saved_);
        }
        fcntl(fd_, F_SETFL, saved_flags_);
        if (owned_) ::close(fd_);
        fd_ = -1;
    }

   private:
    void Attach(int fd, bool owned) {
        fd_ = fd;
        owned_ = owned;
        saved_flags_ = fcntl(fd, F_GETFL);
        fcntl(fd, F_SETFL, saved_flags_ | O_NONBLOCK);
        have_saved_ = tcgetattr(fd, &saved_) == 0;
        if (have_saved_) {
            struct termios t = saved_;
            MakeModemLine(t);
            tcsetattr(fd, TCSANOW, &t);
        }
        int bits = TIOCM_DTR | TIOCM_RTS;
        ioctl(fd, TIOCMBIS, &bits);
        ReadCarrier();
    }

    // A device without modem lines (a pseudo-terminal) has the carrier.
    void ReadCarrier() {
        int status = 0;
        carrier_ = ioctl(fd_, TIOCMGET, &status) != 0 || (status & TIOCM_CD);
    }

    int fd_ = -1;
    bool owned_ = false;
    int saved_flags_ = 0;
    struct termios saved_ = {};
    bool have_saved_ = false;
    bool carrier_ = true;
    int lent_flags_ = 0;
    struct termios lent_ = {};  // the door's settings while a program has the line
    bool have_lent_ = false;
};

}  // namespace

bool LineOpenPortDevice(LineBackend* backend, int port) {
    auto* tty = dynamic_cast<TtyLine*>(backend);
    return !tty || tty->OpenPort(port);
}

std::unique_ptr<LineBackend> LineOpenTty(const char* device, int fd) {
    if (fd >= 0) {
        if (!isatty(fd)) return nullptr;  // errno is ENOTTY or EBADF
        return std::make_unique<TtyLine>(fd, false);
    }
    if (!device || !*device) return std::make_unique<TtyLine>();
    int opened = open(device, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (opened < 0) return nullptr;
    if (!isatty(opened)) {
        ::close(opened);
        errno = ENOTTY;
        return nullptr;
    }
    return std::make_unique<TtyLine>(opened, true);
}
