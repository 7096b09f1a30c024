// The manual pages of docs/man: each formats without a warning, as Debian's checks format
// it, and names every switch its program's --help lists, so a switch added to a program
// and not to its page fails here.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

#include "tests/harness/shell.h"

namespace {

namespace fs = std::filesystem;

const fs::path kPages = fs::path(FELLGARD_SOURCE_DIR) / "docs" / "man";

using harness::Ran;
using harness::Shell;
using harness::ShellQuoted;

bool Have(const char* program) {
    return Shell(std::string("command -v ") + program).code == 0;
}

std::set<fs::path> Pages() {
    std::set<fs::path> pages;
    for (const fs::directory_entry& entry : fs::directory_iterator(kPages))
        if (entry.path().extension() == ".6") pages.insert(entry.path());
    return pages;
}

TEST(ManualPages, FormatWithoutAWarning) {
    ASSERT_TRUE(Have("groff")) << "groff formats the manual pages (Debian: groff-base)";
    const bool man = Have("man"), lexgrog = Have("lexgrog");
    ASSERT_FALSE(Pages().empty());
    for (const fs::path& page : Pages()) {
        SCOPED_TRACE(page.filename().string());
        Ran groff = Shell("groff -man -ww -z " + ShellQuoted(page));
        EXPECT_EQ(groff.code, 0);
        EXPECT_EQ(groff.out + groff.errors, "");
        // How Debian's package checks format a page, and read its NAME line for whatis.
        if (man) {
            Ran formatted =
                Shell("man --warnings -E UTF-8 -l -Tutf8 -Z " + ShellQuoted(page) + " >/dev/null");
            EXPECT_EQ(formatted.code, 0);
            EXPECT_EQ(formatted.errors, "");
        }
        if (lexgrog) {
            Ran whatis = Shell("lexgrog " + ShellQuoted(page));
            EXPECT_EQ(whatis.code, 0) << whatis.out;
            const std::string name = page.stem().string() + " - ";
            EXPECT_NE(whatis.out.find(name), std::string::npos) << whatis.out;
        }
    }
}

TEST(ManualPages, NameEverySwitchTheProgramsHelpLists) {
    struct Program {
        const char* page;
        const char* path;  // in the build
    };
    const Program programs[] = {
        {"dmk2.6", "game/dmk2"},
        {"dmkinit.6", "tools/dmkinit/dmkinit"},
        {"dmkupkeep.6", "tools/upkeep/dmkupkeep"},
        {"dmkstatus.6", "tools/status/dmkstatus"},
        {"bestiary.6", "tools/bestiary/bestiary"},
        {"arsenal.6", "tools/arsenal/arsenal"},
        {"grimoire.6", "tools/grimoire/grimoire"},
        {"lodgings.6", "tools/lodgings/lodgings"},
        {"fellgard-newtown.6", "tools/newtown/fellgard-newtown"},
    };
    std::set<fs::path> covered;
    const std::regex switch_pattern("--[a-z][a-z0-9-]*");
    for (const Program& program : programs) {
        SCOPED_TRACE(program.page);
        covered.insert(kPages / program.page);
        std::ifstream in(kPages / program.page);
        std::string page(std::istreambuf_iterator<char>(in), {});
        ASSERT_FALSE(page.empty());
        // The page as it reads: roff writes a hyphen of a switch as "\-".
        page = std::regex_replace(page, std::regex(R"(\\-)"), "-");
        Ran help = Shell(std::string(FELLGARD_BUILD_DIR) + "/" + program.path + " --help");
        ASSERT_EQ(help.code, 0) << help.out;
        std::set<std::string> switches = {"--help"};  // which every program answers
        for (std::sregex_iterator it(help.out.begin(), help.out.end(), switch_pattern), end;
             it != end; ++it)
            switches.insert(it->str());
        for (const std::string& name : switches) {
            // The whole switch: "--node" is not named by "--nodes".
            const std::regex named("(^|[^a-z0-9-])" + name + "([^a-z0-9-]|$)");
            EXPECT_TRUE(std::regex_search(page, named)) << name << " is not in the page";
        }
    }
    EXPECT_EQ(covered, Pages()) << "a page without its program here, or the other way round";
}

}  // namespace
