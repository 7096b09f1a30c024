// The line's calls over a stand-in backend, the receive ring under a flood, and the
// stdio and serial-device backends on pipes and pseudo-terminals.
#include "door/line.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "door/line_internal.h"
#include "door/terminal.h"

namespace {

// Modem strings pause between characters; the pauses are the clock's to scale.
const bool kNoDelays = setenv("FELLGARD_DELAY_SCALE", "0", 0) == 0;

// Backend that records each send as one string in *sent, counts close() calls in *closes and logs
// every data format it is given; send_ok lets a test make sends fail, while fd() gives -1 and
// pump() reports success without reading anything.
struct FakeLine : LineBackend {
    std::vector<std::string>* sent;
    bool send_ok = true;
    int* closes;
    FakeLine(std::vector<std::string>* s, int* c) : sent(s), closes(c) {}
    int fd() const override { return -1; }
    bool pump() override { return true; }
    bool send(const uint8_t* data, size_t len) override {
        sent->emplace_back(reinterpret_cast<const char*>(data), len);
        return send_ok;
    }
    void close() override { ++*closes; }
    void set_data_format(int bits, int parity, int stop) override {
        // Packs the three values into one number for easy comparison: 8 bits, parity 0, stop 1
        // becomes 801.
        formats.push_back(bits * 100 + parity * 10 + stop);
    }
    std::vector<int> formats;  // bits, parity, stop as three digits
};

// Takes every byte the line has received until TDCommKeyPressed reports none left.
std::string Drain() {
    std::string got;
    while (TDCommKeyPressed()) got += static_cast<char>(TDCommGetch());
    return got;
}

// Concatenates the sends, so a test checks the bytes that left no matter how many send() calls
// carried them.
std::string Joined(const std::vector<std::string>& parts) {
    std::string all;
    for (const auto& p : parts) all += p;
    return all;
}

class LineTest : public ::testing::Test {
   protected:
    // A speed of 0 makes the line local, so each test starts at a real speed.
    void SetUp() override { TDBaudRate = 38400; }
    // Closes the line, drops the backend and zeroes the speed, so the globals start clean for the
    // next test.
    void TearDown() override {
        TDCommClose();
        LineUse(nullptr);
        TDBaudRate = 0;
    }
    // Ownership of the backend passes to LineUse; the returned raw pointer lets a test flip
    // send_ok or read formats afterwards.
    FakeLine* OpenFake() {
        auto line = std::make_unique<FakeLine>(&sent, &closes);
        FakeLine* raw = line.get();
        LineUse(std::move(line));
        TDCommOpen(1);
        return raw;
    }
    std::vector<std::string> sent;
    int closes = 0;
};

TEST_F(LineTest, LocalLineDoesNothing) {
    // Either a speed of 0 or a line never opened leaves the door local: input is ignored, output
    // is dropped, the carrier reads as present and no backend is current.
    struct Case {
        const char* name;
        int32_t baud;
        bool open;
    } cases[] = {{"speed 0", 0, true}, {"not opened", 38400, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sent.clear();
        LineUse(std::make_unique<FakeLine>(&sent, &closes));
        if (c.open) TDCommOpen(1);
        TDBaudRate = c.baud;
        LineReceive('k');
        TDCommPuts("hello");
        TDCommModemString("ATZ^M");
        LineFlush();
        EXPECT_EQ(TDCommKeyPressed(), 0);
        // A local line reads 0 here, while an open line with an empty ring reads -1.
        EXPECT_EQ(TDCommGetch(), 0);
        EXPECT_EQ(TDCommIsCarrier(), 1);
        EXPECT_TRUE(sent.empty());
        EXPECT_EQ(LineCurrent(), nullptr);
        TDCommClose();
        TDBaudRate = 38400;
    }
}

// Output collects in a buffer and leaves as one send at the flush, clear-screen sequence first; a
// second flush with nothing new makes no send.
TEST_F(LineTest, OutputWaitsForFlushAndLeavesInOneWrite) {
    OpenFake();
    TDCommPuts("\x1b[2J");
    for (int i = 0; i < 100; i++) TDCommPuts("A screenful of text. ");
    EXPECT_TRUE(sent.empty());
    LineFlush();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].substr(0, 4), "\x1b[2J");
    LineFlush();
    EXPECT_EQ(sent.size(), 1u) << "nothing new, nothing sent";
}

// Output too large for the buffer is sent before the flush, yet the joined sends still match the
// text byte for byte.
TEST_F(LineTest, HugeOutputGoesOutInOrderBeforeTheFlush) {
    OpenFake();
    std::string text;
    // 100000 bytes cycling through a to z, so any reordering or loss shows in the joined result.
    for (int i = 0; i < 100000; i++) text += static_cast<char>('a' + i % 26);
    TDCommPuts(text.c_str());
    EXPECT_FALSE(sent.empty()) << "a buffer that grows without end holds the caller up";
    LineFlush();
    EXPECT_EQ(Joined(sent), text);
}

// A failed send is not noticed until the flush; then the line counts as hung up, the carrier drops
// to 0 and later output never reaches the backend. The failed send itself is still recorded, hence
// one entry.
TEST_F(LineTest, FailedWriteMeansTheCallerIsGone) {
    FakeLine* line = OpenFake();
    line->send_ok = false;
    TDCommPuts("lost");
    EXPECT_EQ(TDCommIsCarrier(), 1);
    LineFlush();
    EXPECT_TRUE(LineHungUp());
    EXPECT_EQ(TDCommIsCarrier(), 0);
    TDCommPuts("more");
    LineFlush();
    EXPECT_EQ(sent.size(), 1u) << "nothing is written after the hang-up";
}

TEST_F(LineTest, RingKeepsOrderAndStopsWhenFull) {
    OpenFake();
    // The ring takes 1023 bytes; of the 2000 received, bytes 1023 to 1999 are dropped instead of
    // overwriting older ones.
    EXPECT_EQ(LineRingFree(), 1023u);
    for (int i = 0; i < 2000; i++) LineReceive(static_cast<uint8_t>(i % 251));
    EXPECT_EQ(LineRingFree(), 0u);
    // Bytes come out oldest first; byte i carries i % 251, so byte 1000 reads 247.
    for (int i = 0; i < 1023; i++) ASSERT_EQ(TDCommGetch(), i % 251) << "byte " << i;
    EXPECT_EQ(TDCommKeyPressed(), 0);
    EXPECT_EQ(TDCommGetch(), -1);
    // Wrapping around the end of the ring keeps the order too.
    for (int i = 0; i < 700; i++) LineReceive(static_cast<uint8_t>(i));
    // The cast before LineReceive truncates, so byte 300 went in as 44, which is 300 % 256.
    for (int i = 0; i < 700; i++) ASSERT_EQ(TDCommGetch(), i % 256);
}

// Only the 8-0-1 and 5-2-2 requests are expected to arrive, as 801 and 522; four and nine data
// bits, parity 3 or -1, and zero or three stop bits are held back.
TEST_F(LineTest, OnlyValidDataFormatsReachTheBackend) {
    FakeLine* line = OpenFake();
    int formats[][3] = {{8, 0, 1},  {4, 0, 1}, {9, 0, 1}, {7, 3, 1},
                        {7, -1, 1}, {5, 2, 2}, {8, 0, 0}, {8, 0, 3}};
    for (auto& f : formats) TDCommSetDataFormat(f[0], f[1], f[2]);
    EXPECT_EQ(line->formats, (std::vector<int>{801, 522}));
}

TEST_F(LineTest, ModemStringSendsControlsAndSkipsPauses) {
    // The pause scale was set to zero when the file loaded, so the ~ pauses take no time.
    ASSERT_TRUE(kNoDelays);
    // As the expected bytes show, each ~ sends nothing, ^M sends a carriage return, ^@ a zero
    // byte, ^a the byte '!', and a lone trailing ^ is dropped.
    struct Case {
        const char* modem;
        std::string bytes;
    } cases[] = {
        {"~~~+++~~~ATH0^M", "+++ATH0\r"},
        {"ATZ^", "ATZ"},
        {"^a^@", std::string("!\0", 2)},
    };
    OpenFake();
    for (const Case& c : cases) {
        sent.clear();
        TDCommModemString(c.modem);
        EXPECT_EQ(Joined(sent), c.bytes) << c.modem;
    }
}

// Closing sends what is still buffered, calls the backend's close once and clears port_open;
// afterwards output goes nowhere, the carrier reads 1 as on a local line, and a second close does
// not reach the backend.
TEST_F(LineTest, CloseFlushesAndLeavesTheLineLocal) {
    OpenFake();
    TDCommPuts("bye");
    TDCommClose();
    EXPECT_EQ(Joined(sent), "bye");
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(port_open, 0);
    TDCommPuts("after");
    EXPECT_EQ(TDCommIsCarrier(), 1);
    TDCommClose();
    EXPECT_EQ(closes, 1);
}

// A flood from the caller: the backend takes only what the ring holds and leaves the rest
// with the kernel, so every byte arrives, in order, however far the door falls behind.
TEST_F(LineTest, FloodOfInputIsNeverLost) {
    // Runs once over a raw socket and once with telnet handling.
    for (bool telnet : {false, true}) {
        SCOPED_TRACE(telnet ? "telnet" : "raw");
        int sv[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
        // The caller's end must not block when the kernel buffer fills; send then returns -1 and
        // off stays where it was.
        fcntl(sv[1], F_SETFL, O_NONBLOCK);
        LineUse(LineOpenSocket(sv[0], telnet));
        TDCommOpen(1);
        char junk[64];
        // Discards whatever the line wrote on opening, so the socket starts empty.
        while (recv(sv[1], junk, sizeof junk, MSG_DONTWAIT) > 0) {
        }
        std::string payload, wire;
        for (int i = 0; i < 100 * 1024; i++) {
            uint8_t b = static_cast<uint8_t>((i * 7919) >> 3);
            if (telnet && b == '\r') b = '*';  // Enter has its own test
            payload += static_cast<char>(b);
            wire += static_cast<char>(b);
            // Telnet doubles each 0xFF byte on the wire, so the wire copy is longer than the
            // payload the game should see.
            if (telnet && b == 0xFF) wire += static_cast<char>(b);
        }
        std::string got;
        size_t off = 0;
        bool filled = false;
        int stalls = 0;
        // Goes on until every byte has arrived, or until three passes made after the whole wire
        // was sent bring nothing new.
        while (got.size() < payload.size() && stalls < 3) {
            size_t before = got.size();
            ssize_t n =
                off < wire.size() ? send(sv[1], wire.data() + off, wire.size() - off, 0) : 0;
            if (n > 0) off += n;
            LinePump();
            LinePump();  // a second look while the ring is full must take nothing
            // Records that the ring was full at least once, so the backend had to leave bytes with
            // the kernel.
            filled |= LineRingFree() == 0;
            ASSERT_FALSE(LineHungUp());
            got += Drain();
            if (off == wire.size() && got.size() == before) stalls++;
        }
        EXPECT_TRUE(filled) << "the ring was never put to the test";
        // On failure, reports the index of the first byte that differs.
        EXPECT_TRUE(got == payload)
            << "first difference at "
            << std::mismatch(got.begin(), got.end(), payload.begin()).first - got.begin();
        TDCommClose();
        close(sv[1]);
        close(sv[0]);
    }
}

// Standard input and output replaced for the length of a test.
class StdioLineTest : public LineTest {
   protected:
    // Saves the real standard input and output, which each test replaces with dup2; TearDown
    // closes the line first and then puts them back.
    void SetUp() override {
        LineTest::SetUp();
        saved_in = dup(STDIN_FILENO);
        saved_out = dup(STDOUT_FILENO);
    }
    void TearDown() override {
        LineTest::TearDown();
        dup2(saved_in, STDIN_FILENO);
        dup2(saved_out, STDOUT_FILENO);
        close(saved_in);
        close(saved_out);
    }
    int saved_in = -1, saved_out = -1;
};

TEST_F(StdioLineTest, PipesCarryBytesAndEndOfFileIsHangUp) {
    int in[2], out[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    // After these closes only standard input and output hold the pipes' inner ends, and in[1] is
    // the only writer, so closing it brings end of file.
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    close(in[0]);
    close(out[1]);
    LineUse(LineOpenStdio());
    TDCommOpen(1);
    // Both ways: a caller who stops reading must not hold the door in write().
    bool nonblocking =
        (fcntl(STDIN_FILENO, F_GETFL) & O_NONBLOCK) && (fcntl(STDOUT_FILENO, F_GETFL) & O_NONBLOCK);
    LinePump();
    // An empty pipe whose writer is still open must not count as a hang-up.
    bool hung_up_when_quiet = LineHungUp();
    // This line has no telnet handling, so 0xFF arrives as typed.
    ASSERT_EQ(write(in[1], "hi\xff", 3), 3);
    close(in[1]);
    LinePump();
    std::string keys = Drain();
    // With the three bytes taken, this pump meets end of file, which counts as a hang-up.
    LinePump();
    bool hung_up = LineHungUp();
    int carrier = TDCommIsCarrier();
    TDCommClose();
    // Closing the line must clear O_NONBLOCK on both descriptors again.
    bool restored = !(fcntl(STDIN_FILENO, F_GETFL) & O_NONBLOCK) &&
                    !(fcntl(STDOUT_FILENO, F_GETFL) & O_NONBLOCK);
    char buf[16] = {};
    // A second line over the same descriptors still writes; the eight bytes of "too late" are all
    // that reach the output pipe.
    LineUse(LineOpenStdio());
    TDCommOpen(1);
    TDCommPuts("too late");
    TDCommClose();

    EXPECT_TRUE(nonblocking);
    EXPECT_FALSE(hung_up_when_quiet);
    EXPECT_EQ(keys, "hi\xff");
    EXPECT_TRUE(hung_up);
    EXPECT_EQ(carrier, 0);
    EXPECT_TRUE(restored);
    EXPECT_EQ(read(out[0], buf, sizeof buf), 8);
    close(out[0]);
}

TEST_F(StdioLineTest, TerminalIsRawWhileOpenAndRestoredAfter) {
    int master, slave;
    // Standard input and output become the slave side of a pseudo-terminal; the master plays the
    // caller's terminal.
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    struct termios before;
    tcgetattr(slave, &before);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    LineUse(LineOpenStdio());
    TDCommOpen(1);
    struct termios during;
    tcgetattr(slave, &during);
    // Enter, Ctrl-C, Ctrl-S and an eight-bit byte reach the game as they were typed.
    ASSERT_EQ(write(master, "\r\x03\x13\xe9", 4), 4);
    struct pollfd p = {STDIN_FILENO, POLLIN, 0};
    // Waits up to five seconds for the bytes to cross the pseudo-terminal before pumping.
    poll(&p, 1, 5000);
    LinePump();
    std::string keys = Drain();
    TDCommPuts("\n\r");
    LineFlush();
    char echoed[16] = {};
    ssize_t n = read(master, echoed, sizeof echoed);
    TDCommClose();
    struct termios after;
    tcgetattr(slave, &after);

    // Raw while open: no echo, line editing, signal keys, extended keys, CR-to-NL, bit stripping
    // or XON/XOFF, and eight-bit characters.
    EXPECT_EQ(during.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
    EXPECT_EQ(during.c_iflag & (ICRNL | ISTRIP | IXON), 0u);
    EXPECT_EQ(during.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(keys, "\r\x03\x13\xe9");
    EXPECT_EQ(std::string(echoed, n > 0 ? n : 0), "\n\r") << "output is not translated";
    // Closing restores the local, input and output flags as they were before opening.
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);

    // The caller's side of the terminal going away reads as EIO: the caller is gone.
    LineUse(LineOpenStdio());
    TDCommOpen(1);
    // With the master closed, reads on the slave fail with EIO, which the pump is expected to
    // treat as a hang-up.
    close(master);
    LinePump();
    EXPECT_TRUE(LineHungUp());
    TDCommClose();
    close(slave);
}

class TtyLineTest : public LineTest {
   protected:
    void SetUp() override {
        LineTest::SetUp();
        char name[64];
        // openpty gives the modem's end and a second descriptor on the device; the line opens the
        // device by name, and probe reads back the settings it applied.
        ASSERT_EQ(openpty(&modem, &probe, name, nullptr, nullptr), 0);
        device = name;
    }
    void TearDown() override {
        LineTest::TearDown();
        // modem is -1 when a test has already closed it.
        if (modem >= 0) close(modem);
        close(probe);
    }
    struct termios Settings() {
        struct termios t;
        tcgetattr(probe, &t);
        return t;
    }
    int modem = -1, probe = -1;  // the modem's end, and a look at the device's settings
    std::string device;
};

TEST_F(TtyLineTest, SpeedAndFormatReachTheDevice) {
    LineUse(LineOpenTty(device.c_str(), -1));
    TDCommOpen(2);
    TDCommSetPort(2400, 8, 0, 1);
    struct termios t = Settings();
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B2400));
    EXPECT_EQ(t.c_cflag & (CSIZE | PARENB | CSTOPB), static_cast<tcflag_t>(CS8));
    EXPECT_TRUE(t.c_cflag & CRTSCTS) << "hardware flow control";
    EXPECT_TRUE(t.c_iflag & IXON) << "the caller's XON/XOFF";
    EXPECT_FALSE(t.c_cflag & HUPCL) << "closing must not drop DTR";
    EXPECT_FALSE(t.c_lflag & (ECHO | ICANON | ISIG));

    // A pseudo-terminal keeps the speed but not the character format, so the format is
    // read from the settings the line would give a real device.
    struct Case {
        int32_t speed;
        int bits, parity, stop;
        speed_t want_speed;
        tcflag_t want_format;
    } cases[] = {
        {38400, 7, 1, 2, B38400, CS7 | PARENB | CSTOPB},
        {19200, 5, 2, 1, B19200, CS5 | PARENB | PARODD},
        {12345, 6, 0, 1, B19200, CS6},  // a speed the driver does not know
        {0, 8, 0, 1, B19200, CS8},
        {115200, 8, 0, 1, B115200, CS8},
    };
    // Unknown speed 12345 and speed 0 leave the device at B19200, the speed the previous case set,
    // so the order of the cases matters.
    for (const Case& c : cases) {
        TDCommSetBaudRate(c.speed);
        EXPECT_EQ(cfgetospeed(&(t = Settings())), c.want_speed) << c.speed;
        // The format is built into a zeroed termios, so only the flags LineSetDataFormat sets
        // remain: parity 1 gives PARENB alone, parity 2 adds PARODD, two stop bits add CSTOPB.
        struct termios format = {};
        LineSetDataFormat(format, c.bits, c.parity, c.stop);
        EXPECT_EQ(format.c_cflag, c.want_format) << c.bits << c.parity << c.stop;
    }
    TDCommClose();
    // Closing leaves HUPCL clear as well.
    EXPECT_FALSE(Settings().c_cflag & HUPCL);
}

TEST_F(TtyLineTest, BytesBothWaysAndHangUpWhenTheModemGoes) {
    LineUse(LineOpenTty(device.c_str(), -1));
    TDCommOpen(1);
    EXPECT_EQ(TDCommIsCarrier(), 1) << "a device without modem lines has the carrier";
    TDCommSetDTR(0);  // no modem lines to drop: nothing breaks
    TDCommSetDTR(1);
    ASSERT_EQ(write(modem, "y\r\xff", 3), 3);
    // Waits up to five seconds for the bytes to reach the line's descriptor.
    struct pollfd p = {LineCurrent()->fd(), POLLIN, 0};
    poll(&p, 1, 5000);
    LinePump();
    EXPECT_EQ(Drain(), "y\r\xff");
    TDCommPuts("\x1b[0m\n\r\x80");
    LineFlush();
    char got[16] = {};
    ssize_t n = read(modem, got, sizeof got);
    // Escape codes, the LF-CR order and bytes above 0x7F go out untranslated.
    EXPECT_EQ(std::string(got, n > 0 ? n : 0), "\x1b[0m\n\r\x80");
    close(modem);
    // Marked closed so TearDown does not close it again.
    modem = -1;
    LinePump();
    EXPECT_TRUE(LineHungUp());
    EXPECT_EQ(TDCommIsCarrier(), 0);
}

// XOFF from the caller holds the door's output until XON or any other byte; neither flow
// byte reaches the game, the other byte does.
TEST_F(TtyLineTest, XoffHoldsOutputUntilXonOrAnyByte) {
    // Resumed by XON the game sees only "a"; resumed by "k" it sees "ak".
    struct Case {
        const char* resume;
        std::string keys;
    } cases[] = {{"\x11", "a"}, {"k", "ak"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resume);
        LineUse(LineOpenTty(device.c_str(), -1));
        TDCommOpen(1);
        int line = LineCurrent()->fd();
        // Pumps and drains until count keys arrive, waiting up to 100 ms per try while short and
        // not at all once enough have come, for at most 50 tries.
        auto read_keys = [&](size_t count) {
            std::string keys;
            int tries = 0;
            do {
                struct pollfd p = {line, POLLIN, 0};
                poll(&p, 1, keys.size() < count ? 100 : 0);
                LinePump();
                keys += Drain();
            } while (keys.size() < count && ++tries < 50);
            return keys;
        };
        // The "a" is read once the XOFF behind it has been taken by the driver.
        ASSERT_EQ(write(modem, "a\x13", 2), 2);
        std::string keys = read_keys(1);
        // A write straight to the line's descriptor fails with EAGAIN while the driver holds
        // output, which also requires the descriptor to be nonblocking.
        EXPECT_EQ(write(line, "-", 1), -1) << "output held after XOFF";
        EXPECT_EQ(errno, EAGAIN);
        ASSERT_EQ(write(modem, c.resume, 1), 1);
        TDCommPuts("held");
        LineFlush();
        struct pollfd p = {modem, POLLIN, 0};
        char got[16] = {};
        // Waits up to five seconds for the released output at the modem's end.
        ssize_t n = poll(&p, 1, 5000) == 1 ? read(modem, got, sizeof got) : 0;
        EXPECT_EQ(std::string(got, n > 0 ? n : 0), "held");
        // Reads only the keys still missing: 2 - 1 = 1 for the "k" case; for XON, 1 - 1 = 0, so
        // one pass with no wait looks for stray bytes.
        keys += read_keys(c.keys.size() - keys.size());
        EXPECT_EQ(keys, c.keys);
        TDCommClose();
    }
}

TEST_F(TtyLineTest, PortNumberNamesTheDeviceWhenNoneIsGiven) {
    LineUse(LineOpenTty(nullptr, -1));
    // With no device name and no descriptor, port 0 cannot be opened and the port stays closed.
    TDCommOpen(0);
    EXPECT_EQ(port_open, 0) << "there is no port 0";
    // An inherited descriptor is used as it is, whatever the port number.
    int fd = open(device.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    LineUse(LineOpenTty(nullptr, fd));
    TDCommOpen(3);
    EXPECT_EQ(port_open, 1);
    TDCommClose();
    // F_GETFD returns 0 for an open descriptor without close-on-exec; a closed one would give -1.
    EXPECT_EQ(fcntl(fd, F_GETFD), 0) << "the inherited descriptor stays open";
    close(fd);
    errno = 0;
    // A path that opens but is not a terminal is refused, with errno set to ENOTTY.
    EXPECT_EQ(LineOpenTty("/dev/null", -1), nullptr);
    EXPECT_EQ(errno, ENOTTY);
}

}  // namespace
