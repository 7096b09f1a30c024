// A call from start to end: the door starts, the terminal is checked, the caller's
// warrior is found or created, the day is checked, the warrior wakes where he slept, and
// the town loop runs until the play is over. The exit handler saves the warrior on every
// way out.
#include "game/core/flow.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "door/startup.h"
#include "door/terminal.h"
#include "game/core/menu.h"
#include "game/core/newuser.h"
#include "game/core/sharedoor.h"
#include "game/core/status.h"
#include "game/mail/mail.h"
#include "game/multinode/presence.h"
#include "game/store/globals.h"
#include "game/store/innrooms.h"
#include "game/store/lists.h"
#include "game/store/log.h"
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

// The key-wait's prompt cycles its colours for about a minute; after that it waits on
// the key without the animation, so the door's silence limit and hang-up checks (which
// run while it waits for a key) still end a call nobody attends.
constexpr int kPromptStepMs = 150;
constexpr int kPromptSteps = 400;

void LocalOnly(const char* text) {
    for (const char* p = text; *p; ++p) TDLocalPutch(static_cast<unsigned char>(*p));
}

// A stored place name may fill its field without an ending NUL.
bool WhereIs(const char* place) {
    return strncmp(DMK.where, place, sizeof DMK.where) == 0;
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
    return record.month == today.tm_mon + 1 && record.day == today.tm_mday &&
           record.year == today.tm_year + 1900;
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

// A warrior who stayed the night at home is no longer there once he wakes.
void WakeAtHome() {
    char name[32];
    snprintf(name, sizeof name, "HS%ld.DAT", static_cast<long>(DMK.record));
    if (!ShareExists(name)) return;
    SharedFile file = ShareOpen(name, OPEN_UPDATE, SHARE_EXCLUSIVE);
    HOUSE house{};
    ShareMustReadAt(file, 0, &house, sizeof house);
    house.flags[0] = 0;
    ShareMustWriteAt(file, 0, &house, sizeof house);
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
    if (WhereIs(WHERE_HOME)) WakeAtHome();
    // A warrior who woke in his room has been told so, and heads for town from the inn.
    if (WhereIs(WHERE_INN)) return WakeAtInn();
    if (!WhereIs(WHERE_TOWN)) {
        TDSetColor(11, 0);
        TDPrintf("\n%s, you wake up the %s,\n", WarriorName().c_str(),
                 ShownField(DMK.where, sizeof DMK.where).c_str());
        TDPuts("gather your things and head for town.\n");
        keywait();
    }
}

// A dead warrior's play ends until tomorrow.
void YouAreDead() {
    TDSetColor(10, 0);
    TDPuts("....but wait. You are dead.\n\n");
    TDPuts("Try again tomorrow.\n\n");
    keywait();
    DONE = 1;
}

void ExitHandler() {
    out();
}

// A start-up that the door ends with its own message leaves a line in the log as well.
void StartupErrorLog(const char* text) {
    LogEvent("exit 1", "", text);
}

}  // namespace

// ---- The helpers every location uses ----

void keywait() {
    int row = TDWhereY(), col = TDWhereX();
    if (TDTimeLeft() < 10) {
        TDSetColor(15, 0);
        TDPrintf("Your only have %d minutes left.\n", TDTimeLeft());
    }
    int colour = 2;
    for (int step = 0; !TDKeyPressed(); step++) {
        TDSetColor(colour, 0);
        TDPuts("\r<move along>");
        colour = colour == 14 ? 2 : colour + 1;
        int ms = ClockScaleMs(kPromptStepMs);
        if (ms <= 0 || step >= kPromptSteps || TDTimeLeft() < 1 || TDWaitKey(ms) < 0) break;
    }
    TDGetch();
    TDPuts("\r            \r");
    TDGotoXY(col, row);
    paged();
}

void tdelay(int time) {
    for (int i = 0; i < 7; i++) {
        TDDelay(time * 100);
        TDPuts(" .");
    }
}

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

bool SlainElsewhere() {
    if (DONE || DMK.alive != ALIVE_DEAD) return false;
    TDClrScr();
    TDSetColor(2, 0);
    TDPrintf("\n\n%s", WarriorName().c_str());
    YouAreDead();
    return true;
}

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
            // Uploading a warrior from another board comes with the transfer between
            // boards; until then the key does nothing.
        } else if (pfile()) {
            PlayerLoaded = true;
            return 1;
        }
    }
}

int quit() {
    SetWhere(WHERE_QUITTING);
    roster::pwrite(DMK);
    if (!menusys("quit1")) {
        TDSetColor(14, 0);
        TDClrScr();
        TDPuts("Maybe you should get a room at the Inn.\n");
        TDPuts("Are you sure you want to return to reality this way?\n\n");
        TDSetColor(15, 0);
        TDPrintf("%s, what is your decision? (Y/N)", WarriorName().c_str());
    }
    if (MenuKey() != 'Y') return 0;
    SetWhere(WHERE_TOWN);
    TDSetColor(10, 0);
    TDPrintf("\n%s, you alone control your destiny!", WarriorName().c_str());
    TDPuts("\n\n");
    keywait();
    return 1;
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
    if (PlayerLoaded) roster::pwrite(DMK);
    if (RIP) TDPuts("\n!|*|#|#|#");
    if (PlayerLoaded) RemoveNodeFiles(DMK.record);
    TDFlush();
    if (rank_failed.empty()) return;
    LogDoing("ranking");
    errno = rank_error;
    ShareFail(rank_failed);
}

void EndGame(int code, const std::string& file, const std::string& reason) {
    LogEvent("exit " + std::to_string(code), file, reason);
    TDExit(code);
}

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
    LogDoing("entering the town");

    struct tm today = ClockLocalTime();
    if (!DMK.alive) SetWhere(WHERE_TOWN);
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

void ResetGameState() {
    TDResetState();
    DMK = play{};
    OVR = enemy{};
    std::memset(level, 0, sizeof level);
    DONE = 0;
    EXPERT = 0;
    RIP = 0;
    PlayerLoaded = false;
    DMKBase = play{};
    dice::RandomSeed(1);
    dice::ClearRolls();
}
