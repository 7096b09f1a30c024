// The watch on one file of a directory: notices about other files do not count, a writer
// letting the watched file go or a move of it does, and a writer still at work does not.
#include "platform/filewatch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

// Appends and closes at once, so each call is a writer that has already let its file go; a failed
// open ends only this helper, not the test.
void Write(const std::string& path, const char* text) {
    FILE* f = fopen(path.c_str(), "a");
    ASSERT_NE(f, nullptr);
    fputs(text, f);
    fclose(f);
}

}  // namespace

TEST(FileWatch, OnlyTheWatchedFileCounts) {
    char dir[] = "/tmp/fellgard-watch-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string base = dir;
    FileWatch watch;
    FileWatchStart(watch, base, "2.CHT");
    // A negative descriptor means no notices are to be had and the watch only looks every every_ms
    // ms; both tests need notices, so they skip there.
    if (watch.fd < 0)
        GTEST_SKIP() << "no notices here: the watch looks every " << watch.every_ms << " ms";
    EXPECT_FALSE(FileWatchTake(watch)) << "nothing happened yet";
    // Another file of the same directory brings a notice too, which must not count.
    Write(base + "/3.CHT", "to another warrior\n");
    EXPECT_FALSE(FileWatchTake(watch));
    Write(base + "/2.CHT", "to the watcher\n");
    EXPECT_TRUE(FileWatchTake(watch));
    EXPECT_FALSE(FileWatchTake(watch)) << "each notice is taken once";
    Write(base + "/new", "moved in\n");
    // The move lands on the watched name in lowercase, so it counts by the move and by matching
    // names in any case.
    ASSERT_EQ(rename((base + "/new").c_str(), (base + "/2.cht").c_str()), 0);
    EXPECT_TRUE(FileWatchTake(watch)) << "names are matched in any case";
    for (const char* name : {"/2.CHT", "/3.CHT", "/2.cht"}) unlink((base + name).c_str());
    rmdir(dir);
}

TEST(FileWatch, AWriterStillAtWorkWakesNobody) {
    char dir[] = "/tmp/fellgard-watch-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string path = std::string(dir) + "/2.CHT";
    FileWatch watch;
    FileWatchStart(watch, dir, "2.CHT");
    if (watch.fd < 0)
        GTEST_SKIP() << "no notices here: the watch looks every " << watch.every_ms << " ms";
    // Held open and not closed, so the write below is seen while its writer is still at work.
    int writer = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(write(writer, "half a line", 11), 11);
    EXPECT_FALSE(FileWatchTake(watch)) << "created and written, but still held by its writer";
    // Closing the last writer is the event that makes the watched file count.
    close(writer);
    EXPECT_TRUE(FileWatchTake(watch)) << "its writer let it go";
    unlink(path.c_str());
    rmdir(dir);
}
