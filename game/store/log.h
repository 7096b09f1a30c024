// The sysop's log: "FELLGARD.LOG" in the game directory. A node that ends with an error
// code, gives up waiting for a shared file, or cannot undo or delete what it must adds
// one short line:
//
//   2025-03-14 21:07:45 node 3 Post Office: exit 3: M12.DAT: No space left on device
//
// the date and time, the node, what the game was doing, what happened, the file and the
// system's reason. Every line is one append, so the lines of many nodes never mix. The
// log is never rotated, and a log that cannot be written is skipped: it never ends or
// stops the game. The game hands over its node and what it is doing, since the log sits
// below the door and the dialogue and knows neither.
#pragma once

#include <string>

inline constexpr const char* LOG_FILE = "FELLGARD.LOG";

// The node this program serves; until it is known the lines say "node -".
void LogSetNode(int node);
// Sends this program's lines to standard error instead of the log: a program that only
// looks at the town (the sysop's status command) writes nothing into the game directory,
// and still tells why it ended.
void LogToStandardError();
// What the game is doing now, in a few words ("start-up", "Town Proper", "leaving").
void LogDoing(const std::string& what);
// Adds one line: `event` ("exit 3", "gave up after 41 tries"), then `file` and `reason`
// where they are not empty. Control characters are left out and long parts cut, so a
// line stays short and shows safely on the sysop's terminal. errno is kept.
void LogEvent(const std::string& event, const std::string& file, const std::string& reason);
// The system's reason for the error number `error`, as the log shows it.
std::string LogReason(int error);
// Notes that `file`, which the game can do without, could not be read (errno tells why):
// `event` ("news not read") with the reason. A file never written and a wait given up
// (the wait has logged itself) leave no line. errno is kept.
void LogNotRead(const std::string& event, const std::string& file);
