#include "platform/filewatch.h"

#include <strings.h>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstring>

namespace {

// File systems whose files other machines change: their notices cover this machine only.
bool OnNetwork(const std::string& directory) {
    struct statfs fs;
    if (statfs(directory.c_str(), &fs) != 0) return true;
    switch (static_cast<unsigned long>(fs.f_type)) {
        case 0x6969UL:      // NFS
        case 0x517BUL:      // SMB
        case 0xFF534D42UL:  // CIFS
        case 0xFE534D42UL:  // SMB2
        case 0x00C36400UL:  // Ceph
        case 0x5346414FUL:  // AFS
        case 0x65735546UL:  // FUSE (sshfs and the like)
            return true;
        default:
            return false;
    }
}

}  // namespace

FileWatch::~FileWatch() {
    if (fd >= 0) close(fd);
}

void FileWatchStart(FileWatch& watch, const std::string& directory, const std::string& name) {
    watch.name = name;
    watch.every_ms = OnNetwork(directory) ? kFileWatchIntervalMs : 0;
    int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // Not IN_MODIFY or IN_CREATE: every node watching the directory would wake for each
    // write of every other node's file, and race its writer for the file it still holds.
    uint32_t events = IN_CLOSE_WRITE | IN_MOVED_TO;
    if (fd >= 0 && inotify_add_watch(fd, directory.c_str(), events) < 0) {
        close(fd);
        fd = -1;
    }
    if (fd < 0) watch.every_ms = kFileWatchIntervalMs;
    watch.fd = fd;
}

bool FileWatchTake(FileWatch& watch) {
    if (watch.fd < 0) return true;
    bool ours = false;
    alignas(struct inotify_event) char buffer[4096];
    for (;;) {
        ssize_t got = read(watch.fd, buffer, sizeof buffer);
        if (got <= 0) break;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
            // A full queue may have dropped the notice that mattered.
            if (event->mask & IN_Q_OVERFLOW) ours = true;
            if (event->len && strcasecmp(event->name, watch.name.c_str()) == 0) ours = true;
            at += sizeof(struct inotify_event) + event->len;
        }
    }
    return ours;
}
