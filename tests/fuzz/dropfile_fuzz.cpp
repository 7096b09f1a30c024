// The door configuration file and the drop files, read from whatever a BBS package may
// leave behind. The first byte of an input picks the reader, the rest is the file. A
// reader that succeeds fills every text field NUL-terminated and free of control
// characters, with the numbers in their ranges; one that fails gives a message that can
// go to the caller's line unchanged.
#include <cstdint>
#include <cstring>
#include <string>

#include "door/dropfile.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Kind pairs the type name that ReadDropFile takes with the file name the fuzzer writes for it.
struct Kind {
    const char* type;
    const char* name;
};
// The order here fixes which selector byte picks which reader, so reordering changes what an
// existing corpus exercises.
const Kind kKinds[] = {
    {"GAP", "DOOR.SYS"},      {"PCB", "PCBOARD.SYS"},   {"SF", "SFDOORS.DAT"},
    {"RBBS", "DORINFO1.DEF"}, {"WC", "CALLINFO.BBS"},   {"TRIBBS", "TRIBBS.SYS"},
    {"WWIV", "CHAIN.TXT"},    {"DOOR32", "DOOR32.SYS"}, {"BBSDEV", "BBSDEV.DRP"},
};
constexpr size_t kKindCount = sizeof kKinds / sizeof kKinds[0];
// For "PCB" the payload is split: at most this many bytes go to PCBOARD.SYS and the remainder to
// USERS. For example, 200 payload bytes become 128 and 72, and 50 bytes become 50 and an empty
// USERS.
constexpr size_t kPcboardSize = 128;

// A directory that stays empty: a type read from a configuration file is looked up there.
const std::string& EmptyDir() {
    // The lambda runs once per process, and nothing is ever written into the directory, so every
    // lookup there finds nothing.
    static const std::string dir = [] {
        std::string path = fuzz::ScratchDir() + "empty/";
        std::filesystem::create_directory(path);
        return path;
    }();
    return dir;
}

// Any failure must carry a nonempty printable message with one of the two known endings.
void CheckMessage(const StartupMessage& error) {
    FUZZ_CHECK(!error.text.empty() && fuzz::Printable(error.text), "message \"%s\"",
               error.text.c_str());
    FUZZ_CHECK(error.ending == END_BELLS_NEWLINE || error.ending == END_NEWLINE_BELLS,
               "a message ending of its own");
}

void CheckValues(const DropValues& v, const char* type) {
    FUZZ_CHECK(fuzz::CleanField(v.user_name) && fuzz::CleanField(v.city_state) &&
                   fuzz::CleanField(v.phone_number) && fuzz::CleanField(v.alias) &&
                   fuzz::CleanField(v.bbs_name) && fuzz::CleanField(v.sysop_name),
               "a text field of %s", type);
    FUZZ_CHECK(v.ansi_color == 0 || v.ansi_color == 1, "ansi %d", v.ansi_color);
    // The descriptor must be nonnegative exactly when the line is a socket or a TTY, and negative
    // for every other line.
    bool has_fd = v.line == DropLine::SOCKET || v.line == DropLine::TTY;
    FUZZ_CHECK(has_fd == (v.line_fd >= 0), "descriptor %d for line %d", v.line_fd,
               static_cast<int>(v.line));
    // BBSDEV answers are held to tighter ranges, and its declared ANSI must match the ANSI colour
    // that was read.
    if (strcmp(type, "BBSDEV") == 0) {
        FUZZ_CHECK(v.minutes_left >= 0 && v.minutes_left <= DOOR32_MOST_MINUTES, "%d minutes",
                   v.minutes_left);
        FUZZ_CHECK(v.line == DropLine::STDIO || v.line == DropLine::SOCKET, "line %d",
                   static_cast<int>(v.line));
        FUZZ_CHECK(v.declared_ansi == v.ansi_color && v.declared_rip >= 0 && v.declared_rip <= 1,
                   "declared answers %d %d", v.declared_ansi, v.declared_rip);
        FUZZ_CHECK(v.screen_width >= 0 && v.screen_width <= 999 && v.screen_height >= 0 &&
                       v.screen_height <= 999,
                   "window %d x %d", v.screen_width, v.screen_height);
    }
    // For DOOR32, a zero speed and a local line must go together.
    if (strcmp(type, "DOOR32") == 0) {
        FUZZ_CHECK(v.minutes_left <= DOOR32_MOST_MINUTES, "%d minutes", v.minutes_left);
        FUZZ_CHECK((v.line == DropLine::LOCAL) == (v.baud_rate == 0), "speed %d",
                   static_cast<int>(v.baud_rate));
    }
}

void ReadConfig(const uint8_t* data, size_t size) {
    fuzz::WriteScratch("DOOR.CFG", data, size);
    DoorConfig config;
    StartupMessage error;
    // Failure is allowed; only its message is checked.
    if (!ReadDoorConfig(fuzz::ScratchDir() + "DOOR.CFG", config, error)) {
        CheckMessage(error);
        return;
    }
    FUZZ_CHECK(fuzz::CleanField(config.bbs_name) && fuzz::CleanField(config.sysop_name),
               "a name of the configuration");
    FUZZ_CHECK(DropDirectory(config.drop_dir).back() == '/', "drop directory without a slash");
    DropValues values;
    // Whatever type the configuration names, reading a drop file from the empty directory must
    // fail with a proper message.
    FUZZ_CHECK(!ReadDropFile(config.bbs_type, EmptyDir(), values, error),
               "a drop file read from an empty directory");
    CheckMessage(error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An empty input has no selector byte, so it is skipped.
    if (size == 0) return 0;
    // With 9 kinds the pick is 0..9, and 9 means the configuration reader. For example, a first
    // byte of 19 gives 9, and a first byte of 12 gives 2, "SF".
    size_t pick = data[0] % (kKindCount + 1);
    // The selector byte is dropped so that only the rest becomes the file.
    data++;
    size--;
    if (pick == kKindCount) {
        ReadConfig(data, size);
        return 0;
    }
    const Kind& kind = kKinds[pick];
    if (strcmp(kind.type, "PCB") == 0) {
        size_t sys = size < kPcboardSize ? size : kPcboardSize;
        fuzz::WriteScratch("PCBOARD.SYS", data, sys);
        fuzz::WriteScratch("USERS", data + sys, size - sys);
    } else {
        fuzz::WriteScratch(kind.name, data, size);
    }
    DropValues values;
    StartupMessage error;
    // A successful read must also leave every field within its rules, while a failed one needs
    // only a proper message.
    if (ReadDropFile(kind.type, fuzz::ScratchDir(), values, error))
        CheckValues(values, kind.type);
    else
        CheckMessage(error);
    return 0;
}
