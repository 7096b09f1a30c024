#include "game/store/log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

constexpr size_t kDoingMost = 30;
constexpr size_t kFileMost = 60;
constexpr size_t kReasonMost = 80;

int log_node = -1;
bool log_to_stderr = false;
std::string log_doing;

// The text without control characters, at most `most` characters. A long file name keeps
// its end, where the name of the file is; other texts keep their beginning.
std::string Part(const std::string& text, size_t most, bool keep_end = false) {
    std::string clean;
    for (unsigned char c : text)
        if (c >= 32 && c != 127) clean.push_back(static_cast<char>(c));
    if (clean.size() <= most) return clean;
    if (keep_end) return "..." + clean.substr(clean.size() - (most - 3));
    return clean.substr(0, most - 3) + "...";
}

std::string Stamp() {
    time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    char stamp[32];
    strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    return stamp;
}

std::string Node() {
    return log_node < 0 ? "node -" : "node " + std::to_string(log_node);
}

// One write of the whole line to the end of the file: appends of whole lines by several
// nodes never interleave. A log that cannot be opened or written is passed over; it must
// not block either (O_NONBLOCK keeps a pipe put in its place from stopping the node).
void Append(const std::string& line) {
    int fd = log_to_stderr
                 ? dup(STDERR_FILENO)
                 : open(LOG_FILE, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                        0666);
    if (fd < 0) return;
    ssize_t put;
    do put = write(fd, line.data(), line.size());
    while (put < 0 && errno == EINTR);
    close(fd);
}

}  // namespace

void LogSetNode(int node) {
    log_node = node;
}

void LogToStandardError() {
    log_to_stderr = true;
}

void LogDoing(const std::string& what) {
    log_doing = Part(what, kDoingMost);
}

void LogEvent(const std::string& event, const std::string& file, const std::string& reason) {
    int saved = errno;
    std::string line = Stamp() + " " + Node();
    if (!log_doing.empty()) line += " " + log_doing;
    line += ": " + Part(event, kReasonMost);
    if (!file.empty()) line += ": " + Part(file, kFileMost, true);
    if (!reason.empty()) line += ": " + Part(reason, kReasonMost);
    Append(line + "\n");
    errno = saved;
}

std::string LogReason(int error) {
    if (error == 0) return "no reason given by the system";
    return strerror(error);
}

void LogNotRead(const std::string& event, const std::string& file) {
    if (errno == ENOENT || errno == EAGAIN) return;
    LogEvent(event, file, LogReason(errno));
}
