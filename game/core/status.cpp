#include "game/core/status.h"

#include <cstdio>
#include <cstring>

#include "door/terminal.h"
#include "game/core/menu.h"
#include "game/core/play.h"
#include "game/store/globals.h"
#include "game/store/ranking.h"
#include "game/store/roster.h"
#include "game/store/share.h"

namespace {

constexpr const char* kRanking = "RANK.ANS";

constexpr int kNameTyped = 24;  // room for a name as typed at a "Who ... ?" question

// A class letter as it may be shown: a control character shows as a blank.
char ShownLetter(char c) {
    unsigned char ch = static_cast<unsigned char>(c);
    return ch < 32 || ch == 127 ? ' ' : c;
}

// A label of the stats screen in green; its value follows in light green.
void Label(const char* label) {
    TDSetColor(2, 0);
    TDPuts(label);
    TDSetColor(10, 0);
}

void StatsHeader() {
    TDClrScr();
    TDSetColor(15, 0);
    TDPrintf("%s, from %s BBS your current stat's :\n",
             ShownField(DMK.name, sizeof DMK.name).c_str(),
             ShownField(DMK.from, sizeof DMK.from).c_str());
    TDSetColor(11, 0);
    TDPrintf("   Location, %s.     ", ShownField(DMK.where, sizeof DMK.where).c_str());
    TDSetColor(3, 0);
    TDPrintf("Days played %d\n\n", DMK.flags[FLAG_DAYS]);
}

void StatsLines() {
    const play& p = DMK;
    Label("   Level      : ");
    TDPrintf("%s\n", LevelTitle(LevelIndex(p)));
    Label("   Experience : ");
    TDPrintf("%lu\n", static_cast<unsigned long>(p.experience));
    // Hit points are signed: a beaten warrior's negative count shows as it is.
    Label("   Hitpoints  : ");
    TDPrintf("%ld out of %ld\n", static_cast<long>(p.hitpoints), static_cast<long>(p.maxhitpoints));
    Label("   Area fights   : ");
    TDPrintf("%d\n", p.fights);
    Label("   Player fights : ");
    TDPrintf("%d\n", p.pfight);
    Label("   Battle moves  : ");
    TDPrintf("%d\n", p.flags[FLAG_MOVES]);
    Label("   Weapon     : ");
    TDPrintf("%s\n", ShownField(p.weapon, sizeof p.weapon).c_str());
    Label("   Offensive strength  : ");
    TDPrintf("%dd%d+%d\n", p.weapond, p.weapons, p.weaponb);
    Label("   Armour     : ");
    TDPrintf("%s\n", ShownField(p.armour, sizeof p.armour).c_str());
    Label("   Defensive strength  : ");
    TDPrintf("%dd%d+%d\n", p.armourd, p.armours, p.armourb);
    Label("   Coins      : ");
    TDPrintf("%lu\n", static_cast<unsigned long>(p.coins));
    Label("   Banked     : ");
    TDPrintf("%lu\n", static_cast<unsigned long>(p.coinbank));
    Label("   Betted     : ");
    TDPrintf("%ld\n", static_cast<long>(p.bet));
    Label("   Borrowed   : ");
    TDPrintf("%d\n", p.flags[FLAG_LOAN]);
    Label("   Luck       : ");
    TDPrintf("%d\n", p.luck);
    Label("   Artifacts  : ");
    TDPrintf("%d", p.artifact);
    TDSetColor(7, 0);
    TDPuts("\n['!' From any Menu toggles Expert Mode]\n");
}

void StatsMagic() {
    TDGotoXY(46, 3);
    TDSetColor(2, 0);
    TDPuts("< Magic >");
    // A magic item with no uses left is as good as none, whatever name is stored.
    if (DMK.flags[FLAG_MAGIC_USES] == 0) return;
    TDGotoXY(44, 5);
    TDSetColor(10, 0);
    TDPrintf("%s   Uses : %d", ShownField(DMK.magic, sizeof DMK.magic).c_str(),
             DMK.flags[FLAG_MAGIC_USES]);
    TDGotoXY(41, 6);
    TDPrintf("Power : %ld   Class : %c", static_cast<long>(DMK.damage), ShownLetter(DMK.effect));
}

// One equipment line at column 45 of its row.
void EquipmentLine(int row, const char* text) {
    TDGotoXY(45, row);
    TDPuts(text);
}

void EquipmentCount(int row, const char* label, int count) {
    TDGotoXY(45, row);
    TDPrintf("%s: %d", label, count);
}

void StatsEquipment() {
    // A copy: the record is packed, so its array may not sit on an aligned address.
    int16_t e[EQUIP_COUNT];
    memcpy(e, DMK.equipment, sizeof e);
    TDGotoXY(45, 8);
    TDSetColor(2, 0);
    TDPuts("< Equipment >");
    TDSetColor(10, 0);
    if (e[EQUIP_TENTS]) EquipmentCount(10, "Tents on hand  ", e[EQUIP_TENTS]);
    if (const char* cabin = CabinText(e[EQUIP_CABIN])) EquipmentLine(11, cabin);
    if (e[EQUIP_LOCKPICKS]) EquipmentCount(12, "Lock picks     ", e[EQUIP_LOCKPICKS]);
    if (e[EQUIP_PARKA]) EquipmentLine(13, "Parka for Tundra");
    if (e[EQUIP_WATERSKIN]) EquipmentLine(14, "Water Skin for Desert");
    if (e[EQUIP_SKIFF]) EquipmentLine(15, "Skiff for Death Island");
    if (e[EQUIP_COMPASS]) EquipmentLine(16, "Compass to find people");
    if (e[EQUIP_ENEMYCALLER]) EquipmentLine(17, "Enemy caller");
}

void LocalPuts(const char* text) {
    for (; *text; text++) TDLocalPutch(static_cast<unsigned char>(*text));
}

}  // namespace

const char* CabinText(int cabin) {
    switch (cabin) {
        case CABIN_TUNDRA:
            return "Cabin in IceWind Tundra";
        case CABIN_FOREST:
            return "Cabin in BlackWater Forest";
        case CABIN_DESERT:
            return "Cabin in RedSands Desert";
        default:
            return nullptr;
    }
}

void you() {
    StatsHeader();
    StatsLines();
    StatsMagic();
    StatsEquipment();
    TDGotoXY(5, 22);
    keywait();
}

void news() {
    TDClrScr();
    TDSetColor(15, 0);
    TDPrintf("Fellgard happenings from the Overlord %s :\n\n",
             ShownField(OVR.name, sizeof OVR.name).c_str());
    TDDisplayBreakableText(NewsRead());
    keywait();
}

namespace {

bool WriteRanking(const std::string& text) {
    SharedFile file = ShareTryOpen(kRanking, OPEN_APPEND, SHARE_EXCLUSIVE);
    return file && ShareReplace(file, text);
}

}  // namespace

std::string RankFile() {
    LocalPuts("\nRanking players...");
    // The roster is read once and the ranking written from that copy: the ranking file
    // is held only while it is written, and always shows one consistent roster.
    std::vector<play> roster;
    if (!RosterTryLoad(roster)) return ROSTER_FILE;
    if (!WriteRanking(RankText(roster))) return kRanking;
    return "";
}

void rank() {
    std::string failed = RankFile();
    if (!failed.empty()) ShareFail(failed);
}

NameAsked AskForResidents(const char* question) {
    NameAsked asked;
    asked.typed = Ask(9, question, 14, kNameTyped);
    asked.residents = ResidentsNamed(RosterLoad(), asked.typed.c_str());
    return asked;
}

void ResidentList() {
    TDSetColor(14, 0);
    TDPuts("\n\nGathering names...");
    rank();
    TDClrScr();
    RA(kRanking);
    TDDisplayBreakableFile(kRanking);
    TDPuts("\n");
    keywait();
}
