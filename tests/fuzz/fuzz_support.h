// What the fuzz targets share: a check that stops the run on a broken rule, a scratch
// game directory, and a way into it for readers that use the current directory.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

// Stops the run with a message when a rule the parser promises is broken: libFuzzer then
// keeps the input that did it, and the corpus replay fails.
#define FUZZ_CHECK(condition, ...)                                  \
    do {                                                            \
        if (!(condition)) {                                         \
            fprintf(stderr, "fuzz check failed: %s: ", #condition); \
            fprintf(stderr, __VA_ARGS__);                           \
            fputc('\n', stderr);                                    \
            abort();                                                \
        }                                                           \
    } while (0)

namespace fuzz {

// A scratch directory for the files an input is written to, made once per run (in memory
// when /dev/shm is there, since a disk would spend the run flushing) and removed at its
// end. Paths inside it are absolute, so libFuzzer's own files stay where it was started.
inline const std::string& ScratchDir() {
    // Never destroyed: the removal at exit still needs it.
    static const std::string& dir = *new std::string([] {
        std::string pattern = std::filesystem::is_directory("/dev/shm")
                                  ? "/dev/shm/fellgard-fuzz-XXXXXX"
                                  : "/tmp/fellgard-fuzz-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) abort();
        atexit([] { std::filesystem::remove_all(ScratchDir()); });
        return pattern + "/";
    }());
    return dir;
}

// Writes bytes to a file of the scratch directory, replacing what was there.
inline void WriteScratch(const std::string& name, const uint8_t* data, size_t size) {
    std::ofstream out(ScratchDir() + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// The scratch directory is the current directory while this lives (readers that look up
// the game's files relative to it); the previous one comes back afterwards.
class InScratchDir {
   public:
    InScratchDir() : previous_(open(".", O_RDONLY | O_DIRECTORY)) {
        if (previous_ < 0 || chdir(ScratchDir().c_str()) != 0) abort();
    }
    ~InScratchDir() {
        if (fchdir(previous_) != 0) abort();
        close(previous_);
    }
    InScratchDir(const InScratchDir&) = delete;
    InScratchDir& operator=(const InScratchDir&) = delete;

   private:
    int previous_;
};

// True when text holds no control character: nothing below 32 and no DEL.
inline bool Printable(const char* text, size_t size) {
    for (size_t i = 0; i < size; i++) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 32 || c == 127) return false;
    }
    return true;
}
inline bool Printable(const std::string& text) {
    return Printable(text.data(), text.size());
}

// A fixed-width text field of a record: NUL-terminated inside its width and printable.
template <size_t Width>
bool CleanField(const char (&field)[Width]) {
    size_t length = strnlen(field, Width);
    return length < Width && Printable(field, length);
}

}  // namespace fuzz
