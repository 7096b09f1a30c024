// The setup pages for sysops (docs/boards) played as they stand: each page's command line,
// DOOR.CFG and drop file are read from the page itself, its paths moved into a scratch
// town, and a new caller goes through the welcome menu into the town, handed over as the
// page's board hands him over, while the status command sees him on line. The same plays
// run with the programs of the build and with those of the installed package.
//
// A page marks what is taken with a comment before a fenced block:
//   <!-- recipe NAME: command -->      the command line, run with /bin/sh -c
//   <!-- recipe NAME: file PATH -->    a file the sysop or the board writes at PATH
//   <!-- recipe NAME: env -->          NAME=VALUE lines the board sets for the door
// A block that serves several recipes names them all: <!-- recipe one two: file PATH -->.
#pragma once
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/harness/gamedir.h"
#include "tests/harness/session.h"

namespace harness {

// Where the pages and the programs they name are: the source tree's and the build's, or
// the installed ones.
struct BoardSetup {
    std::string pages;      // the folder of the pages
    std::string dmk2;       // the door, for the pages' /usr/games/dmk2
    std::string dmkstatus;  // the status command that looks at the town from outside
};

struct Recipe {
    const char* page;
    const char* name;
    Link link;   // how the board hands the caller over
    bool utf8;   // the caller's terminal reads UTF-8
    bool logon;  // no drop file: the caller gives his name first
    int node;    // the node he plays on
};

inline void PrintTo(const Recipe& recipe, std::ostream* out) {
    *out << recipe.page << " " << recipe.name;
}

// Every page's recipe for a board that starts the door per caller.
extern const Recipe kBoardRecipes[5];

// Writes the recipe's files into the town `dir` and returns its command line; the
// board's environment goes to `env`. A page shows node 1; the plays use node 2, which is
// no program's default, so a node that does not come from where the page says shows.
std::string PrepareRecipe(const BoardSetup& setup, const std::string& page, const std::string& name,
                          const GameDir& dir,
                          std::vector<std::pair<std::string, std::string>>& env);

// Past the title to the welcome menu.
void MoveAlong(Session& door);
// From the welcome menu into the town as a new warrior named by `typed`, through the
// naming and the news, up to the town's prompt.
void EnterAsNewWarrior(Session& door, const char* typed);

// The town as `dmkstatus --json` shows it.
std::string StatusJson(const BoardSetup& setup, const GameDir& dir);
// The node at which the status shows `warrior` on line; 0 when it shows him nowhere.
int NodeOnLine(const BoardSetup& setup, const GameDir& dir, const std::string& warrior);

// A new caller, handed over as the recipe says, enters the town `dir` as the warrior
// Annwyn; the status shows him at the recipe's node; he hangs up and is kept.
void PlayRecipe(const BoardSetup& setup, const Recipe& recipe, const GameDir& dir);
// The listener of the no-BBS page, started as the page says on a free port, takes a
// telnet caller through his logon and the welcome menu into the town, the status shows
// him at node 1, and the listener stops cleanly when told.
void PlayListenerRecipe(const BoardSetup& setup, const GameDir& dir);

}  // namespace harness
