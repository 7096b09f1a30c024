// The line to the caller. The door's calls are those of a serial driver; what carries
// the bytes is a backend chosen at start-up: stdio, an inherited socket (with or without
// telnet), a serial device, or nothing in local mode.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

extern int16_t port_open;

void TDCommOpen(int port);
void TDCommClose();
void TDCommSetPort(int32_t speed, int databits, int parity, int stopbits);
void TDCommSetBaudRate(int32_t speed);
void TDCommSetDataFormat(int databits, int parity, int stopbits);
void TDCommSetFIFO(int level);
void TDCommPutch(int ch);
void TDCommPuts(const char* s);
int TDCommGetch();
int TDCommKeyPressed();
int TDCommIsCarrier();
void TDCommSetDTR(int on);
void TDCommModemString(const char* s);

// What carries the caller's bytes.
struct LineBackend {
    virtual ~LineBackend() = default;
    // Descriptor to wait on for the caller's input, or -1.
    virtual int fd() const = 0;
    // Reads what is waiting without blocking, at most LineRingFree() caller bytes, and
    // hands them to LineReceive. Returns false once the caller is gone.
    virtual bool pump() = 0;
    // Writes bytes to the caller (the backend adds its own framing, such as doubled
    // IAC). Returns false once the caller is gone.
    virtual bool send(const uint8_t* data, size_t len) = 0;
    // Carrier as the backend sees it (modem status on a serial device).
    virtual bool carrier() { return true; }
    virtual void set_speed(int32_t) {}
    virtual void set_data_format(int /*databits*/, int /*parity*/, int /*stopbits*/) {}
    virtual void set_dtr(bool) {}
    // True while the caller's client has not yet said whether it reports its window.
    virtual bool window_pending() const { return false; }
    virtual void close() {}

    // Lends the line to a program the door runs. A backend whose descriptors the program
    // can use itself fills them in (blocking, in the state such a program expects) and
    // returns true; one whose protocol the door must speak for it returns false, and the
    // door relays the program's bytes with relay_receive and relay_send.
    virtual bool lend(int& in_fd, int& out_fd) {
        in_fd = out_fd = fd();
        return fd() >= 0;
    }
    // Takes the line back after the program: the door's own settings again.
    virtual void take_back() {}
    // While lent and relayed: reads what is waiting from the caller and appends the bytes
    // the program must see; sends the program's bytes. False once the caller is gone.
    // Without a protocol of its own the line's bytes are the program's as they come.
    virtual bool relay_receive(std::string& bytes);
    virtual bool relay_send(const uint8_t* data, size_t len) { return send(data, len); }
};

// The caller's character set. With UTF-8 every byte the door sends is turned from CP437
// into UTF-8 as it enters the output buffer (escape sequences are ASCII and pass as they
// are), and what the caller types is turned back into CP437 as it enters the ring, so the
// game only ever sees CP437. Off (CP437, byte for byte) until start-up says otherwise.
void LineSetUtf8(bool on);
bool LineUtf8();

// The caller's client reports its window (telnet NAWS): the size pages the text; a
// value of 0 (unknown) leaves that dimension as it was.
void LineReportWindow(int columns, int rows);

// Installs the backend that TDCommOpen opens (start-up does this).
void LineUse(std::unique_ptr<LineBackend> backend);
LineBackend* LineCurrent();
// No line and nothing buffered, CP437: the line of a fresh program, for tests that run
// the door in their own process.
void LineReset();
// Receive ring of 1,024 bytes (1,023 usable); backends fill it, TDCommGetch empties it.
void LineReceive(uint8_t byte);
size_t LineRingFree();
// Sends the output buffer in one write.
void LineFlush();
// Reads what the backend has waiting into the ring; notes a hang-up.
void LinePump();
// True once the caller has gone (end of file, failed write, hang-up signal).
bool LineHungUp();
void LineMarkHungUp();

// The caller's line lent to a program the door runs, which takes the caller's bytes as
// they come and sends its own as they are: no UTF-8 translation, nothing read by the door
// meanwhile. `relay` says the door must carry the bytes between the program and the line.
struct LineLoan {
    bool relay = false;
    int in_fd = -1;
    int out_fd = -1;
};
// Sends what is buffered and lends the line; false when there is no caller on it. A
// program that only needs the caller's bytes (`stream`, a file transfer) is always relayed,
// so that no terminal of the line's can drop what it wrote last as it ends.
bool LineLend(LineLoan& loan, bool stream);
// Takes the line back. What the caller sent meanwhile that the program left unread (the
// tail of a file transfer, keys typed at its end) is dropped, as a key typed for the
// program was never meant for the game: what is waiting, and what keeps coming until the
// line has been quiet for `quiet_ms` (the caller's own transfer program may still be
// ending), though never for longer than four times that.
void LineTakeBack(int quiet_ms);
// The relay's two directions (see LineBackend::relay_receive and relay_send); false once
// the caller is gone.
bool LineRelayReceive(std::string& bytes);
bool LineRelaySend(const uint8_t* data, size_t len);

// Backends. Each returns null (with errno set) when the line cannot be used.
// The caller on stdin/stdout: hang-up is end of file, EIO, a failed write or a signal.
std::unique_ptr<LineBackend> LineOpenStdio();
// An inherited socket; with telnet the door speaks the telnet protocol on it.
std::unique_ptr<LineBackend> LineOpenSocket(int fd, bool telnet);
// A serial device (a path such as /dev/ttyS0) or an inherited descriptor of one (fd >= 0).
std::unique_ptr<LineBackend> LineOpenTty(const char* device, int fd);

// The telnet listener: accepts callers on ADDRESS:PORT (loopback when no address is
// given) and runs each on a node of its own by starting `program` with
//   CONFIG --socket=FD --telnet --node=N --logon --charset=auto
// Returns the program's exit code.
int ListenerRun(const char* program, const char* address_port, const char* config, int max_nodes);
