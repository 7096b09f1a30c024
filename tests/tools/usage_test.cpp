// Every program of the sysop's and every benchmark answers --help with its usage on
// standard output and exit code 0, and a switch it does not know with its usage on
// standard error and exit code 2, without doing anything else: no reset, no upkeep, no
// soak, no file written.
#include <filesystem>
#include <string>

#include "tests/game/roster_support.h"
#include "tests/tools/editor_support.h"

namespace {

using editors::ProgramRun;
using editors::RunProgram;

TEST(Usage, EveryProgramAnswersHelpAndRefusesASwitchItDoesNotKnow) {
    struct Program {
        const char* path;
        const char* name;
    };
    const Program programs[] = {
        {"tools/bestiary/bestiary", "bestiary"},
        {"tools/arsenal/arsenal", "arsenal"},
        {"tools/grimoire/grimoire", "grimoire"},
        {"tools/lodgings/lodgings", "lodgings"},
        {"tools/dmkinit/dmkinit", "dmkinit"},
        {"tools/upkeep/dmkupkeep", "dmkupkeep"},
        {"tools/newtown/fellgard-newtown", "fellgard-newtown"},
        {"tools/status/dmkstatus", "dmkstatus"},
        {"tools/worldgen/worldgen", "worldgen"},
        {"tools/balance/balance", "balance"},
        {"bench/soak", "soak"},
        {"bench/load_bench", "load_bench"},
    };
    TempGameDir dir;
    for (const Program& program : programs) {
        SCOPED_TRACE(program.name);
        const std::string usage = std::string("usage: ") + program.name;
        ProgramRun help = RunProgram(program.path, "--help");
        EXPECT_EQ(help.code, 0);
        EXPECT_EQ(help.out.substr(0, usage.size()), usage);
        EXPECT_EQ(help.errors, "");
        ProgramRun wrong = RunProgram(program.path, "--fetch");
        EXPECT_EQ(wrong.code, 2);
        EXPECT_EQ(wrong.out, "");
        EXPECT_EQ(wrong.errors.substr(0, usage.size()), usage);
        EXPECT_TRUE(std::filesystem::is_empty(dir.path)) << "a file was written";
    }
}

// The door game says how it is used too; a switch it does not know is a start-up error,
// which ends with the door's start-up code after the usage.
TEST(Usage, TheDoorAnswersHelpAndGivesItsUsageWithAStartUpError) {
    TempGameDir dir;
    const std::string usage = "usage: dmk2 CONFIG";
    for (const char* arguments : {"--help", "game.cfg --help LOCAL"}) {
        SCOPED_TRACE(arguments);
        ProgramRun help = RunProgram("game/dmk2", arguments);
        EXPECT_EQ(help.code, 0);
        EXPECT_EQ(help.out.substr(0, usage.size()), usage);
        EXPECT_EQ(help.errors, "");
    }
    for (const char* arguments : {"game.cfg --frobnicate", "--node=many game.cfg"}) {
        SCOPED_TRACE(arguments);
        ProgramRun wrong = RunProgram("game/dmk2", arguments);
        EXPECT_EQ(wrong.code, 1);
        EXPECT_EQ(wrong.errors.substr(0, usage.size()), usage);
    }
}

}  // namespace
