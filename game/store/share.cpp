#include "game/store/share.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <utility>
#include <vector>

#include "game/store/log.h"

namespace {

constexpr int kWaitSeconds = 41;
constexpr int kFirstPauseMs = 1;
constexpr int kLongestPauseMs = 50;
constexpr off_t kFileEnd = std::numeric_limits<off_t>::max();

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
        // What the half write did is of no matter: the write fails whatever it did.
        if (size > 1) {
            [[maybe_unused]] ssize_t half = ::pwrite(fd, data, size / 2, offset);
        }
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

int SysTouch(int fd) {
    if (FaultNow()) return errno = EIO, -1;
    return ::futimens(fd, nullptr);
}

void SysClose(int fd) {
    FaultNow();  // counted, but a close always happens
    ::close(fd);
}

// ---- What this process holds, so that a nested open never waits on ourselves. ----

enum HoldKind {
    HOLD_NONE,    // no lock: a compatibility open
    HOLD_OWN,     // a lock on the handle's own description
    HOLD_UNDER,   // no lock of its own: an outer hold of ours keeps the bytes already
    HOLD_RAISED,  // an outer shared lock of ours, turned exclusive over the handle's bytes
};

struct Hold {
    int fd;       // the handle
    int carrier;  // for a raised hold: the outer description whose lock was turned
    dev_t dev;
    ino_t ino;
    short type;  // F_RDLCK or F_WRLCK
    off_t start;
    off_t end;                 // kFileEnd: to the end of the file, however far it grows
    bool read_only;            // opened to read: writes through it are refused
    bool descriptor_writable;  // open for writing, so its lock can be made exclusive
    HoldKind kind;
};
std::vector<Hold> held;
pid_t held_by = 0;

// The holds of this process. A child made by fork() is a node of its own: the locks of
// the descriptions it inherited are its parent's, and keep it out as they keep out others.
std::vector<Hold>& Holds() {
    pid_t self = getpid();
    if (held_by != self) {
        held.clear();
        held_by = self;
    }
    return held;
}

Hold* FindHold(int fd) {
    for (Hold& hold : Holds())
        if (hold.fd == fd) return &hold;
    return nullptr;
}

void ForgetHold(int fd) {
    std::erase_if(Holds(), [fd](const Hold& hold) { return hold.fd == fd; });
}

bool IsLock(const Hold& hold) {
    return hold.kind == HOLD_OWN || hold.kind == HOLD_RAISED;
}
bool SameFile(const Hold& hold, const struct stat& info) {
    return hold.dev == info.st_dev && hold.ino == info.st_ino;
}
bool Overlaps(const Hold& hold, off_t start, off_t end) {
    return hold.start < end && start < hold.end;
}
bool Covers(const Hold& hold, off_t start, off_t end) {
    return hold.start <= start && end <= hold.end;
}

struct flock Range(short type, off_t start, off_t end) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = end == kFileEnd ? 0 : end - start;  // 0: however far the file grows
    return lock;
}

enum Plan { PLAN_OWN, PLAN_UNDER, PLAN_RAISE, PLAN_REFUSE };

// How an open of `info`'s bytes start..end for `type` gets its hold, given the locks this
// process has on the file already. Locks of two descriptions conflict even within one
// process, so a lock of our own in the way would make the open wait on itself for ever.
Plan NestedPlan(const struct stat& info, short type, off_t start, off_t end, int& carrier) {
    const Hold* raisable = nullptr;
    int in_the_way = 0;
    for (const Hold& hold : Holds()) {
        if (!IsLock(hold) || !SameFile(hold, info) || !Overlaps(hold, start, end)) continue;
        if (Covers(hold, start, end) && (hold.type == F_WRLCK || type == F_RDLCK))
            return PLAN_UNDER;
        if (type == F_RDLCK && hold.type == F_RDLCK) continue;  // readers never block readers
        ++in_the_way;
        if (hold.kind == HOLD_OWN && hold.type == F_RDLCK && hold.descriptor_writable &&
            Covers(hold, start, end))
            raisable = &hold;
    }
    if (in_the_way == 0) return PLAN_OWN;
    if (in_the_way > 1 || raisable == nullptr) return PLAN_REFUSE;
    carrier = raisable->fd;
    return PLAN_RAISE;
}

// True when a lock of ours stands where another open for `type` would need to lock: a
// test of the file from here would only see ourselves.
bool OwnLockInTheWay(const struct stat& info, short type) {
    for (const Hold& hold : Holds())
        if (IsLock(hold) && SameFile(hold, info) && (type == F_WRLCK || hold.type == F_WRLCK))
            return true;
    return false;
}

// ---- The clock of the waits and the defaults of the hooks. ----

long long MonotonicMs() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}
long long (*wait_clock)() = MonotonicMs;

void NoticeOnStandardError(const char* line) {
    std::fprintf(stderr, "%s\n", line);
}
void PlainSleep(int ms) {
    struct timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}
void PlainExit(int code) {
    std::exit(code);
}

// How long this program waited for files held elsewhere, for the soak's figures: with
// FELLGARD_SHARE_STATS naming a file, a program that waited appends one line to it as it
// ends, "waits N ms TOTAL longest LONGEST".
struct WaitFigures {
    long waits = 0;
    long long total_ms = 0, longest_ms = 0;
} wait_figures;

void WriteWaitFigures() {
    const char* path = getenv("FELLGARD_SHARE_STATS");
    int fd = path ? open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644) : -1;
    if (fd < 0) return;
    char line[96];
    int length = std::snprintf(line, sizeof line, "waits %ld ms %lld longest %lld\n",
                               wait_figures.waits, wait_figures.total_ms, wait_figures.longest_ms);
    if (write(fd, line, static_cast<size_t>(length)) != length) {
        // The figures are only for the soak's report; losing them harms nothing.
    }
    close(fd);
}

void CountWait(long long ms) {
    if (wait_figures.waits++ == 0 && getenv("FELLGARD_SHARE_STATS")) atexit(WriteWaitFigures);
    wait_figures.total_ms += ms;
    wait_figures.longest_ms = std::max(wait_figures.longest_ms, ms);
}

// One wait for a file: a countdown line for each new second of real time (0 to 40), and
// pauses between tries that start short and double up to a limit, so a file let go a
// moment after a refusal costs a moment, and a long hold costs no CPU.
struct Wait {
    const std::string& name;
    bool write_access;
    long long start = wait_clock();
    int shown = -1;  // the last second counted down
    int pause_ms = kFirstPauseMs;
    bool paused = false;

    Wait(const std::string& file, bool write) : name(file), write_access(write) {}
    Wait(const Wait&) = delete;
    Wait& operator=(const Wait&) = delete;
    ~Wait() {
        if (paused) CountWait(wait_clock() - start);
    }

    // Counts down and pauses after a refused try; false once the 41 seconds are over.
    bool Pause() {
        paused = true;
        long long waited = wait_clock() - start;
        if (waited >= kWaitSeconds * 1000LL) return false;
        int second = static_cast<int>(waited / 1000);
        if (second > shown) {
            shown = second;
            Countdown(second);
        }
        long long to_next_second = (second + 1) * 1000LL - waited;
        share_hooks.sleep(static_cast<int>(std::min<long long>(pause_ms, to_next_second)));
        pause_ms = std::min(pause_ms * 2, kLongestPauseMs);
        return true;
    }
    void Countdown(int second) const {
        char line[160];
        std::snprintf(line, sizeof line, "Waiting for %s access to %s...%d",
                      write_access ? "Write" : "Read", name.c_str(), second);
        share_hooks.notice(line);
    }
};

int OpenFlags(ShareOpenHow how, ShareMode mode) {
    switch (how) {
        case OPEN_READ:
            // A locked read opens for writing too where it may, so that a nested exclusive
            // open can turn its lock exclusive; a lock of that kind needs a writable
            // descriptor. Nothing is ever written through it.
            return mode == SHARE_COMPAT ? O_RDONLY : O_RDWR;
        case OPEN_UPDATE:
            return O_RDWR;
        case OPEN_CREATE:
        case OPEN_APPEND:
            return O_RDWR | O_CREAT;
    }
    return O_RDONLY;
}

enum TryResult { TRY_OPEN, TRY_BUSY, TRY_FAILED, TRY_GONE };

TryResult CloseAfterError(int fd) {
    int error = errno;
    SysClose(fd);
    errno = error;
    return (error == EAGAIN || error == EACCES) ? TRY_BUSY : TRY_FAILED;
}

// Takes the lock the plan asks for; false (errno set) when it cannot be had now.
bool TakeLock(Hold& hold, const struct stat& info) {
    int carrier = -1;
    switch (NestedPlan(info, hold.type, hold.start, hold.end, carrier)) {
        case PLAN_UNDER:
            hold.kind = HOLD_UNDER;
            return true;
        case PLAN_REFUSE:
            errno = EDEADLK;
            return false;
        case PLAN_RAISE: {
            struct flock lock = Range(F_WRLCK, hold.start, hold.end);
            if (SysLock(carrier, F_OFD_SETLK, &lock) != 0) return false;
            hold.kind = HOLD_RAISED;
            hold.carrier = carrier;
            return true;
        }
        case PLAN_OWN: {
            struct flock lock = Range(hold.type, hold.start, hold.end);
            if (SysLock(hold.fd, F_OFD_SETLK, &lock) != 0) return false;
            hold.kind = HOLD_OWN;
            return true;
        }
    }
    return false;
}

// One attempt at the open and its lock together.
TryResult TryOnce(const std::string& name, ShareOpenHow how, ShareMode mode, off_t start, off_t end,
                  int& fd_out) {
    int flags = OpenFlags(how, mode);
    int fd = SysOpen(name.c_str(), flags);
    if (fd < 0 && how == OPEN_READ && flags == O_RDWR &&
        (errno == EACCES || errno == EROFS || errno == EISDIR)) {
        flags = O_RDONLY;
        fd = SysOpen(name.c_str(), flags);  // a read-only file: read under a shared lock
        if (mode == SHARE_EXCLUSIVE) mode = SHARE_DENYWRITE;
    }
    if (fd < 0) return TRY_FAILED;
    struct stat info {};
    if (SysFstat(fd, &info) != 0) return CloseAfterError(fd);
    Hold hold = {fd,
                 -1,
                 info.st_dev,
                 info.st_ino,
                 F_RDLCK,
                 start,
                 end,
                 how == OPEN_READ,
                 (flags & O_ACCMODE) == O_RDWR,
                 HOLD_NONE};
    if (mode != SHARE_COMPAT) {
        hold.type = mode == SHARE_EXCLUSIVE ? F_WRLCK : F_RDLCK;
        if (!TakeLock(hold, info)) return CloseAfterError(fd);
        // The node that held it may have deleted the file meanwhile (a mailbox read to
        // its end): a lock on that vanished file guards nothing, so open the name again.
        if (hold.kind == HOLD_OWN && SysFstat(fd, &info) == 0 && info.st_nlink == 0) {
            SysClose(fd);
            return TRY_GONE;
        }
    }
    Holds().push_back(hold);
    fd_out = fd;
    return TRY_OPEN;
}

// True when `size` bytes at `offset` lie inside what the handle holds.
bool InsideHold(const Hold* hold, off_t offset, size_t size) {
    if (hold == nullptr) return true;
    if (offset < hold->start) return false;
    return hold->end == kFileEnd || static_cast<off_t>(size) <= hold->end - offset;
}

// True when the handle holds everything from `from` to the end of the file, which a
// write that makes the file longer (or cuts it back) needs.
bool HoldsToTheEnd(const Hold* hold, off_t from) {
    return hold == nullptr || (hold->end == kFileEnd && hold->start <= from);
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

ShareHooks share_hooks = {NoticeOnStandardError, PlainSleep, PlainExit};

void ShareFailAfter(int n, int count) {
    fail_at = n > 0 ? call_count + n : 0;
    fail_left = count;
}

long ShareCallCount() {
    return call_count;
}

void ShareSetClock(long long (*now_ms)()) {
    wait_clock = now_ms != nullptr ? now_ms : MonotonicMs;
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
    if (const Hold* hold = FindHold(file.fd); hold && hold->kind == HOLD_RAISED) {
        // The outer lock goes back to shared; lowering a lock never waits.
        struct flock back = Range(F_RDLCK, hold->start, hold->end);
        SysLock(hold->carrier, F_OFD_SETLK, &back);
    }
    // Holds raised on this description lose their lock with it: nothing to put back.
    for (Hold& inner : Holds())
        if (inner.kind == HOLD_RAISED && inner.carrier == file.fd) inner.kind = HOLD_UNDER;
    ForgetHold(file.fd);
    SysClose(file.fd);  // closing the description releases its lock
    file.fd = -1;
}

SharedFile ShareTryOpen(const std::string& name, ShareOpenHow how, ShareMode mode, ShareSpan span) {
    SharedFile file;
    file.name = name;
    // Cutting a file to nothing needs all of it.
    if (span.offset < 0 || span.length < 0 ||
        (how == OPEN_CREATE && (span.offset != 0 || span.length != 0))) {
        errno = EINVAL;
        return file;
    }
    off_t start = span.offset;
    off_t end = span.length == 0 ? kFileEnd : start + span.length;
    Wait wait{name, how != OPEN_READ || mode == SHARE_EXCLUSIVE};
    for (;;) {
        int fd = -1;
        TryResult result = TryOnce(name, how, mode, start, end, fd);
        for (int again = 0; result == TRY_GONE && again < 3; again++)
            result = TryOnce(name, how, mode, start, end, fd);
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
        if (!wait.Pause()) break;
    }
    errno = EAGAIN;
    LogEvent("gave up after 41 tries", name, "held by another node");
    return file;
}

SharedFile ShareOpen(const std::string& name, ShareOpenHow how, ShareMode mode, ShareSpan span) {
    SharedFile file = ShareTryOpen(name, how, mode, span);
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
    // Bytes outside the hold may be half written by another node.
    if (!InsideHold(FindHold(file.fd), offset, size)) return errno = EINVAL, -1;
    return ReadFully(file.fd, offset, static_cast<char*>(data), size);
}

bool ShareWriteAt(SharedFile& file, off_t offset, const void* data, size_t size) {
    if (!file || offset < 0) return errno = EINVAL, false;
    const Hold* hold = FindHold(file.fd);
    if (hold && hold->read_only) return errno = EBADF, false;
    if (!InsideHold(hold, offset, size)) return errno = EINVAL, false;
    struct stat info {};
    if (SysFstat(file.fd, &info) != 0) return false;
    // Keep what lies under the new bytes, to put it back if the write breaks off.
    off_t old_size = info.st_size;
    // A longer file, or one cut back after a failure, needs its end held by this handle:
    // a node holding one record must not cut off another node's.
    if (offset + static_cast<off_t>(size) > old_size && !HoldsToTheEnd(hold, old_size))
        return errno = EINVAL, false;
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
    if (!HoldsToTheEnd(FindHold(file.fd), 0)) return errno = EINVAL, false;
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

bool ShareTouch(SharedFile& file) {
    if (!file) return errno = EINVAL, false;
    return SysTouch(file.fd) == 0;
}

long long ShareModifiedTime(SharedFile& file) {
    if (!file) return errno = EINVAL, -1;
    struct stat info {};
    if (SysFstat(file.fd, &info) != 0) return -1;
    return static_cast<long long>(info.st_mtime);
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
    short type = write_access ? F_WRLCK : F_RDLCK;
    // Our own lock would answer for us; the open that follows sorts out a nested hold.
    if (OwnLockInTheWay(info, type)) return 1;
    int fd = SysOpen(name, O_RDONLY);
    if (fd < 0) return 1;
    struct flock lock = Range(type, 0, kFileEnd);
    int result = SysLock(fd, F_OFD_GETLK, &lock);
    SysClose(fd);
    return result != 0 || lock.l_type == F_UNLCK ? 1 : 0;
}

int WaitFor(const char* name, bool write_access) {
    std::string shown = name;
    Wait wait{shown, write_access};
    for (;;) {
        if (FreeFor(name, write_access)) return 1;
        if (!wait.Pause()) break;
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
    struct flock probe = Range(F_WRLCK, 0, kFileEnd);
    bool held = SysLock(fd, F_OFD_GETLK, &probe) != 0 || probe.l_type != F_UNLCK;
    SysClose(fd);
    return held;
}

bool ShareRemoveStale(const std::string& name) {
    int fd = SysOpen(name.c_str(), O_RDWR);
    if (fd < 0) return Missing(errno);
    // Taking the lock without waiting is the test: any other open's lock refuses it. Held
    // while deleting, it keeps a node that is just opening the file from locking the copy
    // being deleted (that node finds it gone and makes a new one).
    struct flock lock = Range(F_WRLCK, 0, kFileEnd);
    bool stale = SysLock(fd, F_OFD_SETLK, &lock) == 0;
    bool gone = stale && (SysUnlink(name.c_str()) == 0 || Missing(errno));
    SysClose(fd);
    return gone;
}
