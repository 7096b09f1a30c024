/*
 * Finds and reads files copied from DOS onto a case-sensitive file system. A lookup tries the
 * exact name first and falls back to a case-insensitive scan of the directory. Reading text drops
 * carriage returns and stops at Ctrl-Z, and the group-share call edits the process umask.
 */
#include "platform/files.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstdio>

namespace {

std::string JoinPath(const std::string& dir, const std::string& name) {
    // A slash is added only when dir lacks one: "data" with "x" gives "data/x", and so does
    // "data/" with "x".
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

}  // namespace

std::string FindFileNoCase(const std::string& dir, const std::string& name) {
    std::string exact = JoinPath(dir, name);
    if (Exists(exact)) return exact;
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return exact;
    std::string found = exact;
    while (struct dirent* e = readdir(d)) {
        if (strcasecmp(e->d_name, name.c_str()) == 0) {
            found = JoinPath(dir, e->d_name);
            break;
        }
    }
    closedir(d);
    return found;
}

std::string FindPathNoCase(const std::string& path) {
    size_t slash = path.rfind('/');
    // A bare name is searched for in the current directory; otherwise the slash stays on the
    // directory part, so JoinPath adds no second one.
    if (slash == std::string::npos) return FindFileNoCase("", path);
    return FindFileNoCase(path.substr(0, slash + 1), path.substr(slash + 1));
}

bool ReadTextFile(const std::string& path, std::string& text) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    text.clear();
    char chunk[4096];
    size_t n;
    bool ended = false;
    while (!ended && (n = fread(chunk, 1, sizeof chunk, f)) > 0) {
        for (size_t i = 0; i < n; i++) {
            if (chunk[i] == 0x1A) {
                ended = true;
                break;
            }
            if (chunk[i] != '\r') text.push_back(chunk[i]);
        }
    }
    fclose(f);
    return true;
}

void ShareNewFilesWithTownGroup(const std::string& dir) {
    struct stat st;
    if (stat(dir.empty() ? "." : dir.c_str(), &st) != 0 || !(st.st_mode & S_ISGID)) return;
    // umask can only be read by setting it, so 0 is set for a moment and the old mask put back
    // without its group bits: 022 becomes 002.
    mode_t mask = umask(0);
    umask(mask & ~S_IRWXG);
}
