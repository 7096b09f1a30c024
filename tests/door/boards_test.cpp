// The setup pages for sysops (docs/boards) played as they stand with the programs of the
// build (tests/harness/board_recipes.h tells how a page marks its recipes). A page whose
// recipe no longer plays fails here.
#include <gtest/gtest.h>

#include <string>

#include "tests/harness/board_recipes.h"
#include "tests/harness/gamedir.h"
#include "tests/harness/session.h"

namespace {

using harness::GameDir;
using harness::Recipe;
using harness::Session;

const harness::BoardSetup kBuilt = {FELLGARD_SOURCE_DIR "/docs/boards", harness::dmk2_program(),
                                    FELLGARD_BUILD_DIR "/tools/status/dmkstatus"};

class BoardPage : public testing::TestWithParam<Recipe> {};

TEST_P(BoardPage, PlaysACallerIntoTheTown) {
    GameDir dir;
    ASSERT_TRUE(harness::MakeDefaultTown(dir));
    harness::PlayRecipe(kBuilt, GetParam(), dir);
}

INSTANTIATE_TEST_SUITE_P(Recipes, BoardPage, testing::ValuesIn(harness::kBoardRecipes),
                         [](const testing::TestParamInfo<Recipe>& info) {
                             return std::string(info.param.name);
                         });

TEST(BoardPages, ListenerRecipePlaysACallerIntoTheTown) {
    GameDir dir;
    ASSERT_TRUE(harness::MakeDefaultTown(dir));
    harness::PlayListenerRecipe(kBuilt, dir);
}

// The login script of the no-BBS page gives a second caller the next node while the first
// plays, and the first one's node again once he has gone.
TEST(BoardPages, LoginRecipeGivesEachCallerANodeOfHisOwn) {
    GameDir dir;
    ASSERT_TRUE(harness::MakeDefaultTown(dir));
    harness::Options options;
    options.program = "/bin/sh";
    options.args = {"-c", harness::PrepareRecipe(kBuilt, "no-bbs.md", "login", dir, options.env)};
    options.link_switches = false;
    options.utf8 = true;
    auto log_on = [&](Session& door, const char* name) {
        ASSERT_TRUE(door.wait_for("Please enter your name:")) << door.describe();
        door.type(std::string(name) + "\r");
        harness::MoveAlong(door);
    };
    Session first(dir, options);
    ASSERT_NO_FATAL_FAILURE(log_on(first, "Ann Lee"));
    ASSERT_NO_FATAL_FAILURE(harness::EnterAsNewWarrior(first, "Annwyn\r"));
    Session second(dir, options);
    ASSERT_NO_FATAL_FAILURE(log_on(second, "Bo Dee"));
    ASSERT_NO_FATAL_FAILURE(harness::EnterAsNewWarrior(second, "Bodo\r"));
    EXPECT_EQ(harness::NodeOnLine(kBuilt, dir, "Annwyn"), 21);
    EXPECT_EQ(harness::NodeOnLine(kBuilt, dir, "Bodo"), 22);
    first.hangup();
    EXPECT_EQ(first.wait_exit(), 0) << first.describe();
    Session third(dir, options);
    ASSERT_NO_FATAL_FAILURE(log_on(third, "Cy Fox"));
    ASSERT_NO_FATAL_FAILURE(harness::EnterAsNewWarrior(third, "Cyfox\r"));
    EXPECT_EQ(harness::NodeOnLine(kBuilt, dir, "Cyfox"), 21);
}

}  // namespace
