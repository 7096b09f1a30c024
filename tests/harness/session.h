// One run of a door program in a game directory, with a caller on the line and
// optionally the sysop at the console, as a BBS package would start it.
//
//   harness::GameDir dir;
//   dir.write_door_sys();
//   harness::Session door(dir, {.program = harness::dmk2_program(),
//                               .args = {dir.write_config()},
//                               .link = harness::Link::Telnet});
//   ASSERT_TRUE(door.wait_for("Enter your name"));
//   door.type("Q\r");
//   EXPECT_EQ(door.wait_exit(), 0);
//
// Every wait blocks in poll() with a time-out; the program (and anything it started) is
// killed and reaped when the Session ends.
#pragma once
#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/harness/gamedir.h"
#include "tests/harness/screen.h"
#include "tests/harness/telnet_client.h"

namespace harness {

using Timeout = std::chrono::milliseconds;
constexpr Timeout kWait{10000};

// Bytes as C escapes (\e, \r, \n, \xHH) for failure messages.
std::string escape_bytes(std::string_view bytes);

// How the caller reaches the program.
enum class Link {
    Stdio,   // a pseudo-terminal on stdin and stdout, as BBS packages run doors
    Socket,  // a socket passed as an inherited descriptor: --socket=FD
    Telnet,  // the same with --telnet; the harness speaks telnet as the caller's client
    Tty,     // a pseudo-terminal used as the serial device: --tty --device=PATH
    Local,   // no caller: the console pseudo-terminal is stdin and stdout (pass "LOCAL")
};

// How type() sends the caller's Enter ("\r" in the typed text).
enum class Enter { Auto, Cr, CrNul, CrLf };  // Auto: CR NUL on telnet, else CR

struct Options {
    std::string program;            // full path, e.g. dmk2_program()
    std::vector<std::string> args;  // the command line after the program name
    // Set in the program's environment over the defaults (FELLGARD_DELAY_SCALE=0 ...).
    std::vector<std::pair<std::string, std::string>> env;
    Link link = Link::Stdio;
    // A second pseudo-terminal of 80 x 25 is the sysop's console (stdin and stdout, with
    // TERM=xterm-256color); the harness adds --console unless the link is Local. The
    // console is always there with Link::Local, and never with Link::Stdio.
    bool console = false;
    // The caller's terminal answers cursor-position queries, as an ANSI terminal does;
    // false plays a terminal without ANSI that stays silent.
    bool ansi = true;
    // On Telnet: answer the door's negotiation as a BBS terminal does, or ignore it.
    bool telnet_answers = true;
    Enter enter = Enter::Auto;
    // The caller's terminal reads UTF-8 (a modern client) instead of code page 437; what
    // the test types is sent as it is written, so type UTF-8 then.
    bool utf8 = false;
    // On Telnet: the window size the client reports when the door asks (NAWS).
    int window_columns = 80;
    int window_rows = 25;
    std::optional<unsigned> seed;  // FELLGARD_SEED
    // The town's gypsy may come by chance; scripted callers keep him away by default, so
    // each meets the town's menu he expects (FELLGARD_NO_GYPSY).
    bool gypsy = false;
    // A terminal that does not answer the door's RIPscrip query (this one never does) or
    // ANSI query (when `ansi` is false) costs the door its wait of up to 6 seconds. The
    // harness moves the door's clock over that wait as soon as the query shows on the
    // line, so the door decides "no answer" at once, as it would after the real wait.
    bool skip_unanswered_queries = true;
    // The harness adds the line's switches (--socket=3, --telnet, --tty ...) to the command
    // line; false when the command line says them itself, as a board's door command does.
    bool link_switches = true;
};

#ifdef FELLGARD_BUILD_DIR
inline std::string dmk2_program() {
    return FELLGARD_BUILD_DIR "/game/dmk2";
}
inline std::string doortest_program() {
    return FELLGARD_BUILD_DIR "/tests/doortest";
}
// One monster battle of the game on the line (see tests/harness/fighttest.cpp).
inline std::string fighttest_program() {
    return FELLGARD_BUILD_DIR "/tests/fighttest";
}

// Options that run doortest with `script` (see tests/harness/doortest.cpp), written into
// the game directory; add the command line and the link.
inline Options doortest_options(const GameDir& dir, std::string_view script) {
    Options options;
    options.program = doortest_program();
    dir.write(".doortest-script", script);
    options.env = {{"FELLGARD_DOORTEST_SCRIPT", dir.file(".doortest-script")}};
    return options;
}
#endif

class Session {
   public:
    Session(const GameDir& dir, Options options);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The caller's screen and the sysop's console screen (blank without a console).
    const Screen& screen() const { return caller_screen_; }
    const Screen& console() const { return console_screen_; }
    // Every byte the program sent to the caller so far (after telnet decoding), for exact
    // checks of colour sequences and line ends. wire() is the same before decoding.
    const std::string& raw() const { return raw_; }
    const std::string& wire() const { return wire_; }
    // What the program wrote to stderr, and to stdout when stdout is no terminal.
    std::string output() const;
    const TelnetClient& telnet() const { return telnet_; }
    pid_t pid() const { return pid_; }

    // Keys from the caller; "\r" is sent as the Enter of Options::enter.
    void type(std::string_view keys);
    // Bytes on the wire exactly as given (telnet commands, a lone CR...).
    void send_raw(std::string_view bytes);
    // Keys at the console: plain text, and keys as the console terminal sends them.
    void console_type(std::string_view keys);
    void console_key(Key key);

    // Wait until the text appears on the caller's screen / the console / in raw(). The
    // screen is looked at after every read, and a program may draw a screen in several
    // writes: wait for the last thing drawn before checking what came before it.
    testing::AssertionResult wait_for(std::string_view text, Timeout timeout = kWait);
    testing::AssertionResult wait_for_console(std::string_view text, Timeout timeout = kWait);
    testing::AssertionResult wait_for_raw(std::string_view bytes, Timeout timeout = kWait);
    // Wait until `done` holds, reading the program's output meanwhile; `what` names the
    // wait in the failure message.
    testing::AssertionResult wait_until(const std::function<bool()>& done, std::string_view what,
                                        Timeout timeout = kWait);

    // Runs `argv` on the caller's side in `directory` with the line as its standard input
    // and output, as a terminal's file-transfer program runs (telnet framing done for it
    // on a telnet link), until it ends. What the program sent after the last `after` on
    // the line, already read by a wait, is the program's first input, as a terminal that
    // starts its transfer on seeing it would have it. Returns its exit code; -1 when it
    // did not end in time (it is killed) or could not start.
    int exchange(const std::vector<std::string>& argv, const std::string& directory,
                 std::string_view after = {}, Timeout timeout = kWait);

    // The caller hangs up: the caller's side of the line is closed.
    void hangup();
    void send_signal(int sig);
    // Moves the program's clock forward (FELLGARD_CLOCK_FIFO).
    void advance_clock(int seconds);
    // The exit code (128 + N after signal N). On a time-out the test fails, the program
    // is killed and -1 is returned.
    int wait_exit(Timeout timeout = kWait);
    bool exited() const { return exited_; }

    // The screens, raw output and program output, for a failure message.
    std::string describe() const;

   private:
    // The program's ends of its connections, as the child receives them.
    struct ChildEnds {
        int in = -1, out = -1, err = -1, line = -1;
    };
    void start(const GameDir& dir);
    bool open_connections(ChildEnds& ends);
    void spawn(const GameDir& dir, const ChildEnds& ends);
    void add_link_switches();
    std::vector<std::string> child_environment() const;
    // Reads what is waiting (waiting at most `timeout_ms` for something to happen).
    void pump(int timeout_ms);
    void read_line();
    void read_console();
    void skip_query_waits(size_t from);
    void reap(bool block);
    void send_line(std::string_view wire);
    void answer_line(std::string_view wire);
    void send_console(std::string_view bytes);
    bool send_all(int fd, std::string_view bytes, bool socket);
    void kill_all();

    Options options_;
    Screen caller_screen_{Encoding::Cp437};
    Screen console_screen_{Encoding::Utf8};
    TelnetClient telnet_;
    std::string raw_, wire_;
    std::string clock_path_, output_path_, tty_path_;
    int line_fd_ = -1;       // pseudo-terminal master or our end of the socket pair
    int tty_slave_fd_ = -1;  // kept open so the serial device exists before the door opens it
    int console_fd_ = -1;
    int clock_fd_ = -1;
    int pid_fd_ = -1;
    pid_t pid_ = -1;
    bool exited_ = false;
    int status_ = 0;
};

}  // namespace harness
