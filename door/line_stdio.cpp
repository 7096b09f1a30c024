// The caller on standard input and output, as most BBS packages on Linux run a door:
// often a pseudo-terminal, sometimes pipes. The line reads without blocking and, on a
// terminal, takes the keys raw; both are put back when the line closes, since the BBS
// gets the same terminal back.
#include <errno.h>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>

#include "door/line.h"
#include "door/line_internal.h"

namespace {

// Every key as it is typed: no echo, no line editing, no signal keys, all eight bits.
void MakeRaw(struct termios& t) {
    cfmakeraw(&t);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
}

class StdioLine : public LineBackend {
   public:
    StdioLine(int in_flags, int out_flags) : saved_flags_(in_flags), saved_out_flags_(out_flags) {
        // Output must not block either: a caller who stops reading would otherwise hold the
        // door in write() with the hang-up signals shut out, past the send budget.
        fcntl(STDIN_FILENO, F_SETFL, in_flags | O_NONBLOCK);
        fcntl(STDOUT_FILENO, F_SETFL, out_flags | O_NONBLOCK);
        if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved_termios_) == 0) {
            struct termios raw = saved_termios_;
            MakeRaw(raw);
            raw_ = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
        }
    }
    ~StdioLine() override { close(); }

    int fd() const override { return STDIN_FILENO; }

    bool pump() override {
        uint8_t buffer[1024];
        size_t want = std::min(LineRingFree(), sizeof buffer);
        if (want == 0 || closed_) return true;
        ssize_t n = read(STDIN_FILENO, buffer, want);
        if (n > 0) {
            for (ssize_t i = 0; i < n; i++) LineReceive(buffer[i]);
            return true;
        }
        if (n == 0) return false;  // end of file: the caller's side closed
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    }

    bool send(const uint8_t* data, size_t len) override {
        return !closed_ && LineWriteAll(STDOUT_FILENO, data, len, false);
    }

    // The program gets the line as every hand-over gives it, raw and eight bits clean,
    // but blocking; the door's settings come back afterwards, whatever it left behind.
    bool lend(int& in_fd, int& out_fd) override {
        in_fd = STDIN_FILENO;
        out_fd = STDOUT_FILENO;
        fcntl(STDIN_FILENO, F_SETFL, saved_flags_ & ~O_NONBLOCK);
        fcntl(STDOUT_FILENO, F_SETFL, saved_out_flags_ & ~O_NONBLOCK);
        return true;
    }

    void take_back() override {
        fcntl(STDIN_FILENO, F_SETFL, saved_flags_ | O_NONBLOCK);
        fcntl(STDOUT_FILENO, F_SETFL, saved_out_flags_ | O_NONBLOCK);
        if (!raw_) return;
        struct termios raw = saved_termios_;
        MakeRaw(raw);
        tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }

    void close() override {
        if (closed_) return;
        closed_ = true;
        if (raw_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_termios_);
        fcntl(STDIN_FILENO, F_SETFL, saved_flags_);
        fcntl(STDOUT_FILENO, F_SETFL, saved_out_flags_);
    }

   private:
    int saved_flags_;
    int saved_out_flags_;
    struct termios saved_termios_ = {};
    bool raw_ = false;
    bool closed_ = false;
};

}  // namespace

std::unique_ptr<LineBackend> LineOpenStdio() {
    int in_flags = fcntl(STDIN_FILENO, F_GETFL);
    int out_flags = fcntl(STDOUT_FILENO, F_GETFL);
    if (in_flags < 0 || out_flags < 0) return nullptr;  // errno is EBADF
    return std::make_unique<StdioLine>(in_flags, out_flags);
}
