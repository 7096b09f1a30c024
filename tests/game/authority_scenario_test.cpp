// Callers of the real dmk2 at the housing authority: the house types shown round and
// round, a house rented for its deposit and a combination, upgrades and guard dogs, the
// refusals where a house's numbers would pass 32,767, and an old house's contents moved
// into the new one when a warrior rents again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "game/store/houses.h"
#include "game/store/records.h"
#include "tests/game/steps.h"
#include "tests/harness/gamedir.h"
#include "tests/harness/session.h"

namespace {

using harness::GameDir;
using harness::Session;

constexpr int kRenter = 0;   // Brakka of "Test Caller", level 0
constexpr int kVeteran = 1;  // Bramwell of "Second Caller", level 9
constexpr const char* kAuthorityMenu = "[V]iew/Rent houses.";

// Two types in a list of empty slots: type 0 and type 13, so that the viewing passes
// over twelve empty slots going on and over one wrapping round.
H Type(const char* name, int16_t rent, int16_t dogs, int16_t basedef, const char* line) {
    H type{};
    std::strcpy(type.type, name);
    std::strcpy(type.desc[0], line);
    type.rent = rent;
    type.dogs = dogs;
    type.basedef = basedef;
    return type;
}

struct AuthorityTown {
    GameDir dir;
    H types[HOUSE_TYPE_COUNT] = {};

    AuthorityTown() {
        WriteBareLists(dir);
        for (H& type : types) std::strcpy(type.type, " ");
        types[0] = Type("Stone Cottage", 100, 2, 50, "Grey walls two feet thick.");
        types[13] = Type("Tower Loft", 30, 4, 60, "One winding stair.");
        dir.write("HOUSE.LST", types, sizeof types);
        play residents[2];
        NewWarrior(residents[kRenter], kRenter, "Test Caller", "Brakka", "Lantern Hill");
        NewWarrior(residents[kVeteran], kVeteran, "Second Caller", "Bramwell", "Lantern Hill");
        residents[kRenter].coins = 1000;
        residents[kVeteran].level = 9;
        residents[kVeteran].coins = 1500;
        for (play& resident : residents) DateDaysAgo(resident, 1);
        dir.write("PEOPLE.DAT", residents, sizeof residents);
    }

    std::unique_ptr<Session> call(const char* name = "Test Caller") const {
        return CallOnNode(dir, 1, name);
    }
    play stored(int n) const { return StoredRecord(dir, n); }

    // The house of warrior n as renting type 0 made it, changed by `change`, and his rent.
    template <typename Change>
    void give_house(int n, Change change) const {
        play owner = stored(n);
        HOUSE house = NewHouse(owner, types[0], 512);
        change(house);
        dir.write(HouseFile(n), &house, sizeof house);
        std::string roster = dir.read("PEOPLE.DAT");
        owner.flags[FLAG_RENT] = house.rent;
        std::memcpy(&roster[n * sizeof owner], &owner, sizeof owner);
        dir.write("PEOPLE.DAT", roster);
    }
    // Another node's change to resident n's stored record, made from the game directory.
    void change(int n, const std::function<bool(play&)>& what) const {
        ChangeStoredRecord(dir, n, what);
    }
    HOUSE house(int n) const {
        std::string bytes = dir.read(HouseFile(n));
        EXPECT_EQ(bytes.size(), sizeof(HOUSE));
        HOUSE house{};
        std::memcpy(&house, bytes.data(), std::min(bytes.size(), sizeof house));
        return house;
    }
};

void ToTheAuthority(Session& door) {
    ENTER_TOWN(door);
    STEP(door, "[Q]uit to BBS.", "R");
    STEP(door, "[H]ousing authority.", "H");
    ASSERT_TRUE(door.wait_for(kAuthorityMenu)) << door.describe();
}

// The caller of Brakka at the counter, who rents type 0 changed by `change`.
template <typename Change>
std::unique_ptr<Session> RenterAtTheCounter(const AuthorityTown& town, Change change) {
    town.give_house(kRenter, change);
    auto door = town.call();
    ToTheAuthority(*door);
    return door;
}

// Back at the authority's menu once `message` has gone.
#define AT_MENU(door, message) BACK_AT(door, message, kAuthorityMenu)

// The combination asked again until it is one of 100 .. 999, then the key-wait after it.
void TypeCombination(Session& door) {
    STEP(door, "Enter a three digit combination->", "99\r");
    STEP(door, "You combination must be between 100 and 999.", "512\r");
    ASSERT_TRUE(door.wait_for("Your combination is-> 512")) << door.describe();
    STEP(door, "Don't forget it!", " ");
}

// Out of the authority and the district, and off the board.
void LeaveAndQuit(Session& door) {
    STEP(door, kAuthorityMenu, "R");
    STEP(door, "[R]eturn to Town proper.", "R");
    QUIT(door);
}

TEST(AuthorityScenario, TypesShowRoundAndRoundAndARentTakesTheDeposit) {
    AuthorityTown town;
    auto door = town.call();
    ToTheAuthority(*door);
    EXPECT_TRUE(door->screen().contains("Housing Authority")) << door->describe();
    STEP(*door, kAuthorityMenu, "V");
    ASSERT_TRUE(door->wait_for("[S]top.")) << door->describe();
    const harness::Screen& screen = door->screen();
    EXPECT_EQ(screen.row(1).substr(0, 13), "Stone Cottage");
    EXPECT_EQ(screen.cell(1, 1).fg, 15);
    EXPECT_EQ(screen.row(2), std::string(56, '\xFE'));
    EXPECT_EQ(screen.cell(2, 56).fg, 8);
    for (const char* line :
         {"Rent...........100", "Dogs...........2", "Base Defense...50", "Deposit (NR)...200",
          "Grey walls two feet thick.", "[C]ontinue.", "[R]ent."})
        EXPECT_TRUE(screen.contains(line)) << line << "\n" << door->describe();
    EXPECT_EQ(screen.cell(4, 1).fg, 10);
    door->type("C");
    ASSERT_TRUE(door->wait_for("Deposit (NR)...60")) << door->describe();
    EXPECT_TRUE(screen.contains("Tower Loft")) << door->describe();
    door->type(" ");  // any key goes on, round to the first type
    ASSERT_TRUE(door->wait_for("Stone Cottage")) << door->describe();

    // No: nothing rented, nothing paid.
    STEP(*door, "[S]top.", "R");
    STEP(*door, "Rent this house?", "N");
    AT_MENU(*door, "Rent this house?");
    EXPECT_FALSE(town.dir.exists(HouseFile(kRenter)));
    EXPECT_EQ(+town.stored(kRenter).coins, 1000u);

    STEP(*door, kAuthorityMenu, "V");
    STEP(*door, "[S]top.", "R");
    STEP(*door, "Rent this house?", "Y");
    ASSERT_TRUE(door->wait_for("You now are the proud renter of a Stone Cottage house."))
        << door->describe();
    EXPECT_TRUE(screen.contains("cover your rent. Or you house will be taken away!"));
    // Nothing is written while the combination is typed.
    EXPECT_FALSE(town.dir.exists(HouseFile(kRenter)));
    ASSERT_NO_FATAL_FAILURE(TypeCombination(*door));
    AT_MENU(*door, "Don't forget it!");

    HOUSE house = town.house(kRenter);
    EXPECT_EQ(+house.owner, kRenter);
    EXPECT_STREQ(house.name, "Brakka");
    EXPECT_STREQ(house.type, "Stone Cottage");
    EXPECT_EQ(+house.rent, 100);
    EXPECT_EQ(+house.combo, 512);
    EXPECT_EQ(+house.dogs, 2);
    EXPECT_EQ(+house.basedef, 50);
    EXPECT_EQ(+house.coins, 0u);
    play renter = town.stored(kRenter);
    EXPECT_EQ(+renter.coins, 800u);
    EXPECT_EQ(+renter.flags[FLAG_RENT], 100);
    EXPECT_STREQ(renter.where, "Housing Authority");
    LeaveAndQuit(*door);
}

// At level 9 a rent of 100 shows ten times over and the deposit twice that; a warrior
// short of it is told and keeps his coins. Without a house, upgrades and dogs are refused;
// without a type to offer, so is the viewing.
TEST(AuthorityScenario, RentGrowsWithTheLevelAndNoHouseGetsNothing) {
    AuthorityTown town;
    auto door = town.call("Second Caller");
    ToTheAuthority(*door);
    STEP(*door, kAuthorityMenu, "V");
    ASSERT_TRUE(door->wait_for("[S]top.")) << door->describe();
    EXPECT_TRUE(door->screen().contains("Rent...........1000")) << door->describe();
    EXPECT_TRUE(door->screen().contains("Deposit (NR)...2000")) << door->describe();
    door->type("R");
    ASSERT_TRUE(door->wait_for("And you do not have 2000 coins on hand.")) << door->describe();
    EXPECT_TRUE(door->screen().contains("Houses require a two month non-refundable deposit."));
    door->type(" ");
    const struct {
        const char* key;
        const char* message;
    } refusals[] = {{"U", "You need a house to get upgrades."},
                    {"B", "You need a house to buy dogs."}};
    for (const auto& refusal : refusals) {
        STEP(*door, kAuthorityMenu, refusal.key);
        STEP(*door, refusal.message, " ");
        AT_MENU(*door, refusal.message);
    }
    EXPECT_EQ(+town.stored(kVeteran).coins, 1500u);
    EXPECT_FALSE(town.dir.exists(HouseFile(kVeteran)));

    // A list of empty slots shows nothing to rent instead of going round for ever.
    H blanks[HOUSE_TYPE_COUNT] = {};
    for (H& type : blanks) std::strcpy(type.type, " ");
    town.dir.write("HOUSE.LST", blanks, sizeof blanks);
    STEP(*door, kAuthorityMenu, "R");
    STEP(*door, "[R]eturn to Town proper.", "H");
    STEP(*door, kAuthorityMenu, "V");
    STEP(*door, "There are no houses to rent at this time.", " ");
    AT_MENU(*door, "no houses to rent");
    LeaveAndQuit(*door);
}

// One errand at the counter of a warrior who rents type 0: U or B, what is typed at the
// question that follows, the message to wait for (none: back at the menu at once), and
// what the house and the warrior hold afterwards.
struct Errand {
    const char* key;
    const char* typed;
    const char* message;
    int16_t rent, basedef, dogs;
    uint32_t coins;
};

void RunErrands(const AuthorityTown& town, Session& door, std::span<const Errand> errands) {
    for (const Errand& errand : errands) {
        SCOPED_TRACE(testing::Message() << errand.key << errand.typed);
        const char* question =
            *errand.key == 'U' ? "Enter item number to add?" : "How many dogs you wish to buy->";
        STEP(door, kAuthorityMenu, errand.key);
        STEP(door, question, errand.typed);
        if (errand.message != nullptr) STEP(door, errand.message, " ");
        BACK_AT(door, question, kAuthorityMenu);
        HOUSE house = town.house(kRenter);
        play renter = town.stored(kRenter);
        EXPECT_EQ(+house.rent, errand.rent);
        EXPECT_EQ(+renter.flags[FLAG_RENT], errand.rent);
        EXPECT_EQ(+house.basedef, errand.basedef);
        EXPECT_EQ(+house.dogs, errand.dogs);
        EXPECT_EQ(+renter.coins, errand.coins);
    }
}

TEST(AuthorityScenario, UpgradesRaiseTheRentAndDogsArePaidFor) {
    AuthorityTown town;
    auto door = RenterAtTheCounter(town, [](HOUSE&) {});
    STEP(*door, kAuthorityMenu, "U");
    ASSERT_TRUE(door->wait_for("Enter item number to add?")) << door->describe();
    for (const char* item : {"[1] Dead bolts.", "[5] Mote around house.", "Base defense: 50"})
        EXPECT_TRUE(door->screen().contains(item)) << item << "\n" << door->describe();
    door->type("5");
    STEP(*door, "Rent increase 200,  Base defense increase 150", "N");
    AT_MENU(*door, "Add to house?");

    const Errand errands[] = {
        {"U", "5Y", nullptr, 300, 200, 2, 1000},
        {"U", "5Y", nullptr, 500, 350, 2, 1000},
        {"U", "9", nullptr, 500, 350, 2, 1000},  // no such upgrade
        {"B", "3\r", nullptr, 500, 350, 5, 850},
        {"B", "0\r", nullptr, 500, 350, 5, 850},
        {"B", "-1\r", "You do not have enough coins!", 500, 350, 5, 850},
        {"B", "18\r", "You do not have enough coins!", 500, 350, 5, 850},  // 900 for 850
        {"B", "17\r", nullptr, 500, 350, 22, 0},
    };
    RunErrands(town, *door, errands);
    LeaveAndQuit(*door);
}

// A house whose rent, defence or kennel is near 32,767 takes nothing more that would carry
// it past, and the warrior is told why.
TEST(AuthorityScenario, NumbersThatWouldPass32767AreRefused) {
    AuthorityTown town;
    auto door = RenterAtTheCounter(town, [](HOUSE& house) {
        house.rent = 32700;
        house.basedef = 32700;
        house.dogs = 32760;
    });
    const Errand errands[] = {
        {"U", "1Y", nullptr, 32710, 32710, 32760, 1000},
        {"U", "5Y", "The house's rent cannot rise past 32767: nothing was added.", 32710, 32710,
         32760, 1000},
        {"B", "7\r", nullptr, 32710, 32710, 32767, 650},
        {"B", "1\r", "Your house has no room for more than 32767 dogs.", 32710, 32710, 32767, 650},
    };
    RunErrands(town, *door, errands);
    LeaveAndQuit(*door);
}

// Renting again over a house that keeps coins and items names them and asks; on yes they
// move into the new house, whose type, dogs, defence and combination are the new ones.
TEST(AuthorityScenario, RentingAgainMovesTheOldHousesContents) {
    AuthorityTown town;
    auto door = RenterAtTheCounter(town, [](HOUSE& house) {
        house.coins = 700;
        house.rent = 500;
        std::strcpy(house.WP[3].weapon, "Axe");
        house.WP[3].weapond = 3;
        std::strcpy(house.AM[0].armour, "Chain Shirt");
    });
    for (const char* answer : {"N", "Y"}) {
        STEP(*door, kAuthorityMenu, "V");
        STEP(*door, "[S]top.", "C");
        ASSERT_TRUE(door->wait_for("Tower Loft")) << door->describe();
        STEP(*door, "[S]top.", "R");
        STEP(*door, "Rent this house?", "Y");
        ASSERT_TRUE(door->wait_for("Move all of it into the new house?")) << door->describe();
        for (const char* line :
             {"Your Stone Cottage still holds 700 coins.", "Weapons: Axe", "Armour: Chain Shirt"})
            EXPECT_TRUE(door->screen().contains(line)) << line << "\n" << door->describe();
        door->type(answer);
        if (*answer == 'N') {
            AT_MENU(*door, "Move all of it");
            EXPECT_STREQ(town.house(kRenter).type, "Stone Cottage");
            EXPECT_EQ(+town.stored(kRenter).coins, 1000u);
        }
    }
    ASSERT_NO_FATAL_FAILURE(TypeCombination(*door));
    AT_MENU(*door, "Don't forget it!");
    HOUSE house = town.house(kRenter);
    EXPECT_STREQ(house.type, "Tower Loft");
    EXPECT_EQ(+house.rent, 30);
    EXPECT_EQ(+house.dogs, 4);
    EXPECT_EQ(+house.basedef, 60);
    EXPECT_EQ(+house.coins, 700u);
    EXPECT_STREQ(house.WP[3].weapon, "Axe");
    EXPECT_EQ(+house.WP[3].weapond, 3);
    EXPECT_STREQ(house.AM[0].armour, "Chain Shirt");
    play renter = town.stored(kRenter);
    EXPECT_EQ(+renter.coins, 940u);
    EXPECT_EQ(+renter.flags[FLAG_RENT], 30);
    LeaveAndQuit(*door);
}

// Coins another node took while the caller typed are missed when the deposit or the dogs
// are paid: he is told, and nothing is bought.
TEST(AuthorityScenario, CoinsGoneWhileTypingBuyNothing) {
    AuthorityTown town;
    auto door = town.call();
    ToTheAuthority(*door);
    STEP(*door, kAuthorityMenu, "V");
    STEP(*door, "[S]top.", "R");
    STEP(*door, "Rent this house?", "Y");
    ASSERT_TRUE(door->wait_for("Enter a three digit combination->")) << door->describe();
    town.change(kRenter, [](play& p) {
        p.coins = 150;
        return true;
    });
    door->type("512\r");
    STEP(*door, "But you no longer carry the 200 coins of the deposit: no house is rented.", " ");
    AT_MENU(*door, "no house is rented");
    EXPECT_FALSE(town.dir.exists(HouseFile(kRenter)));
    EXPECT_EQ(+town.stored(kRenter).coins, 150u);
    EXPECT_EQ(town.stored(kRenter).flags[FLAG_RENT], 0);

    town.give_house(kRenter, [](HOUSE&) {});
    STEP(*door, kAuthorityMenu, "B");
    ASSERT_TRUE(door->wait_for("How many dogs you wish to buy->")) << door->describe();
    town.change(kRenter, [](play& p) {
        p.coins = 100;
        return true;
    });
    door->type("3\r");
    STEP(*door, "You do not have enough coins!", " ");
    AT_MENU(*door, "How many dogs");
    EXPECT_EQ(town.house(kRenter).dogs, 2);
    EXPECT_EQ(+town.stored(kRenter).coins, 100u);
    LeaveAndQuit(*door);
}

}  // namespace
