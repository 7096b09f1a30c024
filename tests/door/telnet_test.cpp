// The socket backend with and without telnet, driven from the caller's end of a socket
// pair (or of a loopback TCP connection, where a reset is possible).
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "door/line.h"
#include "door/terminal.h"

namespace {

// Telnet command bytes, written as chars so they can sit in the same strings as typed text.
constexpr char IAC = '\xff', DONT = '\xfe', DO = '\xfd', WONT = '\xfc', WILL = '\xfb', SB = '\xfa',
               SE = '\xf0', NOP = '\xf1';
constexpr char BINARY = 0, ECHO = 1, SGA = 3, TTYPE = 24, NAWS = 31, LINEMODE = 34;

// Builds the string from the list, so embedded 0 bytes are kept, which a string literal would cut
// off.
std::string Bytes(std::initializer_list<char> bytes) {
    return std::string(bytes.begin(), bytes.end());
}

class TelnetTest : public ::testing::Test {
   protected:
    void SetUp() override { TDBaudRate = 38400; }
    // Closes the port, drops the line backend, resets the rate, then closes both socket ends.
    void TearDown() override {
        TDCommClose();
        LineUse(nullptr);
        TDBaudRate = 0;
        Hangup();
    }

    // A fresh line on a fresh socket pair; returns what the door said at open.
    std::string Open(bool telnet) {
        Hangup();
        int sv[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
        door = sv[0];
        caller = sv[1];
        LineUse(LineOpenSocket(door, telnet));
        TDCommOpen(1);
        return Received();
    }
    // Setting both to -1 makes a second Hangup close nothing.
    void Hangup() {
        if (caller >= 0) close(caller);
        if (door >= 0) close(door);
        caller = door = -1;
    }
    // Sends all the bytes from the caller's end, then pumps the line once so the door reads and
    // decodes them.
    void Type(const std::string& bytes) {
        ASSERT_EQ(send(caller, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
        LinePump();
    }
    std::string Keys() {
        std::string got;
        while (TDCommKeyPressed()) got += static_cast<char>(TDCommGetch());
        return got;
    }
    // What the caller has been sent so far.
    std::string Received() {
        std::string got;
        char buf[256];
        ssize_t n;
        while ((n = recv(caller, buf, sizeof buf, MSG_DONTWAIT)) > 0) got.append(buf, n);
        return got;
    }
    int door = -1, caller = -1;
};

TEST_F(TelnetTest, DoorOffersEchoGoAheadAndBinaryAtOpen) {
    // Three WILLs, three DOs, and a DO for the window size. A raw socket sends nothing.
    EXPECT_EQ(Open(true), Bytes({IAC, WILL, ECHO, IAC, WILL, SGA, IAC, DO, SGA, IAC, WILL, BINARY,
                                 IAC, DO, BINARY, IAC, DO, NAWS}));
    EXPECT_EQ(Open(false), "");
}

// The client's window report is the caller's window; a size of 0 is unknown and changes
// nothing, and a client that refuses to report is no longer waited for.
TEST_F(TelnetTest, WindowReportIsTheCallersWindow) {
    Open(true);
    ASSERT_TRUE(LineCurrent()->window_pending());
    // The width is the two bytes 0 and 100, i.e. 100, and the height 0 and 30, i.e. 30. The "k"
    // after SE arrives as an ordinary key.
    Type(Bytes({IAC, WILL, NAWS, IAC, SB, NAWS, 0, 100, 0, 30, IAC, SE}) + "k");
    EXPECT_EQ(Keys(), "k");
    EXPECT_EQ(TDScreenWidth, 100);
    EXPECT_EQ(TDScreenHeight, 30);
    EXPECT_FALSE(LineCurrent()->window_pending());
    // A later report changes it; 0 rows are unknown and keep the rows.
    Type(Bytes({IAC, SB, NAWS, 1, 44, 0, 0, IAC, SE}));
    EXPECT_EQ(TDScreenWidth, 300);
    EXPECT_EQ(TDScreenHeight, 30);
    Open(true);
    Type(Bytes({IAC, WONT, NAWS}));
    EXPECT_FALSE(LineCurrent()->window_pending());
    EXPECT_FALSE(Open(false).size());
    EXPECT_FALSE(LineCurrent()->window_pending());
    // Set back by hand, as the shown TearDown does not touch the window size.
    TDScreenWidth = TDScreenHeight = 0;
}

TEST_F(TelnetTest, NegotiationReplies) {
    struct Case {
        const char* name;
        std::string caller_says, door_answers;
    } cases[] = {
        {"agrees to what was offered", Bytes({IAC, DO, ECHO, IAC, WILL, BINARY}), ""},
        {"window size taken as asked", Bytes({IAC, WILL, NAWS}), ""},
        {"line mode refused", Bytes({IAC, DO, LINEMODE}), Bytes({IAC, WONT, LINEMODE})},
        {"terminal type refused", Bytes({IAC, WILL, TTYPE}), Bytes({IAC, DONT, TTYPE})},
        {"caller will not go binary", Bytes({IAC, WONT, BINARY}), ""},
        {"caller stops binary later", Bytes({IAC, WILL, BINARY, IAC, WONT, BINARY}),
         Bytes({IAC, DONT, BINARY})},
        {"caller wants no echo after all", Bytes({IAC, DO, ECHO, IAC, DONT, ECHO}),
         Bytes({IAC, WONT, ECHO})},
    };
    // Each case opens afresh, so earlier agreements do not carry over. Open has already drained
    // the opening offers, so Received shows only the replies to this case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(true);
        Type(c.caller_says);
        EXPECT_EQ(Received(), c.door_answers);
        EXPECT_EQ(Keys(), "");
        EXPECT_FALSE(LineHungUp());
    }
}

// Commands never reach the game and Enter arrives as one 13, however the caller's bytes
// are cut into reads.
TEST_F(TelnetTest, DecodingSurvivesEverySplit) {
    struct Case {
        const char* name;
        std::string wire, keys;
    } cases[] = {
        {"doubled 0xFF", Bytes({'a', IAC, IAC, 'b'}),
         "a\xff"
         "b"},
        {"command between keys", Bytes({'x', IAC, NOP, 'y'}), "xy"},
        {"negotiation between keys", Bytes({'1', IAC, DO, SGA, '2'}), "12"},
        {"subnegotiation", Bytes({'p', IAC, SB, TTYPE, 0, 'A', 'N', 'S', 'I', IAC, SE, 'q'}), "pq"},
        {"CR NUL", Bytes({'a', '\r', 0, 'b'}), "a\rb"},
        {"CR LF", Bytes({'a', '\r', '\n', 'b'}), "a\rb"},
        {"two Enters", Bytes({'\r', '\r', '\n', '\r', 0}), "\r\r\r"},
        {"lone LF and NUL", Bytes({'\n', 0, 'z'}), std::string("\n\0z", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (size_t cut = 0; cut <= c.wire.size(); cut++) {
            Open(true);
            Type(c.wire.substr(0, cut));
            std::string keys = Keys();
            Type(c.wire.substr(cut));
            keys += Keys();
            EXPECT_EQ(keys, c.keys) << "cut at " << cut;
        }
        Open(true);
        std::string keys;
        for (char b : c.wire) {
            Type(std::string(1, b));
            keys += Keys();
        }
        EXPECT_EQ(keys, c.keys) << "a byte at a time";
    }
}

// Telnet doubles 0xFF on the way out and leaves CR, LF and escape sequences unchanged. Raw mode
// passes every byte both ways, so telnet commands it receives reach the game as keys. LineFlush
// pushes buffered output out before it is read.
TEST_F(TelnetTest, OutputAndInputFraming) {
    struct Case {
        bool telnet;
        std::string typed, keys, written, sent;
    } cases[] = {
        {true, "", "", Bytes({'a', IAC, 'b'}), Bytes({'a', IAC, IAC, 'b'})},
        {true, "", "", "\n\r\x1b[1m", "\n\r\x1b[1m"},
        {false, Bytes({IAC, DO, ECHO, '\r', 0}), Bytes({IAC, DO, ECHO, '\r', 0}),
         Bytes({'a', IAC, 'b'}), Bytes({'a', IAC, 'b'})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.telnet ? "telnet" : "raw");
        Open(c.telnet);
        if (!c.typed.empty()) Type(c.typed);
        EXPECT_EQ(Keys(), c.keys);
        for (char b : c.written) TDCommPutch(static_cast<unsigned char>(b));
        LineFlush();
        EXPECT_EQ(Received(), c.sent);
    }
}

TEST_F(TelnetTest, ClosedConnectionIsHangUp) {
    for (bool telnet : {true, false}) {
        Open(telnet);
        ASSERT_EQ(send(caller, "k", 1, 0), 1);
        close(caller);
        caller = -1;
        // The first pump yields the 'k' without reporting a hang-up. The close is seen only on the
        // second pump.
        LinePump();
        EXPECT_EQ(Keys(), "k") << "what came before the close is kept";
        EXPECT_FALSE(LineHungUp());
        LinePump();
        EXPECT_TRUE(LineHungUp());
        EXPECT_EQ(TDCommIsCarrier(), 0);
    }
    // A write to a caller who is gone fails without killing the door.
    Open(true);
    close(caller);
    caller = -1;
    TDCommPuts("anyone there?");
    LineFlush();
    EXPECT_TRUE(LineHungUp());
}

TEST_F(TelnetTest, ResetConnectionIsHangUp) {
    int server = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // Port 0 in the address lets the system choose a port, which getsockname then reads back for
    // the connect.
    ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(server, 1), 0);
    getsockname(server, reinterpret_cast<sockaddr*>(&addr), &len);
    caller = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(connect(caller, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    door = accept(server, nullptr, nullptr);
    close(server);
    LineUse(LineOpenSocket(door, true));
    TDCommOpen(1);
    // SO_LINGER on with a zero timeout makes close reset the connection instead of ending it
    // normally.
    struct linger abrupt = {1, 0};
    setsockopt(caller, SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
    close(caller);
    caller = -1;
    struct pollfd p = {door, POLLIN, 0};
    // Waits up to five seconds for the reset to reach the door's socket before pumping.
    poll(&p, 1, 5000);
    LinePump();
    EXPECT_TRUE(LineHungUp());
}

TEST_F(TelnetTest, DroppingDtrHangsUpButClosingDoesNot) {
    Open(true);
    TDCommClose();
    // MSG_NOSIGNAL keeps a failed send from raising SIGPIPE. A return of 0 from F_GETFD shows the
    // descriptor is still open, without close-on-exec.
    EXPECT_EQ(send(caller, "x", 1, MSG_NOSIGNAL), 1) << "the BBS keeps the caller";
    EXPECT_EQ(fcntl(door, F_GETFD), 0);

    Open(true);
    TDCommSetDTR(0);
    EXPECT_EQ(TDCommIsCarrier(), 0);
    char c;
    // recv returning 0 means the caller's end saw end of file.
    EXPECT_EQ(recv(caller, &c, 1, 0), 0) << "the caller sees the line drop";
}

TEST_F(TelnetTest, OnlySocketsAreAccepted) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // errno is cleared first, so ENOTSOCK afterwards must have come from LineOpenSocket.
    errno = 0;
    EXPECT_EQ(LineOpenSocket(fds[0], false), nullptr);
    EXPECT_EQ(errno, ENOTSOCK);
    EXPECT_EQ(LineOpenSocket(-1, true), nullptr);
    close(fds[0]);
    close(fds[1]);
}

}  // namespace
