// Presence files: N.MUL tells the other nodes that warrior N is on line, and pages left
// by other nodes wait in N.PGE until N's next key-wait.
//
// The node keeps its N.MUL open under a shared lock for the whole call. A node that dies
// without its exit handler leaves the file behind, but the system drops the lock with the
// process: a presence file nobody holds is stale, and its warrior counts as off line.
#include "game/multinode/presence.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "door/terminal.h"
#include "game/core/flow.h"
#include "game/core/globals.h"
#include "game/core/menu.h"
#include "game/core/share.h"

namespace {

std::string NodeFile(int32_t record, const char* extension) {
    char name[32];
    snprintf(name, sizeof name, "%ld%s", static_cast<long>(record), extension);
    return name;
}

// This node's own presence file, held open (and locked) until the program ends.
int presence_fd = -1;

struct flock WholeFile(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return lock;
}

}  // namespace

// The lock is shared, so a second node of the same warrior (one caller on two lines) marks
// him too instead of waiting on the first.
void multi() {
    std::string name = NodeFile(DMK.record, ".MUL");
    int fd = open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) ShareFail(name);
    struct flock lock = WholeFile(F_RDLCK);
    std::string shown = ShownField(DMK.name, sizeof DMK.name);
    if (fcntl(fd, F_OFD_SETLK, &lock) != 0 || ftruncate(fd, 0) != 0 ||
        pwrite(fd, shown.data(), shown.size(), 0) != static_cast<ssize_t>(shown.size())) {
        close(fd);
        ShareFail(name);
    }
    if (presence_fd >= 0) close(presence_fd);
    presence_fd = fd;
}

int online(int32_t record) {
    int fd = open(NodeFile(record, ".MUL").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? 0 : 1;  // there but unreadable: take it as held
    struct flock probe = WholeFile(F_WRLCK);
    bool held = fcntl(fd, F_OFD_GETLK, &probe) != 0 || probe.l_type != F_UNLCK;
    close(fd);
    return held ? 1 : 0;
}

// Before the caller's warrior is loaded, DMK's record number is nobody's: the pages of
// whoever holds record 0 must not be shown to this caller, nor lost. The key-wait after
// the pages looks for none itself, so a page file that cannot be removed is shown once
// per key-wait instead of trapping the caller in a pause that shows it again and again.
void paged() {
    static bool showing = false;
    if (!PlayerLoaded || showing) return;
    std::string name = NodeFile(DMK.record, ".PGE");
    if (access(name.c_str(), R_OK | W_OK) != 0) return;
    TDSetColor(3, 0);
    TDDisplayFile(name.c_str());
    std::remove(name.c_str());
    showing = true;
    keywait();
    showing = false;
}

void RemoveNodeFiles(int32_t record) {
    for (const char* extension : {".MUL", ".OAT", ".BTL", ".PGE", ".CHT", ".ICH"})
        std::remove(NodeFile(record, extension).c_str());
}
