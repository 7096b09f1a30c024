// A pseudo-terminal that stands in for the sysop's terminal: the console draws on it and
// reads its keys from it. A reader thread takes everything the console draws, so that a
// long test never fills the terminal and blocks the door.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "door/console.h"

class PtyConsole {
   public:
    // Opens the terminal with the given size and starts the console on it.
    PtyConsole(int rows = 25, int cols = 80) {
        struct winsize size = {};
        size.ws_row = static_cast<unsigned short>(rows);
        size.ws_col = static_cast<unsigned short>(cols);
        if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
        setenv("LC_ALL", "C.UTF-8", 1);
        started_ = ConsoleStartOn(slave_, slave_, "xterm-256color");
        reader_ = std::thread([this] { Read(); });
    }

    ~PtyConsole() {
        ConsoleStop();
        HangUp();
        close(slave_);
    }

    // The sysop's terminal goes away, as when his window is closed.
    void HangUp() {
        stop_ = true;
        if (reader_.joinable()) reader_.join();
        if (master_ >= 0) close(master_);
        master_ = -1;
    }

    bool started() const { return started_; }

    // Types bytes at the sysop's keyboard and waits until the console can read them.
    bool Type(const std::string& bytes) {
        if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            return false;
        struct pollfd p = {ConsoleFd(), POLLIN, 0};
        return poll(&p, 1, 5000) == 1;
    }

    // Everything the console has drawn so far. A mark written after the drawing comes
    // back through the terminal behind it, so all of the drawing has arrived.
    std::string Drawn() {
        const std::string mark = "\x1b]0;drawn-mark\x07";
        if (write(slave_, mark.data(), mark.size()) < 0) return std::string();
        for (int tries = 0; tries < 500; tries++) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                size_t at = drawn_.find(mark);
                if (at != std::string::npos) {
                    std::string text = drawn_.substr(0, at);
                    drawn_.erase(0, at + mark.size());
                    return text;
                }
            }
            usleep(10000);
        }
        return std::string();
    }

   private:
    void Read() {
        char buffer[4096];
        while (!stop_) {
            struct pollfd p = {master_, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            ssize_t n = read(master_, buffer, sizeof buffer);
            if (n <= 0) continue;
            std::lock_guard<std::mutex> lock(mutex_);
            drawn_.append(buffer, static_cast<size_t>(n));
        }
    }

    int master_ = -1, slave_ = -1;
    bool started_ = false;
    std::atomic<bool> stop_{false};
    std::thread reader_;
    std::mutex mutex_;
    std::string drawn_;
};
