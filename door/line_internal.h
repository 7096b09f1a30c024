// What the line's backends share: writing to a caller who may be slow or gone, and the
// serial device that only the port number names.
#pragma once
#include <cstddef>
#include <cstdint>

struct termios;

#include "door/line.h"

// How long a stalled caller may hold up the door's output before the rest is dropped:
// about two minutes, as a modem that never raises CTS would hold it.
constexpr int LINE_SEND_BUDGET_MS = 120 * 1000;

// Writes all of data to fd, waiting for room while the caller is slow. Returns false when
// the caller is gone (a failed write or a hang-up signal); output that cannot leave within
// the send budget is dropped and counts as written.
bool LineWriteAll(int fd, const uint8_t* data, size_t len, bool is_socket);

// A serial backend made without a device opens /dev/ttyS<port-1> when the door opens
// the port. Returns false (with errno set) when it cannot; true for every other backend.
bool LineOpenPortDevice(LineBackend* backend, int port);

// Sets data bits 5-8, parity (0 none, 1 even, 2 odd) and stop bits (1 or 2) in a serial
// device's settings; the values are checked by the caller.
void LineSetDataFormat(struct termios& t, int databits, int parity, int stopbits);
