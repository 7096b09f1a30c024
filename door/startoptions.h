// The door's command line and the choice of what carries the caller's bytes. Plain
// functions: they read and decide, and never open anything or end the program.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "door/dropfile.h"

// The command line with its "--" switches taken out.
struct StartOptions {
    std::vector<std::string> positional;  // the configuration file, then "LOCAL" or an IRQ
    int socket_fd = -1;                   // --socket=FD
    bool telnet = false;                  // --telnet
    bool tty = false;                     // --tty (also set by --device)
    std::string device;                   // --device=PATH
    bool console = false;                 // --console
    int node = -1;                        // --node=N; -1 when not given
    bool logon = false;                   // --logon
    Charset charset = Charset::CP437;     // --charset=cp437|utf8|auto
};

// Takes the switches out of argv (they may stand anywhere) and keeps the rest in order,
// without the program name. Returns false with the message on an unknown switch or a
// bad value.
bool ParseStartOptions(int argc, char** argv, StartOptions& options, StartupMessage& error);

// True when the second positional argument asks for a local game ("LOCAL", any case).
bool WantsLocal(const StartOptions& options);

// The interrupt line named by the second positional argument (0 without one).
int32_t RequestedIrq(const StartOptions& options);

// What carries the caller's bytes.
enum class LineKind { NONE, STDIO, SOCKET, TTY };

struct LineChoice {
    LineKind kind = LineKind::NONE;
    int fd = -1;         // Socket, or Tty on an inherited descriptor
    std::string device;  // Tty on a device path
};

// Chooses the line: none for a local game (speed 0); else a socket (--socket, or the
// socket of a DOOR32.SYS), a serial device (--tty, or the device of a DOOR32.SYS), or
// standard input and output. Returns false with the message when the switches ask for
// something that cannot be used.
bool ChooseLine(const StartOptions& options, int32_t baud_rate, int16_t serial_port,
                DropLine drop_line, int drop_fd, LineChoice& choice, StartupMessage& error);
