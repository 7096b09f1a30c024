// Boards for scenarios of travel between boards with the real dmk2: a town on the default
// world with the caller's warrior in it, the sysop's transfer scripts a test writes, the
// transfer files it forges, and the caller at the console or on a line.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/store/records.h"
#include "game/store/roster.h"
#include "game/store/transfer.h"
#include "tests/game/steps.h"
#include "tests/harness/gamedir.h"
#include "tests/harness/session.h"

namespace travel {

// The caller's user name on every board (the harness's DOOR.SYS names him so).
inline constexpr const char* kCaller = "Test Caller";

// The bytes of a transfer file holding `papers`.
inline std::string Bytes(const transfer& papers) {
    return std::string(reinterpret_cast<const char*>(&papers), sizeof papers);
}

// A board: the default world fresh from the initializer (residents 0 to 4), `fillers`
// more residents ("Filler5", ...) and after them the caller's warrior `name`, who last
// played yesterday unless `shape` says otherwise. The world's sample transfer scripts are
// not there: a test puts in the scripts it wants.
struct Board {
    harness::GameDir dir;
    int record = 0;

    explicit Board(const char* name, int fillers = 0, void (*shape)(play&) = nullptr) {
        EXPECT_TRUE(harness::MakeDefaultTown(dir));
        std::string roster = dir.read("PEOPLE.DAT");
        record = static_cast<int>(roster.size() / sizeof(play));
        for (int i = 0; i < fillers; i++, record++) {
            play filler{};
            std::string filler_name = "Filler" + std::to_string(record);
            NewWarrior(filler, record, ("Caller " + filler_name).c_str(), filler_name.c_str(),
                       "Elsewhere");
            DateDaysAgo(filler, 1);
            roster.append(reinterpret_cast<const char*>(&filler), sizeof filler);
        }
        play warrior{};
        NewWarrior(warrior, record, kCaller, name, "Lantern Hill");
        DateDaysAgo(warrior, 1);
        if (shape) shape(warrior);
        roster.append(reinterpret_cast<const char*>(&warrior), sizeof warrior);
        dir.write("PEOPLE.DAT", roster);
    }

    play stored() const { return StoredRecord(dir, record); }
    // The Overlord's name in this world.
    std::string overlord() const {
        std::string enemies = dir.read("ENEMY.LST");
        const char* name = enemies.data() + static_cast<size_t>(ENEMY_OVERLORD) * sizeof(enemy);
        return std::string(name, strnlen(name, sizeof(enemy::name)));
    }

    // The sysop's script `name` ("IMPORT1.BAT"), a shell script with `body`.
    void script(const std::string& name, const std::string& body) const { dir.write(name, body); }
    // The world's own sample script `name`, as the sysop finds it.
    void sample_script(const std::string& name) const {
        std::ifstream in(FELLGARD_BUILD_DIR "/world/" + name, std::ios::binary);
        std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_FALSE(body.empty()) << name << " is not in the default world";
        dir.write(name, body);
    }

    // A caller on a line: DOOR.SYS names COM1, so the scripts of port 1 serve him and he
    // transfers in the folder NODE1. `env` reaches the scripts.
    std::unique_ptr<harness::Session> call(
        std::vector<std::pair<std::string, std::string>> env = {}) {
        harness::Options options = Dmk2Options(dir);
        options.env = std::move(env);
        return std::make_unique<harness::Session>(dir, options);
    }
    // The sysop at the console: LOCAL, no caller's line; the name is typed at the console.
    std::unique_ptr<harness::Session> local() {
        harness::Options options;
        options.program = harness::dmk2_program();
        options.args = {dir.write_config(), "LOCAL"};
        options.link = harness::Link::Local;
        auto door = std::make_unique<harness::Session>(dir, options);
        EXPECT_TRUE(door->wait_for_console("Please enter your name:")) << door->describe();
        door->console_type(std::string(kCaller) + "\r");
        return door;
    }
};

// An IMPORT script that receives the file named by the environment variable
// TRAVEL_UPLOAD, as a caller's upload would arrive.
inline constexpr const char* kCopyUpload = "cp \"$TRAVEL_UPLOAD\" DMK2.PLY\n";

}  // namespace travel
