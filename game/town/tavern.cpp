// The tavern: ale, food and their robberies, the news, the resident list, the level
// titles, and the Overlord's new names.
#include "game/town/tavern.h"

#include <string>
#include <vector>

#include "door/terminal.h"
#include "game/core/menu.h"
#include "game/core/newuser.h"
#include "game/core/play.h"
#include "game/core/status.h"
#include "game/encounters/encounters.h"
#include "game/games/talk.h"
#include "game/store/globals.h"
#include "game/store/prices.h"
#include "game/store/random.h"
#include "game/store/roster.h"
#include "game/store/share.h"
#include "game/town/town.h"

// Each price grows linearly with level and is computed in 64 bits: a level 5 warrior pays 600 for
// ale, 450 for food and 2400 for a new name.
int64_t AlePrice(int16_t level) {
    return 100 * static_cast<int64_t>(level) + 100;
}

int64_t FoodPrice(int16_t level) {
    return 75 * static_cast<int64_t>(level) + 75;
}

int64_t NamePrice(int16_t level) {
    return 400 * static_cast<int64_t>(level) + 400;
}

namespace {

// These are the draw values that trigger an outcome: a robbery draw equal to kRobbery, and a bonus
// draw equal to kAleBonus or kFoodBonus.
constexpr int kRobbery = 12;
constexpr int kAleBonus = 12;
constexpr int kFoodBonus = 7;

}  // namespace

Meal DrinkAle(play& warrior, int64_t price) {
    // The bonus is drawn before the purse is touched and before the robbery draw, so every tankard
    // uses both draws in the same order, even when a robbery then throws the bonus away.
    int bonus = dice::random(15);
    // The price is taken even on a robbery, where the purse is then zeroed anyway.
    warrior.coins = PurseAfter(warrior.coins, -price);
    if (dice::random(20) == kRobbery) {
        // A robbery empties the purse, zeroes the armour fields, replaces the armour name and
        // grants no bonus.
        warrior.coins = 0;
        warrior.armourd = 0;
        warrior.armours = 0;
        CopyText(warrior.armour, sizeof warrior.armour, "Under shirt");
        return {true, 0};
    }
    if (bonus != kAleBonus) return {false, 0};
    // A winning draw grants random(4) plus one more player fights, returned in bonus for the
    // message.
    int more = dice::random(4) + 1;
    warrior.pfight = CountAfter(warrior.pfight, more);
    return {false, more};
}

Meal EatFood(play& warrior, int64_t price) {
    // This follows the same order as DrinkAle: the bonus draw, then the payment, then the robbery
    // draw.
    int bonus = dice::random(10);
    warrior.coins = PurseAfter(warrior.coins, -price);
    if (dice::random(20) == kRobbery) {
        warrior.coins = 0;
        warrior.weapond = 0;
        warrior.weapons = 0;
        CopyText(warrior.weapon, sizeof warrior.weapon, "Hands");
        return {true, 0};
    }
    if (bonus != kFoodBonus) return {false, 0};
    // The food bonus is always exactly one extra area fight.
    warrior.fights = CountAfter(warrior.fights, 1);
    return {false, 1};
}

namespace {

std::string WarriorName() {
    return ShownField(DMK.name, sizeof DMK.name);
}

std::string OverlordName() {
    return ShownField(OVR.name, sizeof OVR.name);
}

void Dots(int count) {
    for (int i = 0; i < count; i++) {
        TDDelay(100);
        TDPuts(" .");
    }
}

// Offers an item at its price; true when the warrior wants it and can pay.
bool Ordered(const char* heading, const char* item, int64_t price) {
    TDSetColor(15, 0);
    TDPuts(heading);
    TDSetColor(11, 0);
    TDPrintf("So %s, you want some %s. That'll be %lld coins.\n", WarriorName().c_str(), item,
             static_cast<long long>(price));
    TDPuts("Ya want some ? ");
    // Any key but Y declines without a message; the purse is checked only after a Y.
    if (MenuKey() != 'Y') return false;
    if (CanPay(DMK.coins, price)) return true;
    TDSetColor(12, 0);
    TDPuts("\n\nWell now I see you do not have enough coins!\n");
    TDPuts("Come back when you do!\n\n");
    keywait();
    return false;
}

// Ordered has already confirmed that the purse covers the price, which DrinkAle assumes.
void Ale() {
    int64_t price = AlePrice(DMK.level);
    if (!Ordered("\n\nTankard of Ale :\n\n", "ale", price)) return;
    TDSetColor(3, 0);
    TDPuts("\n\nGreat, sit down and drink a spell.\n\n");
    TDPuts("Drinking.");
    Dots(6);
    // The armour name is copied before DrinkAle, because a robbery overwrites it with "Under
    // shirt" and the message must name what was lost.
    std::string armour = ShownField(DMK.armour, sizeof DMK.armour);
    Meal meal = DrinkAle(DMK, price);
    if (meal.robbed) {
        TDSetColor(13, 0);
        TDPuts("\nThat last bit of Ale was a little bitter...\n");
        TDPuts("The light in the room seems to close on your eyes...\n");
        TDPuts("Your head feels so heavy...the room spins out of control...\n");
        TDPrintf("You awake with a throbing head and no %s armour\n", armour.c_str());
        TDPuts("or coin purse!.\n\n");
        // The robbed record is written back before the warrior is told.
        roster::pwrite(DMK);
        keywait();
        return;
    }
    TDSetColor(7, 0);
    TDPuts("\n\nThe Ale burns a bit.");
    // A positive bonus is the number of player fights that DrinkAle has already added to the
    // record.
    if (meal.bonus > 0) {
        TDSetColor(15, 0);
        TDPuts("\n\nYou feel your head swell and start to go numb.\n");
        TDPuts("A feeling of awakening permeates you.\n");
        TDPrintf("You receive %d more player fights.\n\n", meal.bonus);
    } else {
        TDPuts("\nDrinking has a tendency to start fights. Drink more later.\n\n");
    }
    keywait();
}

void Food() {
    int64_t price = FoodPrice(DMK.level);
    if (!Ordered("\n\nPlate of hot food :\n\n", "food", price)) return;
    TDSetColor(3, 0);
    TDPuts("\n\nGreat, sit down, I'll get you a plate.\n\n");
    TDPuts("Eating.");
    Dots(6);
    // The weapon name is copied before EatFood for the same reason: a robbery replaces it with
    // "Hands".
    std::string weapon = ShownField(DMK.weapon, sizeof DMK.weapon);
    Meal meal = EatFood(DMK, price);
    if (meal.robbed) {
        TDSetColor(13, 0);
        TDPuts("As you take your last bite, the room starts to spin...\n");
        TDPuts("Food churning up through your mouth and nose...the awfull smell\n");
        TDPrintf("of bile...then BLACK...When you awake your %s is missing\n", weapon.c_str());
        TDPuts("along with your coin purse!\n\n");
        roster::pwrite(DMK);
        keywait();
        return;
    }
    TDSetColor(7, 0);
    TDPuts("\n\nYou feel refreshed.\n");
    if (meal.bonus > 0) {
        TDSetColor(15, 0);
        TDPuts("\nA feeling of awakening washes over you.\n");
        TDPuts("You receive one more battle for today.\n\n");
    } else {
        TDPuts("But not refreshed enough eat some more later.\n\n");
    }
    keywait();
}

void Levels() {
    TDClrScr();
    TDSetColor(15, 0);
    TDPrintf("Overlord %s's Levels :\n\n", OverlordName().c_str());
    // The levels are printed in two columns, so row i shows level i + 1 beside level i + kHalf +
    // 1; with a kHalf of 10, the first row pairs 1 with 11.
    constexpr int kHalf = LEVEL_COUNT / 2;
    for (int i = 0; i < kHalf; i++) {
        TDSetColor(9, 0);
        TDPrintf("    %-3d", i + 1);
        TDSetColor(11, 0);
        TDPrintf("%-25s", ShownField(level[i], LEVEL_NAME_SIZE).c_str());
        TDSetColor(9, 0);
        TDPrintf("%-3d", i + kHalf + 1);
        TDSetColor(11, 0);
        TDPrintf("%s\n", ShownField(level[i + kHalf], LEVEL_NAME_SIZE).c_str());
    }
    TDPuts("\n");
    keywait();
}

// Why a name was refused; the refusal costs nothing.
void NameRefused(NameVerdict verdict) {
    TDSetColor(12, 0);
    if (verdict == NAME_TAKEN)
        TDPuts("\n\nSorry we have a warrior by that name already\n\n");
    else
        TDPuts("\n\nThe Overlord will not have such a name!\n\n");
    keywait();
}

// The new name is checked against every resident as the roster stands now and, when it
// is free, taken and paid for, all under one exclusive hold of the roster: two warriors
// who ask for the same name at once never both get it.
NameVerdict TakeName(const char* name, int64_t price) {
    SharedFile hold = ShareOpen(ROSTER_FILE, OPEN_UPDATE, SHARE_EXCLUSIVE);
    NameVerdict verdict = JudgeName(name, RosterLoad(), OVR.name, DMK.record);
    if (verdict != NAME_FREE) return verdict;
    CopyText(DMK.name, sizeof DMK.name, name);
    DMK.coins = PurseAfter(DMK.coins, -price);
    roster::pwrite(DMK);
    return NAME_FREE;
}

// The price is fixed here from the current level, and it is charged only if TakeName succeeds.
void NewName() {
    int64_t price = NamePrice(DMK.level);
    TDSetColor(15, 0);
    TDPuts("\n\nYou wish to change your name ?\n");
    TDPrintf("The Overlord %s demands %lld for this service.\n\n", OverlordName().c_str(),
             static_cast<long long>(price));
    TDSetColor(14, 0);
    TDPuts("Ya still wish to change your name ? ");
    if (MenuKey() != 'Y') {
        TDPuts("\n\n");
        keywait();
        return;
    }
    if (!CanPay(DMK.coins, price)) {
        TDSetColor(12, 0);
        TDPuts("\n\nYou DO NOT have enough coins!\n\n");
        keywait();
        return;
    }
    TDSetColor(10, 0);
    TDPuts("\n\nAnd what would you like your new name to be ? ");
    TDSetColor(14, 0);
    char typed[20] = "";
    TDGets(typed, sizeof typed);
    // The typed text is tidied into a buffer the size of the record's name field, so the result
    // fits DMK.name when it is taken.
    char name[sizeof DMK.name] = "";
    TidyName(name, sizeof name, typed);
    // This first check runs without the roster hold, so a taken or forbidden name is refused
    // before the warrior confirms. TakeName checks again under the hold, because another warrior
    // may claim the name while this one is answering.
    NameVerdict verdict = JudgeName(name, RosterLoad(), OVR.name, DMK.record);
    // NameRefused returns void, so NewName ends here after the message and charges nothing.
    if (verdict != NAME_FREE) return NameRefused(verdict);
    TDSetColor(2, 0);
    TDPuts("You want to be now known as ");
    TDSetColor(14, 0);
    TDPrintf("%s ? ", name);
    if (MenuKey() == 'Y') {
        verdict = TakeName(name, price);
        if (verdict != NAME_FREE) return NameRefused(verdict);
    } else {
        TDSetColor(14, 0);
        TDPrintf("\n\nBE OFF WITH YOU THEN %s!!", WarriorName().c_str());
    }
    TDPuts("\n\n");
    keywait();
}

// This is the menu text shown to the player; the key table below decides what each key does.
constexpr MenuItem kTavernItems[] = {
    {'A', "Ale, large tankard."}, {'F', "Food, piping hot."},           {'T', "Talk to Residents."},
    {'N', "News of the day."},    {'V', "View the list of residents."}, {'L', "List levels."},
    {'C', "Change your name."},   {'R', "Return to town proper."},
};

// The street search works here too, though the menu does not show it.
const LocationKey kTavernKeys[] = {
    {'A', Ale},          {'F', Food},   {'T', talk},    {'N', news},
    {'V', ResidentList}, {'L', Levels}, {'C', NewName}, {'S', search},
};

}  // namespace

// This joins the tavern's place, menu file name, title, items and key handlers for Visit.
const Location TAVERN = {
    .where = Place::TAVERN,
    .menu = "tavern",
    .title = "Tavern",
    .items = kTavernItems,
    .keys = kTavernKeys,
};

void tavern() {
    Visit(TAVERN);
}

// AddEntrance runs during static initialisation and registers tavern under T in the town's menu;
// the bool only holds the result of that call.
[[maybe_unused]] const bool kTavernInTown = AddEntrance(TOWN, 'T', tavern);
