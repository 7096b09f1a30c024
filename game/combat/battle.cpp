/*
 * Runs one fight of the warrior against a monster on the BATTLE.DSP screen. look picks the monster
 * for the warrior's place and a level, ending the game when none can be had. battle draws the
 * screen and then reads one command key at a time, passing to Exchange, ToDeath, CastSpell or
 * RunAway, which change hit points and shrink the two bars kept in a Fight. After every key the
 * hit points decide whether the fight goes on, ends in Beaten or Victory, or returns a school
 * code.
 */
#include "game/combat/battle.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "door/terminal.h"
#include "game/combat/bar.h"
#include "game/core/play.h"
#include "game/core/status.h"
#include "game/store/dice.h"
#include "game/store/fight.h"
#include "game/store/globals.h"
#include "game/store/lists.h"
#include "game/store/pick.h"
#include "game/store/places.h"

void look(enemy& monster) {
    look(monster, DMK.level);
}

void look(enemy& monster, int16_t level) {
    MonsterSlots slots;
    if (!MonsterSlotsFor(PlaceOf(DMK), level, slots))
        EndGame(3, ENEMY_FILE, std::string("no monsters are met at ") + DMK.where);
    std::vector<enemy> block = EnemyBlock(slots.base, slots.tries);
    // Fixed slots give the first monster of the block; otherwise MonsterDraw chooses among the
    // block's tries slots.
    if (slots.fixed) {
        monster = block[0];
        return;
    }
    int pick = MonsterDraw(block);
    // With base 40 and 5 tries, the message names slots 40 to 44.
    if (pick < 0)
        EndGame(3, ENEMY_FILE,
                "every slot from " + std::to_string(slots.base) + " to " +
                    std::to_string(slots.base + slots.tries - 1) + " is empty");
    monster = block[static_cast<size_t>(pick)];
}

namespace {

constexpr int kBarCells = 50;
constexpr int kPlayerBarRow = 7;
constexpr int kMonsterBarRow = 11;
// The warrior's bar is scaled to his maximum hit points: at 200 each cell is 4 points, so Run
// blinks once he is below 40 hit points.
constexpr int kRunBlinksBelow = 10;  // bar cells under which the Run command blinks

constexpr const char* kMagicLine = "\x1b[37m[\x1b[35mM\x1b[37m]\x1b[35magic.";
constexpr const char* kMagicBlinkLine = "\x1b[0;1m[\x1b[5;35mM\x1b[0;1m]\x1b[5;35magic.";
constexpr const char* kRunLine = "\x1b[0;1m\x1b[37m[\x1b[35mR\x1b[37m]\x1b[35mun.";
constexpr const char* kRunBlinkLine = "\x1b[0;1m[\x1b[5;35mR\x1b[0;1m]\x1b[5;35mun.";

// A class letter as the screen shows it: a control character from the list is a blank.
char Shown(char letter) {
    unsigned char byte = static_cast<unsigned char>(letter);
    return byte < 32 || byte == 127 ? ' ' : letter;
}

struct Fight {
    enemy& monster;
    HitBar player_bar;
    HitBar monster_bar;
};

void DrawScreen(Fight& fight) {
    const enemy& monster = fight.monster;
    // The monster is at its full scale.
    DrawBattlePanel({"BATTLE.DSP", fight.player_bar, fight.monster_bar, kBarCells, monster.name,
                     std::string(1, Shown(monster.effect)), monster.hitpoint});
    // Magic blinks only for a monster of exactly the spell's class; a spell of '*' works
    // (SpellWorks) but leaves the line plain.
    PrintAt(61, 9, 13, monster.effect == DMK.effect ? kMagicBlinkLine : kMagicLine);
    PrintAt(61, 10, 13, kRunLine);
}

// One exchange: the warrior strikes, and a monster still standing strikes back. A series
// To death leaves the Run command as it is.
void Exchange(Fight& fight, bool blink_run) {
    enemy& monster = fight.monster;
    Blows blows = ExchangeBlows(DMK, monster);
    TDGotoXY(40, 5);
    TDSetColor(4, 0);
    // "Missed" and the width-6 figure take the same six columns, so each one overwrites the last.
    if (blows.blow == 0)
        TDPuts("Missed");
    else
        TDPrintf("%-6ld", static_cast<long>(blows.blow));
    if (blows.blow > 0) {
        HitBarShrink(fight.monster_bar, monster.hitpoint);
        ShowFoeHitPoints(monster.hitpoint);
    }
    // Without a counter that drew blood, the warrior's figure, bar and Run line stay as they are.
    if (!blows.countered || blows.counter <= 0) return;
    HitBarShrink(fight.player_bar, DMK.hitpoints);
    ShowPlayerHitPoints();
    if (blink_run && fight.player_bar.length < kRunBlinksBelow) PrintAt(61, 10, 13, kRunBlinkLine);
}

void ToDeath(Fight& fight) {
    // Exchanges follow one another with no wait for input until a key is waiting or either side is
    // down.
    while (!TDKeyPressed() && fight.monster.hitpoint > 0 && DMK.hitpoints > 0)
        Exchange(fight, false);
}

// A spell works on a monster of its class, and a spell of '*' on every monster.
bool SpellWorks(const enemy& monster) {
    return monster.effect == DMK.effect || DMK.effect == '*';
}

void CastSpell(Fight& fight) {
    enemy& monster = fight.monster;
    TDGotoXY(1, 17);
    // A spell name shorter than two characters, or no uses left, costs nothing and brings no
    // counter.
    if (strnlen(DMK.magic, sizeof DMK.magic) < 2 || DMK.flags[FLAG_MAGIC_USES] < 1) {
        TDSetColor(12, 0);
        TDPrintf("But %s, you do not have any magic!               \n", DMK.name);
        return;
    }
    // A spell of the wrong class spends no use and does no harm, yet the monster still strikes
    // back below; a monster the spell killed does not.
    if (SpellWorks(monster)) {
        DMK.flags[FLAG_MAGIC_USES]--;
        monster.hitpoint = HitPointsAfter(monster.hitpoint, DMK.damage);
    }
    ShowFoeHitPoints(monster.hitpoint);
    HitBarShrink(fight.monster_bar, monster.hitpoint);
    if (monster.hitpoint <= 0) return;
    int32_t counter = battletake(monster);
    if (counter > 0) DMK.hitpoints = HitPointsAfter(DMK.hitpoints, counter);
    ShowPlayerHitPoints();
    HitBarShrink(fight.player_bar, DMK.hitpoints);
}

// The warrior is beaten: he loses what he carried, the town hears of it, his play ends.
void Slain(const enemy& monster) {
    LoseCarried(DMK);
    // snprintf cuts the news to 79 characters when the two names are long.
    char news[80];
    snprintf(news, sizeof news, "%s has bean killed by %s.", DMK.name, monster.name);
    happen(news);
    DONE = 1;
}

int16_t RunAway(Fight& fight) {
    const enemy& monster = fight.monster;
    int32_t parting = PartingBlow(DMK, monster);
    // The hit points first, as after a spell: the bar's cleared cells take their colour.
    ShowPlayerHitPoints();
    HitBarShrink(fight.player_bar, DMK.hitpoints);
    TDGotoXY(1, 16);
    TDSetColor(14, 0);
    TDPrintf("As you turn to run %s takes one last lunge                \n", monster.name);
    TDPrintf("and hits you for %ld damage!                               \n\n",
             static_cast<long>(parting));
    if (DMK.hitpoints < 1) {
        TDPrintf("You have been beaten by %s!!!                        \n", monster.name);
        TDPuts("You lose all your coins and artifacts you            \n");
        TDPuts("were carrying.                                       \n\n");
        TDSetColor(15, 0);
        TDPuts("Better luck tomorrow!\n\n");
        Slain(monster);
    }
    keywait();
    // Running always counts as a lost fight, even for a warrior who survives the parting blow.
    return BATTLE_LOST;
}

int16_t Beaten(const enemy& monster) {
    TDGotoXY(1, 15);
    TDSetColor(14, 0);
    TDPrintf("You have been beaten by %s!!!                           \n", monster.name);
    TDPuts("You lose all your coins and artifacts you               \n");
    TDPuts("were carrying.                                        \n\n");
    TDSetColor(15, 0);
    TDPuts("Better luck tomorrow!                                  \n\n");
    Slain(monster);
    keywait();
    return BATTLE_LOST;
}

int16_t Victory(const enemy& monster) {
    TDGotoXY(1, 16);
    TDSetColor(10, 0);
    TDPrintf("\nYou have beaten %s!!!                              \n", monster.name);
    RewardCaps caps = TakeReward(DMK, monster);
    TDSetColor(9, 0);
    if (caps.coins)
        TDPuts("You are carrying all the coins you can hold. Either deposit some or spend some.\n");
    if (caps.experience)
        TDPuts("You have all the experience you can have. Why don't you kill the OverLord!!\n");
    TDSetColor(10, 0);
    TDPrintf("You receive %lu coins and %lu experience.                    \n\n",
             static_cast<unsigned long>(RewardGiven(monster.coins)),
             static_cast<unsigned long>(RewardGiven(monster.experience)));
    keywait();
    return BATTLE_WON;
}

}  // namespace

int16_t battle(enemy& monster) {
    // In the school, Magic and Run return their own codes at once, and a loss returns BATTLE_LOST
    // without Slain: nothing carried is lost, no news is written and DONE is left as it was.
    const bool in_school = PlaceOf(DMK) == Place::SCHOOL;
    // The monster's bar is scaled to its own starting hit points, so it opens full at 50 cells,
    // the length DrawScreen passes.
    Fight fight{monster,
                {kPlayerBarRow, static_cast<float>(DMK.maxhitpoints)},
                {kMonsterBarRow, static_cast<float>(monster.hitpoint)}};
    DrawScreen(fight);
    for (;;) {
        TDGotoXY(1, 15);
        TDSetColor(10, 0);
        TDPrintf("Your command %s ? ", DMK.name);
        int key = TDGetch();
        // Keys outside 0-255 become 0, which matches no command; toupper is defined only for
        // unsigned char values and EOF.
        key = key >= 0 && key < 256 ? std::toupper(key) : 0;
        if (key == 'A') {
            Exchange(fight, true);
        } else if (key == 'T') {
            ToDeath(fight);
        } else if (key == 'M') {
            if (in_school) return BATTLE_SCHOOL_MAGIC;
            CastSpell(fight);
        } else if (key == 'R') {
            if (in_school) return BATTLE_SCHOOL_RUN;
            return RunAway(fight);
        }
        // Every key, even one that does nothing, ends in the same checks: a fight that
        // begins with either side already at 0 is over at the first key.
        if (DMK.hitpoints < 1) return in_school ? int16_t{BATTLE_LOST} : Beaten(monster);
        // The warrior's loss is checked first, so a fight that leaves both at 0 is a loss; only a
        // monster down while the warrior stands is a victory.
        if (monster.hitpoint >= 1) continue;
        return Victory(monster);
    }
}
