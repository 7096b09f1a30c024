#include "game/core/share.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>
#include <vector>

#include "game/core/log.h"

namespace {

constexpr int kTries = 41;
constexpr int kTryPauseMs = 1000;

// ---- The seam: every system call of the shared files goes through these. ----

long call_count = 0;
long fail_at = 0;   // the call number that fails next, 0 for none
int fail_left = 0;  // how many calls in a row fail from there on

bool FaultNow() {
    ++call_count;
    if (fail_at == 0 || call_count != fail_at) return false;
    fail_at = --fail_left > 0 ? fail_at + 1 : 0;
    return true;
}

int SysOpen(const char* path, int flags) {
    if (FaultNow()) return errno = EIO, -1;
    int fd;
    do fd = ::open(path, flags | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    return fd;
}

int SysLock(int fd, int cmd, struct flock* lock) {
    if (FaultNow()) return errno = EIO, -1;
    int result;
    do result = ::fcntl(fd, cmd, lock);
    while (result < 0 && errno == EINTR);
    return result;
}

ssize_t SysPread(int fd, void* data, size_t size, off_t offset) {
    if (FaultNow()) return errno = EIO, -1;
    ssize_t got;
    do got = ::pread(fd, data, size, offset);
    while (got < 0 && errno == EINTR);
    return got;
}

// A failing write first writes half of its bytes, as a disk that fills up would.
ssize_t SysPwrite(int fd, const void* data, size_t size, off_t offset) {
    if (FaultNow()) {
        if (size > 1) (void)::pwrite(fd, data, size / 2, offset);
        return errno = ENOSPC, -1;
    }
    ssize_t put;
    do put = ::pwrite(fd, data, size, offset);
    while (put < 0 && errno == EINTR);
    return put;
}

int SysTruncate(int fd, off_t length) {
    if (FaultNow()) return errno = EIO, -1;
    return ::ftruncate(fd, length);
}

int SysFstat(int fd, struct stat* info) {
    if (FaultNow()) return errno = EIO, -1;
    return ::fstat(fd, info);
}

int SysStat(const char* path, struct stat* info) {
    if (FaultNow()) return errno = EIO, -1;
    return ::stat(path, info);
}

void SysClose(int fd) {
    FaultNow();  // counted, but a close always happens
    ::close(fd);
}

// ---- Locks this process holds, so that a node never waits on itself. ----

struct HeldLock {
    int fd;
    dev_t dev;
    ino_t ino;
    ShareMode mode;
};
std::vector<HeldLock> held_locks;

// True when this process already holds `info`'s file in a way that covers `mode`, or in
// a way that would make `mode` wait for ever on our own lock. The game runs on one
// thread, so a nested open inside an operation on the same file goes ahead under the
// outer lock: other nodes stay out of it as far as the outer lock keeps them out.
bool HeldBySelf(const struct stat& info, ShareMode mode) {
    for (const HeldLock& held : held_locks) {
        if (held.dev != info.st_dev || held.ino != info.st_ino) continue;
        if (held.mode == SHARE_EXCLUSIVE || mode == SHARE_EXCLUSIVE) return true;
    }
    return false;
}

void ForgetLock(int fd) {
    for (size_t i = 0; i < held_locks.size(); ++i) {
        if (held_locks[i].fd == fd) {
            held_locks.erase(held_locks.begin() + static_cast<long>(i));
            return;
        }
    }
}

struct flock WholeFile(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;  // to the end of the file, however long it grows
    return lock;
}

// ---- The countdown and the defaults of the hooks. ----

// Without a door (the sysop's programs) nobody watches a countdown, a pause is a plain
// sleep and a failure ends the program at once.
void NoNotice(const char*) {}
void PlainSleep(int ms) {
    struct timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}
void PlainExit(int code) {
    std::exit(code);
}

void Countdown(const std::string& name, bool write_access, int attempt) {
    char line[160];
    std::snprintf(line, sizeof line, "Waiting for %s access to %s...%d",
                  write_access ? "Write" : "Read", name.c_str(), attempt);
    share_hooks.notice(line);
}

int OpenFlags(ShareOpenHow how, ShareMode mode) {
    switch (how) {
        case OPEN_READ:
            // An exclusive lock needs a descriptor open for writing.
            return mode == SHARE_EXCLUSIVE ? O_RDWR : O_RDONLY;
        case OPEN_UPDATE:
            return O_RDWR;
        case OPEN_CREATE:
        case OPEN_APPEND:
            return O_RDWR | O_CREAT;
    }
    return O_RDONLY;
}

enum TryResult { TRY_OPEN, TRY_BUSY, TRY_FAILED, TRY_GONE };

// One attempt at the open and its lock together.
TryResult TryOnce(const std::string& name, ShareOpenHow how, ShareMode mode, int& fd_out) {
    int flags = OpenFlags(how, mode);
    int fd = SysOpen(name.c_str(), flags);
    if (fd < 0 && how == OPEN_READ && flags == O_RDWR && (errno == EACCES || errno == EROFS)) {
        fd = SysOpen(name.c_str(), O_RDONLY);  // a read-only file: read under a shared lock
        mode = SHARE_DENYWRITE;
    }
    if (fd < 0) return TRY_FAILED;
    struct stat info {};
    if (SysFstat(fd, &info) != 0) {
        int error = errno;
        SysClose(fd);
        errno = error;
        return TRY_FAILED;
    }
    if (mode != SHARE_COMPAT && !HeldBySelf(info, mode)) {
        struct flock lock = WholeFile(mode == SHARE_EXCLUSIVE ? F_WRLCK : F_RDLCK);
        if (SysLock(fd, F_OFD_SETLK, &lock) != 0) {
            int error = errno;
            SysClose(fd);
            errno = error;
            return (error == EAGAIN || error == EACCES) ? TRY_BUSY : TRY_FAILED;
        }
        held_locks.push_back({fd, info.st_dev, info.st_ino, mode});
        // The node that held it may have deleted the file meanwhile (a mailbox read to
        // its end): a lock on that vanished file guards nothing, so open the name again.
        if (SysFstat(fd, &info) == 0 && info.st_nlink == 0) {
            held_locks.pop_back();
            SysClose(fd);
            return TRY_GONE;
        }
    }
    fd_out = fd;
    return TRY_OPEN;
}

// Writes every byte, going on after short writes.
bool WriteFully(int fd, off_t offset, const char* data, size_t size) {
    while (size > 0) {
        ssize_t put = SysPwrite(fd, data, size, offset);
        if (put <= 0) return false;
        data += put;
        offset += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

// Reads up to `size` bytes, going on after short reads; -1 on an error.
ssize_t ReadFully(int fd, off_t offset, char* data, size_t size) {
    size_t total = 0;
    while (total < size) {
        ssize_t got = SysPread(fd, data + total, size - total, offset + static_cast<off_t>(total));
        if (got < 0) return -1;
        if (got == 0) break;
        total += static_cast<size_t>(got);
    }
    return static_cast<ssize_t>(total);
}

}  // namespace

ShareHooks share_hooks = {NoNotice, PlainSleep, PlainExit};

void ShareFailAfter(int n, int count) {
    fail_at = n > 0 ? call_count + n : 0;
    fail_left = count;
}

long ShareCallCount() {
    return call_count;
}

// ---- Handles. ----

SharedFile::SharedFile(SharedFile&& other) noexcept
    : fd(std::exchange(other.fd, -1)), name(std::move(other.name)) {}

SharedFile& SharedFile::operator=(SharedFile&& other) noexcept {
    if (this != &other) {
        ShareClose(*this);
        fd = std::exchange(other.fd, -1);
        name = std::move(other.name);
    }
    return *this;
}

SharedFile::~SharedFile() {
    ShareClose(*this);
}

void ShareClose(SharedFile& file) {
    if (file.fd < 0) return;
    ForgetLock(file.fd);
    SysClose(file.fd);  // closing the description releases its lock
    file.fd = -1;
}

SharedFile ShareTryOpen(const std::string& name, ShareOpenHow how, ShareMode mode) {
    SharedFile file;
    file.name = name;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        int fd = -1;
        TryResult result = TryOnce(name, how, mode, fd);
        for (int again = 0; result == TRY_GONE && again < 3; again++)
            result = TryOnce(name, how, mode, fd);
        if (result == TRY_GONE) result = TRY_BUSY;
        if (result == TRY_FAILED) return file;
        if (result == TRY_OPEN) {
            file.fd = fd;
            if (how == OPEN_CREATE && SysTruncate(fd, 0) != 0) {
                // Cut only once locked, so a file another node holds is never emptied.
                int error = errno;
                ShareClose(file);
                errno = error;
            }
            return file;
        }
        Countdown(name, how != OPEN_READ || mode == SHARE_EXCLUSIVE, attempt);
        share_hooks.sleep(kTryPauseMs);
    }
    errno = EAGAIN;
    LogEvent("gave up after 41 tries", name, "held by another node");
    return file;
}

SharedFile ShareOpen(const std::string& name, ShareOpenHow how, ShareMode mode) {
    SharedFile file = ShareTryOpen(name, how, mode);
    if (!file) ShareFail(name);
    return file;
}

void ShareFail(const std::string& name) {
    // The caller sees no message, as with a DOS door; the sysop finds the reason in the log.
    LogEvent("exit 3", name, errno == EAGAIN ? "held by another node" : LogReason(errno));
    share_hooks.exit(3);
    _exit(3);  // a hook that returns must not let the game go on
}

// ---- Reading and writing. ----

ssize_t ShareReadAt(SharedFile& file, off_t offset, void* data, size_t size) {
    if (!file || offset < 0) return errno = EINVAL, -1;
    return ReadFully(file.fd, offset, static_cast<char*>(data), size);
}

bool ShareWriteAt(SharedFile& file, off_t offset, const void* data, size_t size) {
    if (!file || offset < 0) return errno = EINVAL, false;
    struct stat info {};
    if (SysFstat(file.fd, &info) != 0) return false;
    // Keep what lies under the new bytes, to put it back if the write breaks off.
    off_t old_size = info.st_size;
    size_t kept =
        offset < old_size
            ? static_cast<size_t>(std::min<off_t>(old_size - offset, static_cast<off_t>(size)))
            : 0;
    std::vector<char> before(kept);
    if (kept > 0 && ReadFully(file.fd, offset, before.data(), kept) != static_cast<ssize_t>(kept))
        return false;
    if (WriteFully(file.fd, offset, static_cast<const char*>(data), size)) return true;
    int error = errno;
    bool put_back = kept == 0 || WriteFully(file.fd, offset, before.data(), kept);
    int put_error = errno;
    bool cut_back =
        offset + static_cast<off_t>(size) <= old_size || SysTruncate(file.fd, old_size) == 0;
    // A write that cannot be undone may leave a torn record: the sysop must know of it.
    if (!put_back || !cut_back)
        LogEvent("write not undone", file.name, LogReason(put_back ? errno : put_error));
    errno = error;
    return false;
}

bool ShareAppend(SharedFile& file, const void* data, size_t size) {
    off_t end = ShareSize(file);
    if (end < 0) return false;
    return ShareWriteAt(file, end, data, size);
}

bool ShareReadAll(SharedFile& file, std::string& text) {
    off_t size = ShareSize(file);
    if (size < 0) return false;
    text.assign(static_cast<size_t>(size), '\0');
    ssize_t got = ShareReadAt(file, 0, text.data(), text.size());
    if (got < 0) return false;
    text.resize(static_cast<size_t>(got));
    return true;
}

bool ShareReplace(SharedFile& file, const std::string& text) {
    std::string old;
    if (!ShareReadAll(file, old)) return false;
    if (!ShareWriteAt(file, 0, text.data(), text.size())) return false;
    if (old.size() <= text.size()) return true;
    if (SysTruncate(file.fd, static_cast<off_t>(text.size())) == 0) return true;
    int error = errno;
    if (!WriteFully(file.fd, 0, old.data(), old.size()))
        LogEvent("write not undone", file.name, LogReason(errno));
    errno = error;
    return false;
}

off_t ShareSize(SharedFile& file) {
    if (!file) return errno = EINVAL, -1;
    struct stat info {};
    if (SysFstat(file.fd, &info) != 0) return -1;
    return info.st_size;
}

size_t ShareMustReadAt(SharedFile& file, off_t offset, void* data, size_t size) {
    ssize_t got = ShareReadAt(file, offset, data, size);
    if (got < 0) ShareFail(file.name);
    return static_cast<size_t>(got);
}

void ShareMustWriteAt(SharedFile& file, off_t offset, const void* data, size_t size) {
    if (!ShareWriteAt(file, offset, data, size)) ShareFail(file.name);
}

// ---- The waits. ----

namespace {

// 1 when the file is missing or could be locked for the access now, 0 when another
// holder is in the way.
int FreeFor(const char* name, bool write_access) {
    struct stat info {};
    if (SysStat(name, &info) != 0) return 1;  // missing: the caller's open decides
    if (HeldBySelf(info, write_access ? SHARE_EXCLUSIVE : SHARE_DENYWRITE)) return 1;
    int fd = SysOpen(name, O_RDONLY);
    if (fd < 0) return 1;
    struct flock lock = WholeFile(write_access ? F_WRLCK : F_RDLCK);
    int result = SysLock(fd, F_OFD_GETLK, &lock);
    SysClose(fd);
    return result != 0 || lock.l_type == F_UNLCK ? 1 : 0;
}

int WaitFor(const char* name, bool write_access) {
    for (int attempt = 0; attempt < kTries; ++attempt) {
        if (FreeFor(name, write_access)) return 1;
        Countdown(name, write_access, attempt);
        share_hooks.sleep(kTryPauseMs);
    }
    LogEvent("gave up after 41 tries", name, "held by another node");
    return -1;
}

}  // namespace

int RA(const char* file) {
    return WaitFor(file, false);
}
int WA(const char* file) {
    return WaitFor(file, true);
}

// ---- Files as a whole: existence, deletion, text, presence. ----

namespace {

int SysUnlink(const char* path) {
    if (FaultNow()) return errno = EIO, -1;
    return ::unlink(path);
}

bool Missing(int error) {
    return error == ENOENT || error == ENOTDIR;
}

// Fills `info` and gives true when `name` exists, false when it is missing; when the
// system cannot tell, the game ends.
bool StatOrFail(const std::string& name, struct stat& info) {
    if (SysStat(name.c_str(), &info) == 0) return true;
    if (!Missing(errno)) ShareFail(name);
    return false;
}

}  // namespace

bool ShareExists(const std::string& name) {
    struct stat info {};
    return StatOrFail(name, info);
}

bool ShareIsFile(const std::string& name) {
    struct stat info {};
    return StatOrFail(name, info) && S_ISREG(info.st_mode);
}

bool ShareRemove(const std::string& name) {
    if (SysUnlink(name.c_str()) == 0 || Missing(errno)) return true;
    LogEvent("cannot delete", name, LogReason(errno));
    return false;
}

bool ShareRemoveHeld(SharedFile& file) {
    if (!file) return errno = EINVAL, false;
    if (ShareRemove(file.name)) return true;
    int error = errno;
    if (SysTruncate(file.fd, 0) == 0) return true;
    errno = error;
    return false;
}

bool ShareReadText(SharedFile& file, std::string& text) {
    std::string bytes;
    if (!ShareReadAll(file, bytes)) return false;
    text.clear();
    for (char c : bytes) {
        if (c == 0x1A) break;
        if (c != '\r') text.push_back(c);
    }
    return true;
}

bool ShareHeld(const std::string& name) {
    int fd = SysOpen(name.c_str(), O_RDONLY);
    if (fd < 0) return !Missing(errno);
    // A probe for a write lock is answered by any lock another open holds, shared or not.
    struct flock probe = WholeFile(F_WRLCK);
    bool held = SysLock(fd, F_OFD_GETLK, &probe) != 0 || probe.l_type != F_UNLCK;
    SysClose(fd);
    return held;
}
