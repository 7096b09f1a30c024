// The house files: the record's layout byte for byte, the house numbers found in the
// game directory, and changes of a house made under its hold, with the moves between a
// warrior and his house that a node dying at any moment never leaves half done.
#include "game/store/houses.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/store/globals.h"
#include "game/store/roster.h"
#include "game/store/share.h"
#include "tests/game/roster_support.h"

namespace {

void ExitNow(int code) {
    _exit(code);
}
void NoNotice(const char*) {}
void NoPause(int) {}

std::string Bytes(const HOUSE& house) {
    return std::string(reinterpret_cast<const char*>(&house), sizeof house);
}

// Runs `act` in a child process that dies at its n-th system call of the shared files, as
// a node killed at that moment would; the child's exit code: 3 when it died there, 10 when
// `act` made fewer calls (the last cut), 0 when it finished.
int CutAtCall(int n, const std::function<void()>& act) {
    pid_t pid = fork();
    if (pid == 0) {
        long start = ShareCallCount();
        ShareFailAfter(n);
        act();
        _exit(ShareCallCount() - start < n ? 10 : 0);
    }
    int status = -1;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class HousesTest : public ::testing::Test {
   protected:
    TempGameDir dir;
    ShareHooks saved = share_hooks;
    std::vector<play> roster;

    void SetUp() override {
        share_hooks = {NoNotice, NoPause, ExitNow};
        for (int n = 0; n < 3; ++n) {
            play p;
            std::string id = std::to_string(n);
            NewWarrior(p, n, ("Caller" + id).c_str(), ("Res" + id).c_str(), "Home");
            roster.push_back(p);
        }
        WriteBytes(ROSTER_FILE, std::string(reinterpret_cast<const char*>(roster.data()),
                                            roster.size() * sizeof(play)));
    }
    void TearDown() override {
        share_hooks = saved;
        PlayerLoaded = false;
    }

    // House 1 of Res1, with 500 coins and an axe in weapon bin 2.
    HOUSE StockedHouse() {
        H type{};
        std::strcpy(type.type, "Stone Cottage");
        type.rent = 80;
        type.dogs = 2;
        type.basedef = 25;
        HOUSE house = NewHouse(roster[1], type, 512);
        house.coins = 500;
        std::strcpy(house.WP[2].weapon, "Axe");
        house.WP[2].weapond = 3;
        house.WP[2].weapons = 8;
        WriteBytes(HouseFile(1), Bytes(house));
        return house;
    }
};

TEST_F(HousesTest, ANewHouseIsByteForByteTheLayout) {
    H type{};
    std::strcpy(type.type, "Stone Cottage");
    type.rent = 80;
    type.dogs = 2;
    type.basedef = 25;
    type.flags[3] = 7;  // a type's own flags never reach the house
    GoldenRecord golden;
    golden.bytes = std::string(684, '\0');
    golden.Int32(0, 1).Text(4, "Res1").Text(28, "Stone Cottage");
    golden.Int16(52, 80).Int16(54, 512).Int16(56, 2).Int16(58, 25);
    EXPECT_EQ(Bytes(NewHouse(roster[1], type, 512)), golden.bytes);
}

TEST_F(HousesTest, OnlyTheGamesOwnHouseNamesAreHouses) {
    for (const char* name :
         {"HS3.DAT", "HS10.DAT", "HS03.DAT", "HS150.DAT", "hs5.dat", "HS7.DAT.BAK", "HS-1.DAT",
          "HSX.DAT", "HS149.DAT", "HS99999999999999999999.DAT", "HS 4.DAT", "HS+6.DAT"})
        WriteBytes(name, std::string(684, '\0'));
    EXPECT_EQ(HouseNumbers(), (std::vector<int32_t>{3, 10, 149}));
}

TEST_F(HousesTest, AFileThatIsNotOneWholeHouseIsNoHouse) {
    HOUSE house;
    EXPECT_FALSE(HouseRead(1, house));
    WriteBytes(HouseFile(1), std::string(683, '\0'));
    EXPECT_FALSE(HouseRead(1, house));
    EXPECT_EQ(HouseAmend(1, [](HOUSE&) { return true; }), HouseResult::NO_HOUSE);
    StockedHouse();
    ASSERT_TRUE(HouseRead(1, house));
    EXPECT_EQ(+house.coins, 500u);
    EXPECT_TRUE(HouseRemove(1));
    EXPECT_FALSE(HouseExists(1));
    EXPECT_TRUE(HouseRemove(1));  // gone already
}

TEST_F(HousesTest, AMoveChangesTheWarriorAndTheHouseAsTheyStandNow) {
    StockedHouse();
    SetPlayer(roster[1]);
    // Another node robbed him of 40 coins after this node read him.
    RosterAmend(1, [](play& p) {
        p.coins -= 40;
        return true;
    });
    HouseResult result = HouseMove(1, [](HOUSE& house, play& warrior) {
        EXPECT_EQ(+warrior.coins, 60u);  // the roster's coins, not the stale copy's
        house.coins -= 300;
        warrior.coins += 300;
        return true;
    });
    EXPECT_EQ(result, HouseResult::DONE);
    EXPECT_EQ(+DMK.coins, 360u);
    play stored;
    ASSERT_TRUE(RosterRead(1, stored));
    EXPECT_EQ(+stored.coins, 360u);
    HOUSE house;
    ASSERT_TRUE(HouseRead(1, house));
    EXPECT_EQ(+house.coins, 200u);
    EXPECT_EQ(ReadBytes(HOUSE_MOVE_FILE), "");

    // A declined move changes neither side.
    const std::string before = ReadBytes(HouseFile(1));
    EXPECT_EQ(HouseMove(1, [](HOUSE& h, play& w) { return h.coins = w.coins = 0, false; }),
              HouseResult::DECLINED);
    EXPECT_EQ(ReadBytes(HouseFile(1)), before);
    ASSERT_TRUE(RosterRead(1, stored));
    EXPECT_EQ(+stored.coins, 360u);
}

// A node that dies at any system call of a move leaves a town in which the next reader of
// the house sees the move done whole or not at all: the warrior's 100 coins and the house's
// 500 stay 600 together, and each of the stick and the axe is in exactly one place.
TEST_F(HousesTest, AMoveCutShortAtAnyPointIsDoneWholeOrNotAtAll) {
    const HOUSE stocked = StockedHouse();
    const std::string roster_bytes = ReadBytes(ROSTER_FILE);
    int cut = 0, done = 0;
    for (int n = 1;; ++n) {
        WriteBytes(ROSTER_FILE, roster_bytes);
        WriteBytes(HouseFile(1), Bytes(stocked));
        std::remove(HOUSE_MOVE_FILE);
        int code = CutAtCall(n, [&] {
            SetPlayer(roster[1]);
            HouseMove(1, [](HOUSE& house, play& warrior) {
                house.coins -= 300;
                warrior.coins += 300;
                WEAPON carried{};
                std::strcpy(carried.weapon, warrior.weapon);
                carried.weapond = warrior.weapond;
                carried.weapons = warrior.weapons;
                std::strcpy(warrior.weapon, house.WP[2].weapon);
                warrior.weapond = house.WP[2].weapond;
                warrior.weapons = house.WP[2].weapons;
                house.WP[2] = WEAPON{};
                house.WP[5] = carried;
                return true;
            });
        });
        ASSERT_TRUE(code == 0 || code == 3 || code == 10) << "call " << n;
        HOUSE house;
        ASSERT_TRUE(HouseRead(1, house)) << "call " << n;
        play warrior;
        ASSERT_TRUE(RosterRead(1, warrior));
        EXPECT_EQ(warrior.coins + house.coins, 600u) << "call " << n;
        int axes = std::strcmp(warrior.weapon, "Axe") == 0, sticks = !axes;
        for (const WEAPON& bin : house.WP) {
            axes += std::strcmp(bin.weapon, "Axe") == 0;
            sticks += std::strcmp(bin.weapon, "Stick") == 0;
        }
        EXPECT_EQ(axes, 1) << "call " << n;
        EXPECT_EQ(sticks, 1) << "call " << n;
        EXPECT_EQ(ReadBytes(HOUSE_MOVE_FILE), "") << "call " << n;
        (warrior.coins == 400u ? done : cut)++;
        if (code == 10) break;
    }
    EXPECT_GE(cut, 3);
    EXPECT_GE(done, 3);
}

// Renting where there was no house: a node dying at any point leaves either no house and
// the deposit still on hand, or the whole house with the deposit paid.
TEST_F(HousesTest, ARentingCutShortLeavesAHouseAndItsDepositOrNeither) {
    const std::string roster_bytes = ReadBytes(ROSTER_FILE);
    H type{};
    std::strcpy(type.type, "Mud Hut");
    type.rent = 10;
    for (int n = 1;; ++n) {
        WriteBytes(ROSTER_FILE, roster_bytes);
        std::remove(HouseFile(2).c_str());
        std::remove(HOUSE_MOVE_FILE);
        int code = CutAtCall(n, [&] {
            SetPlayer(roster[2]);
            HouseRent([&](const HOUSE* old, HOUSE& fresh, play& warrior) {
                if (old != nullptr) _exit(20);
                fresh = NewHouse(warrior, type, 333);
                warrior.coins -= 20;
                warrior.flags[FLAG_RENT] = type.rent;
                return true;
            });
        });
        ASSERT_TRUE(code == 0 || code == 3 || code == 10) << "call " << n;
        HOUSE house;
        bool rented = HouseRead(2, house);
        play warrior;
        ASSERT_TRUE(RosterRead(2, warrior));
        EXPECT_EQ(+warrior.coins, rented ? 80u : 100u) << "call " << n;
        EXPECT_EQ(+warrior.flags[FLAG_RENT], rented ? 10 : 0) << "call " << n;
        if (rented) {
            EXPECT_EQ(+house.combo, 333) << "call " << n;
        } else {
            EXPECT_FALSE(ShareExists(HouseFile(2))) << "call " << n;
        }
        if (code == 10) break;
    }
}

}  // namespace
