// Tells a waiting node that a file of the game directory may have changed, so it can sleep
// in the door's wait instead of looking again and again.
//
// The system's notices of the directory wake it when a writer of the file lets it go
// (closes it, or ends) or when the file is moved in; a notice of each write, or of the
// creation, would wake the node while the writer still holds the file, only to wait for
// it. They cannot see what another machine writes on a network file system, nor be had
// everywhere: there the watch asks to be looked at every quarter of a second instead.
#pragma once

#include <string>

struct FileWatch {
    int fd = -1;       // readable when the file may have changed; -1 without notices
    int every_ms = 0;  // look at the file this often besides (0: the notices suffice)
    std::string name;  // the file watched, in the directory watched

    FileWatch() = default;
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;
    ~FileWatch();
};

// How often a watch without notices, or on a network file system, looks at the file.
constexpr int kFileWatchIntervalMs = 250;

// Starts watching `name` in `directory`.
void FileWatchStart(FileWatch& watch, const std::string& directory, const std::string& name);
// Takes the notices waiting on `watch.fd`: true when one was about the watched file (or
// when there are no notices to tell), false when all were about other files.
bool FileWatchTake(FileWatch& watch);
