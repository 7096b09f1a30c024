// Files that every node of the board shares in the game directory.
//
// Each open carries a sharing mode, realised as an open-file-description lock that is
// held for as long as the file is open:
//   SHARE_DENYWRITE  a shared lock: other readers may come in, writers are kept out
//   SHARE_EXCLUSIVE  an exclusive lock: nobody else may hold those bytes
//   SHARE_COMPAT     no lock at all
// A lock covers the whole file unless the open names a span of bytes (one roster record):
// then writers of other records go on beside it, while a whole-file hold still keeps
// every one of them out.
//
// A node that finds the bytes held keeps trying the open and the lock together, at short
// pauses that grow from 1 ms to 50 ms, so it gets the file the moment the holder lets go;
// waiting and opening are one step, so another node cannot take the file between them.
// The wait is real time, whatever the delay scale: the sysop's screen shows a countdown
// line once a second, and after 41 seconds the wait gives up. A file that is still held
// then, or cannot be opened at all, ends the game with exit code 3.
//
// An open nested inside a hold of this same node on the same file: when an outer hold
// already keeps out everything the inner open would, the inner goes ahead under it; when
// nothing of ours is in its way, it takes a lock of its own; an exclusive open under our
// own shared hold turns that outer lock exclusive over the inner's bytes until the inner
// handle closes, waiting for other readers like any open. Anything else is refused with
// EDEADLK: a nested open never goes ahead unlocked. Inner handles close before outer ones.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

enum ShareMode { SHARE_COMPAT, SHARE_DENYWRITE, SHARE_EXCLUSIVE };

enum ShareOpenHow {
    OPEN_READ,    // an existing file, read only
    OPEN_UPDATE,  // an existing file, read and write
    OPEN_CREATE,  // read and write, created when missing, cut to nothing once locked
    OPEN_APPEND,  // read and write, created when missing, kept as it is
};

// The bytes an open holds: `length` bytes from `offset`, or with a length of 0 everything
// from `offset` to the end of the file, however far it grows. The default is the whole
// file. A handle reads and writes only inside its span, and only a hold that reaches to
// the end of the file may make the file longer.
struct ShareSpan {
    off_t offset = 0;
    off_t length = 0;
};

// An open shared file. Moving it hands the file on; the destructor unlocks and closes.
struct SharedFile {
    int fd = -1;
    std::string name;

    SharedFile() = default;
    SharedFile(SharedFile&& other) noexcept;
    SharedFile& operator=(SharedFile&& other) noexcept;
    SharedFile(const SharedFile&) = delete;
    SharedFile& operator=(const SharedFile&) = delete;
    ~SharedFile();

    explicit operator bool() const { return fd >= 0; }
};

// Opens `name` holding `span` in `mode`, waiting while another node holds those bytes.
// Any failure ends the game with exit code 3.
SharedFile ShareOpen(const std::string& name, ShareOpenHow how, ShareMode mode,
                     ShareSpan span = {});
// The same, but a failure gives back a closed handle (errno tells why: EAGAIN after the
// 41 seconds, EDEADLK for a nested open that this node's own hold would block) instead.
SharedFile ShareTryOpen(const std::string& name, ShareOpenHow how, ShareMode mode,
                        ShareSpan span = {});
// Closes early; the handle is empty afterwards.
void ShareClose(SharedFile& file);

// Bytes read at `offset` (fewer at the end of the file), or -1 on an error.
ssize_t ShareReadAt(SharedFile& file, off_t offset, void* data, size_t size);
// Writes all of `size` bytes at `offset`. When the write fails part of the way, the bytes
// that were there before are put back (and a grown file cut back), so a failed write
// never leaves a torn record. Returns false on failure.
bool ShareWriteAt(SharedFile& file, off_t offset, const void* data, size_t size);
// Adds `size` bytes at the end of the file; on failure the file is cut back to its old
// length. Returns false on failure.
bool ShareAppend(SharedFile& file, const void* data, size_t size);
// Replaces the whole contents with `text`; on failure the old contents are put back.
bool ShareReplace(SharedFile& file, const std::string& text);
// The whole contents, or false on an error.
bool ShareReadAll(SharedFile& file, std::string& text);
// The file's length in bytes, or -1.
off_t ShareSize(SharedFile& file);
// Sets the file's modification time to now without changing a byte (a node's presence
// file tells when its caller last pressed a key). False on an error, which changes nothing.
bool ShareTouch(SharedFile& file);
// The file's modification time (seconds since 1970), or -1.
long long ShareModifiedTime(SharedFile& file);

// The same as ShareReadAt and ShareWriteAt, but an error ends the game with exit code 3.
size_t ShareMustReadAt(SharedFile& file, off_t offset, void* data, size_t size);
void ShareMustWriteAt(SharedFile& file, off_t offset, const void* data, size_t size);

// Waits until the file could be read (`RA`) or written (`WA`) by this node: 1 when it is
// free or missing, -1 after 41 seconds. The open that follows waits again by itself.
int RA(const char* file);
int WA(const char* file);

// Ends the game with exit code 3 because `name` could not be used.
[[noreturn]] void ShareFail(const std::string& name);

// How the waits show their countdown, pause between tries and end the program. The
// defaults need no door: the countdown goes to standard error, the pause is a plain
// sleep, the end is exit(). The game puts the door's own in at start-up (the local
// screen, the door's one wait, which also watches the caller's line, and TDExit).
struct ShareHooks {
    void (*notice)(const char* line);  // shows one countdown line
    void (*sleep)(int ms);             // the pause between tries: at most ms, may end early
    void (*exit)(int code);            // ends the program; must not return
};
extern ShareHooks share_hooks;

// Test seam: every system call of this file passes through here. After ShareFailAfter(n)
// the n-th call from now fails with EIO (a write first writes half its bytes, as a full
// disk would), and with a `count` the calls after it too, `count` calls in all;
// ShareFailAfter(0) turns the fault off. ShareCallCount counts the calls.
void ShareFailAfter(int n, int count = 1);
long ShareCallCount();
// Test seam: the clock the waits measure their 41 seconds and countdown with, in
// milliseconds; nullptr puts back the real one (CLOCK_MONOTONIC).
void ShareSetClock(long long (*now_ms)());

// ---- Files as a whole: existence, deletion, text, presence. ----
// They pass through the same seam as the opens, so a fault test reaches them too.

// True when `name` exists, as a file of any kind; false when it is missing. When the
// system cannot tell, the game ends with exit code 3, as for a file that cannot be opened.
bool ShareExists(const std::string& name);
// The same, but true only for a plain file (not a folder or a device).
bool ShareIsFile(const std::string& name);
// Deletes `name`: true once it is gone, a file that was missing included. A deletion that
// fails otherwise is logged and gives false (errno tells why).
bool ShareRemove(const std::string& name);
// Deletes the file of an open handle while it is still held, so that nothing another node
// adds is lost between the reading and the deletion. A file that cannot be deleted is cut
// to nothing instead, so what it held is never taken twice. False when neither worked.
bool ShareRemoveHeld(SharedFile& file);
// The whole contents as text, as DOS text files read: carriage returns dropped, a Ctrl-Z
// ends the text. False on an error.
bool ShareReadText(SharedFile& file, std::string& text);
// True when `name` exists and an open anywhere holds a lock on it, this node's own
// included (a node keeps its presence file locked while it is on line). A file that
// exists but cannot be looked at counts as held.
bool ShareHeld(const std::string& name);
// Deletes `name` when no open anywhere holds a lock on it (a marker its node left behind
// when it died), under a lock of its own so that a node opening it meanwhile is not
// robbed of it. True when it was stale, or missing, and is gone now.
bool ShareRemoveStale(const std::string& name);
