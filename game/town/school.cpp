// The training school: the masters of each level, their trials and the question master.
#include "game/town/school.h"

#include <string>

#include "door/terminal.h"
#include "game/combat/battle.h"
#include "game/core/location.h"
#include "game/core/menu.h"
#include "game/core/play.h"
#include "game/store/globals.h"
#include "game/store/roster.h"
#include "game/store/share.h"
#include "game/town/town.h"
#include "platform/files.h"

namespace {

std::string WarriorName() {
    return ShownField(DMK.name, sizeof DMK.name);
}

// The school's list, read whole while writers are kept out.
SchoolList ReadSchoolList() {
    // The file is looked up without regard to the case of its name.
    std::string path = FindFileNoCase("", SCHOOL_FILE);
    // Writers are denied while the text is read, so the list is never seen half written.
    SharedFile file = ShareOpen(path, OPEN_READ, SHARE_DENYWRITE);
    std::string text;
    // A failed read is handed to ShareFail with the path before anything is parsed.
    if (!ShareReadText(file, text)) ShareFail(path);
    return SchoolParse(text);
}

void Closed() {
    // The built-in sign is drawn only when menusys returns false for "school2".
    if (!menusys("school2")) {
        TDSetColor(7, 0);
        TDPuts("\n\nThere is a sign on the door.\n\n");
        TDPuts("          ");
        TDSetColor(15, 4);
        TDPuts(" CLOSED ");
        TDSetColor(7, 0);
    }
    if (DONE) return;  // beaten in an on-line battle before the sign
    TDPrintf("\n\n%s, you'll have to try another day.\n\n", WarriorName().c_str());
    keywait();
}

void NothingLeftToLearn() {
    // As with the closed sign, the built-in welcome appears only when menusys returns false for
    // "school3".
    if (!menusys("school3")) {
        TDClrScr();
        TDSetColor(15, 0);
        TDPuts("School :\n\n");
        TDSetColor(2, 0);
        TDPrintf("Welcome back %s, no need to come back\n", WarriorName().c_str());
        TDPuts("here. We have taught you all we know!!\n");
        TDSetColor(10, 0);
        TDPrintf("\nKill the Overlord %s, and become the best.\n\n",
                 ShownField(OVR.name, sizeof OVR.name).c_str());
    }
    if (DONE) return;  // beaten in an on-line battle before the welcome
    keywait();
}

void SentAway() {
    TDSetColor(14, 0);
    TDPuts("\n\nYour Master sizes you up...\n");
    TDPuts("Cuffs you along side the head...\n");
    TDPuts("And throws you out into the street...\n");
    TDPuts("All the while laughing and mumbling...\n");
    TDPuts("'Get more experience, you insolent little...\n\n");
    keywait();
}

// The trailing blanks wipe what the battle screen left on these lines.
void NewStats() {
    TDGotoXY(1, 15);
    TDSetColor(10, 0);
    TDPuts("You have beaten your trainer!!!          \n");
    TDPuts("Your new stats :                         \n\n");
    // ClampIndex keeps the warrior's level inside the LEVEL_COUNT name table before a name is read
    // from it.
    TDPrintf("Level.......................%s           \n",
             ShownField(level[ClampIndex(DMK.level, LEVEL_COUNT)], LEVEL_NAME_SIZE).c_str());
    TDPrintf("Hitpoints...................%ld          \n", static_cast<long>(DMK.hitpoints));
    TDPrintf("Online battle moves.........%d           \n", DMK.flags[FLAG_MOVES]);
    TDPrintf("Current experience..........%ld          \n", static_cast<long>(DMK.experience));
    TDPrintf("Experience for next level...%ld          \n\n", static_cast<long>(DMK.nextlevel));
}

void Thrown(int16_t result) {
    // Starts on row 15, where NewStats writes, so the outcome text covers the lower part of the
    // battle screen.
    TDGotoXY(1, 15);
    if (result == BATTLE_SCHOOL_MAGIC) {
        TDSetColor(12, 0);
        TDPuts("\n\nHow dare you try to use MAGIC on me!!!\n");
        TDPuts("Just for that I am taking all the coins you have\n");
        TDPuts("in the bank, and not healing you.\n\n");
    } else if (result == BATTLE_SCHOOL_RUN) {
        TDSetColor(14, 0);
        TDPuts("\n\nWhy are you running? Are you YELLOW?\n");
        TDPuts("Just for that I will not heal you. Now be off with you,\n");
        TDPuts("and don't come back until tomorrow.\n\n");
    } else {
        TDSetColor(14, 0);
        TDPuts("\n\nYou have been beaten by your trainer!!!\n");
        TDPuts("To show his faith in you he heals your wounds before\n");
        TDPuts("he throws you out into the street.\n\n");
    }
    // The penalty follows the message, and the record is written straight away so the outcome is
    // saved even if play ends before the next save.
    FailTrial(DMK, result);
    roster::pwrite(DMK);
}

// `school_list` is the school's list as it was read when the warrior came in.
void Trial(const SchoolList& school_list) {
    // Checked again here, because Attack can be pressed without asking the master first.
    if (!ReadyForTrial(DMK)) {
        SentAway();
        return;
    }
    // Every trial begins at full hitpoints, whatever state the warrior walked in with.
    DMK.hitpoints = DMK.maxhitpoints;
    enemy master;
    look(master);
    int16_t result = battle(master);
    // Only a win raises the level; every other result, including the magic and running results,
    // goes to Thrown.
    if (result == BATTLE_WON) {
        GainLevel(DMK, school_list);
        NewStats();
    } else {
        Thrown(result);
    }
    keywait();
}

void QuestionMaster() {
    TDClrScr();
    TDSetColor(15, 0);
    TDPuts("Training Room :\n\n");
    TDSetColor(2, 0);
    if (DMK.level == 1) {
        TDPrintf("Welcome %s, come in, come in...\n", WarriorName().c_str());
        TDPuts("I see you desire training, well then we will\n");
        TDPuts("see how good you are.\n\n");
    } else {
        TDPrintf("Welcome back %s, I see you are gettin better.\n", WarriorName().c_str());
        TDPuts("And now you want more trainin, lets see how good\n");
        TDPuts("you are now.\n\n");
    }
    TDSetColor(15, 0);
    TDPuts("The weapons master takes a swipe at you.");
    // Six dots, with a TDDelay(100) before each one, before the verdict is shown.
    for (int i = 0; i < 6; i++) {
        TDDelay(100);
        TDPuts(" .");
    }
    TDSetColor(10, 0);
    if (ReadyForTrial(DMK)) {
        TDPuts("\n\nNow then we have been busy. Looks like you are ready\n");
        TDPuts("for the next level.\n\n");
        TDSetColor(14, 0);
        TDPuts("Are you PREPARED for BATTLE?\n\n");
    } else {
        TDPrintf("\n\nIt looks like you'll be needin %lu more experience\n",
                 static_cast<unsigned long>(ExperienceMissing(DMK)));
        TDPuts("before I can move you to the next level.\n\n");
        TDSetColor(14, 0);
        TDPuts("Come back when you have more experience.\n\n");
    }
    keywait();
}

constexpr MenuItem kSchoolItems[] = {
    {'A', "Attack Master."},
    {'Q', "Question Master."},
    {'Y', "Your stats."},
    {'R', "Return to Town Proper."},
};

}  // namespace

void school() {
    // An expelled warrior is turned away before the list is read or the menu is shown.
    if (DMK.alive == ALIVE_EXPELLED) {
        Closed();
        return;
    }
    // A warrior at or above TOP_LEVEL is sent off the same way, so GainLevel never runs past the
    // top.
    if (DMK.level >= TOP_LEVEL) {
        NothingLeftToLearn();
        return;
    }
    // Read afresh each time the school opens its doors to a warrior.
    const SchoolList school_list = ReadSchoolList();
    const LocationKey keys[] = {
        {'A', [&] { Trial(school_list); }, true},  // win or lose, he leaves the school then
        {'Q', QuestionMaster},
    };
    Visit({
        .where = Place::SCHOOL,
        .menu = "school1",
        .title = "School",
        .items = kSchoolItems,
        .keys = keys,
    });
}

// Adds 'S' to the town's entrances at static initialisation.
[[maybe_unused]] const bool kSchoolInTown = AddEntrance(TOWN, 'S', school);
