/*
 * Turns the recipes in the setup pages into door sessions and plays a new warrior through each
 * one. RecipeBlocks pulls the fenced blocks tagged for one recipe out of a page. Placed rewrites
 * the page's example paths, node and socket into this test's game directory. PrepareRecipe writes
 * the file blocks, collects the env blocks and returns the command line. PlayRecipe runs that
 * command under /bin/sh, and PlayListenerRecipe hands it to a listener reached over telnet; both
 * walk the same prompts, then check the status tool's node and the warrior's record in PEOPLE.DAT.
 */
#include "tests/harness/board_recipes.h"

#include <fstream>
#include <regex>
#include <sstream>

#include "tests/harness/listener.h"
#include "tests/harness/shell.h"

namespace harness {

const Recipe kBoardRecipes[5] = {
    {"socket-door32.md", "socket", Link::Socket, false, false, 2},
    {"stdio-doorsys.md", "doorsys", Link::Stdio, false, false, 2},
    {"stdio-chain.md", "chain", Link::Stdio, false, false, 2},
    {"bbsdev.md", "bbsdev", Link::Stdio, true, false, 2},
    {"no-bbs.md", "login", Link::Stdio, true, true, 21},
};

namespace {

struct Block {
    std::string kind;  // command, file or env
    std::string argument;
    std::string text;
};

// The blocks of recipe `name` on `page`, in the page's order.
std::vector<Block> RecipeBlocks(const BoardSetup& setup, const std::string& page,
                                const std::string& name) {
    std::ifstream in(setup.pages + "/" + page);
    EXPECT_TRUE(in.good()) << "no page " << setup.pages << "/" << page;
    // A marker line such as <!-- recipe socket chain: env --> names one or more recipes, the
    // block's kind and an optional argument; the whole line must match.
    const std::regex marker(R"(<!-- recipe ([\w ]+): (\w+) ?(.*?) -->)");
    std::vector<Block> blocks;
    std::string line;
    std::smatch found;
    while (std::getline(in, line)) {
        if (!std::regex_match(line, found, marker)) continue;
        std::istringstream names(found[1]);
        bool ours = false;
        // One block can serve every recipe listed in its marker, so each space-separated name is
        // compared whole against `name`.
        for (std::string one; names >> one;) ours = ours || one == name;
        if (!ours) continue;
        Block block{found[2], found[3], ""};
        // The fence must open on the line right after the marker; the lines up to the closing
        // fence become the text, each ending in a line feed.
        EXPECT_TRUE(std::getline(in, line) && line.starts_with("```"))
            << page << ": no fenced block after " << found[0];
        while (std::getline(in, line) && !line.starts_with("```")) block.text += line + "\n";
        blocks.push_back(block);
    }
    return blocks;
}

// The page's paths and placeholders for a board in `dir`, node 2.
std::string Placed(const BoardSetup& setup, std::string text, const GameDir& dir) {
    // Longer patterns come before their prefixes: /srv/bbs/node1 must be rewritten before
    // /srv/bbs, or it would end up as a node1 directory under the test's bbs.
    const std::pair<std::string, std::string> places[] = {
        {"/usr/games/dmk2", setup.dmk2},
        {"/var/games/fellgard", dir.path()},
        {"/srv/bbs/node1", dir.file("bbs/node2")},
        {"/srv/bbs", dir.file("bbs")},
        {"NODE1.CFG", "NODE2.CFG"},
        {"%DROPDIR%", dir.file("bbs/node2")},
        {"%NODE%", "2"},
        {"%SOCKET%", "3"},                // the harness hands the socket over as descriptor 3
        {"0.0.0.0:2323", "127.0.0.1:0"},  // the listener on a free port of this machine
    };
    // The search resumes after each inserted text, so a replacement that contains its own pattern
    // is not rewritten again and the loop ends.
    for (const auto& [from, to] : places)
        for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
            text.replace(at, from.size(), to);
    return text;
}

}  // namespace

std::string PrepareRecipe(const BoardSetup& setup, const std::string& page, const std::string& name,
                          const GameDir& dir,
                          std::vector<std::pair<std::string, std::string>>& env) {
    std::string command;
    for (const Block& block : RecipeBlocks(setup, page, name)) {
        // A later command block replaces an earlier one, so the page's last command for the recipe
        // is the one returned.
        if (block.kind == "command") {
            command = Placed(setup, block.text, dir);
        } else if (block.kind == "file") {
            std::string path = Placed(setup, block.argument, dir);
            // File blocks may only write inside the game directory, and the path is handed to the
            // directory relative to its root.
            EXPECT_TRUE(path.starts_with(dir.path() + "/")) << page << ": " << block.argument;
            dir.write(path.substr(dir.path().size() + 1), Placed(setup, block.text, dir));
        } else if (block.kind == "env") {
            // Each env line splits at its first '=', so a value may hold more '=' signs; lines
            // without one are skipped. Pairs are appended after whatever the caller already put in
            // `env`.
            std::istringstream lines(Placed(setup, block.text, dir));
            for (std::string line; std::getline(lines, line);)
                if (size_t eq = line.find('='); eq != std::string::npos)
                    env.emplace_back(line.substr(0, eq), line.substr(eq + 1));
        } else {
            ADD_FAILURE() << page << ": unknown block " << block.kind;
        }
    }
    EXPECT_FALSE(command.empty()) << page << ": no command line for recipe " << name;
    return command;
}

// ASSERT only returns from this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the
// test.
void MoveAlong(Session& door) {
    ASSERT_TRUE(door.wait_for("<move along>")) << door.describe();
    door.type(" ");
}

// The prompts must arrive in this order. `typed` carries its own line end, for example "Annwyn\r"
// from PlayRecipe.
void EnterAsNewWarrior(Session& door, const char* typed) {
    ASSERT_TRUE(door.wait_for("[Q]uit back to BBS.")) << door.describe();
    door.type("E");
    ASSERT_TRUE(door.wait_for("What would you like to be called ->")) << door.describe();
    door.type(typed);
    ASSERT_TRUE(door.wait_for("You want to be known as")) << door.describe();
    door.type("Y");
    for (const char* text : {"Good hunting.", "Fellgard happenings"}) {
        ASSERT_TRUE(door.wait_for(text)) << door.describe();
        door.type(" ");
    }
    ASSERT_TRUE(door.wait_for("Your command")) << door.describe();
}

std::string StatusJson(const BoardSetup& setup, const GameDir& dir) {
    Ran status = Shell(ShellQuoted(setup.dmkstatus) + " --json " + ShellQuoted(dir.path()));
    EXPECT_EQ(status.code, 0) << status.errors;
    return status.out;
}

int NodeOnLine(const BoardSetup& setup, const GameDir& dir, const std::string& warrior) {
    const std::string status = StatusJson(setup, dir);
    // Matches the status tool's JSON entry for `warrior` and captures its node number; 0 means the
    // warrior is not listed.
    const std::regex entry(R"(\{"node": (\d+), "record": \d+, "name": ")" + warrior + "\"");
    std::smatch found;
    return std::regex_search(status, found, entry) ? std::stoi(found[1]) : 0;
}

void PlayRecipe(const BoardSetup& setup, const Recipe& recipe, const GameDir& dir) {
    Options options;
    options.program = "/bin/sh";
    // The command runs under /bin/sh -c, and the page's env pairs go straight into the session's
    // options.
    options.args = {"-c", PrepareRecipe(setup, recipe.page, recipe.name, dir, options.env)};
    options.link = recipe.link;
    options.link_switches = false;
    options.utf8 = recipe.utf8;
    Session door(dir, options);
    // Recipes flagged `logon` show a name prompt before the game's first screen.
    if (recipe.logon) {
        ASSERT_TRUE(door.wait_for("Please enter your name:")) << door.describe();
        door.type("Ann Lee\r");
    }
    ASSERT_NO_FATAL_FAILURE(MoveAlong(door));
    ASSERT_NO_FATAL_FAILURE(EnterAsNewWarrior(door, "Annwyn\r"));
    // The page's character set reached the caller: the screens' boxes in UTF-8 for a
    // terminal that reads it, byte for byte for one that reads code page 437.
    EXPECT_EQ(door.raw().find("\xE2\x95") != std::string::npos, recipe.utf8);
    EXPECT_EQ(NodeOnLine(setup, dir, "Annwyn"), recipe.node) << StatusJson(setup, dir);
    door.hangup();
    EXPECT_EQ(door.wait_exit(), 0) << door.describe();
    EXPECT_NE(dir.read("PEOPLE.DAT").find("Annwyn"), std::string::npos);
}

void PlayListenerRecipe(const BoardSetup& setup, const GameDir& dir) {
    std::vector<std::pair<std::string, std::string>> env;
    ListenerProcess listener(PrepareRecipe(setup, "no-bbs.md", "listener", dir, env));
    ASSERT_NE(listener.port(), 0) << listener.log();
    TelnetCaller caller(listener.port());
    ASSERT_TRUE(caller.wait_for("Please enter your name:"));
    caller.type("Ann Lee\r\n");
    ASSERT_TRUE(caller.wait_for("<move along>"));
    caller.type(" ");
    ASSERT_TRUE(caller.wait_for("[Q]uit back to BBS."));
    caller.type("E");
    ASSERT_TRUE(caller.wait_for("What would you like to be called ->"));
    caller.type("Annwyn\r\n");
    ASSERT_TRUE(caller.wait_for("You want to be known as"));
    caller.type("Y");
    for (const char* text : {"Good hunting.", "Fellgard happenings"}) {
        ASSERT_TRUE(caller.wait_for(text));
        caller.type(" ");
    }
    ASSERT_TRUE(caller.wait_for("Your command"));
    // The listener's first caller is expected on node 1. Hanging up must end that node with exit
    // code 0 before the listener itself is stopped.
    EXPECT_EQ(NodeOnLine(setup, dir, "Annwyn"), 1) << StatusJson(setup, dir);
    caller.hangup();
    EXPECT_TRUE(listener.wait_for_log("Node 1: ended (exit code 0)."));
    EXPECT_EQ(listener.stop(), 0) << listener.log();
    EXPECT_NE(dir.read("PEOPLE.DAT").find("Annwyn"), std::string::npos);
}

}  // namespace harness
