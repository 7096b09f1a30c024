// What a house's bins and a visit decide without a caller: the moves between a warrior
// and his bins or coin box, refused when the bin is no longer what was shown or the coins
// would pass the ceiling; the bin number typed; whose house a number names; the dogs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/housing/bins.h"
#include "game/housing/visit.h"
#include "game/store/records.h"
#include "game/store/roster.h"

namespace {

// The fields run name, dice, sides, bonus, then one more. These values equal the fixture's weapon
// bin 2, so passing kAxe as what was shown means the bin still holds what the caller saw.
const Item kAxe = {"Axe", 3, 8, 1, 0};
// Equals the fixture's armour bin 5, so a GET from bin 5 that shows kMail finds the bin unchanged.
const Item kMail = {"Chain Mail", 4, 6, 2, 0};

// A house with an axe in weapon bin 2 and chain mail in armour bin 5, and a warrior who
// carries a sword and leather.
struct Fixture {
    // Value-initialised, so every bin but weapon 2 and armour 5 is empty and matches a shown {}.
    HOUSE house{};
    // Also value-initialised, so the sword and leather carry bonus 0, which is why the expected
    // bin contents after a store end in 0, 0.
    play warrior{};
    Fixture() {
        std::strcpy(house.WP[2].weapon, "Axe");
        house.WP[2].weapond = 3;
        house.WP[2].weapons = 8;
        house.WP[2].weaponb = 1;
        std::strcpy(house.AM[5].armour, "Chain Mail");
        house.AM[5].armourd = 4;
        house.AM[5].armours = 6;
        house.AM[5].armourb = 2;
        std::strcpy(warrior.weapon, "Sword");
        warrior.weapond = 2;
        warrior.weapons = 10;
        std::strcpy(warrior.armour, "Leather");
        warrior.armourd = 1;
        warrior.armours = 5;
    }
};

// Each case gives what the caller showed for the bin. When the bin no longer equals it, the move
// is refused with BIN_CHANGED and neither the bin nor the warrior changes. A STORE overwrites the
// bin and leaves "Hands" or "Bare Skin" carried. A GET puts the bin's item in the warrior's hand
// and empties the bin. Even an empty bin is taken, leaving the warrior carrying an empty item.
TEST(HouseBins, MovesAndRefusalsOfGear) {
    // Selects whether the case calls PutInBin or TakeFromBin.
    enum Act { STORE, GET };
    const struct Case {
        const char* what;
        Act act;
        Gear gear;
        int bin;
        Item shown;
        bool bare;  // the warrior carries nothing of that gear (0 dice)
        BinMove outcome;
        Item bin_after;
        Item carried_after;
    } cases[] = {
        {"store into an empty bin",
         STORE,
         Gear::WEAPON,
         0,
         {},
         false,
         BinMove::DONE,
         {"Sword", 2, 10, 0, 0},
         {"Hands"}},
        {"store over the axe loses it",
         STORE,
         Gear::WEAPON,
         2,
         kAxe,
         false,
         BinMove::DONE,
         {"Sword", 2, 10, 0, 0},
         {"Hands"}},
        {"store armour",
         STORE,
         Gear::ARMOUR,
         1,
         {},
         false,
         BinMove::DONE,
         {"Leather", 1, 5, 0, 0},
         {"Bare Skin"}},
        {"store with bare hands",
         STORE,
         Gear::WEAPON,
         0,
         {},
         true,
         BinMove::NOTHING_CARRIED,
         {},
         {"Hands"}},
        {"store where the axe went meanwhile",
         STORE,
         Gear::WEAPON,
         3,
         kAxe,
         false,
         BinMove::BIN_CHANGED,
         {},
         {"Sword", 2, 10, 0, 0}},
        {"store where something came meanwhile",
         STORE,
         Gear::WEAPON,
         2,
         {},
         false,
         BinMove::BIN_CHANGED,
         kAxe,
         {"Sword", 2, 10, 0, 0}},
        {"get the axe, losing the sword",
         GET,
         Gear::WEAPON,
         2,
         kAxe,
         false,
         BinMove::DONE,
         {},
         kAxe},
        {"get the mail", GET, Gear::ARMOUR, 5, kMail, false, BinMove::DONE, {}, kMail},
        {"get from an empty bin", GET, Gear::WEAPON, 7, {}, false, BinMove::DONE, {}, {}},
        {"get the axe that was taken",
         GET,
         Gear::WEAPON,
         4,
         kAxe,
         false,
         BinMove::BIN_CHANGED,
         {},
         {"Sword", 2, 10, 0, 0}},
        {"get a bin whose bonus changed",
         GET,
         Gear::WEAPON,
         2,
         {"Axe", 3, 8, 0, 0},
         false,
         BinMove::BIN_CHANGED,
         kAxe,
         {"Sword", 2, 10, 0, 0}},
    };
    // A fresh Fixture for each case keeps one case's move out of the next.
    for (const Case& c : cases) {
        Fixture f;
        // The sword becomes "Hands" with 0 dice and 0 sides, which PutInBin answers with
        // NOTHING_CARRIED and an untouched bin.
        if (c.bare) {
            std::strcpy(f.warrior.weapon, "Hands");
            f.warrior.weapond = f.warrior.weapons = 0;
        }
        // Example: "store where the axe went meanwhile" shows kAxe for bin 3, which the fixture
        // left empty. The result is BIN_CHANGED, bin 3 stays {}, and the sword stays in hand.
        BinMove outcome = c.act == STORE ? PutInBin(f.house, f.warrior, c.gear, c.bin, c.shown)
                                         : TakeFromBin(f.house, f.warrior, c.gear, c.bin, c.shown);
        EXPECT_EQ(outcome, c.outcome) << c.what;
        // The bin is compared as a whole Item, while the carried item below is checked field by
        // field, leaving its fifth field out.
        EXPECT_EQ(BinItem(f.house, c.gear, c.bin), c.bin_after) << c.what;
        Item carried = CarriedItem(f.warrior, c.gear);
        EXPECT_EQ(carried.name, c.carried_after.name) << c.what;
        EXPECT_EQ(carried.dice, c.carried_after.dice) << c.what;
        EXPECT_EQ(carried.sides, c.carried_after.sides) << c.what;
        EXPECT_EQ(carried.bonus, c.carried_after.bonus) << c.what;
    }
}

// The amount is 64-bit, so cases can ask for negative sums and sums past 32 bits. NOTHING is
// returned for zero or less, and TOO_MUCH when the source holds less than asked. CAPPED moves only
// what fits under TOWN_CEILING. For example, a box at TOWN_CEILING - 200 takes 200 of a 500 store,
// leaving the purse at 300. A box already full moves 0 and still reports CAPPED.
TEST(HouseBins, CoinsMoveWithinWhatIsHeldAndUnderTheCeiling) {
    enum Act { STORE, GET };
    const struct Case {
        const char* what;
        Act act;
        uint32_t purse, box;
        int64_t amount;
        CoinMove outcome;
        uint32_t purse_after, box_after;
    } cases[] = {
        {"store some", STORE, 500, 100, 200, CoinMove::DONE, 300, 300},
        {"store all", STORE, 500, 0, 500, CoinMove::DONE, 0, 500},
        {"store more than carried", STORE, 500, 0, 501, CoinMove::TOO_MUCH, 500, 0},
        {"store past 32 bits", STORE, 500, 0, 1LL << 40, CoinMove::TOO_MUCH, 500, 0},
        {"store nothing", STORE, 500, 0, 0, CoinMove::NOTHING, 500, 0},
        {"store a negative amount", STORE, 500, 0, -5, CoinMove::NOTHING, 500, 0},
        {"store up to the ceiling", STORE, 500, TOWN_CEILING - 200, 500, CoinMove::CAPPED, 300,
         TOWN_CEILING},
        {"store into a full box", STORE, 500, TOWN_CEILING, 500, CoinMove::CAPPED, 500,
         TOWN_CEILING},
        {"get some", GET, 0, 100, 60, CoinMove::DONE, 60, 40},
        {"get more than stored", GET, 0, 100, 101, CoinMove::TOO_MUCH, 0, 100},
        {"get a negative amount", GET, 0, 100, -100, CoinMove::NOTHING, 0, 100},
        {"get up to the ceiling", GET, TOWN_CEILING - 10, 100, 100, CoinMove::CAPPED, TOWN_CEILING,
         90},
    };
    for (const Case& c : cases) {
        HOUSE house{};
        play warrior{};
        warrior.coins = c.purse;
        house.coins = c.box;
        // Both calls return a CoinResult, whose moved field must match the change in the source.
        CoinResult result = c.act == STORE ? PutInBox(house, warrior, c.amount)
                                           : TakeFromBox(house, warrior, c.amount);
        EXPECT_EQ(result.outcome, c.outcome) << c.what;
        // Moved is worked out from the table rather than listed. For "get up to the ceiling" it is
        // 100 - 90 = 10, exactly what lifts the purse from TOWN_CEILING - 10 to TOWN_CEILING.
        EXPECT_EQ(result.moved, c.act == STORE ? c.purse - c.purse_after : c.box - c.box_after)
            << c.what;
        // The unary plus yields a plain arithmetic value of the field for the comparison.
        EXPECT_EQ(+warrior.coins, c.purse_after) << c.what;
        EXPECT_EQ(+house.coins, c.box_after) << c.what;
    }
}

// Only a single character '0' to '9' is a bin number. Empty text, a space, a sign, a letter or two
// digits all give -1.
TEST(HouseBins, ABinNumberIsOneDigit) {
    EXPECT_EQ(BinNumber("0"), 0);
    EXPECT_EQ(BinNumber("9"), 9);
    for (const char* typed : {"", " ", "-", "a", "10"}) EXPECT_EQ(BinNumber(typed), -1) << typed;
}

// A value-initialised slot and a slot whose name is DELETED_NAME both count as having no living
// owner. Any other name counts as living.
TEST(HouseVisit, ANumberNamesAHouseOnlyWhileItsOwnerLives) {
    play slot{};
    EXPECT_FALSE(HouseOwnerLives(slot)) << "an empty slot";
    // CopyText takes the destination's size, so the copy is bounded by the name field.
    CopyText(slot.name, sizeof slot.name, DELETED_NAME);
    EXPECT_FALSE(HouseOwnerLives(slot)) << "a purged slot";
    CopyText(slot.name, sizeof slot.name, "Bramwell");
    EXPECT_TRUE(HouseOwnerLives(slot));
}

// The dog's dice sides are the house's basedef plus 1, so 50 gives 51. Its hit points are the
// second argument divided by 20, rounded down: 200 gives 10, 39 gives 1, 19 gives 0.
TEST(HouseVisit, TheDogsBiteByTheHouseDefenceAndLastByTheVisitor) {
    HOUSE house{};
    house.basedef = 50;
    enemy dog = GuardDog(house, 200);
    EXPECT_STREQ(dog.name, "Dog");
    EXPECT_STREQ(dog.weapon, "Teeth");
    EXPECT_EQ(+dog.effect, '*');
    EXPECT_EQ(+dog.experience, 0);
    EXPECT_EQ(+dog.coins, 0);
    EXPECT_EQ(+dog.weapond, 1);
    EXPECT_EQ(+dog.weapons, 51);
    EXPECT_EQ(+dog.armourd, 1);
    EXPECT_EQ(+dog.armours, 51);
    EXPECT_EQ(+dog.hitpoint, 10);
    EXPECT_EQ(+GuardDog(house, 39).hitpoint, 1);
    EXPECT_EQ(+GuardDog(house, 19).hitpoint, 0);
    // With basedef at INT16_MAX, adding 1 would overflow int16_t, so the sides stay at INT16_MAX.
    house.basedef = INT16_MAX;
    EXPECT_EQ(+GuardDog(house, 200).weapons, INT16_MAX) << "no wrap into negative sides";
    // A negative basedef still gives at least one side: -9 yields 1.
    house.basedef = -9;
    EXPECT_EQ(+GuardDog(house, 200).armours, 1);
}

}  // namespace
