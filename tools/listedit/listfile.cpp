#include "tools/listedit/listfile.h"

#include <string.h>

#include "game/store/share.h"
#include "platform/files.h"
#include "tools/listedit/console.h"

namespace listedit {
namespace {

constexpr const char* kPositionError = "ERROR setting file position";

}  // namespace

ListFile::ListFile(const char* name, size_t record_size, int count)
    : name_(name), size_(record_size), count_(count) {}

std::string ListFile::Path() const {
    return FindFileNoCase("", name_);
}

void ListFile::OpenOrCreate(const std::string& new_contents) {
    if (SharedFile file = ShareTryOpen(Path(), OPEN_UPDATE, SHARE_COMPAT)) return;
    Note(std::string("Cannot open ") + name_ + " creating...\n");
    std::string failure = std::string("Cannot create ") + name_ + ".\n";
    // A list that is there but cannot be opened (no permission, a folder) is never cut
    // to nothing: only a missing list is created.
    if (ShareExists(Path())) ConsoleFail(failure.c_str(), 1);
    SharedFile file = ShareTryOpen(Path(), OPEN_CREATE, SHARE_EXCLUSIVE);
    if (!file || !ShareWriteAt(file, 0, new_contents.data(), new_contents.size())) {
        ConsoleFail(failure.c_str(), 1);
    }
}

void ListFile::Read(int n, void* out) const {
    memset(out, 0, size_);
    off_t at = static_cast<off_t>(n) * static_cast<off_t>(size_);
    SharedFile file =
        ShareOpen(Path(), OPEN_READ, SHARE_DENYWRITE, {at, static_cast<off_t>(size_)});
    if (n < 0 || n >= count_ || ShareReadAt(file, at, out, size_) < 0) {
        ConsoleFail(kPositionError, 1);
    }
}

void ListFile::Write(int n, const void* in) const {
    off_t at = static_cast<off_t>(n) * static_cast<off_t>(size_);
    SharedFile file =
        ShareOpen(Path(), OPEN_UPDATE, SHARE_EXCLUSIVE, {at, static_cast<off_t>(size_)});
    if (n < 0 || n >= count_ || !ShareWriteAt(file, at, in, size_)) {
        ConsoleFail(kPositionError, 1);
    }
}

std::string ListFile::ReadAll() const {
    std::string contents(size_ * static_cast<size_t>(count_), '\0');
    SharedFile file = ShareOpen(Path(), OPEN_READ, SHARE_DENYWRITE);
    if (ShareReadAt(file, 0, contents.data(), contents.size()) < 0) {
        ConsoleFail(kPositionError, 1);
    }
    return contents;
}

void ListFile::WriteAll(const std::string& contents) const {
    SharedFile file = ShareOpen(Path(), OPEN_APPEND, SHARE_EXCLUSIVE);
    if (!ShareWriteAt(file, 0, contents.data(), contents.size())) {
        ConsoleFail(kPositionError, 1);
    }
}

}  // namespace listedit
