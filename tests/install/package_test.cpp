// The Debian package as built by `./setup.sh package`: unpacked into a scratch root
// (`dpkg-deb -x`, as installing it for real needs root and changes the machine), its
// layout and declared dependencies, its maintainer scripts run against a scratch town
// (the commands that need root stood in for by ones that write down what they were
// asked), and a caller played with the installed door into the town the package made.
// The package is named by FELLGARD_DEB; without it the tests are skipped, as building
// the package is a second whole build.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>

#include "tests/game/steps.h"
#include "tests/harness/board_recipes.h"
#include "tests/harness/gamedir.h"
#include "tests/harness/session.h"
#include "tests/harness/shell.h"
#include "tests/install/units.h"

namespace {

namespace fs = std::filesystem;
using harness::GameDir;

using harness::Ran;
using harness::ReadFile;
using harness::Shell;
using harness::ShellQuoted;

const char kTown[] = "/var/games/fellgard";
const char kGames[] = "/usr/games";

// The commands of the maintainer scripts that need root or a running systemd: each
// writes down how it was called, one line in LOG; chmod does its work too, runuser runs
// its command as the test's user, dpkg-statoverride knows of no override, and
// deb-systemd-helper says no unit was installed before.
const char kStandIn[] = R"(#!/bin/sh
echo "${0##*/} $*" >>"$(dirname "$0")/LOG"
case ${0##*/} in
    chmod) exec /bin/chmod "$@" ;;
    runuser) while [ "$1" != -- ]; do shift; done; shift; exec "$@" ;;
    dpkg-statoverride) exit 1 ;;
    deb-systemd-helper) case "$*" in *debian-installed*) exit 1 ;; esac ;;
esac
exit 0
)";

class Package : public testing::Test {
   protected:
    static void SetUpTestSuite() {
        const char* deb = getenv("FELLGARD_DEB");
        if (deb == nullptr || *deb == '\0') return;
        deb_ = deb;
        root_ = std::make_unique<GameDir>();
        fs::remove(root_->file("MAINT.DAT"));
        control_ = std::make_unique<GameDir>();
        Ran unpacked =
            Shell("dpkg-deb -x " + ShellQuoted(deb_) + " " + ShellQuoted(root_->path()) +
                  " && dpkg-deb -e " + ShellQuoted(deb_) + " " + ShellQuoted(control_->path()));
        ASSERT_EQ(unpacked.code, 0) << unpacked.errors;
    }
    static void TearDownTestSuite() {
        root_.reset();
        control_.reset();
    }
    void SetUp() override {
        if (deb_.empty())
            GTEST_SKIP() << "FELLGARD_DEB names no package (./setup.sh package builds one)";
        ASSERT_TRUE(root_ && fs::exists(At(kGames))) << "the package did not unpack";
    }

    static fs::path At(const std::string& installed) { return root_->path() + installed; }
    static std::string Field(const std::string& name) {
        Ran field = Shell("dpkg-deb -f " + ShellQuoted(deb_) + " " + name);
        EXPECT_EQ(field.code, 0) << field.errors;
        return field.out;
    }

    // Runs the maintainer script `script` with `arguments`, the installed programs taken
    // from the scratch root and the system's town being `town`; the stand-ins' log is
    // returned.
    static Ran Maintainer(const std::string& script, const std::string& arguments,
                          const std::string& town) {
        GameDir stand_ins;
        for (const char* name : {"adduser", "chown", "chmod", "dpkg-statoverride", "runuser",
                                 "deb-systemd-helper", "deb-systemd-invoke", "systemctl"}) {
            stand_ins.write(name, kStandIn);
            fs::permissions(stand_ins.file(name), fs::perms::owner_all);
        }
        std::string text = ReadFile(control_->path() + "/" + script);
        EXPECT_FALSE(text.empty()) << script;
        text = std::regex_replace(
            text, std::regex(std::string("([= \"'])") + kTown + "(?=[\"' \n])"), "$1" + town);
        text = std::regex_replace(text, std::regex(std::string("([= \"'])") + kGames + "/"),
                                  "$1" + At(kGames).string() + "/");
        stand_ins.write(script, text);
        Ran ran = Shell("PATH=" + ShellQuoted(stand_ins.path()) + ":\"$PATH\" sh " +
                        ShellQuoted(stand_ins.file(script)) + " " + arguments);
        EXPECT_EQ(ran.code, 0) << script << " " << arguments << ":\n" << ran.out << ran.errors;
        return {ran.code, stand_ins.exists("LOG") ? stand_ins.read("LOG") : "", ran.errors};
    }

    static std::string deb_;
    static std::unique_ptr<GameDir> root_;
    static std::unique_ptr<GameDir> control_;
};

std::string Package::deb_;
std::unique_ptr<GameDir> Package::root_;
std::unique_ptr<GameDir> Package::control_;

// Where Debian keeps a game's files, the settings a conffile, and what the programs
// link against declared for the package manager.
TEST_F(Package, CarriesTheGameWhereDebianKeepsGamesWithItsDependencies) {
    for (const char* program : {"dmk2", "dmkinit", "dmkupkeep", "dmkstatus", "bestiary", "arsenal",
                                "grimoire", "lodgings", "fellgard-newtown"}) {
        SCOPED_TRACE(program);
        EXPECT_EQ(access(At(std::string(kGames) + "/" + program).c_str(), X_OK), 0);
        EXPECT_TRUE(fs::exists(At(std::string("/usr/share/man/man6/") + program + ".6.gz")));
    }
    EXPECT_TRUE(fs::exists(At("/usr/share/games/fellgard/world/ENEMY.LST")));
    EXPECT_TRUE(fs::exists(At("/usr/share/doc/fellgard/copyright")));
    // The units where this release's systemd looks for a package's.
    for (const char* unit :
         {"fellgard-listener.service", "fellgard-upkeep.service", "fellgard-upkeep.timer"}) {
        SCOPED_TRACE(unit);
        EXPECT_TRUE(fs::exists(At(std::string("/lib/systemd/system/") + unit)) ||
                    fs::exists(At(std::string("/usr/lib/systemd/system/") + unit)));
    }
    // The town's directory is carried empty; the package's scripts make the town.
    EXPECT_TRUE(fs::is_directory(At(kTown)));
    EXPECT_TRUE(fs::is_empty(At(kTown)));
    EXPECT_NE(ReadFile(At("/etc/default/fellgard")).find("#FELLGARD_LISTEN="), std::string::npos);
    EXPECT_EQ(ReadFile(control_->path() + "/conffiles"), "/etc/default/fellgard\n");

    EXPECT_EQ(Field("Section"), "games\n");
    const std::string depends = Field("Depends");
    for (const char* needed : {"adduser", "libncursesw6", "libtelnet2", "libc6"}) {
        SCOPED_TRACE(needed);
        EXPECT_NE(depends.find(needed), std::string::npos) << depends;
    }
    EXPECT_EQ(Field("Recommends"), "lrzsz\n");
}

// The install: the game's user and group, the town's directory theirs and set-group-ID,
// the town made there by the installed command as that user, the upkeep's timer enabled
// and the listener not. An upgrade leaves the town as it is; a caller plays into it.
TEST_F(Package, InstallMakesTheTownACallerPlaysInto) {
    GameDir town;
    Ran installed = Maintainer("postinst", "configure", town.path());
    const std::string& log = installed.out;
    EXPECT_NE(log.find("adduser --system --group --quiet --home " + town.path() +
                       " --no-create-home --gecos Fellgard door game fellgard\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("chown fellgard:fellgard " + town.path() + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find("chmod 2775 " + town.path() + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find("runuser -u fellgard -- " + At(kGames).string() + "/fellgard-newtown " +
                       town.path() + "\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("deb-systemd-helper enable fellgard-upkeep.timer\n"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("enable fellgard-listener.service"), std::string::npos) << log;

    struct stat st {};
    ASSERT_EQ(stat(town.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 02775u);
    EXPECT_EQ(town.read("PEOPLE.DAT").size(), 5 * sizeof(play));
    EXPECT_EQ(town.read("DOOR.CFG"), "GAP\n" + town.path() + "\nFellgard\nSysop\n0\n");
    ASSERT_EQ(stat(town.file("PEOPLE.DAT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0060, 0060u);  // every node's user in the group writes it

    // An upgrade's configure finds the town and keeps it.
    town.write("PEOPLE.DAT", town.read("PEOPLE.DAT") + "kept");
    Maintainer("postinst", "configure 0.0.9", town.path());
    EXPECT_NE(town.read("PEOPLE.DAT").find("kept"), std::string::npos);
    town.write("PEOPLE.DAT", town.read("PEOPLE.DAT").substr(0, 5 * sizeof(play)));

    // The day's upkeep, as the timer's service runs it, before the caller comes.
    Ran upkeep =
        Shell(ShellQuoted(At(kGames).string() + "/dmkupkeep") + " " + ShellQuoted(town.path()));
    EXPECT_EQ(upkeep.code, 0) << upkeep.errors;

    town.write_door_sys();
    harness::Options options;
    options.program = At(kGames).string() + "/dmk2";
    options.args = {"DOOR.CFG"};
    harness::Session door(town, options);
    STEP(door, "<move along>", " ");
    STEP(door, "[Q]uit back to BBS.", "E");
    STEP(door, "What would you like to be called ->", "Packaga\r");
    STEP(door, "You want to be known as", "Y");
    STEP(door, "Good hunting.", " ");
    STEP(door, "Fellgard happenings", " ");
    STEP(door, "Your command", "Q");
    STEP(door, "what is your decision? (Y/N)", "Y");
    STEP(door, "Do you wish to download your player? [Y/N]", "N");
    STEP(door, "you alone control your destiny!", " ");
    EXPECT_EQ(door.wait_exit(), 0) << door.describe();
    EXPECT_NE(town.read("PEOPLE.DAT").find("Packaga"), std::string::npos);
}

// A removed package leaves the town, with its warriors, for a later install; a purge
// deletes it.
TEST_F(Package, OnlyAPurgeDeletesTheTown) {
    GameDir parent;
    const std::string town = parent.file("fellgard");
    parent.write("fellgard/PEOPLE.DAT", "the warriors");
    Maintainer("postrm", "remove", town);
    EXPECT_EQ(parent.read("fellgard/PEOPLE.DAT"), "the warriors");
    Maintainer("postrm", "purge", town);
    EXPECT_FALSE(fs::exists(town));
    EXPECT_TRUE(fs::exists(parent.file("MAINT.DAT")));
}

// The package's units, each checked by systemd-analyze in the scratch root.
TEST_F(Package, SystemdUnitsVerify) {
    if (Shell("command -v systemd-analyze").code != 0)
        GTEST_SKIP() << "systemd-analyze is not installed";
    const std::string units =
        fs::exists(At("/lib/systemd/system")) ? "/lib/systemd/system" : "/usr/lib/systemd/system";
    GameDir checked;
    Ran verify = VerifyUnits(root_->path(), units, {kGames, kTown}, "/usr/share/man", checked);
    EXPECT_EQ(verify.code, 0);
    EXPECT_EQ(verify.out + verify.errors, "");
}

// The installed setup pages with the installed programs: a town made with the installed
// command (its upkeep run as the timer runs it), and a caller handed over as each board's
// page says, whom the installed status command shows on line.
class PackagedTown : public Package {
   protected:
    void SetUp() override {
        Package::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The longer pages lie compressed, as Debian keeps documents; a sysop reads them so.
        Ran pages = Shell("cp -r " + ShellQuoted(At("/usr/share/doc/fellgard/boards").string()) +
                          "/. " + ShellQuoted(pages_.path()) + " && find " +
                          ShellQuoted(pages_.path()) + " -name '*.gz' -exec gzip -d {} +");
        ASSERT_EQ(pages.code, 0) << pages.errors;
        const std::string games = At(kGames).string();
        Ran made =
            Shell(ShellQuoted(games + "/fellgard-newtown") + " " + ShellQuoted(town_.path()) +
                  " && " + ShellQuoted(games + "/dmkupkeep") + " " + ShellQuoted(town_.path()));
        ASSERT_EQ(made.code, 0) << made.errors;
        setup_ = {pages_.path(), games + "/dmk2", games + "/dmkstatus"};
    }

    GameDir pages_, town_;
    harness::BoardSetup setup_;
};

class PackagedBoardPage : public PackagedTown,
                          public testing::WithParamInterface<harness::Recipe> {};

TEST_P(PackagedBoardPage, PlaysACallerIntoATownTheInstalledCommandMade) {
    harness::PlayRecipe(setup_, GetParam(), town_);
}

INSTANTIATE_TEST_SUITE_P(Recipes, PackagedBoardPage, testing::ValuesIn(harness::kBoardRecipes),
                         [](const testing::TestParamInfo<harness::Recipe>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(PackagedTown, ListenerRecipePlaysACallerIntoATownTheInstalledCommandMade) {
    harness::PlayListenerRecipe(setup_, town_);
}

}  // namespace
