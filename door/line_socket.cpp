// The caller on an inherited socket. Either the BBS already spoke telnet with the caller
// and the bytes pass unchanged, or the socket is the caller's own telnet connection and
// the door speaks the protocol: commands never reach the game, 0xFF is doubled on the
// way out, and the Enter key arrives as one carriage return whichever way it was sent.
#include <errno.h>
#include <stddef.h>
// libtelnet.h uses size_t without declaring it.
#include <libtelnet.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "door/line.h"
#include "door/line_internal.h"

namespace {

// The door echoes what the caller types and sends eight-bit screens, so it offers to
// echo, to suppress go-ahead and to go binary both ways, and asks for the caller's window
// size to page by it; everything else is refused.
const telnet_telopt_t kTelopts[] = {
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_NAWS, TELNET_WONT, TELNET_DO},
    {-1, 0, 0},
};

class SocketLine : public LineBackend {
   public:
    SocketLine(int fd, bool telnet) : fd_(fd) {
        window_pending_ = telnet;
        if (!telnet) return;
        telnet_ = telnet_init(kTelopts, OnTelnetEvent, 0, this);
        if (!telnet_) return;
        telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_ECHO);
        telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_SGA);
        telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_SGA);
        telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_BINARY);
        telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_BINARY);
        telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_NAWS);
        SendPending();
    }
    ~SocketLine() override { close(); }

    bool started(bool telnet) const { return !telnet || telnet_; }

    int fd() const override { return fd_; }

    bool pump() override {
        char buffer[1024];
        size_t want = std::min(LineRingFree(), sizeof buffer);
        if (want == 0 || closed_) return !gone_;
        ssize_t n = recv(fd_, buffer, want, MSG_DONTWAIT);
        if (n == 0) return false;  // the caller closed the connection
        if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        if (telnet_) {
            if (window_pending_) NoteWindowRefusal(buffer, static_cast<size_t>(n));
            telnet_recv(telnet_, buffer, static_cast<size_t>(n));
            SendPending();
        } else {
            for (ssize_t i = 0; i < n; i++) LineReceive(static_cast<uint8_t>(buffer[i]));
        }
        return !gone_;
    }

    bool send(const uint8_t* data, size_t len) override {
        if (closed_ || gone_) return false;
        if (!telnet_) return LineWriteAll(fd_, data, len, true);
        telnet_send(telnet_, reinterpret_cast<const char*>(data), len);
        SendPending();
        return !gone_;
    }

    bool carrier() override { return !gone_; }

    bool window_pending() const override { return window_pending_; }

    // Dropping DTR hangs the caller up: the connection ends for the BBS as well.
    void set_dtr(bool on) override {
        if (on || closed_) return;
        shutdown(fd_, SHUT_RDWR);
        gone_ = true;
    }

    // The connection stays open: it belongs to the BBS, which takes the caller back.
    void close() override {
        if (closed_) return;
        closed_ = true;
        if (telnet_) telnet_free(telnet_);
        telnet_ = nullptr;
    }

   private:
    static void OnTelnetEvent(telnet_t*, telnet_event_t* event, void* user) {
        auto* self = static_cast<SocketLine*>(user);
        switch (event->type) {
            case TELNET_EV_DATA:
                self->Deliver(event->data.buffer, event->data.size);
                break;
            case TELNET_EV_SEND:
                self->pending_.append(event->data.buffer, event->data.size);
                break;
            case TELNET_EV_ERROR:
                self->gone_ = true;  // a stream the protocol cannot follow any further
                break;
            case TELNET_EV_SUBNEGOTIATION:
                if (event->sub.telopt == TELNET_TELOPT_NAWS && event->sub.size == 4) {
                    const auto* size = reinterpret_cast<const uint8_t*>(event->sub.buffer);
                    LineReportWindow((size[0] << 8) | size[1], (size[2] << 8) | size[3]);
                    self->window_pending_ = false;
                }
                break;
            default:
                break;  // other commands and subnegotiations mean nothing to the door
        }
    }

    // A client that will not report its window says so in three bytes, which the telnet
    // library answers without telling us; a refusal split between two reads is noticed
    // by the start-up's time limit on the wait instead.
    void NoteWindowRefusal(const char* data, size_t len) {
        static const char kRefusal[] = {static_cast<char>(TELNET_IAC),
                                        static_cast<char>(TELNET_WONT),
                                        static_cast<char>(TELNET_TELOPT_NAWS)};
        if (std::search(data, data + len, kRefusal, kRefusal + 3) != data + len)
            window_pending_ = false;
    }

    // Telnet sends Enter as CR NUL or CR LF; the game knows one key, 13.
    void Deliver(const char* data, size_t len) {
        for (size_t i = 0; i < len; i++) {
            uint8_t byte = static_cast<uint8_t>(data[i]);
            if (after_cr_ && (byte == 0 || byte == '\n')) {
                after_cr_ = false;
                continue;
            }
            after_cr_ = byte == '\r';
            LineReceive(byte);
        }
    }

    void SendPending() {
        if (pending_.empty()) return;
        const auto* bytes = reinterpret_cast<const uint8_t*>(pending_.data());
        if (!gone_ && !LineWriteAll(fd_, bytes, pending_.size(), true)) gone_ = true;
        pending_.clear();
    }

    int fd_;
    telnet_t* telnet_ = nullptr;
    std::string pending_;  // telnet's bytes for the caller, written once per call
    bool after_cr_ = false;
    bool window_pending_ = true;  // until the client reports its window or refuses to
    bool gone_ = false;
    bool closed_ = false;
};

}  // namespace

std::unique_ptr<LineBackend> LineOpenSocket(int fd, bool telnet) {
    struct stat st;
    if (fd < 0) {
        errno = EBADF;
        return nullptr;
    }
    if (fstat(fd, &st) != 0) return nullptr;
    if (!S_ISSOCK(st.st_mode)) {
        errno = ENOTSOCK;
        return nullptr;
    }
    auto line = std::make_unique<SocketLine>(fd, telnet);
    if (!line->started(telnet)) {
        errno = ENOMEM;
        return nullptr;
    }
    return line;
}
