// fighttest: one monster battle on a real line, for scenario tests. It starts the door as
// the game does (the command line of dmk2), takes the warrior of record 0 in PEOPLE.DAT,
// stands him at the place named by FELLGARD_FIGHT_WHERE, picks a monster there with look
// and fights it with battle. Then it writes "FIGHT.OUT": the result on the first line, and
// the warrior and the monster as they came out of the fight in "PLAYER.OUT" and
// "MONSTER.OUT" (their records' bytes). Nothing is written to the roster.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "door/startup.h"
#include "door/terminal.h"
#include "game/combat/battle.h"
#include "game/core/sharedoor.h"
#include "game/store/globals.h"
#include "game/store/random.h"
#include "game/store/roster.h"

namespace {

void WriteBytes(const char* name, const void* data, size_t size) {
    if (FILE* f = fopen(name, "wb")) {
        fwrite(data, 1, size, f);
        fclose(f);
    }
}

}  // namespace

int main(int argc, char** argv) {
    TDInitialize(argc, argv);
    ShareUseDoor();
    dice::Randomize();
    play warrior{};
    if (!RosterRead(0, warrior)) TDExit(4);
    SetPlayer(warrior);
    const char* where = getenv("FELLGARD_FIGHT_WHERE");
    SetWhere(where != nullptr ? PlaceOf(where, std::strlen(where) + 1) : Place::FOREST);
    enemy monster{};
    look(monster);
    int16_t result = battle(monster);
    char line[16];
    int length = snprintf(line, sizeof line, "%d\n", result);
    WriteBytes("FIGHT.OUT", line, static_cast<size_t>(length));
    WriteBytes("PLAYER.OUT", &DMK, sizeof DMK);
    WriteBytes("MONSTER.OUT", &monster, sizeof monster);
    TDExit(0);
}
