// The door's speed, in one run:
//   - write system calls per full screen of output (goal: 1),
//   - CPU time used by a door waiting for a key (goal: about 0),
//   - time from start to the first byte on the line,
//   - writes and bytes per screen of box drawing for a UTF-8 caller next to a CP437 one.
// BENCH_WAIT_SECONDS sets the length of the idle wait (60 by default).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/harness/session.h"

namespace {

using Clock = std::chrono::steady_clock;

// A field of /proc/PID/io, such as "syscw".
long ProcIo(pid_t pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/io");
    std::string key;
    long value;
    while (in >> key >> value)
        if (key == field + ":") return value;
    return -1;
}

// User plus system CPU time of a process, in milliseconds.
double CpuMs(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string f;
    long utime = 0, stime = 0;
    for (int i = 3; fields >> f; i++) {
        if (i == 14) utime = std::stol(f);
        if (i == 15) {
            stime = std::stol(f);
            break;
        }
    }
    return (utime + stime) * 1000.0 / sysconf(_SC_CLK_TCK);
}

harness::Options Door(const harness::GameDir& dir, const std::string& script) {
    harness::Options o = harness::doortest_options(dir, script);
    o.args = {dir.write_config()};
    o.link = harness::Link::Socket;
    return o;
}

// A screen of 23 rows of 80 characters in changing colours, as a busy game screen is.
std::string FullScreenScript() {
    std::string line = "puts \\e[2J";
    for (int row = 0; row < 23; row++) {
        line += "\\e[0;1;3" + std::to_string(row % 8) + ";40m";
        for (int col = 0; col < 80; col++) line += static_cast<char>('A' + (row + col) % 26);
    }
    return "getch\n" + line + "\ngetch\n";
}

void WritesPerScreen() {
    harness::GameDir dir;
    dir.write_door_sys();
    // On a pseudo-terminal the door writes with write(), which the kernel counts.
    harness::Options o = Door(dir, FullScreenScript());
    o.link = harness::Link::Stdio;
    harness::Session door(dir, o);
    door.wait_for_raw("\x1b[2J");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    long before = ProcIo(door.pid(), "syscw");
    door.type("x");
    door.wait_until(
        [&] { return door.raw().find("ZABC") != std::string::npos && door.raw().size() > 23 * 80; },
        "the full screen");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    long after = ProcIo(door.pid(), "syscw");
    if (before < 0 || after < 0) printf("(no /proc io counts)\n");
    printf("write system calls per full screen (23 x 80, colours): %ld (goal: 1)\n",
           after - before);
    door.type("x");
    door.wait_exit();
}

// A screen drawn as the game's screens are: a double frame, block shading and text.
std::string DrawnScreenScript() {
    std::string line = "puts \\e[2J\\xC9";
    for (int col = 0; col < 78; col++) line += "\\xCD";
    line += "\\xBB";
    for (int row = 0; row < 21; row++) {
        line += "\\xBA\\e[0;1;3" + std::to_string(row % 8) + ";40m";
        for (int col = 0; col < 78; col++)
            line += col % 3 == 0 ? "\\xB0" : col % 3 == 1 ? "\\xDB" : "a";
        line += "\\xBA";
    }
    line += "\\xC8";
    for (int col = 0; col < 78; col++) line += "\\xCD";
    line += "\\xBC";
    return "getch\n" + line + "\ngetch\n";
}

void DrawnScreenFor(const char* charset) {
    harness::GameDir dir;
    dir.write_door_sys();
    harness::Options o = Door(dir, DrawnScreenScript());
    o.link = harness::Link::Stdio;
    o.args.push_back(std::string("--charset=") + charset);
    o.utf8 = std::string(charset) == "utf8";
    harness::Session door(dir, o);
    door.wait_for_raw("\x1b[2J");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    long writes = ProcIo(door.pid(), "syscw"), bytes = ProcIo(door.pid(), "wchar");
    door.type("x");
    door.wait_until([&] { return door.screen().cell(23, 80).ch == 0xBC; }, "the drawn screen");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    writes = ProcIo(door.pid(), "syscw") - writes;
    bytes = ProcIo(door.pid(), "wchar") - bytes;
    printf(
        "a drawn screen (23 x 80, frame and shading) for a %-5s caller: %ld write(s), %ld bytes\n",
        charset, writes, bytes);
    door.type("x");
    door.wait_exit();
}

void IdleCpu() {
    const char* env = getenv("BENCH_WAIT_SECONDS");
    int seconds = env ? atoi(env) : 60;
    harness::GameDir dir;
    dir.write_door_sys();
    harness::Session door(dir, Door(dir, "puts waiting\ngetch\n"));
    door.wait_for("waiting");
    double before = CpuMs(door.pid());
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    double after = CpuMs(door.pid());
    printf("CPU time of a door waiting %d s for a key: %.0f ms (goal: about 0)\n", seconds,
           after - before);
    door.type("x");
    door.wait_exit();
}

void FirstByte() {
    std::vector<double> times;
    for (int run = 0; run < 20; run++) {
        harness::GameDir dir;
        dir.write_door_sys();
        harness::Options o = Door(dir, "puts hello\n");
        auto start = Clock::now();
        harness::Session door(dir, o);
        door.wait_until([&] { return !door.raw().empty(); }, "the first byte");
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        door.wait_exit();
    }
    std::sort(times.begin(), times.end());
    printf("time from start to the first byte on the line: median %.1f ms, min %.1f, max %.1f\n",
           times[times.size() / 2], times.front(), times.back());
}

}  // namespace

int main() {
    WritesPerScreen();
    DrawnScreenFor("cp437");
    DrawnScreenFor("utf8");
    FirstByte();
    IdleCpu();
    return 0;
}
