// dmk2: the door game. Run by the board with a door configuration file, or as a telnet
// listener that starts one node of itself per caller:
//   dmk2 CONFIG [LOCAL | IRQ] [switches of the door layer]
//   dmk2 --listen [ADDRESS:]PORT CONFIG [--nodes=N]
//   dmk2 --help    (kUsage below)
//
// A call from start to end: the door starts, the terminal is checked, the caller's
// warrior is found or created, the day is checked, the warrior wakes where he slept, and
// the town loop runs until the play is over. The exit handler saves the warrior on every
// way out. This is the program's top: nothing includes it, and the places below it know
// nothing of it.
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "door/line.h"
#include "door/startoptions.h"
#include "door/startup.h"
#include "door/terminal.h"
#include "game/core/menu.h"
#include "game/core/newuser.h"
#include "game/core/play.h"
#include "game/core/sharedoor.h"
#include "game/core/status.h"
#include "game/core/travel.h"
#include "game/housing/housing.h"
#include "game/mail/mail.h"
#include "game/store/globals.h"
#include "game/store/houses.h"
#include "game/store/innrooms.h"
#include "game/store/lists.h"
#include "game/store/log.h"
#include "game/store/nodefiles.h"
#include "game/store/places.h"
#include "game/store/random.h"
#include "game/store/roster.h"
#include "game/store/share.h"
#include "game/town/inn.h"
#include "game/town/town.h"
#include "game/upkeep/maint.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace {

// The exit handler does its work only once the roster is known to exist, and only once.
bool out_armed = false;
bool out_ran = false;
// The caller has left the welcome menu with his warrior. Until then the warrior in memory
// is the roster's own (an upload that failed changed nothing), and writing him back would
// only date him today, costing him the day's allowances on his next call.
bool left_welcome = false;

void LocalOnly(const char* text) {
    for (const char* p = text; *p; ++p) TDLocalPutch(static_cast<unsigned char>(*p));
}

std::string WarriorName() {
    return ShownField(DMK.name, sizeof DMK.name);
}

// ---- Start-up ----

void RosterMissing() {
    TDLocalClrScr();
    const char* message = "\n\nThe Sysop needs to run DMKINIT.EXE to initialize Fellgard";
    LocalOnly(message);
    fprintf(stderr, "%s\n", message + 2);
    EndGame(5, ROSTER_FILE, LogReason(ENOENT));
}

// RIPscrip when the terminal answers (unless the sysop turned it off with "NORIP.FLG"),
// and ANSI, which the game cannot do without.
void CheckTerminal() {
    if (TDDetectRIPScrip()) {
        TDAnsiColor = 1;
        RIP = ShareExists(FindFileNoCase("", "NORIP.FLG")) ? 0 : 1;
    }
    if (TDDetectANSI()) TDAnsiColor = 1;
    if (TDAnsiColor) return;
    TDPuts("Sorry this game requires ANSI.\n");
    TDPuts("Hit any key to return to BBS.\n");
    TDGetch();
    EndGame(2, "", "the caller's terminal has no ANSI");
}

void ShowDisplayFile(const char* name) {
    TDDisplayBreakableFile(FindFileNoCase("", name).c_str());
}

// ---- The day ----

bool PlayedToday(const play& record, const struct tm& today) {
    return ClockIsDate(today, record.month, record.day, record.year);
}

void AnnounceMail() {
    if (!ShareExists(MailboxName(DMK.record))) return;
    TDSetColor(2, 0);
    TDPuts("You have mail at the Post office.\n\n");
    MI('R', "Read now.");
    MI('W', "Wait til later.");
    MC();
    if (MenuKey() == 'R') MailRead();
}

// The at-home mark lasts the night: the warrior's next call clears it wherever he wakes,
// so neither one whose node died while he was at home nor one beaten in his bed by a
// visitor (who wakes in the town) is taken for a sleeper at home afterwards.
void LeaveHome() {
    HouseAmend(DMK.record, [](HOUSE& house) {
        if (house.flags[HOUSE_AT_HOME] == 0) return false;
        house.flags[HOUSE_AT_HOME] = 0;
        return true;
    });
}

void WakeAtInn() {
    TDSetColor(11, 0);
    TDPrintf("\n\n%s, you wake up in your room at GreyBar Inn,\n", WarriorName().c_str());
    TDPuts("gather your things and prepare for a new day.\n");
    InnFreeRooms({DMK.record});
    keywait();
    inn();
}

void WakeUp() {
    LeaveHome();
    if (PlaceOf(DMK) == Place::HOME) {
        // He wakes in his house, and heads for town from there; a warrior who lost his
        // house is told so by the house itself. Another night at home ends the call.
        house();
        if (DONE) return;
    }
    // A warrior who woke in his room has been told so, and heads for town from the inn.
    if (PlaceOf(DMK) == Place::INN) return WakeAtInn();
    if (PlaceOf(DMK) != Place::TOWN) {
        TDSetColor(11, 0);
        TDPrintf("\n%s, you wake up the %s,\n", WarriorName().c_str(),
                 ShownField(DMK.where, sizeof DMK.where).c_str());
        TDPuts("gather your things and head for town.\n");
        keywait();
    }
}

// A start-up that the door ends with its own message leaves a line in the log as well.
void StartupErrorLog(const char* text) {
    LogEvent("exit 1", "", text);
}

// ---- The call ----

// The daily allowances of a first play on a new day.
void DailyReset(play& record) {
    record.alive = ALIVE_YES;
    record.hitpoints = record.maxhitpoints;
    record.fights = 15;
    record.pfight = 3;
    record.flags[FLAG_GYPSY] = 0;
    record.flags[FLAG_RESERVED4] = 0;
    if (record.flags[FLAG_DAYS] < INT16_MAX) record.flags[FLAG_DAYS]++;
    record.flags[FLAG_CASINO] = 0;
}

// The screen of a second play on the same day; a dead warrior's play ends here.
void playday() {
    TDClrScr();
    MT("Played today");
    TDSetColor(2, 0);
    TDPrintf("\n\n%s, you have already been here today. Glad to see that you\n",
             WarriorName().c_str());
    TDPuts("have come to your senses and came back to try and claim your\n");
    TDPuts("true destiny");
    if (DMK.alive) {
        TDPuts("...\n\n");
        keywait();
        return;
    }
    YouAreDead();
}

// The welcome menu; nonzero once the caller's warrior is loaded.
int welcome() {
    keywait();
    for (;;) {
        TDClrScr();
        TDSetColor(15, 0);
        TDPrintf("%s.\n", TDDoorName);
        MI('E', "Enter Town.");
        MI('U', "Upload Character.");
        MI('L', "List Residents.");
        MI('H', "Historian.");
        MI('Q', "Quit back to BBS.");
        TDSetColor(15, 0);
        TDPrintf("\nYour command %s?", TDUserFirstName);
        int key = MenuKey();
        if (key == 'L') {
            TDClrScr();
            RA("RANK.ANS");
            TDDisplayBreakableFile("RANK.ANS");
            keywait();
        } else if (key == 'H') {
            TDSetColor(3, 0);
            TDClrScr();
            ShowDisplayFile("PLAYER.DSP");
            keywait();
        } else if (key == 'Q') {
            EndGame(2, "", "the caller quit at the welcome menu");
        } else if (key == 'U') {
            // A warrior from another board takes the place of the caller's own, who is
            // found or made first.
            TDSetColor(11, 0);
            if (pfile() && import_player()) return 1;
        } else if (pfile()) {
            PlayerLoaded = true;
            return 1;
        }
    }
}

// The ranking can be rebuilt from the roster at any time, the warrior's last changes and
// his leaving the town cannot: a ranking that fails is reported only once he is saved and
// his node files are gone.
void out() {
    if (!out_armed || out_ran) return;
    out_ran = true;
    LogDoing("leaving");
    TDSetColor(15, 0);
    TDPrintf("\nReturning to %s BBS...", TDBBSName);
    std::string rank_failed = RankFile();
    int rank_error = errno;
    LocalOnly("\nRemoving player files...");
    if (PlayerLoaded && left_welcome) roster::pwrite(DMK);
    if (RIP) TDPuts("\n!|*|#|#|#");
    if (PlayerLoaded) RemoveNodeFiles(DMK.record);
    TDFlush();
    if (rank_failed.empty()) return;
    LogDoing("ranking");
    errno = rank_error;
    ShareFail(rank_failed);
}

// The exit handler: the ranking, the current record and the node files. A ranking that
// cannot be written still lets the record be saved and the node files go; the game then
// ends with exit code 3.
void ExitHandler() {
    out();
}

// Runs the whole call (the door start-up included) and returns the exit code of a normal
// end of play.
int GameMain(int argc, char** argv) {
    LogDoing("door start-up");
    TDStartupErrorHook = StartupErrorLog;
    TDInitialize(argc, argv);
    LogSetNode(TDNode);
    LogDoing("start-up");
    ShareUseDoor();
    snprintf(TDDoorName, sizeof TDDoorName, "%s", "Fellgard v2.09");
    TDAtExit(ExitHandler);
    if (!ShareExists(ROSTER_FILE)) RosterMissing();
    out_armed = true;
    CheckTerminal();
    TDClrScr();
    ShowDisplayFile("WELCOME.DSP");
    DONE = 0;
    EXPERT = 0;
    dice::Randomize();
    EnemyRead(ENEMY_OVERLORD, OVR);
    LevelList(level);
    LogDoing("welcome menu");
    welcome();
    left_welcome = true;
    LogDoing("entering the town");

    struct tm today = ClockLocalTime();
    if (!DMK.alive) SetWhere(Place::TOWN);
    if (PlayedToday(DMK, today))
        playday();
    else
        DailyReset(DMK);
    news();
    maint();
    AnnounceMail();
    WakeUp();
    town();
    return 0;
}

// ---- The command line and the listener ----

constexpr int kDefaultNodes = 8;

constexpr const char* kUsage =
    "usage: dmk2 CONFIG [LOCAL | IRQ] [switches]\n"
    "       dmk2 --listen [ADDRESS:]PORT CONFIG [--nodes=N]\n"
    "       dmk2 --help\n"
    "CONFIG is the door configuration file; LOCAL plays at this terminal.\n"
    "The caller's line:\n"
    "  (none)                     standard input and output\n"
    "  --socket=FD                an inherited socket\n"
    "  --telnet                   the socket is the caller's raw telnet connection\n"
    "  --tty [--device=PATH]      a serial device (default /dev/ttyS<port-1>)\n"
    "  --console                  the sysop console here too, for a remote caller\n"
    "  --charset=cp437|utf8|auto  the caller's character set (default cp437)\n"
    "  --node=N                   this node's number\n"
    "  --logon                    the caller gives his name on the line\n"
    "Exit codes: 0 a normal end, 1 a start-up error or a full town, 2 quit at the\n"
    "welcome menu or no ANSI terminal, 3 a data file could not be used, 5 no roster.\n";

void Usage() {
    fputs(kUsage, stderr);
}

bool AskedForHelp(int argc, char** argv) {
    for (int i = 1; i < argc; i++)
        if (strcmp(argv[i], "--help") == 0) return true;
    return false;
}

// Switches the door does not know (or values it cannot use) get the usage; the door's
// start-up then names the switch and ends with its error code.
void CheckSwitches(int argc, char** argv) {
    StartOptions options;
    StartupMessage error;
    if (!ParseStartOptions(argc, argv, options, error)) Usage();
}

// The listener starts this same program for every caller, so it needs its own path even
// when it was found through PATH or the game directory is changed later.
std::string OwnPath(const char* argv0) {
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length > 0) return std::string(path, static_cast<size_t>(length));
    if (realpath(argv0, path)) return path;
    return argv0;
}

int Listen(int argc, char** argv) {
    if (argc < 4 || argc > 5) {
        Usage();
        return 1;
    }
    int nodes = kDefaultNodes;
    if (argc == 5) {
        char* end = nullptr;
        if (strncmp(argv[4], "--nodes=", 8) != 0) {
            Usage();
            return 1;
        }
        long value = strtol(argv[4] + 8, &end, 10);
        if (end == argv[4] + 8 || *end != '\0' || value < 1 || value > 255) {
            fprintf(stderr, "dmk2: --nodes wants a number from 1 to 255\n");
            return 1;
        }
        nodes = static_cast<int>(value);
    }
    return ListenerRun(OwnPath(argv[0]).c_str(), argv[2], argv[3], nodes);
}

}  // namespace

int main(int argc, char** argv) {
    if (AskedForHelp(argc, argv)) {
        fputs(kUsage, stdout);
        return 0;
    }
    // The door and its listener play in the current directory, the town.
    ShareNewFilesWithTownGroup("");
    if (argc >= 2 && strcmp(argv[1], "--listen") == 0) return Listen(argc, argv);
    CheckSwitches(argc, argv);
    return GameMain(argc, argv);
}
