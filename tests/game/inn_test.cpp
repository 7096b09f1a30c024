// The inn's register, prices, doors and wall, computed without a caller on the line.
#include "game/town/inn.h"

#include <gtest/gtest.h>

#include <string>

#include "game/core/play.h"
#include "game/store/innrooms.h"
#include "game/store/random.h"
#include "tests/game/roster_support.h"

namespace {

// Slot value for a free room; the register writes it as -1.
constexpr long F = ROOM_FREE;

// The register always has ten slots. Missing lines are free, lines past the tenth are ignored, the
// first line that is not a number ends reading, and numbers outside the range are read as free.
TEST(InnRegister, ReadsTenRoomsWhateverTheFileHolds) {
    struct Case {
        const char* text;
        InnRooms rooms;
    } cases[] = {
        {"", {F, F, F, F, F, F, F, F, F, F}},
        {"3\n-1\n5\n", {3, F, 5, F, F, F, F, F, F, F}},
        {"0 1 2 3 4 5 6 7 8 9 10\n", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"7\nabc\n4\n", {7, F, F, F, F, F, F, F, F, F}},                  // words end the register
        {"150\n-5\n99999999999\n12\n", {F, F, F, 12, F, F, F, F, F, F}},  // no such slot
    };
    for (const Case& c : cases) EXPECT_EQ(InnRoomsFrom(c.text), c.rooms) << c.text;
}

TEST(InnRegister, WritesTenLinesThatReadBack) {
    InnRooms rooms = {4, F, F, 149, F, F, F, F, F, 0};
    std::string text = InnRoomsText(rooms);
    EXPECT_EQ(text, "4\n-1\n-1\n149\n-1\n-1\n-1\n-1\n-1\n0\n");
    EXPECT_EQ(InnRoomsFrom(text), rooms);
    // Slots 1, 2 and 4 through 8 hold F, which makes 7 free rooms.
    EXPECT_EQ(FreeRoomCount(rooms), 7);
    // Every slot holding 4 or 9 is freed, both of the 4s included, and the four-line input is
    // padded to ten slots.
    EXPECT_EQ(InnRegisterWithout("4\n7\n4\n9", {4, 9}),
              InnRoomsText({F, 7, F, F, F, F, F, F, F, F}));
}

struct InnFiles : ::testing::Test {
    TempGameDir dir;
    void SetUp() override { ResetGameState(); }
};

TEST_F(InnFiles, TheDrawKeepsTryingUntilItHitsTheFreeRoom) {
    WriteBytes(INN_FILE, "10\n11\n12\n13\n14\n15\n-1\n17\n18\n19\n");
    // Rolls 0, 9 and 3 fall on taken rooms, so the draw keeps going until roll 6 hits the one free
    // slot; every scripted roll is used.
    dice::ScriptRolls({0, 9, 3, 6});
    EXPECT_EQ(InnTakeRoom(42), 6);
    EXPECT_EQ(dice::ScriptedRollsLeft(), 0u);
    EXPECT_EQ(ReadBytes(INN_FILE), "10\n11\n12\n13\n14\n15\n42\n17\n18\n19\n");
    // A full inn returns -1 and leaves the file unchanged.
    EXPECT_EQ(InnTakeRoom(43), -1) << "a full inn lets nothing";
    EXPECT_EQ(ReadBytes(INN_FILE), "10\n11\n12\n13\n14\n15\n42\n17\n18\n19\n");
}

TEST_F(InnFiles, ARenterGivesUpAnyOtherRoomAndFreeingRoomsFreesHim) {
    // CRLF line ends are read like plain newlines.
    WriteBytes(INN_FILE, "5\r\n8\r\n");  // a short register, as a DOS editor saves it
    dice::ScriptRolls({0, 1});
    // Roll 0 hits room 0, which is taken by 5. Roll 1 hits his own room; because renting first
    // gives up any room he held, that room counts as free.
    EXPECT_EQ(InnTakeRoom(8), 1) << "room 0 is taken, his own room 1 is free to draw again";
    EXPECT_EQ(InnRead(), (InnRooms{5, 8, F, F, F, F, F, F, F, F}));
    // Record 8's slot is freed; 9 holds no room, so freeing it changes nothing.
    InnFreeRooms({8, 9});
    EXPECT_EQ(ReadBytes(INN_FILE), InnRoomsText({5, F, F, F, F, F, F, F, F, F}));
}

TEST(Inn, PricesDoorsAndTheWall) {
    // Each price is 250 * (level + 1): level 0 gives 250, level 10 gives 2750, level 19 gives
    // 5000.
    EXPECT_EQ(RoomPrice(0), 250);
    EXPECT_EQ(RoomPrice(10), 2750);
    EXPECT_EQ(RoomPrice(19), 5000);
    struct Door {
        const char* typed;
        int room;
    } doors[] = {{"0", 0}, {"9", 9}, {" 3x", 3}, {"12", -1}, {"-1", -1}, {"999", -1}};
    for (const Door& d : doors) EXPECT_EQ(DoorPicked(d.typed), d.room) << d.typed;

    EXPECT_EQ(WallText("Brakka", "Hello all"), "Brakka has scrawled :\nHello all\n");
    // Only the control bytes (ESC, bell, CR) are removed, so "[2J" and "[31m" remain as plain
    // text.
    EXPECT_EQ(WallText("Br\x1b[2Jakka", "\x1b[31mred\a\r"), "Br[2Jakka has scrawled :\n[31mred\n");
    // 90 characters are cut to SCRAWL_LENGTH.
    EXPECT_EQ(WallText("Brakka", std::string(90, 'x').c_str()),
              "Brakka has scrawled :\n" + std::string(SCRAWL_LENGTH, 'x') + "\n");
}

}  // namespace
