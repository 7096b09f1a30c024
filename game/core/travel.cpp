// The dialogues of travel between boards. The file itself, its checks and its place on
// disk are the transfer record's (game/store/transfer.h); what this board keeps of its
// own when a warrior arrives is decided here.
#include "game/core/travel.h"

#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "door/caller.h"
#include "door/terminal.h"
#include "game/core/menu.h"
#include "game/core/newuser.h"
#include "game/core/play.h"
#include "game/multinode/presence.h"
#include "game/store/globals.h"
#include "game/store/houses.h"
#include "game/store/innrooms.h"
#include "game/store/log.h"
#include "game/store/places.h"
#include "game/store/roster.h"
#include "game/store/share.h"
#include "game/store/transfer.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "runner/runner.h"

namespace {

// At the console (the door's local mode) nobody is on a line: the sysop carries the file
// himself. A caller on a socket or the listener is on a line, though his port is 0.
bool LocalMode() {
    return !CallerConnected();
}

// The sysop's script for the caller's port ("EXPORT1.BAT"); a hand-over that names no
// serial port (a socket, the listener) counts as port 0.
std::string ScriptName(const char* kind) {
    return kind + std::to_string(TDSerialPort) + ".BAT";
}

// The script is in the game directory, in any letter case; without it the transfer is off.
bool ScriptThere(const std::string& name) {
    return ShareIsFile(FindFileNoCase("", name));
}

// Where this node's transfer file lies: the game directory at the console, else a folder
// of the node's own, where the script runs.
std::string TransferPlace() {
    return LocalMode() ? "" : TransferFolder(TDNode);
}

void MakeFolder(const std::string& folder) {
    if (!TransferMakeFolder(folder)) ShareFail(folder);
}

std::string FileShown(const std::string& folder) {
    return folder.empty() ? TRANSFER_FILE : folder + "/" + TRANSFER_FILE;
}

// A refused upload leaves a line for the sysop naming what was wrong with it.
void LogRefused(const std::string& folder, const std::string& why) {
    LogEvent("upload refused", FileShown(folder), why);
}

void TooOld() {
    TDPuts("The file you are trying to Import is from an incompatible\n");
    TDPuts("version of Fellgard. You can not upload this player.\n\n");
    TDPrintf("This is...%s\n\n", TDDoorName);
    keywait();
}

void Problem() {
    TDSetColor(15, 0);
    TDPuts("\n\nSorry, there is a problem with the file DMK2.PLY.\n\n");
    TDSetColor(12, 0);
    TDPuts("Either the file has been tampered with or your logon\n");
    TDPuts("information does not match that of the export BBS.\n\n");
    TDPuts("In order to keep the game fair,\n");
    TDPuts("you must use the same log on name on all BBSs.\n\n");
    TDPuts("You will not be allowed to Import this character.\n\n");
    keywait();
}

// Why this board cannot take the name the papers bring, or "" when it can. A name
// identifies a warrior everywhere: another resident's (in any letter case), the
// Overlord's, unless the caller's own warrior here holds the title, and one a newcomer
// could not choose are refused. The caller's own warrior may keep his name, in any case.
std::string NameRefusal(const transfer& papers) {
    const char* overlord = IsOverlord(DMK) ? nullptr : OVR.name;
    switch (JudgeBroughtName(papers.name, RosterLoad(), overlord, DMK.record)) {
        case NAME_FREE:
            return "";
        case NAME_TAKEN:
            if (overlord && strcasecmp(papers.name, overlord) == 0) return "name: the Overlord's";
            if (strcasecmp(papers.name, DELETED_NAME) != 0) return "name: another resident's";
            return "name: not one a newcomer could choose";  // the purge's mark
        default:
            return "name: not one a newcomer could choose";
    }
}

bool SameDay(const transfer& papers, const play& warrior) {
    return papers.month == warrior.month && papers.day == warrior.day &&
           papers.year == warrior.year;
}

// The warrior arriving takes the place of the caller's warrior here. What he carries is
// his; what belongs to this board stays as this board has it: the caller's user name
// here (by which he is found on his next call), the rent of his house here and the count
// of its moves (the house file is this board's), and his stake on this board's arena
// challenge. A warrior who slept at home arrives in town when he has no house here, and
// one who slept at this board's inn and arrives elsewhere gives up his room.
void Arrive(const transfer& papers) {
    const play here = DMK;
    TransferInto(DMK, papers);
    // Papers written today come from a day he has already begun elsewhere: he goes on
    // with that day here, as one played today, instead of being given a new one.
    if (ClockIsDate(ClockLocalTime(), papers.month, papers.day, papers.year)) {
        DMK.month = papers.month;
        DMK.day = papers.day;
        DMK.year = papers.year;
    }
    std::memcpy(DMK.player, here.player, sizeof DMK.player);
    DMK.flags[FLAG_RENT] = here.flags[FLAG_RENT];
    DMK.flags[FLAG_HOUSE_MOVES] = here.flags[FLAG_HOUSE_MOVES];
    DMK.bet = here.bet;
    if (PlaceOf(DMK) == Place::HOME && !HouseExists(DMK.record))
        CopyText(DMK.where, sizeof DMK.where, PlaceText(Place::TOWN));
    if (PlaceOf(here) == Place::INN && PlaceOf(DMK) != Place::INN) InnFreeRooms({DMK.record});
    multi();  // other nodes see him on line under the name he brought
}

}  // namespace

int export_player() {
    std::string script = ScriptName("EXPORT");
    if (!ScriptThere(script)) return 0;
    TDSetColor(10, 0);
    TDPuts("\nI see you are still alive! Do you wish to download your player? [Y/N]");
    if (MenuKey() != 'Y') {
        TDPuts("\n");
        return 0;
    }
    std::string folder = TransferPlace();
    if (!folder.empty()) MakeFolder(folder);
    TransferWrite(folder, TransferFrom(DMK));
    TDSetColor(14, 0);
    if (LocalMode()) {
        TDPuts("\n\nThe file DMK2.PLY has been created.\n");
        keywait();
        return 1;
    }
    TDPuts("\nSending DMK2.PLY, please start your Z-modem Download now...\n");
    RunBatch(script.c_str(), folder.c_str(), LineAs::STREAM);  // a file transfer
    TransferRemove(folder);  // whatever the script did: the papers never stay behind
    TDPuts("\n\n");
    return 1;
}

int import_player() {
    std::string folder = TransferPlace();
    if (LocalMode()) {
        TDSetColor(15, 0);
        TDPuts("\n\nIs your DMK2.PLY file in the Fellgard directory?");
        if (MenuKey() != 'Y') {
            TDSetColor(14, 0);
            TDPuts("\nPlease move your DMK2.PLY file to the DMK2 directory and try again.\n");
            keywait();
            return 0;
        }
    } else {
        std::string script = ScriptName("IMPORT");
        TransferRemove(folder);  // only what the caller sends now is read
        if (!ScriptThere(script)) {
            TDClrScr();
            TDSetColor(14, 0);
            TDPuts("Sorry the Sysop has disabled this feature.\n\n");
            keywait();
            return 0;
        }
        TDSetColor(15, 0);
        TDPuts("\n\nDo you have the file DMK2.PLY?");
        if (MenuKey() != 'Y') return 0;
        TDSetColor(14, 0);
        TDPuts("\nPlease start your Z-modem upload of DMK2.PLY now...\n");
        MakeFolder(folder);
        RunBatch(script.c_str(), folder.c_str(), LineAs::STREAM);  // a file transfer
    }

    std::string bytes;
    if (!TransferTake(folder, bytes)) {
        TDPuts("\n\nERROR reading your upload, please try again.\n");
        keywait();
        TransferRemove(folder);
        return 0;
    }
    transfer papers{};
    std::string field;
    TransferVerdict verdict = TransferRead(bytes, papers, field);
    if (verdict == TransferVerdict::TOO_OLD) {
        LogRefused(folder, "field " + field + ": an older version");
        TooOld();
        return 0;
    }
    std::string refusal;
    if (verdict == TransferVerdict::REFUSED)
        refusal = "field " + field;
    else if (!TransferForPlayer(papers, DMK.player))
        refusal = "field player: another caller's";
    else if (std::string name = NameRefusal(papers); !name.empty())
        refusal = "field " + name;
    if (!refusal.empty()) {
        LogRefused(folder, refusal);
        Problem();
        return 0;
    }
    if (SameDay(papers, DMK)) {
        TDSetColor(12, 0);
        TDPuts("\n\nYou can only Play/Import yourself once per day!\n\n");
        keywait();
        return 0;
    }
    Arrive(papers);
    return 1;
}
