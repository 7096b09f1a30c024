// Every record the game keeps in its files, laid out byte for byte as the files hold
// them: packed, integers little-endian, text NUL-terminated inside its fixed width.
// The roster, the list files and the house files are arrays of these records.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little,
              "the game's files hold little-endian integers as they lie in memory");

#pragma pack(push, 1)

// Elements of play::flags.
enum PlayFlag : int {
    FLAG_GYPSY = 0,       // the gypsy has been met today
    FLAG_MAGIC_USES = 1,  // uses left of the magic item
    FLAG_BOUNTY = 2,      // coins this resident is worth to whoever beats him
    FLAG_MOVES = 3,       // battle moves for the on-line battle
    FLAG_RESERVED4 = 4,
    FLAG_DAYS = 5,         // days played
    FLAG_CASINO = 6,       // casino games played today
    FLAG_LOAN = 7,         // coins owed to the bank
    FLAG_RENT = 8,         // rent per level step of the rented house
    FLAG_HOUSE_MOVES = 9,  // counts his house moves: tells whether a move cut short reached him
    FLAG_COUNT = 10
};

// Elements of play::equipment.
enum PlayEquipment : int {
    EQUIP_HELDUP = 0,       // the warrior has held up the bank; never cleared
    EQUIP_TENTS = 1,        // tents on hand
    EQUIP_CABIN = 2,        // cabin owned: 0 none, else one of CABIN_*
    EQUIP_PARKA = 3,        // needed for IceWind Tundra
    EQUIP_WATERSKIN = 4,    // needed for RedSands Desert
    EQUIP_SKIFF = 5,        // skiffs for Death Island
    EQUIP_LOCKPICKS = 6,    // lock picks
    EQUIP_COMPASS = 7,      // finds residents outside the town proper
    EQUIP_ENEMYCALLER = 8,  // shown on the stats screen only
    EQUIP_RESERVED9 = 9,
    EQUIP_COUNT = 10
};

// Values of play::equipment[EQUIP_CABIN].
enum CabinPlace : int { CABIN_NONE = 0, CABIN_TUNDRA = 1, CABIN_FOREST = 2, CABIN_DESERT = 3 };

// Values of play::alive.
enum AliveState : int { ALIVE_DEAD = 0, ALIVE_YES = 1, ALIVE_EXPELLED = 3 };

// The roster record: one per warrior in "PEOPLE.DAT", 309 bytes.
struct play {
    int32_t record;   // this record's own number, its index in the roster
    char player[81];  // the caller's user name on this board
    char name[21];    // the warrior's name in the game
    char where[20];   // the place the warrior is at, as its text (places.h)
    char from[20];    // the warrior's home board
    char weapon[20];
    char armour[20];
    int16_t fights;  // area fights left today
    int16_t level;   // 0 to 19
    int16_t weapond, weapons, weaponb;
    int16_t armourd, armours, armourb;
    char magic[20];  // shorter than 2 characters: no magic item
    char effect;     // class letter of the magic item, '*' works on every monster
    int32_t damage;  // damage per use of the magic item
    uint32_t experience;
    uint32_t nextlevel;
    uint32_t coins;
    uint32_t coinbank;
    int16_t artifact;
    int32_t hitpoints;
    int32_t maxhitpoints;
    int16_t pfight;  // fights against residents left today
    int16_t luck;
    int16_t flags[FLAG_COUNT];
    int16_t equipment[EQUIP_COUNT];
    int32_t bet;               // coins wagered on the standing arena challenge
    int16_t alive;             // one of AliveState
    int16_t month, day, year;  // date of the last write through pwrite
};
static_assert(sizeof(play) == 309);
static_assert(offsetof(play, name) == 85 && offsetof(play, fights) == 186);
static_assert(offsetof(play, magic) == 202 && offsetof(play, effect) == 222);
static_assert(offsetof(play, artifact) == 243 && offsetof(play, pfight) == 253);
static_assert(offsetof(play, flags) == 257 && offsetof(play, bet) == 297);
static_assert(offsetof(play, year) == 307);

// A monster, trainer or the Overlord: one record of "ENEMY.LST", 61 bytes.
struct enemy {
    char name[20];  // shorter than 2 characters: an empty slot
    char weapon[20];
    char effect;  // magic class letter
    int32_t experience;
    int32_t coins;
    int16_t weapond, weapons;
    int16_t armourd, armours;
    int32_t hitpoint;
};
static_assert(sizeof(enemy) == 61);
static_assert(offsetof(enemy, experience) == 41 && offsetof(enemy, hitpoint) == 57);

// A weapon for sale: one record of "WEAPON.LST", 30 bytes.
struct WEAPON {
    char weapon[20];
    int16_t weapond, weapons, weaponb;
    int32_t cost;
};
static_assert(sizeof(WEAPON) == 30);

// An armour for sale: one record of "ARMOUR.LST", 30 bytes.
struct ARMOUR {
    char armour[20];
    int16_t armourd, armours, armourb;
    int32_t cost;
};
static_assert(sizeof(ARMOUR) == 30);

// A magic item: one record of "MAGIC.LST", 29 bytes.
struct MAGIC {
    char magic[20];
    int32_t damage;
    int32_t cost;
    char effect;
};
static_assert(sizeof(MAGIC) == 29);

// A house type: one record of "HOUSE.LST", 370 bytes.
struct H {
    char type[24];
    char desc[4][80];  // four description lines
    int16_t rent;      // base rent, multiplied by the renter's level + 1
    int16_t dogs;
    int16_t basedef;
    int16_t flags[10];  // reserved, written as 0
};
static_assert(sizeof(H) == 370);
static_assert(offsetof(H, rent) == 344);

// A rented house: the one record of "HS<record>.DAT", 684 bytes.
struct HOUSE {
    int32_t owner;  // the owner's roster record number
    char name[24];  // the owner's warrior name when the house was rented
    char type[24];  // the house type's name
    int16_t rent;   // rent per level step, upgrades included
    int16_t combo;  // door combination, 100 to 999
    int16_t dogs;
    int16_t basedef;
    uint32_t coins;     // coins stored in the house
    int16_t flags[10];  // flags[0]: the owner is staying the night at home
    ARMOUR AM[10];      // armour bins
    WEAPON WP[10];      // weapon bins
};
static_assert(sizeof(HOUSE) == 684);
static_assert(offsetof(HOUSE, coins) == 60 && offsetof(HOUSE, AM) == 84);
static_assert(offsetof(HOUSE, WP) == 384);

#pragma pack(pop)

// Sizes and counts of the files made of these records.
inline constexpr int ROSTER_MAX = 150;  // residents the town holds
inline constexpr int LEVEL_COUNT = 20;  // levels 0 to 19
// The most coins, banked coins or experience that rewards, deposits, trades and hold-ups
// leave a warrior with.
inline constexpr uint32_t TOWN_CEILING = 4000000000u;
inline constexpr int LEVEL_NAME_SIZE = 25;
inline constexpr int NAME_LONGEST = 15;         // characters a newcomer may give his warrior's name
inline constexpr int ENEMY_COUNT = 5021;        // records 0 to 5020 of "ENEMY.LST"
inline constexpr int ENEMY_AREA_STRIDE = 1000;  // hunting area a starts at a * 1000
inline constexpr int ENEMY_LEVEL_STRIDE = 50;   // level L of an area starts at L * 50
inline constexpr int ENEMY_SLOTS = 50;          // monsters per area and level
inline constexpr int ENEMY_UNDERWORLD = 4000;   // 4000 to 4999, one pool for all levels
inline constexpr int ENEMY_UNDERWORLD_SLOTS = 1000;
inline constexpr int ENEMY_BANK_GUARD = 4999;
inline constexpr int ENEMY_TRAINER = 5000;   // 5000 + level: the school's trainers
inline constexpr int ENEMY_OVERLORD = 5020;  // the Overlord: the name of the title holder
inline constexpr int WEAPON_COUNT = 51;
inline constexpr int ARMOUR_COUNT = 51;
inline constexpr int MAGIC_COUNT = 19;
inline constexpr int HOUSE_TYPE_COUNT = 15;

// A number read from a file brought into 0 .. count - 1 before it indexes a table of
// `count` rows; files written by hand or by older programs may hold anything.
inline constexpr int ClampIndex(long value, int count) {
    if (count <= 0 || value < 0) return 0;
    return value >= count ? count - 1 : static_cast<int>(value);
}

// Hunting areas of "ENEMY.LST".
enum HuntArea : int { AREA_TUNDRA = 0, AREA_FOREST = 1, AREA_DESERT = 2, AREA_ISLAND = 3 };
