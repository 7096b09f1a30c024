#include "tools/listedit/listfile.h"

#include <string.h>

#include <algorithm>
#include <cerrno>

#include "game/store/share.h"
#include "platform/files.h"
#include "tools/listedit/console.h"

namespace listedit {
namespace {

constexpr const char* kPositionError = "ERROR setting file position";
constexpr int kFailureColour = 12;

}  // namespace

ListFile::ListFile(const char* name, size_t record_size, int count, std::string blank)
    : name_(name), size_(record_size), count_(count), blank_(std::move(blank)) {
    blank_.resize(size_, '\0');
}

std::string ListFile::Path() const {
    return FindFileNoCase("", name_);
}

void ListFile::Blank(std::string& bytes, size_t from) const {
    for (size_t at = from / size_ * size_; at + size_ <= bytes.size(); at += size_) {
        bytes.replace(at, size_, blank_);
    }
}

void ListFile::OpenOrCreate(const std::string& first) const {
    if (SharedFile file = ShareTryOpen(Path(), OPEN_UPDATE, SHARE_COMPAT)) return;
    Note(std::string("Cannot open ") + name_ + " creating...\n");
    std::string failure = std::string("Cannot create ") + name_ + ".\n";
    // A list that is there but cannot be opened (no permission, a folder) is never cut
    // to nothing: only a missing list is created.
    if (ShareExists(Path())) ConsoleFail(failure.c_str(), 1);
    std::string contents = first;
    contents.resize(size_ * static_cast<size_t>(count_));
    Blank(contents, size_);
    SharedFile file = ShareTryOpen(Path(), OPEN_CREATE, SHARE_EXCLUSIVE);
    if (!file || !ShareWriteAt(file, 0, contents.data(), contents.size())) {
        ConsoleFail(failure.c_str(), 1);
    }
}

void ListFile::Read(int n, void* out) const {
    if (n < 0 || n >= count_) ConsoleFail(kPositionError, 1);
    off_t at = static_cast<off_t>(n) * static_cast<off_t>(size_);
    SharedFile file =
        ShareOpen(Path(), OPEN_READ, SHARE_DENYWRITE, {at, static_cast<off_t>(size_)});
    ssize_t got = ShareReadAt(file, at, out, size_);
    if (got < 0) ConsoleFail(kPositionError, 1);
    if (static_cast<size_t>(got) < size_) memcpy(out, blank_.data(), size_);
}

bool ListFile::Write(int n, const void* in) const {
    return WriteEvery(n, 1, std::string(static_cast<const char*>(in), size_));
}

bool ListFile::WriteEvery(int first, int step, const std::string& records) const {
    const int written = static_cast<int>(records.size() / size_);
    const int last = first + step * (written - 1);
    if (written < 1 || step < 1 || first < 0 || last >= count_) ConsoleFail(kPositionError, 1);
    const off_t from = static_cast<off_t>(first) * static_cast<off_t>(size_);
    const off_t to = static_cast<off_t>(last + 1) * static_cast<off_t>(size_);
    SharedFile file = ShareOpen(Path(), OPEN_UPDATE, SHARE_EXCLUSIVE, {from, to - from});
    off_t size = ShareSize(file);
    if (size >= 0 && size < to) {
        // The list ends before the last record: only a hold to the end of the file may
        // make it longer, and the list is filled out from its last whole record.
        ShareClose(file);
        file = ShareOpen(Path(), OPEN_UPDATE, SHARE_EXCLUSIVE);
        size = ShareSize(file);
    }
    // The bytes from the first record written (or the list's first missing one, when
    // that comes sooner) to the last: the records between as they are, the new ones over
    // them, written at once so that a failure puts every byte back.
    bool saved = size >= 0;
    const off_t whole = size / static_cast<off_t>(size_) * static_cast<off_t>(size_);
    const off_t start = saved ? std::min(from, whole) : from;
    std::string bytes(static_cast<size_t>(to - start), '\0');
    ssize_t got = saved ? ShareReadAt(file, start, bytes.data(), bytes.size()) : -1;
    saved = got >= 0;
    if (saved) {
        Blank(bytes, static_cast<size_t>(got));
        for (size_t k = 0; k < static_cast<size_t>(written); ++k) {
            size_t at = static_cast<size_t>(from - start) + k * static_cast<size_t>(step) * size_;
            bytes.replace(at, size_, records, k * size_, size_);
        }
        saved = ShareWriteAt(file, start, bytes.data(), bytes.size());
    }
    if (!saved) {
        failure_ =
            std::string("ERROR writing ") + name_ + ": " + strerror(errno) + ". Nothing was saved.";
    }
    return saved;
}

void ListFile::ShowFailure() const {
    ShowOnLastRow(failure_, kFailureColour);
}

std::string ListFile::ReadAll() const {
    std::string contents(size_ * static_cast<size_t>(count_), '\0');
    SharedFile file = ShareOpen(Path(), OPEN_READ, SHARE_DENYWRITE);
    ssize_t got = ShareReadAt(file, 0, contents.data(), contents.size());
    if (got < 0) ConsoleFail(kPositionError, 1);
    Blank(contents, static_cast<size_t>(got));
    return contents;
}

void ListFile::WriteAll(const std::string& contents) const {
    SharedFile file = ShareOpen(Path(), OPEN_APPEND, SHARE_EXCLUSIVE);
    if (!ShareWriteAt(file, 0, contents.data(), contents.size())) {
        ConsoleFail(kPositionError, 1);
    }
}

}  // namespace listedit
