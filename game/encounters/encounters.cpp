// Chance encounters: the hunt's events, the street search and the pickpockets.
#include "game/encounters/encounters.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>

#include "door/terminal.h"
#include "game/combat/battle.h"
#include "game/core/play.h"
#include "game/store/dice.h"
#include "game/store/globals.h"
#include "game/store/lists.h"
#include "game/store/random.h"
#include "game/store/roster.h"

namespace {

constexpr const char* kHintsFile = "HINTS.LST";
constexpr const char* kFindsFile = "FIND.LST";

// The first `count` lines cut to `width` characters; a line shorter than two characters
// counts as empty.
template <size_t count>
std::array<std::string, count> FirstLines(const std::vector<std::string>& lines, size_t width) {
    // Value-initialised, so every slot the list does not reach stays an empty string: a four-line
    // list leaves slots 4 and 5 of six empty.
    std::array<std::string, count> out;
    for (size_t i = 0; i < count && i < lines.size(); i++) {
        // substr is safe on short lines; a 100-character hint keeps only its first 75 characters.
        std::string line = lines[i].substr(0, width);
        // The length test is made after the cut, so a one-character line stays empty however wide
        // the limit.
        if (line.size() >= 2) out[i] = line;
    }
    return out;
}

// Saturates rather than wraps, unlike Wrap16: a weapon rating of 20000 doubled to 40000 becomes
// 32767, not -25536.
int16_t Clamp16(int64_t value) {
    return static_cast<int16_t>(std::clamp<int64_t>(value, std::numeric_limits<int16_t>::min(),
                                                    std::numeric_limits<int16_t>::max()));
}
int32_t Clamp32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// A chance opponent with its name and weapon, the experience it is worth and the
// warrior's own coins; the caller sets its dice and hit points.
enemy Opponent(const char* name, const char* weapon, uint32_t experience, const play& warrior) {
    // Zero-initialised, so the dice and hit points stay 0 until the caller sets them, and strncpy
    // with size - 1 always leaves a terminating zero, even for a name too long to fit.
    enemy foe{};
    std::strncpy(foe.name, name, sizeof foe.name - 1);
    std::strncpy(foe.weapon, weapon, sizeof foe.weapon - 1);
    foe.effect = '+';
    foe.experience = Clamp32(experience);
    // The opponent carries the warrior's own purse; a purse above 2147483647 reads as 2147483647.
    foe.coins = Clamp32(warrior.coins);
    return foe;
}

// Upper-casing lets both y and Y answer the Y/N questions.
int UpperKey() {
    return std::toupper(TDGetch());
}

void ShowPouch(int64_t amount) {
    TDSetColor(15, 0);
    TDPrintf("\n\n *- You found a pouch with %ld coins in it!! -* \n", static_cast<long>(amount));
    TDSetColor(9, 0);
    // The purse is shown after CoinsWith has capped it, so at the ceiling it can show less than
    // the old purse plus the pouch.
    TDPrintf("       You now have %lu coins.\n\n", static_cast<unsigned long>(DMK.coins));
    keywait();
}

int Hint(const std::array<std::string, HINT_COUNT>& hints) {
    // An empty slot shows nothing, so a short hints list makes hints come up less often.
    const std::string& hint = hints[dice::random(HINT_COUNT)];
    if (hint.empty()) return 0;
    TDSetColor(15, 0);
    TDPuts("\n\n *- Hint -* \n");
    TDSetColor(9, 0);
    TDPrintf("%s\n\n", hint.c_str());
    keywait();
    // Returns 0 even when a hint was told: a hint does not take the place of the fight.
    return 0;
}

void Artifact() {
    DMK.artifact = Raised16(DMK.artifact, 1);
    TDSetColor(15, 0);
    TDPuts("\n\n *- You found an artifact!! -* \n");
    TDSetColor(9, 0);
    TDPrintf("      You now have %d Artifacts.\n\n", DMK.artifact);
    keywait();
}

int HuntPouch() {
    // A warrior without luck never finds a hunting pouch.
    if (DMK.luck == 0) return 0;
    // For example, draw 400, luck 10 and level 10 give 40000, which wraps to -25536, so the limit
    // is negative.
    int amount = dice::random(PouchLimit(dice::random(501), DMK.luck, DMK.level));
    // A wrapped limit that is zero or negative ends here with no pouch and a result of 0.
    if (amount <= 0) return 0;
    DMK.coins = CoinsWith(DMK.coins, static_cast<uint32_t>(amount));
    ShowPouch(amount);
    return 1;
}

void Druid() {
    TDClrScr();
    TDSetColor(15, 0);
    TDPuts("\n\n *- Druid meeting -* \n\n");
    TDSetColor(11, 0);
    TDPuts("The Druid stares at you");
    tdelay(4);
    TDSetColor(14, 0);
    TDPuts("\n...BOW before me...\n\n");
    TDSetColor(3, 0);
    TDPuts("Do you bow [Y/N]?");
    if (UpperKey() == 'Y') {
        TDSetColor(11, 0);
        TDPuts("\n\nWISE CHOICE the Druid booms...\n\n");
        TDSetColor(15, 0);
        // The count printed is whatever DruidGift returns; 0 or less gets only the dismissal.
        int gift = DruidGift(DMK);
        if (gift >= 1) {
            TDPrintf("For your conformity I will give you %d Artifacts...\n\n", gift);
        } else {
            TDPuts("Be off with you. The next time I may be so nice.\n\n");
        }
        keywait();
        return;
    }
    TDSetColor(11, 0);
    TDPuts("\n\nThe Druid chants some uncomprehensible words");
    tdelay(4);
    TDPuts("\n   Waves his boney hands in the air");
    tdelay(4);
    TDSetColor(15, 0);
    TDPuts("\n\n       And BECOMES YOU!!!!\n\n");
    keywait();
    // The Druid fights as a copy of the warrior with twice his weapon sides (see DruidDouble).
    enemy twin = DruidDouble(DMK);
    battle(twin);
}

void Jewel() {
    TDSetColor(14, 0);
    TDPuts("\n\nYou have found a Jewel of Jaffi!\n\n");
    TDSetColor(11, 0);
    TDPuts("Knowing the Jewel holds many powers, both evil and good.\n");
    TDSetColor(3, 0);
    TDPuts("Do you dare activate the power of the jewel [Y/N]?");
    if (UpperKey() != 'Y') {
        TDPuts("\n\n");
        keywait();
        return;
    }
    // With luck 10 the roll must exceed 5 for the warrior to be spared.
    if (JewelSpares(dice::random(DMK.luck), DMK.luck)) {
        // For example, level 2 gives 300 per point of draw; draw 500 gives 150000, which keeps its
        // low 16 bits as 18928 coins.
        uint32_t reward = JewelReward(DMK.level, dice::random(10000));
        TDSetColor(15, 0);
        TDPrintf("\n\nYour LUCK holds true you receive %ld coins!!", static_cast<long>(reward));
        DMK.coins = CoinsWith(DMK.coins, reward);
        keywait();
        return;
    }
    TDSetColor(1, 0);
    TDPuts("\n\nYour LUCK is not true and the Jewel turns your blood to WATER!!\n\n");
    TDSetColor(9, 0);
    TDPuts("You are DEAD!!\n");
    DMK.coins = 0;
    // DONE is the flag that ends the play; gamble's loop, for one, stops on it.
    DMK.alive = ALIVE_DEAD;
    DMK.artifact = 0;
    DONE = 1;
    keywait();
}

// A street fight: the warning, then the battle.
void StreetFight(const char* warning, enemy foe) {
    TDSetColor(12, 0);
    TDPuts(warning);
    TDSetColor(15, 0);
    TDPuts("And he does not look to happy.\n\n");
    keywait();
    battle(foe);
}

void Prostitute() {
    TDSetColor(7, 0);
    TDPuts("\n\nYou found a ");
    TDSetColor(15, 0);
    TDPuts("Prostitute");
    TDSetColor(7, 0);
    TDPuts(".\n");
    // For example, level 5 costs 600.
    int64_t price = HayPrice(DMK.level);
    TDSetColor(10, 0);
    TDPrintf("Got %ld for a roll in the hay?", static_cast<long>(price));
    if (UpperKey() != 'Y') return;
    // The comparison is made in 64 bits, so a high price cannot wrap around the unsigned purse.
    if (price > DMK.coins) {
        // Integer halving rounds down: 15 hit points lose 7.
        int32_t slap = DMK.hitpoints / 2;
        TDSetColor(12, 0);
        TDPuts("\n\nYou do not have enough coins!\n");
        TDSetColor(14, 0);
        TDPrintf("A quick slap to the side of the head and you loose %ld hitpoints!\n\n",
                 static_cast<long>(slap));
        DMK.hitpoints -= slap;
        // The loss is saved at once, before the key wait.
        roster::pwrite(DMK);
        keywait();
        return;
    }
    // Only a draw of exactly 1 brings the pimp, and then no experience is given.
    if (dice::random(3) == 1) {
        StreetFight("\n\nYou have been spotted by the Prostitute's Pimp!\n", BigDaddy(DMK));
        return;
    }
    // The price is clamped to 32 bits only because random takes an int.
    int gain = dice::random(Clamp32(price));
    TDSetColor(15, 0);
    TDPrintf("\n\nYou receive %d experience.\n\n", gain);
    // Whether RewardTotal capped the total is not used here.
    bool capped = false;
    DMK.experience = RewardTotal(DMK.experience, gain, capped);
    keywait();
}

void StreetPouch() {
    if (DMK.luck == 0) return;
    // For example, luck 400 gives a range of 40400, so some draws land above POUCH_MOST.
    int amount = dice::random(DMK.luck * 101);
    // A pouch above 32000 is lost outright rather than trimmed.
    if (amount > POUCH_MOST || amount <= 0) return;
    DMK.coins = CoinsWith(DMK.coins, static_cast<uint32_t>(amount));
    ShowPouch(amount);
}

void Enhancer(const char* found, const char* item, int16_t dice_count, int16_t sides,
              int16_t bonus) {
    TDSetColor(15, 0);
    TDPuts(found);
    TDSetColor(9, 0);
    // The rating reads dice D sides + bonus, e.g. 2D7+1 after an armour enhancer raised 2D6+1.
    TDPrintf("       Your %s has a new rating of %dD%d+%d.\n\n", item, dice_count, sides, bonus);
    keywait();
}

void Find(const std::string& find) {
    TDSetColor(7, 0);
    TDPuts("\n\nYou found a ");
    TDSetColor(15, 0);
    // An empty find slot (a short or missing list line) is a single coin instead of junk.
    if (find.empty()) {
        TDPuts("Coin");
        TDSetColor(7, 0);
        TDPuts(".\n\n");
        DMK.coins = CoinsWith(DMK.coins, 1);
    } else {
        TDPuts(find.c_str());
        TDSetColor(7, 0);
        TDPuts(". Not much use so you discard it.\n\n");
    }
    keywait();
}

}  // namespace

std::array<std::string, HINT_COUNT> HintsFrom(const std::vector<std::string>& lines) {
    return FirstLines<HINT_COUNT>(lines, HINT_WIDTH);
}

std::array<std::string, FIND_COUNT> FindsFrom(const std::vector<std::string>& lines) {
    return FirstLines<FIND_COUNT>(lines, FIND_WIDTH);
}

int16_t Wrap16(int64_t value) {
    // Keeps the low 16 bits and reads them as signed: 40000 becomes -25536 and 65536 becomes 0.
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(value) & 0xFFFFu));
}

int16_t PouchLimit(int draw, int16_t luck, int16_t level) {
    // The product is formed in 64 bits, so only the final wrap loses bits.
    return Wrap16(static_cast<int64_t>(draw) * luck * level);
}

uint32_t JewelReward(int16_t level, int draw) {
    uint16_t reward =
        static_cast<uint16_t>(Wrap16((static_cast<int64_t>(level) * 100 + 100) * draw));
    // A product that wraps to exactly 0 (such as level 0 with draw 0, or any multiple of 65536)
    // pays 1000 instead.
    return reward == 0 ? 1000 : reward;
}

bool JewelSpares(int roll, int16_t luck) {
    // Integer halving: luck 7 needs a roll of 4 or more.
    return roll > luck / 2;
}

int64_t HayPrice(int16_t level) {
    return static_cast<int64_t>(level) * 100 + 100;
}

uint32_t CoinsWith(uint32_t coins, uint32_t amount) {
    uint64_t sum = static_cast<uint64_t>(coins) + amount;
    // The cap is the larger of the purse and TOWN_CEILING, so a purse already above the ceiling is
    // not cut down but gains nothing, and a purse below it stops at the ceiling.
    return static_cast<uint32_t>(std::min<uint64_t>(sum, std::max(coins, TOWN_CEILING)));
}

enemy DruidDouble(const play& warrior) {
    // The double carries the warrior's own name, weapon and full experience.
    enemy twin = Opponent(warrior.name, warrior.weapon, warrior.experience, warrior);
    twin.weapond = warrior.weapond;
    twin.weapons = Clamp16(warrior.weapons * 2);
    twin.armourd = warrior.armourd;
    twin.armours = warrior.armours;
    // The double starts from the warrior's current hit points, not his maximum.
    twin.hitpoint = warrior.hitpoints;
    return twin;
}

enemy BigDaddy(const play& warrior) {
    // Worth half the warrior's experience; every rating and the hit points are doubled with
    // saturation.
    enemy pimp = Opponent("Big Daddy", "Billy Club", warrior.experience / 2, warrior);
    pimp.weapond = Clamp16(warrior.weapond * 2);
    pimp.weapons = Clamp16(warrior.weapons * 2);
    pimp.armourd = Clamp16(warrior.armourd * 2);
    pimp.armours = Clamp16(warrior.armours * 2);
    // The doubling is done in 64 bits so that the clamp, not an overflow, decides the result.
    pimp.hitpoint = Clamp32(static_cast<int64_t>(warrior.hitpoints) * 2);
    return pimp;
}

enemy RabidDog(const play& warrior) {
    enemy dog = Opponent("Rabid Dog", "Foaming teeth", warrior.experience / 2, warrior);
    dog.weapond = Clamp16(warrior.weapond * 2);
    dog.weapons = Clamp16(warrior.weapons * 2);
    // The dog doubles only the weapon and hit points; its armour equals the warrior's.
    dog.armourd = warrior.armourd;
    dog.armours = warrior.armours;
    dog.hitpoint = Clamp32(static_cast<int64_t>(warrior.hitpoints) * 2);
    return dog;
}

int event() {
    // The hints are read on every call, even when the draw brings no hint.
    auto hints = HintsFrom(ListLines(kHintsFile));
    switch (DrawHuntChance(DMK.luck)) {
        case HuntChance::HINT:
            return Hint(hints);
        case HuntChance::ARTIFACT:
            Artifact();
            return 1;
        case HuntChance::POUCH:
            // A pouch counts as the fight's replacement only when coins were actually found.
            return HuntPouch();
        case HuntChance::DRUID:
            Druid();
            return 1;
        case HuntChance::JEWEL:
            Jewel();
            return 1;
        case HuntChance::NOTHING:
            break;
    }
    return 0;
}

void search() {
    // Each chance below is drawn only when those before it failed, so later ones are rarer than
    // their own odds.
    auto finds = FindsFrom(ListLines(kFindsFile));
    // Returning a void call from a void function is legal and ends the search there.
    if (dice::random(30) == 17) return Prostitute();
    if (dice::random(15) == 7) return StreetPouch();
    // A single draw decides both enhancers: 7 gives armour, 4 gives weapon.
    int draw = dice::random(12);
    if (draw == 7) {
        // Only the sides go up by one; the dice count and bonus stay as they were.
        DMK.armours = Raised16(DMK.armours, 1);
        Enhancer("\n\n *- You found an Armour Enhancer!! -* \n", DMK.armour, DMK.armourd,
                 DMK.armours, DMK.armourb);
    } else if (draw == 4) {
        DMK.weapons = Raised16(DMK.weapons, 1);
        Enhancer("\n\n *- You found a Weapon Enhancer!! -* \n", DMK.weapon, DMK.weapond,
                 DMK.weapons, DMK.weaponb);
    } else if (dice::random(25) == 5) {
        StreetFight("\n\nYou are eye to eye with a rabid dog!\n", RabidDog(DMK));
    } else if (dice::random(75) == 23) {
        pickpocket();
    } else {
        // An empty slot gives a coin (see Find).
        Find(finds[dice::random(FIND_COUNT)]);
    }
}

void pickpocket() {
    TDSetColor(4, 0);
    TDPuts("\n\nYou check to make sure your coin purse is safe...\n");
    TDPuts("But the pick pockets have gotten to you...\n");
    TDSetColor(12, 0);
    TDPuts("Your COINS and WEAPON are GONE!\n\n");
    DMK.coins = 0;
    DMK.weapond = DMK.weapons = DMK.weaponb = 0;
    // Clearing the whole buffer first leaves no bytes of a longer old weapon name after "Hands".
    std::memset(DMK.weapon, 0, sizeof DMK.weapon);
    std::strcpy(DMK.weapon, "Hands");
    // Saved at once, so the loss stands even if the play ends before the next save.
    roster::pwrite(DMK);
    keywait();
}
