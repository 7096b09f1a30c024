// Files that every node of the board shares in the game directory.
//
// Each open carries a sharing mode, realised as an open-file-description lock on the
// whole file that is held for as long as the file is open:
//   SHARE_DENYWRITE  a shared lock: other readers may come in, writers are kept out
//   SHARE_EXCLUSIVE  an exclusive lock: nobody else may hold the file
//   SHARE_COMPAT     no lock at all
// A node that finds the file held keeps trying the open and the lock together, once a
// second for up to 41 tries, with a countdown on the sysop's screen only; waiting and
// opening are one step, so another node cannot take the file between them. A file that
// is still held after the last try, or cannot be opened at all, ends the game with
// exit code 3.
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

// Opens `name`, waiting while another node holds it. Any failure ends the game with
// exit code 3.
SharedFile ShareOpen(const std::string& name, ShareOpenHow how, ShareMode mode);
// The same, but a failure gives back a closed handle (errno tells why) instead.
SharedFile ShareTryOpen(const std::string& name, ShareOpenHow how, ShareMode mode);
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

// The same as ShareReadAt and ShareWriteAt, but an error ends the game with exit code 3.
size_t ShareMustReadAt(SharedFile& file, off_t offset, void* data, size_t size);
void ShareMustWriteAt(SharedFile& file, off_t offset, const void* data, size_t size);

// Waits until the file could be read (`RA`) or written (`WA`) by this node: 1 when it is
// free or missing, -1 after 41 tries. The open that follows waits again by itself.
int RA(const char* file);
int WA(const char* file);

// Ends the game with exit code 3 because `name` could not be used.
[[noreturn]] void ShareFail(const std::string& name);

// What the waits do between tries and how the program ends on a failure. The defaults
// need no door (no countdown, a plain sleep, exit()); dmk2 puts the door's own at start-up
// (countdown on the local screen, the door's wait, TDExit).
struct ShareHooks {
    void (*notice)(const char* line);  // shows one countdown line
    void (*sleep)(int ms);             // the one-second pause between tries
    void (*exit)(int code);            // ends the program; must not return
};
extern ShareHooks share_hooks;

// Test seam: every system call of this file passes through here. After ShareFailAfter(n)
// the n-th call from now fails with EIO (a write first writes half its bytes, as a full
// disk would), and with a `count` the calls after it too, `count` calls in all;
// ShareFailAfter(0) turns the fault off. ShareCallCount counts the calls.
void ShareFailAfter(int n, int count = 1);
long ShareCallCount();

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
