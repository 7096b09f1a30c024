// Callers of the real dmk2 in their houses and their neighbours': the owner stores and
// takes gear and coins and changes his combination; a visitor who knows the combination
// raids the bins while the owner sits at home on another node, whose answer then finds the
// bin emptied; a night at home, the dogs and the sleeping owner for a visitor who fails the
// door, and the owner's waking in his house.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "game/store/houses.h"
#include "game/store/records.h"
#include "game/store/roster.h"
#include "tests/game/steps.h"
#include "tests/harness/gamedir.h"
#include "tests/harness/session.h"

namespace {

using harness::GameDir;
using harness::Session;

constexpr int kBrakka = 1;    // the warrior of "Test Caller", who rents house 1
constexpr int kBramwell = 2;  // the warrior of "Second Caller", his neighbour
constexpr int kPurged = 3;    // a purged slot whose house file was left behind
constexpr const char* kHomeMenu = "[C]hange combination.";
constexpr const char* kVisitMenu = "[A]ttack owner.";
constexpr const char* kHoodsMenu = "[V]isit Neighbor.";

void CopyScreen(const GameDir& dir, const char* name) {
    std::ifstream screen(std::string(FELLGARD_BUILD_DIR "/world/") + name, std::ios::binary);
    dir.write(name, std::string(std::istreambuf_iterator<char>(screen), {}));
}

// Brakka's house 1: combination 512, two dogs, 500 coins, an axe in weapon bin 2 and chain
// mail in armour bin 5. Bramwell is strong enough for dogs and owner alike. Stale house
// files lie in a purged slot and past the roster's end.
struct HouseTown {
    GameDir dir;

    HouseTown() {
        WriteBareLists(dir);
        CopyScreen(dir, "BATTLE.DSP");
        CopyScreen(dir, "PBATTLE.DSP");
        play residents[4];
        NewWarrior(residents[0], 0, "Computer1", "Quint", "Lantern Hill");
        NewWarrior(residents[kBrakka], kBrakka, "Test Caller", "Brakka", "Lantern Hill");
        NewWarrior(residents[kBramwell], kBramwell, "Second Caller", "Bramwell", "Lantern Hill");
        NewWarrior(residents[kPurged], kPurged, "", DELETED_NAME, "");
        play& bramwell = residents[kBramwell];
        bramwell.hitpoints = bramwell.maxhitpoints = 400;
        bramwell.weaponb = 50;
        residents[kBrakka].flags[FLAG_RENT] = 80;
        for (play& resident : residents) DateDaysAgo(resident, 1);
        dir.write("PEOPLE.DAT", residents, sizeof residents);

        H type{};
        std::strcpy(type.type, "Stone Cottage");
        type.rent = 80;
        type.dogs = 2;
        type.basedef = 25;
        HOUSE house = NewHouse(residents[kBrakka], type, 512);
        house.coins = 500;
        std::strcpy(house.WP[2].weapon, "Axe");
        house.WP[2].weapond = 3;
        house.WP[2].weapons = 8;
        house.WP[2].weaponb = 1;
        std::strcpy(house.AM[5].armour, "Chain Mail");
        house.AM[5].armourd = 4;
        house.AM[5].armours = 6;
        dir.write(HouseFile(kBrakka), &house, sizeof house);
        HOUSE stale = NewHouse(residents[kPurged], type, 100);
        dir.write(HouseFile(kPurged), &stale, sizeof stale);
        stale.owner = 7;
        dir.write(HouseFile(7), &stale, sizeof stale);
    }

    std::unique_ptr<Session> call(int node, const char* name) {
        return CallOnNode(dir, node, name);
    }
    play stored(int n) const { return StoredRecord(dir, n); }
    HOUSE house(int n) const {
        HOUSE h{};
        std::string bytes = dir.read(HouseFile(n));
        if (bytes.size() == sizeof h) std::memcpy(&h, bytes.data(), sizeof h);
        return h;
    }
};

// From the town menu to the neighbourhood.
#define TO_HOODS(door)                                                 \
    do {                                                               \
        STEP(door, "[Q]uit to BBS.", "R");                             \
        STEP(door, "[R]eturn to Town proper.", "N");                   \
        ASSERT_TRUE((door).wait_for(kHoodsMenu)) << (door).describe(); \
    } while (0)

// From the neighbourhood back to the town, and out.
#define HOODS_AND_QUIT(door)                         \
    do {                                             \
        STEP(door, kHoodsMenu, "R");                 \
        STEP(door, "[R]eturn to Town proper.", "R"); \
        QUIT(door);                                  \
    } while (0)

// One bin action of the menu `menu`: the key, the bin, and the answer to `question`.
#define BIN_ACTION(door, menu, key, bin, question, answer) \
    do {                                                   \
        (door).type(key);                                  \
        STEP(door, "Enter bin number->", bin "\r");        \
        STEP(door, question, answer);                      \
    } while (0)

TEST(HouseScenario, TheOwnerStoresAndTakesGearAndCoinsAndChangesTheCombination) {
    HouseTown town;
    auto door = town.call(1, "Test Caller");
    ENTER_TOWN(*door);
    TO_HOODS(*door);
    door->type("E");
    ASSERT_TRUE(door->wait_for(kHomeMenu)) << door->describe();
    // Storing over the axe names it; declined, nothing moves.
    BIN_ACTION(*door, kHomeMenu, "1", "2", "Store current weapon in bin #2 and lose the Axe?", "N");
    BACK_AT(*door, "lose the Axe", kHomeMenu);
    BIN_ACTION(*door, kHomeMenu, "1", "0", "Store current weapon in bin #0?", "Y");
    STEP(*door, "Weapon Stored.", " ");
    BACK_AT(*door, "Weapon Stored.", kHomeMenu);
    door->type("1");
    STEP(*door, "You do not have a weapon to store.", " ");
    BACK_AT(*door, "You do not have a weapon", kHomeMenu);
    BIN_ACTION(*door, kHomeMenu, "4", "2", "Get weapon from bin #2?", "Y");
    STEP(*door, "Weapon retrieved.", " ");
    BACK_AT(*door, "Weapon retrieved.", kHomeMenu);
    BIN_ACTION(*door, kHomeMenu, "2", "1", "Store current armour in bin #1?", "Y");
    STEP(*door, "Armour Stored.", " ");
    BACK_AT(*door, "Armour Stored.", kHomeMenu);
    BIN_ACTION(*door, kHomeMenu, "5", "5", "Get armour from bin #5?", "Y");
    STEP(*door, "Armour retrieved.", " ");
    BACK_AT(*door, "Armour retrieved.", kHomeMenu);
    door->type("3");
    ASSERT_TRUE(door->wait_for("Stored coins-> 500")) << door->describe();
    STEP(*door, "Enter amount to store->", "60\r");
    STEP(*door, "60 coins stored.", " ");
    BACK_AT(*door, "coins stored.", kHomeMenu);
    for (const char* typed : {"-5\r", "abc\r", "\r"}) {
        door->type("6");
        STEP(*door, "Enter amount to get->", typed);
        STEP(*door, "<move along>", " ");
        BACK_AT(*door, "Enter amount", kHomeMenu);
    }
    door->type("6");
    STEP(*door, "Enter amount to get->", "561\r");
    STEP(*door, "You do not have that much stored.", " ");
    BACK_AT(*door, "that much stored", kHomeMenu);
    door->type("6");
    STEP(*door, "Enter amount to get->", "100\r");
    STEP(*door, "100 coins retrieved.", " ");
    BACK_AT(*door, "coins retrieved.", kHomeMenu);
    door->type("C");
    ASSERT_TRUE(door->wait_for("Your old combination-> 512")) << door->describe();
    STEP(*door, "Enter a new combination->", "99\r");
    STEP(*door, "Enter a new combination->", "777\r");
    STEP(*door, "Don't forget it!", " ");
    BACK_AT(*door, "Don't forget it!", kHomeMenu);
    door->type("H");
    ASSERT_TRUE(door->wait_for("Combination : 777")) << door->describe();
    EXPECT_TRUE(door->screen().contains("Rent: 80")) << door->describe();
    door->type(" ");
    BACK_AT(*door, "Combination :", kHomeMenu);
    door->type("R");
    HOODS_AND_QUIT(*door);

    HOUSE house = town.house(kBrakka);
    EXPECT_STREQ(house.WP[0].weapon, "Stick");
    EXPECT_EQ(+house.WP[0].weapond, 1);
    EXPECT_STREQ(house.WP[2].weapon, "");
    EXPECT_STREQ(house.AM[1].armour, "Cloth");
    EXPECT_STREQ(house.AM[5].armour, "");
    EXPECT_EQ(+house.coins, 460u);
    EXPECT_EQ(+house.combo, 777);
    play brakka = town.stored(kBrakka);
    EXPECT_STREQ(brakka.weapon, "Axe");
    EXPECT_EQ(+brakka.weapons, 8);
    EXPECT_STREQ(brakka.armour, "Chain Mail");
    EXPECT_EQ(+brakka.coins, 140u);
    EXPECT_STREQ(brakka.where, "Town Proper");
}

// Brakka stands at his own question on node 2 while Bramwell, who knows the combination,
// takes the axe and coins on node 1: Brakka's answer finds the bin emptied and moves
// nothing, and both see what the house holds now.
TEST(HouseScenario, AVisitorRaidsTheBinsWhileTheOwnerSitsAtHome) {
    HouseTown town;
    auto owner = town.call(2, "Test Caller");
    ENTER_TOWN(*owner);
    TO_HOODS(*owner);
    owner->type("E");
    ASSERT_TRUE(owner->wait_for(kHomeMenu)) << owner->describe();
    BIN_ACTION(*owner, kHomeMenu, "4", "2", "Get weapon from bin #2 and lose the Stick?", "");

    auto visitor = town.call(1, "Second Caller");
    ENTER_TOWN(*visitor);
    TO_HOODS(*visitor);
    for (const char* number : {"3\r", "7\r", "2\r"}) {
        visitor->type("V");
        STEP(*visitor, "Enter house number to visit ->", number);
        STEP(*visitor, "That is not a valid house number.", " ");
        BACK_AT(*visitor, "not a valid house", kHoodsMenu);
    }
    visitor->type("V");
    STEP(*visitor, "Enter house number to visit ->", "1\r");
    ASSERT_TRUE(visitor->wait_for("Brakka is NOT at home!")) << visitor->describe();
    STEP(*visitor, "Enter a combination ->", "512\r");
    ASSERT_TRUE(visitor->wait_for(kVisitMenu)) << visitor->describe();
    BIN_ACTION(*visitor, kVisitMenu, "4", "2", "Get weapon from bin #2 and lose the Stick?", "Y");
    STEP(*visitor, "Weapon retrieved.", " ");
    BACK_AT(*visitor, "Weapon retrieved.", kVisitMenu);
    visitor->type("6");
    STEP(*visitor, "Enter amount to get->", "300\r");
    STEP(*visitor, "300 coins retrieved.", " ");
    BACK_AT(*visitor, "coins retrieved.", kVisitMenu);
    visitor->type("A");
    STEP(*visitor, "Brakka is not at home.", " ");
    BACK_AT(*visitor, "not at home.", kVisitMenu);
    visitor->type("R");
    HOODS_AND_QUIT(*visitor);

    owner->type("Y");
    STEP(*owner, "Bin #2 no longer holds what you saw. Nothing was moved.", " ");
    BACK_AT(*owner, "no longer holds", kHomeMenu);
    owner->type("4");
    ASSERT_TRUE(owner->wait_for("Enter bin number->")) << owner->describe();
    EXPECT_TRUE(owner->screen().contains("2 ..........0D0+0")) << owner->describe();
    owner->type("x\r");
    STEP(*owner, "That is not a bin number.", " ");
    BACK_AT(*owner, "not a bin number", kHomeMenu);
    owner->type("6");
    ASSERT_TRUE(owner->wait_for("Stored coins-> 200")) << owner->describe();
    STEP(*owner, "Enter amount to get->", "250\r");
    STEP(*owner, "You do not have that much stored.", " ");
    BACK_AT(*owner, "that much stored", kHomeMenu);
    owner->type("R");
    HOODS_AND_QUIT(*owner);

    HOUSE house = town.house(kBrakka);
    EXPECT_STREQ(house.WP[2].weapon, "");
    EXPECT_EQ(+house.coins, 200u);
    play bramwell = town.stored(kBramwell);
    EXPECT_STREQ(bramwell.weapon, "Axe");
    EXPECT_EQ(+bramwell.coins, 400u);
    play brakka = town.stored(kBrakka);
    EXPECT_STREQ(brakka.weapon, "Stick");
    EXPECT_EQ(+brakka.coins, 100u);
    EXPECT_NE(town.dir.read("M1.DAT").find("Bramwell visited your home!"), std::string::npos);
}

// Brakka's call that ends with a night at home.
void StayTheNight(HouseTown& town) {
    auto door = town.call(1, "Test Caller");
    ENTER_TOWN(*door);
    TO_HOODS(*door);
    door->type("E");
    STEP(*door, kHomeMenu, "S");
    STEP(*door, "You want to stay here for the night?", "Y");
    EXPECT_EQ(door->wait_exit(), 0) << door->describe();
    EXPECT_EQ(+town.house(kBrakka).flags[HOUSE_AT_HOME], 1);
    EXPECT_STREQ(town.stored(kBrakka).where, "Home");
}

// Brakka's next day begins: his record dated yesterday, his mail waiting.
std::unique_ptr<Session> NextDay(HouseTown& town) {
    play brakka = town.stored(kBrakka);
    DateDaysAgo(brakka, 1);
    std::string roster = town.dir.read("PEOPLE.DAT");
    std::memcpy(&roster[kBrakka * sizeof brakka], &brakka, sizeof brakka);
    town.dir.write("PEOPLE.DAT", roster);
    return town.call(1, "Test Caller");
}

TEST(HouseScenario, ANightAtHomeEndsTheDayAndTheNextCallWakesInTheHouse) {
    HouseTown town;
    StayTheNight(town);
    auto door = NextDay(town);
    ENTER_TOWN(*door);
    ASSERT_TRUE(door->wait_for(kHomeMenu)) << door->describe();
    EXPECT_EQ(+town.house(kBrakka).flags[HOUSE_AT_HOME], 0);
    door->type("R");
    ASSERT_TRUE(door->wait_for("[Q]uit to BBS.")) << door->describe();
    EXPECT_FALSE(door->screen().contains("you wake up the")) << door->describe();
    QUIT(*door);
    EXPECT_STREQ(town.stored(kBrakka).where, "Town Proper");
}

// Bramwell fails the door twice, beats both dogs and the sleeping Brakka, and gets in.
// Brakka, beaten in his bed, wakes in the town next day, no longer marked at home.
TEST(HouseScenario, AVisitorWhoFailsTheDoorMeetsTheDogsAndTheSleepingOwner) {
    HouseTown town;
    StayTheNight(town);
    auto visitor = town.call(2, "Second Caller");
    ENTER_TOWN(*visitor);
    TO_HOODS(*visitor);
    visitor->type("V");
    STEP(*visitor, "Enter house number to visit ->", "1\r");
    ASSERT_TRUE(visitor->wait_for("Brakka is at home!")) << visitor->describe();
    STEP(*visitor, "Enter a combination ->", "111\r");
    ASSERT_TRUE(visitor->wait_for("Wrong combination!")) << visitor->describe();
    visitor->type("222\r");
    STEP(*visitor, "HERE COME THE DOGS!", " ");
    for (int dog = 0; dog < 2; dog++) {
        STEP(*visitor, "Your command Bramwell ?", "T");
        STEP(*visitor, "You have beaten Dog!!!", " ");
        if (dog == 0) {
            BACK_AT(*visitor, "You have beaten Dog", "Your command");
        }
    }
    STEP(*visitor, "You find Brakka with his Stick.", " ");
    STEP(*visitor, "Bramwell, what's your move ?", "T");
    STEP(*visitor, "You have beaten Brakka!!", " ");
    STEP(*visitor, "Brakka is dead, you have free reign the house.", " ");
    ASSERT_TRUE(visitor->wait_for(kVisitMenu)) << visitor->describe();
    visitor->type("A");
    STEP(*visitor, "Brakka is dead already.", " ");
    BACK_AT(*visitor, "dead already", kVisitMenu);
    visitor->type("R");
    HOODS_AND_QUIT(*visitor);
    EXPECT_EQ(+town.stored(kBrakka).alive, ALIVE_DEAD);
    EXPECT_EQ(+town.house(kBrakka).flags[HOUSE_AT_HOME], 1) << "a visit leaves the mark";
    EXPECT_NE(town.dir.read("M1.DAT").find("Bramwell visited your home!"), std::string::npos);

    auto door = NextDay(town);
    ENTER_WITH_MAIL(*door);
    ASSERT_TRUE(door->wait_for("[Q]uit to BBS.")) << door->describe();
    EXPECT_EQ(+town.house(kBrakka).flags[HOUSE_AT_HOME], 0);
    QUIT(*door);
}

}  // namespace
