// dmkinit: starts the town afresh. Run by the sysop in the game directory, it empties the
// shared text files of the game and writes a roster that holds only the five computer
// players. It shows nothing unless it fails.
#include <cstdio>
#include <cstdlib>

#include "game/store/records.h"
#include "game/store/roster.h"
#include "game/store/share.h"
#include "platform/files.h"
#include "tools/usage.h"

namespace {

constexpr const char* kUsage =
    "usage: dmkinit\n"
    "  run in the game directory: starts the town afresh, emptying its news, rankings,\n"
    "  arena, tavern and inn files and writing a roster of the five computer players\n";

// The files of news, rankings, the arena, the keep, the tavern, the inn and the upkeep.
constexpr const char* kEmptiedFiles[] = {"RANK.TXT",   "RANK.ANS", "HAPPEN.DAT",  "CHLLNG.DAT",
                                         "WANTED.DAT", "TALK.DAT", "INNWALL.DAT", "INN.DAT",
                                         "MAINT.DAT",  "BETS.DAT"};

struct ComputerPlayer {
    const char* player;
    const char* name;
    uint32_t experience;
};

// Residents whose user names belong to no caller: they never log in, but the town always
// has someone to fight.
constexpr ComputerPlayer kComputerPlayers[] = {{"Computer1", "Retry", 10},
                                               {"Computer2", "Quint", 11},
                                               {"Computer3", "Wental", 12},
                                               {"Computer4", "Entry", 13},
                                               {"Computer5", "Cord", 14}};

constexpr const char* kHomeBoard = "Lantern Hill";

// A node holding a file makes the reset wait quietly, as long as a node would.
void Quiet(const char*) {}

play ComputerRecord(int record, const ComputerPlayer& who) {
    play out;
    NewWarrior(out, record, who.player, who.name, kHomeBoard);
    out.experience = who.experience;
    out.flags[FLAG_MOVES] = 0;  // the computer players never battle on line
    return out;
}

// Opens and cuts each text file; one that cannot be opened is passed over.
void EmptyTextFiles() {
    for (const char* name : kEmptiedFiles) {
        SharedFile file = ShareTryOpen(name, OPEN_CREATE, SHARE_EXCLUSIVE);
    }
}

int WriteRoster() {
    SharedFile roster = ShareTryOpen(ROSTER_FILE, OPEN_CREATE, SHARE_EXCLUSIVE);
    if (!roster) {
        std::perror(ROSTER_FILE);
        return 3;
    }
    int record = 0;
    for (const ComputerPlayer& who : kComputerPlayers) {
        play out = ComputerRecord(record, who);
        if (!ShareWriteAt(roster, static_cast<off_t>(record) * sizeof out, &out, sizeof out)) {
            std::perror(ROSTER_FILE);
            return 3;
        }
        ++record;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // A reset wipes the town: a command line it does not know never runs one.
    usage::AnswerHelp(argc, argv, kUsage);
    if (argc > 1) usage::Refuse(kUsage);
    share_hooks.notice = Quiet;
    ShareNewFilesWithTownGroup("");
    EmptyTextFiles();
    return WriteRoster();
}
