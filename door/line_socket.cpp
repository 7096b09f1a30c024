// The caller on an inherited socket. Either the BBS already spoke telnet with the caller
// and the bytes pass unchanged, or the socket is the caller's own telnet connection and
// the door speaks the protocol: commands never reach the game, 0xFF is doubled on the
// way out, and the Enter key arrives as one carriage return whichever way it was sent.
#include <errno.h>
#include <fcntl.h>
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
        size_t want = relay_ ? sizeof buffer : std::min(LineRingFree(), sizeof buffer);
        if (want == 0 || closed_) return !gone_;
        ssize_t n = recv(fd_, buffer, want, MSG_DONTWAIT);
        if (n == 0) return false;  // the caller closed the connection
        if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        if (telnet_) {
            if (window_pending_) NoteWindowRefusal(buffer, static_cast<size_t>(n));
            telnet_recv(telnet_, buffer, static_cast<size_t>(n));
            SendPending();
        } else if (relay_) {
            relay_->append(buffer, static_cast<size_t>(n));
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

    // A socket the BBS already speaks telnet on goes to the program as it is, blocking.
    // On the door's own telnet the door relays: the program's bytes go out with IAC
    // doubled and the caller's come in with it undoubled, and both directions are binary
    // for the program's time (asked for when they were not, given back afterwards).
    bool lend(int& in_fd, int& out_fd) override {
        if (!telnet_) {
            in_fd = out_fd = fd_;
            lent_flags_ = fcntl(fd_, F_GETFL);
            if (lent_flags_ >= 0) fcntl(fd_, F_SETFL, lent_flags_ & ~O_NONBLOCK);
            return true;
        }
        relay_ = nullptr;
        asked_binary_out_ = !binary_out_;
        asked_binary_in_ = !binary_in_;
        if (asked_binary_out_) telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_BINARY);
        if (asked_binary_in_) telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_BINARY);
        SendPending();
        return false;
    }

    void take_back() override {
        if (!telnet_) {
            if (lent_flags_ >= 0) fcntl(fd_, F_SETFL, lent_flags_);
            return;
        }
        relay_ = nullptr;
        if (asked_binary_out_) telnet_negotiate(telnet_, TELNET_WONT, TELNET_TELOPT_BINARY);
        if (asked_binary_in_) telnet_negotiate(telnet_, TELNET_DONT, TELNET_TELOPT_BINARY);
        asked_binary_out_ = asked_binary_in_ = false;
        SendPending();
    }

    bool relay_receive(std::string& bytes) override {
        relay_ = &bytes;
        bool here = pump();
        relay_ = nullptr;
        return here;
    }

    bool relay_send(const uint8_t* data, size_t len) override { return send(data, len); }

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
            case TELNET_EV_WILL:
            case TELNET_EV_WONT:
                if (event->neg.telopt == TELNET_TELOPT_BINARY)
                    self->binary_in_ = event->type == TELNET_EV_WILL;
                break;
            case TELNET_EV_DO:
            case TELNET_EV_DONT:
                if (event->neg.telopt == TELNET_TELOPT_BINARY)
                    self->binary_out_ = event->type == TELNET_EV_DO;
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

    // Telnet sends Enter as CR NUL or CR LF; the game knows one key, 13. A relayed
    // program gets the bytes as they came, except the NUL a client not in binary mode
    // sends after a bare CR.
    void Deliver(const char* data, size_t len) {
        if (relay_) {
            for (size_t i = 0; i < len; i++) {
                bool pad = !binary_in_ && relay_after_cr_ && data[i] == 0;
                relay_after_cr_ = data[i] == '\r';
                if (!pad) relay_->push_back(data[i]);
            }
            return;
        }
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
    std::string* relay_ = nullptr;  // where the caller's bytes go while a program runs
    bool relay_after_cr_ = false;
    bool binary_in_ = false;   // the client sends binary
    bool binary_out_ = false;  // the door sends binary
    bool asked_binary_in_ = false, asked_binary_out_ = false;
    int lent_flags_ = -1;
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
