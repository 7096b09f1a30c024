// The readers of the sysop's list files: layouts against bytes written out by hand,
// short and damaged files, names in any case, and a missing file.
#include "game/store/lists.h"

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/store/share.h"
#include "tests/game/roster_support.h"

namespace {

// This is the exit hook: _exit ends the process at once with the code, which EXPECT_EXIT then
// checks to be 3.
void ExitNow(int code) {
    _exit(code);
}
void NoNotice(const char*) {}
void NoPause(int) {}

// `saved` is filled when the fixture is built, before SetUp swaps in the test hooks, so TearDown
// puts back whatever hooks were there before.
class ListsTest : public ::testing::Test {
   protected:
    TempGameDir dir;
    ShareHooks saved = share_hooks;
    void SetUp() override { share_hooks = {NoNotice, NoPause, ExitNow}; }
    void TearDown() override { share_hooks = saved; }
};

// One record of `size` bytes written field by field at the layout's offsets.
struct Bytes {
    // Int writes the low byte first, so Int32(41, 90000) puts 90 5F 01 00 at bytes 41 to 44.
    // Offset plus width must stay inside the record.
    std::string bytes;
    explicit Bytes(size_t size) : bytes(size, '\0') {}
    Bytes& Int(int offset, uint32_t value, int width) {
        for (int i = 0; i < width; ++i) bytes[offset + i] = static_cast<char>(value >> (8 * i));
        return *this;
    }
    Bytes& Int32(int offset, uint32_t value) { return Int(offset, value, 4); }
    Bytes& Int16(int offset, uint16_t value) { return Int(offset, value, 2); }
    Bytes& Text(int offset, const std::string& text) {
        // Exactly text.size() bytes are overwritten, so a text longer than its field runs on into
        // the next field, as the 25 S's do below.
        bytes.replace(offset, text.size(), text);
        return *this;
    }
};

// A monster record is 61 bytes: name at 0 and weapon at 20, 20 bytes each; the effect byte at 40;
// experience and coins as 32 bits at 41 and 45; four 16-bit values at 49 to 55; and hit points at
// 57.
TEST_F(ListsTest, MonsterRecordsFollowTheLayout) {
    std::string file(ENEMY_COUNT * 61, '\0');
    Bytes overlord(61);
    overlord.Text(0, "Grimwald").Text(20, "Iron Crown").Text(40, "*");
    overlord.Int32(41, 90000).Int32(45, 123456).Int16(49, 9).Int16(51, 12).Int16(53, 8);
    overlord.Int16(55, 10).Int32(57, 4000);
    file.replace(ENEMY_OVERLORD * 61, 61, overlord.bytes);
    WriteBytes("ENEMY.LST", file);

    enemy e;
    EnemyRead(ENEMY_OVERLORD, e);
    EXPECT_STREQ(e.name, "Grimwald");
    EXPECT_STREQ(e.weapon, "Iron Crown");
    EXPECT_EQ(+e.effect, '*');
    EXPECT_EQ(+e.experience, 90000);
    EXPECT_EQ(+e.coins, 123456);
    EXPECT_EQ(+e.weapond, 9);
    EXPECT_EQ(+e.weapons, 12);
    EXPECT_EQ(+e.armourd, 8);
    EXPECT_EQ(+e.armours, 10);
    EXPECT_EQ(+e.hitpoint, 4000);

    e.coins = 7;
    EnemyWrite(ENEMY_OVERLORD, e);
    overlord.Int32(45, 7);
    // The rest of the file from the Overlord's slot must equal one record, so that slot ends the
    // file and the write changed only the coins.
    EXPECT_EQ(ReadBytes("ENEMY.LST").substr(ENEMY_OVERLORD * 61), overlord.bytes);
}

TEST_F(ListsTest, MonstersOutsideAShortFileReadAsEmptySlots) {
    std::string file(3 * 61, '\0');
    Bytes slug(61);
    // The weapon text overwrites the S's from byte 20 on, leaving 20 S's and no terminator in the
    // name field.
    slug.Text(0, std::string(25, 'S')).Text(20, "Slime\x1b[2J").Int32(57, 5);
    file.replace(1 * 61, 61, slug.bytes);
    WriteBytes("enemy.lst", file);  // brought over from DOS in lower case

    // Entry i holds slot i - 1, so block[2] is slot 1; slot -1 and the slots past the three
    // written read as empty.
    std::vector<enemy> block = EnemyBlock(-1, 5);
    ASSERT_EQ(block.size(), 5u);
    EXPECT_STREQ(block[2].name, std::string(19, 'S').c_str());  // ends inside its width
    // The escape byte reads back as a blank, and the text after it is kept.
    EXPECT_STREQ(block[2].weapon, "Slime [2J");
    EXPECT_EQ(+block[2].hitpoint, 5);
    for (int i : {0, 1, 3, 4}) {
        EXPECT_STREQ(block[i].name, "") << i;
        EXPECT_EQ(+block[i].hitpoint, 0) << i;
    }
    enemy e;
    for (int n : {-5, ENEMY_OVERLORD, ENEMY_COUNT, 1 << 30}) {
        EnemyRead(n, e);
        EXPECT_STREQ(e.name, "") << n;
    }
}

// EnemyExchange writes the new monster into the slot and returns what it held. On a three-record
// file the Overlord's slot reads as empty, and the write grows the file to all ENEMY_COUNT
// records.
TEST_F(ListsTest, TheTitleExchangeGivesBackTheFormerHolder) {
    std::string file(3 * 61, 'x');
    WriteBytes("enemy.lst", file);  // a short list, brought over from DOS in lower case
    enemy first{};
    std::strcpy(first.name, "Brakka");
    first.hitpoint = 12;
    EXPECT_STREQ(EnemyExchange(ENEMY_OVERLORD, first).name, "");  // nobody held it yet
    enemy second{};
    std::strcpy(second.name, "Quint");
    enemy former = EnemyExchange(ENEMY_OVERLORD, second);
    EXPECT_STREQ(former.name, "Brakka");
    EXPECT_EQ(+former.hitpoint, 12);

    std::string after = ReadBytes("enemy.lst");
    ASSERT_EQ(after.size(), size_t{ENEMY_COUNT} * 61);
    EXPECT_EQ(after.substr(0, file.size()), file);
    // The slot holds the enemy's own bytes, so the struct's layout in memory is the 61-byte
    // record.
    EXPECT_EQ(after.substr(ENEMY_OVERLORD * 61),
              std::string(reinterpret_cast<const char*>(&second), sizeof second));
}

// Weapon and armour records are 30 bytes: name at 0, three 16-bit values at 20, 22 and 24, and the
// cost in 32 bits at 26. Magic records are 29 bytes. Houses are 370 bytes, with four 80-byte lines
// of text from 24.
TEST_F(ListsTest, ShopListsFollowTheLayoutAndShortFilesEndInEmptyRecords) {
    Bytes stick(30);
    stick.Text(0, "Stick").Int16(20, 1).Int16(22, 5).Int16(24, 0xFFFF).Int32(26, 25);
    Bytes shirt(30);
    shirt.Text(0, "Shirt").Int16(20, 1).Int16(22, 3).Int32(26, 25);
    Bytes spark(29);
    spark.Text(0, "Spark").Int32(20, 10).Int32(24, 1000).Text(28, "A");
    Bytes cottage(370);
    cottage.Text(0, "Cottage").Text(24, "Snug.").Text(24 + 80 * 3, "Last line.");
    cottage.Int16(344, 50).Int16(346, 2).Int16(348, 30);
    // These are ten bytes of a second weapon: its name is read from what there is, and the missing
    // bytes read as zero, so its cost is 0.
    WriteBytes("WEAPON.LST", stick.bytes + std::string(10, 'x'));  // and a torn second one
    WriteBytes("Armour.Lst", shirt.bytes);
    WriteBytes("MAGIC.LST", spark.bytes);
    WriteBytes("HOUSE.LST", cottage.bytes);

    WEAPON weapons[WEAPON_COUNT];
    WeaponList(weapons);
    EXPECT_STREQ(weapons[0].weapon, "Stick");
    EXPECT_EQ(+weapons[0].weapond, 1);
    EXPECT_EQ(+weapons[0].weapons, 5);
    // 0xFFFF reads back as -1, so weaponb is read as a signed 16-bit number.
    EXPECT_EQ(+weapons[0].weaponb, -1);
    EXPECT_EQ(+weapons[0].cost, 25);
    EXPECT_STREQ(weapons[1].weapon, "xxxxxxxxxx");  // what there is of it
    EXPECT_EQ(+weapons[1].cost, 0);
    EXPECT_STREQ(weapons[WEAPON_COUNT - 1].weapon, "");

    ARMOUR armours[ARMOUR_COUNT];
    ArmourList(armours);
    EXPECT_STREQ(armours[0].armour, "Shirt");
    EXPECT_EQ(+armours[0].armours, 3);
    EXPECT_STREQ(armours[1].armour, "");

    MAGIC magic[MAGIC_COUNT];
    MagicList(magic);
    EXPECT_STREQ(magic[0].magic, "Spark");
    EXPECT_EQ(+magic[0].damage, 10);
    EXPECT_EQ(+magic[0].cost, 1000);
    EXPECT_EQ(+magic[0].effect, 'A');

    H houses[HOUSE_TYPE_COUNT];
    HouseList(houses);
    EXPECT_STREQ(houses[0].type, "Cottage");
    EXPECT_STREQ(houses[0].desc[0], "Snug.");
    EXPECT_STREQ(houses[0].desc[3], "Last line.");
    EXPECT_EQ(+houses[0].rent, 50);
    EXPECT_EQ(+houses[0].dogs, 2);
    EXPECT_EQ(+houses[0].basedef, 30);
    EXPECT_STREQ(houses[14].type, "");
}

// LevelParse keeps a line's place even when the line is empty, cuts it at 24 characters, turns
// control characters such as escape, tab and 0x7F into blanks, and leaves the levels with no line
// empty.
TEST_F(ListsTest, LevelNamesAreCutAt24CleanedAndMissingLinesAreEmpty) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> names;  // the first few; the rest must be empty
    };
    const Case cases[] = {
        {"a 30-character line",
         std::string(30, 'L') + "\nSquire\n",
         {std::string(24, 'L'), "Squire"}},
        {"exactly 24", std::string(24, 'M') + "\n", {std::string(24, 'M')}},
        {"empty lines keep their places", "Page\n\nKnight", {"Page", "", "Knight"}},
        {"an empty file", "", {}},
        {"control characters become blanks", "Sq\x1b[5muire\tX\x7f\n", {"Sq [5muire X "}},
    };
    for (const Case& c : cases) {
        char names[LEVEL_COUNT][LEVEL_NAME_SIZE];
        // Z goes in every byte, so an entry the parser failed to write shows up instead of passing
        // as empty.
        std::memset(names, 'Z', sizeof names);
        LevelParse(c.text, names);
        for (int i = 0; i < LEVEL_COUNT; ++i) {
            std::string expected = i < static_cast<int>(c.names.size()) ? c.names[i] : "";
            EXPECT_EQ(names[i], expected) << c.what << ", level " << i;
        }
    }
    std::string many;
    for (int i = 0; i < 25; ++i) many += "Title " + std::to_string(i) + "\r\n";
    // The lines end in CR LF and are followed by a 0x1A mark; "Title 0" is expected without the
    // CR.
    WriteBytes("level.lst", many + "\x1a" + "after the end mark\r\n");
    char names[LEVEL_COUNT][LEVEL_NAME_SIZE];
    LevelList(names);
    EXPECT_STREQ(names[0], "Title 0");
    EXPECT_STREQ(names[19], "Title 19");
}

// Unlike the level names, only a line that ends with a line end is a ship: a last unfinished line
// is dropped, and a lone unfinished line gives no ships.
TEST_F(ListsTest, ShipsAreCompleteLinesCutAt35) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> ships;
    };
    const Case cases[] = {
        {"a last line without its line end", "Ship A\nShip B\nShip C", {"Ship A", "Ship B"}},
        {"a 50-character line", std::string(50, 'S') + "\n", {std::string(SHIP_NAME_SHOWN, 'S')}},
        {"exactly 35", std::string(35, 'T') + "\n", {std::string(35, 'T')}},
        {"empty lines are ships too", "\nOne\n\n", {"", "One", ""}},
        {"an empty file", "", {}},
        {"one unfinished line", "Ship", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ShipsFrom(c.text), c.ships) << c.what;

    std::vector<std::string> ships{"left as it was"};
    EXPECT_FALSE(ShipList(ships));  // no file: no ships
    WriteBytes("ship.lst",
               "Longship\r\nGalley\r\n\x1a"
               "after the end mark\r\n");
    ASSERT_TRUE(ShipList(ships));
    EXPECT_EQ(ships, (std::vector<std::string>{"Longship", "Galley"}));
    std::filesystem::remove("ship.lst");
    // A directory under the file's name exists yet cannot be read as a file, and that, unlike a
    // missing file, ends the game.
    std::filesystem::create_directory("SHIP.LST");  // there, but no file to read
    EXPECT_EXIT(ShipList(ships), ::testing::ExitedWithCode(3), "");
}

// For these lists a missing file ends the game with code 3, where a short ENEMY file merely gives
// empty slots.
TEST_F(ListsTest, AMissingListFileEndsTheGame) {
    WEAPON weapons[WEAPON_COUNT];
    char names[LEVEL_COUNT][LEVEL_NAME_SIZE];
    enemy e;
    EXPECT_EXIT(WeaponList(weapons), ::testing::ExitedWithCode(3), "");
    EXPECT_EXIT(LevelList(names), ::testing::ExitedWithCode(3), "");
    EXPECT_EXIT(EnemyRead(0, e), ::testing::ExitedWithCode(3), "");
    EXPECT_EXIT(EnemyRead(-1, e), ::testing::ExitedWithCode(3), "");
    EXPECT_EXIT(ListLines("HINTS.LST"), ::testing::ExitedWithCode(3), "");
}

}  // namespace
