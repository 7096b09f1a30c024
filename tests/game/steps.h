// Steps of a caller through the game's screens, for scenario tests with the real dmk2.
#pragma once
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "game/store/records.h"
#include "game/store/roster.h"
#include "tests/harness/gamedir.h"
#include "tests/harness/session.h"

// How the board starts dmk2 for the caller of `dir`'s DOOR.SYS (the harness's defaults
// leave out the cosmetic delays).
inline harness::Options Dmk2Options(harness::GameDir& dir) {
    dir.write_door_sys();
    harness::Options options;
    options.program = harness::dmk2_program();
    options.args = {dir.write_config()};
    return options;
}

// The two lists every scenario town needs when it has no world: an ENEMY.LST empty but
// for the Overlord Grimbold, and a LEVEL.LST of "Rank0" to "Rank19".
inline void WriteBareLists(const harness::GameDir& dir) {
    std::string enemies(static_cast<size_t>(ENEMY_COUNT) * sizeof(enemy), '\0');
    std::memcpy(&enemies[static_cast<size_t>(ENEMY_OVERLORD) * sizeof(enemy)], "Grimbold", 8);
    dir.write("ENEMY.LST", enemies);
    std::string levels;
    for (int i = 0; i < LEVEL_COUNT; i++) levels += "Rank" + std::to_string(i) + "\n";
    dir.write_dos("LEVEL.LST", levels);
}

// A caller on node `node`, whose board writes its drop file in a folder of its own (the
// cosmetic delays left out).
inline std::unique_ptr<harness::Session> CallOnNode(const harness::GameDir& dir, int node,
                                                    const char* name) {
    std::string drop = "node" + std::to_string(node);
    harness::Caller caller;
    caller.name = name;
    caller.node = node;
    dir.write(drop + "/BOARD.TXT", "node\n");
    dir.write_door_sys(caller, dir.file(drop));
    harness::DoorConfig config;
    config.drop_dir = dir.file(drop);
    harness::Options options;
    options.program = harness::dmk2_program();
    options.args = {dir.write_config(config, "NODE" + std::to_string(node) + ".CFG")};
    options.env = {{"FELLGARD_DELAY_SCALE", "0"}};
    return std::make_unique<harness::Session>(dir, options);
}

// Names each test of a table over the kinds of line after its kind ("Stdio", "Telnet"...).
inline std::string LinkTestName(const testing::TestParamInfo<harness::Link>& info) {
    static const char* const kNames[] = {"Stdio", "Socket", "Telnet", "Tty", "Local"};
    return kNames[static_cast<int>(info.param)];
}

// Resident n's record as the roster file holds it (all zero past its end).
inline play StoredRecord(const harness::GameDir& dir, int n) {
    std::string bytes = dir.read("PEOPLE.DAT");
    play p{};
    size_t at = static_cast<size_t>(n) * sizeof p;
    if (n >= 0 && bytes.size() >= at + sizeof p) std::memcpy(&p, &bytes[at], sizeof p);
    return p;
}

// Another node's change to resident n's stored record, made from the game directory under
// the roster's hold, as the game makes it.
inline void ChangeStoredRecord(const harness::GameDir& dir, int n,
                               const std::function<bool(play&)>& what) {
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    RosterUpdate(n, what);
    ASSERT_EQ(chdir(cwd), 0);
}

// Dates a record's last write `days` days back: a warrior last seen yesterday starts a new
// day when he calls.
inline void DateDaysAgo(play& record, int days) {
    time_t then = time(nullptr) - static_cast<time_t>(days) * 24 * 60 * 60;
    struct tm local {};
    localtime_r(&then, &local);
    record.month = static_cast<int16_t>(local.tm_mon + 1);
    record.day = static_cast<int16_t>(local.tm_mday);
    record.year = static_cast<int16_t>(local.tm_year + 1900);
}

// Waits for `text` on the caller's screen, then types `keys`.
#define STEP(door, text, keys)                                   \
    do {                                                         \
        ASSERT_TRUE((door).wait_for(text)) << (door).describe(); \
        (door).type(keys);                                       \
    } while (0)

// Waits until `message` has left the screen and `menu` is drawn again: the place's next
// pass, which writes the record before it draws.
#define BACK_AT(door, message, menu)                                                          \
    ASSERT_TRUE((door).wait_until(                                                            \
        [&] { return !(door).screen().contains(message) && (door).screen().contains(menu); }, \
        menu))                                                                                \
        << (door).describe()

// From the welcome screen through the news into the town menu of a returning warrior.
#define ENTER_TOWN(door)                        \
    do {                                        \
        STEP(door, "<move along>", " ");        \
        STEP(door, "[Q]uit back to BBS.", "E"); \
        STEP(door, "Fellgard happenings", " "); \
    } while (0)

#define QUIT(door)                                             \
    do {                                                       \
        STEP(door, "[Q]uit to BBS.", "Q");                     \
        STEP(door, "what is your decision? (Y/N)", "Y");       \
        STEP(door, "you alone control your destiny!", " ");    \
        EXPECT_EQ((door).wait_exit(), 0) << (door).describe(); \
    } while (0)

// From the welcome screen into the town and on to the arena's menu.
inline void ToTheArena(harness::Session& door) {
    ENTER_TOWN(door);
    STEP(door, "[Q]uit to BBS.", "F");
}

// The day's upkeep has run: a caller goes from the news to the mail or the town.
#define ENTER_WITH_MAIL(door)                   \
    do {                                        \
        STEP(door, "<move along>", " ");        \
        STEP(door, "[Q]uit back to BBS.", "E"); \
        STEP(door, "Fellgard happenings", " "); \
        STEP(door, "[W]ait til later.", "W");   \
    } while (0)

// The first line of the day's upkeep, which the caller who runs it sees.
inline constexpr const char* UPKEEP_SHOWN = "Lets see who we can find for easy targets!";

// From the welcome screen to the news, which waits for a key.
inline void UpToTheNews(harness::Session& door) {
    STEP(door, "<move along>", " ");
    STEP(door, "[Q]uit back to BBS.", "E");
    ASSERT_TRUE(door.wait_for("Fellgard happenings")) << door.describe();
}

// From the welcome screen through the news and the easy targets of the day's upkeep, which
// this caller runs.
inline void ThroughTheUpkeep(harness::Session& door) {
    UpToTheNews(door);
    door.type(" ");
    ASSERT_TRUE(door.wait_for(UPKEEP_SHOWN)) << door.describe();
    STEP(door, "<move along>", " ");
}

// The town of the upkeep and the arena: two callers' warriors, Brakka (level 2) and Bramwell
// (level 3), a weak computer warrior Quint (an easy target) and a rich one, Miser, who
// never plays. Everybody last played yesterday, and so did the upkeep.
struct UpkeepTown {
    static constexpr int kMiser = 3;  // never plays: his interest tells how often the upkeep ran

    harness::GameDir dir;

    UpkeepTown() {
        WriteBareLists(dir);
        play residents[4];
        NewWarrior(residents[0], 0, "Test Caller", "Brakka", "Lantern Hill");
        NewWarrior(residents[1], 1, "Second Caller", "Bramwell", "Lantern Hill");
        NewWarrior(residents[2], 2, "Computer1", "Quint", "Lantern Hill");
        NewWarrior(residents[kMiser], kMiser, "Computer2", "Miser", "Lantern Hill");
        residents[0].experience = residents[1].experience = 500;
        residents[0].coinbank = residents[1].coinbank = 100;
        residents[0].level = 2;
        residents[1].level = 3;
        residents[2].level = 1;
        residents[kMiser].level = 5;
        residents[kMiser].experience = 5000;
        residents[kMiser].coinbank = 1000;
        for (play& resident : residents) DateDaysAgo(resident, 1);
        dir.write("PEOPLE.DAT", residents, sizeof residents);
        dir.write_upkeep_done(1);
    }

    std::unique_ptr<harness::Session> call(int node, const char* name) const {
        return CallOnNode(dir, node, name);
    }

    play stored(int n) const { return StoredRecord(dir, n); }

    // Runs the timer command on the town; its standard output goes to `out`.
    int timer(std::string& out) const {
        std::string command = FELLGARD_BUILD_DIR "/tools/upkeep/dmkupkeep '" + dir.path() + "'";
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr) return -1;
        char buffer[512];
        out.clear();
        for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, got);
        int status = pclose(pipe);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};
