// The game reset: the roster of the five computer players, byte for byte, the emptied
// files, and what happens when a file cannot be written.
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/game/roster_support.h"

namespace {

// Runs the reset program in a temporary game directory and checks what it leaves behind. The
// roster must equal the five computer players that ResetRoster builds, and each file in kEmptied
// must exist and be empty. RunDmkinit runs the program through the shell from the current
// directory and collects its exit code and error output. The tests also show which failures the
// reset passes over and which one ends it.
const char* const kEmptied[] = {"RANK.TXT", "RANK.ANS",    "HAPPEN.DAT", "CHLLNG.DAT", "WANTED.DAT",
                                "TALK.DAT", "INNWALL.DAT", "INN.DAT",    "MAINT.DAT",  "BETS.DAT"};

// What one reset run gave: its exit code, or -1 when it did not exit normally, and its error
// output.
struct ResetRun {
    int code;
    std::string errors;
};

ResetRun RunDmkinit() {
    // Error output goes to errors.txt in the game directory; the file is removed after reading so
    // it plays no part in the next run.
    std::string command = std::string(FELLGARD_BUILD_DIR) + "/tools/dmkinit/dmkinit 2>errors.txt";
    int status = std::system(command.c_str());
    ResetRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadBytes("errors.txt")};
    std::filesystem::remove("errors.txt");
    return run;
}

// The roster a reset writes, from the layout: five computer players who have never played.
std::string ResetRoster() {
    struct Computer {
        const char* player;
        const char* name;
        uint32_t experience;
    };
    const Computer computers[] = {{"Computer1", "Retry", 10},
                                  {"Computer2", "Quint", 11},
                                  {"Computer3", "Wental", 12},
                                  {"Computer4", "Entry", 13},
                                  {"Computer5", "Cord", 14}};
    std::string bytes;
    // Records are numbered 0 to 4 in the order of the table.
    uint32_t record = 0;
    for (const Computer& c : computers) {
        GoldenRecord g = GoldenNewWarrior(record++, c.player, c.name, "Lantern Hill");
        g.Int32(227, c.experience).Int16(257 + 2 * 3, 0);  // no battle moves
        bytes += g.bytes;
    }
    return bytes;
}

TEST(Dmkinit, ResetsTheTownTwiceToTheSameFiles) {
    TempGameDir dir;
    // A roster of 12360 bytes, longer than the 1545 expected, so a reset that did not cut the file
    // short would fail the size check.
    WriteBytes("PEOPLE.DAT", std::string(309 * 40, 'p'));
    for (const char* name : kEmptied) WriteBytes(name, "left from before\n");
    // Files outside kEmptied, the monster list among them, must come through the reset untouched.
    WriteBytes("M7.DAT", "a letter");
    WriteBytes("HS7.DAT", "a house");
    WriteBytes("ENEMY.LST", "monsters");

    // A second run on the town it has just reset must give the same files.
    for (int run = 0; run < 2; ++run) {
        ResetRun result = RunDmkinit();
        EXPECT_EQ(result.code, 0) << result.errors;
        EXPECT_EQ(result.errors, "");
        std::string roster = ReadBytes("PEOPLE.DAT");
        EXPECT_EQ(roster.size(), 1545u);
        EXPECT_EQ(roster, ResetRoster()) << "run " << run;
        for (const char* name : kEmptied) {
            EXPECT_TRUE(std::filesystem::exists(name)) << name;
            EXPECT_EQ(std::filesystem::file_size(name), 0u) << name;
        }
    }
    EXPECT_EQ(ReadBytes("M7.DAT"), "a letter");
    EXPECT_EQ(ReadBytes("HS7.DAT"), "a house");
    EXPECT_EQ(ReadBytes("ENEMY.LST"), "monsters");
}

TEST(Dmkinit, ATextFileThatCannotBeOpenedIsPassedOver) {
    TempGameDir dir;
    std::filesystem::create_directory("TALK.DAT");  // nothing can open it for writing
    ResetRun result = RunDmkinit();
    EXPECT_EQ(result.code, 0) << result.errors;
    EXPECT_EQ(ReadBytes("PEOPLE.DAT"), ResetRoster());
    // BETS.DAT still being created shows that the file which could not be opened did not stop the
    // reset.
    EXPECT_TRUE(std::filesystem::exists("BETS.DAT"));
}

TEST(Dmkinit, ARosterThatCannotBeCreatedEndsWithCodeThree) {
    TempGameDir dir;
    std::filesystem::create_directory("PEOPLE.DAT");
    ResetRun result = RunDmkinit();
    EXPECT_EQ(result.code, 3);
    // rfind from position 0 can match only at the start, so the error output must begin with the
    // roster's name.
    EXPECT_EQ(result.errors.rfind("PEOPLE.DAT: ", 0), 0u) << result.errors;
}

}  // namespace
