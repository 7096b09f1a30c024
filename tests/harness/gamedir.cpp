/*
 * A temporary game directory per test, made under TMPDIR (or /tmp) and given a "MAINT.DAT" at
 * once, then removed with everything in it when the GameDir goes unless FELLGARD_KEEP_TMP is set.
 * Every name passes through file(), so callers give paths relative to the directory. Failures to
 * make, read, write or remove are reported with ADD_FAILURE and the test runs on, so one bad file
 * marks the test failed without stopping it. The configuration writer ends lines with "\n" alone,
 * while DOOR.SYS gets "\r\n" lines.
 */
#include "tests/harness/gamedir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace harness {

namespace fs = std::filesystem;

// mkdtemp fills the XXXXXX in place; when it fails path_ stays empty and the destructor removes
// nothing.
GameDir::GameDir() {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/fellgard-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot make a temporary game directory from " << pattern;
        return;
    }
    path_ = pattern;
    write_upkeep_done();
}

// "MAINT.DAT" as the game writes it: the day of the month, the month, the year in two
// bytes.
void GameDir::write_upkeep_done(int days_ago) const {
    // Counts back in 24-hour steps from now, then takes the local calendar date.
    time_t then = time(nullptr) - static_cast<time_t>(days_ago) * 24 * 60 * 60;
    struct tm local {};
    localtime_r(&then, &local);
    int year = local.tm_year + 1900;
    // Year low byte first: 5 March 2026 gives the bytes 5, 3, 0xEA, 0x07.
    const char stamp[] = {static_cast<char>(local.tm_mday), static_cast<char>(local.tm_mon + 1),
                          static_cast<char>(year & 0xff), static_cast<char>(year >> 8)};
    write("MAINT.DAT", stamp, sizeof stamp);
}

GameDir::~GameDir() {
    if (path_.empty()) return;
    // Any value of the variable, even an empty one, keeps the directory.
    if (getenv("FELLGARD_KEEP_TMP")) {
        fprintf(stderr, "kept game directory %s\n", path_.c_str());
        return;
    }
    std::error_code ignored;
    // The error_code form keeps the destructor from throwing; a directory that cannot be removed
    // is left silently.
    fs::remove_all(path_, ignored);
}

std::string GameDir::file(std::string_view name) const {
    return path_ + "/" + std::string(name);
}

void GameDir::write(std::string_view name, std::string_view bytes) const {
    fs::path target = file(name);
    std::error_code ignored;
    // Makes folders for names such as "sub/FILE"; an error here is ignored and shows up when the
    // open fails.
    fs::create_directories(target.parent_path(), ignored);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // The check comes after close, so a failure to flush the bytes is caught too.
    if (!out) ADD_FAILURE() << "cannot write " << target;
}

void GameDir::write(std::string_view name, const void* data, size_t size) const {
    write(name, std::string_view(static_cast<const char*>(data), size));
}

// "a\nb" becomes "a\r\nb"; a "\r\n" already in the text becomes "\r\r\n".
void GameDir::write_dos(std::string_view name, std::string_view text) const {
    std::string dos;
    for (char c : text) {
        if (c == '\n') dos += '\r';
        dos += c;
    }
    write(name, dos);
}

std::string GameDir::read(std::string_view name) const {
    std::ifstream in(file(name), std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "cannot read " << file(name);
        return {};
    }
    // A missing file yields an empty string, like an empty file, but with a failure recorded.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string GameDir::read_text(std::string_view name) const {
    std::string text;
    for (char c : read(name)) {
        // "A\r\nB\x1aC" reads as "A\nB".
        if (c == '\x1a') break;
        if (c != '\r') text += c;
    }
    return text;
}

bool GameDir::exists(std::string_view name) const {
    std::error_code ignored;
    // symlink_status makes a dangling symbolic link count as existing.
    return fs::exists(fs::symlink_status(file(name), ignored));
}

void GameDir::remove(std::string_view name) const {
    std::error_code error;
    // A missing file is no error for fs::remove, so only a failed removal of a present file fails
    // the test.
    fs::remove(file(name), error);
    if (error) ADD_FAILURE() << "cannot remove " << file(name) << ": " << error.message();
}

std::string GameDir::write_config(const DoorConfig& config, std::string_view name) const {
    std::string text = config.type + "\n";
    // An empty drop_dir writes the game directory's own path as the drop-file directory.
    text += (config.drop_dir.empty() ? path_ : config.drop_dir) + "\n";
    text += config.bbs + "\n";
    text += config.sysop + "\n";
    text += std::to_string(config.locked_speed) + "\n";
    write(name, text);
    return std::string(name);
}

void GameDir::write_door_sys(const Caller& caller, std::string_view drop_dir) const {
    // The caller's fields go into fixed places: port 1 as "COM1:", the speed twice, node fourth,
    // name tenth, phone twice, then security, the minutes as seconds and as minutes (60 gives 3600
    // and 60) and "GR" or "NG" for ANSI, with the alias last; all other lines are fixed.
    const std::string lines[36] = {
        "COM" + std::to_string(caller.port) + ":",
        std::to_string(caller.speed),
        "8",
        std::to_string(caller.node),
        std::to_string(caller.speed),
        "Y",
        "Y",
        "Y",
        "Y",
        caller.name,
        caller.city,
        caller.phone,
        caller.phone,
        "SECRET",
        std::to_string(caller.security),
        "1",
        "01/01/26",
        std::to_string(caller.minutes * 60),
        std::to_string(caller.minutes),
        caller.ansi ? "GR" : "NG",
        "25",
        "N",
        "1,2,3",
        "1",
        "12/31/99",
        "1",
        "Z",
        "0",
        "0",
        "0",
        "9999",
        "01/01/70",
        "C:\\BBS\\",
        "C:\\BBS\\GEN\\",
        "Harness Sysop",
        caller.alias,
    };
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    std::string dir = drop_dir.empty() ? path_ : std::string(drop_dir);
    // Opened directly rather than through write(), so a missing drop directory is not made and the
    // failure is reported instead.
    std::ofstream out(dir + "/DOOR.SYS", std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) ADD_FAILURE() << "cannot write " << dir << "/DOOR.SYS";
}

}  // namespace harness
