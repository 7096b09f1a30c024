// The default world as worldgen builds it: every file complete and in the layout the
// game reads, every screen leaving free the places the game writes at, and every level
// winnable with the combat rules by a warrior who wears that level's shop gear.
#include <gtest/gtest.h>
#include <strings.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/store/fight.h"
#include "game/store/random.h"
#include "game/store/records.h"
#include "tests/harness/harness.h"

namespace fs = std::filesystem;

namespace {

const std::string kWorld = FELLGARD_BUILD_DIR "/world/";
constexpr int kRegularStock = 18;  // the last item of the shops' price list
constexpr int kFightsPerTrial = 400;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

template <typename Record>
std::vector<Record> ReadList(const char* name, size_t count) {
    std::string bytes = ReadFile(kWorld + name);
    std::vector<Record> list(count);
    if (bytes.size() == count * sizeof(Record))
        std::memcpy(list.data(), bytes.data(), bytes.size());
    else
        ADD_FAILURE() << name << " holds " << bytes.size() << " bytes";
    return list;
}

std::vector<std::string> ReadLines(const char* name) {
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(kWorld + name));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<long> ReadNumbers(const char* name) {
    std::vector<long> numbers;
    std::istringstream in(ReadFile(kWorld + name));
    for (long n; in >> n;) numbers.push_back(n);
    return numbers;
}

bool Filled(const enemy& e) {
    return strnlen(e.name, sizeof e.name) > 1;
}

// One fight to the death from the warrior's full hit points, blow by blow as the battle
// deals them: he strikes first and a monster brought to 0 never strikes back.
bool Wins(play w, enemy m) {
    w.hitpoints = w.maxhitpoints;
    while (true) {
        ExchangeBlows(w, m);
        if (m.hitpoint <= 0) return true;
        if (w.hitpoints <= 0) return false;
    }
}

double WinRate(const play& w, const enemy& m) {
    int wins = 0;
    for (int i = 0; i < kFightsPerTrial; i++) wins += Wins(w, m);
    return static_cast<double>(wins) / kFightsPerTrial;
}

struct World {
    std::vector<enemy> enemies = ReadList<enemy>("ENEMY.LST", ENEMY_COUNT);
    std::vector<WEAPON> weapons = ReadList<WEAPON>("WEAPON.LST", WEAPON_COUNT);
    std::vector<ARMOUR> armours = ReadList<ARMOUR>("ARMOUR.LST", ARMOUR_COUNT);

    // The filled slots of a hunting block, from its first.
    std::vector<enemy> Block(int area, int lv) const {
        std::vector<enemy> block;
        int base = area * ENEMY_AREA_STRIDE + lv * ENEMY_LEVEL_STRIDE;
        for (int s = 0; s < ENEMY_SLOTS && Filled(enemies[base + s]); s++)
            block.push_back(enemies[base + s]);
        return block;
    }

    // A warrior of level `lv` as the school leaves him (10 hit points, then 5 x e + 5 more
    // for every level e won), in the weapon and armour records given.
    play Warrior(int lv, int weapon, int armour) const {
        play w{};
        w.level = static_cast<int16_t>(lv);
        w.maxhitpoints = 10;
        for (int e = 1; e <= lv; e++) w.maxhitpoints += 5 * e + 5;
        w.hitpoints = w.maxhitpoints;
        w.weapond = weapons[weapon].weapond;
        w.weapons = weapons[weapon].weapons;
        w.weaponb = weapons[weapon].weaponb;
        w.armourd = armours[armour].armourd;
        w.armours = armours[armour].armours;
        w.armourb = armours[armour].armourb;
        return w;
    }

    // The gear of his level: the price list's item of that number.
    play LevelWarrior(int lv) const {
        int item = std::min(lv, kRegularStock);
        return Warrior(lv, item, item);
    }
};

class WorldTest : public ::testing::Test {
   protected:
    void SetUp() override { dice::RandomSeed(20240611); }
    World world;
};

TEST_F(WorldTest, ListFilesHoldEveryRecord) {
    const std::pair<const char*, size_t> sizes[] = {
        {"ENEMY.LST", 5021 * 61}, {"WEAPON.LST", 51 * 30}, {"ARMOUR.LST", 51 * 30},
        {"MAGIC.LST", 19 * 29},   {"HOUSE.LST", 15 * 370},
    };
    for (auto [name, size] : sizes) EXPECT_EQ(ReadFile(kWorld + name).size(), size) << name;
}

TEST_F(WorldTest, EveryHuntingBlockTrainerGuardAndOverlordIsThere) {
    for (int area = AREA_TUNDRA; area <= AREA_ISLAND; area++) {
        for (int lv = 0; lv < LEVEL_COUNT; lv++) {
            int base = area * ENEMY_AREA_STRIDE + lv * ENEMY_LEVEL_STRIDE;
            size_t filled = world.Block(area, lv).size();
            EXPECT_GT(filled, 0u) << "area " << area << " level " << lv;
            // The hunt narrows its range after every empty pick, so the monsters of a
            // block belong together at its start.
            for (int s = static_cast<int>(filled); s < ENEMY_SLOTS; s++) {
                EXPECT_FALSE(Filled(world.enemies[base + s])) << "slot " << base + s;
            }
        }
    }
    EXPECT_TRUE(Filled(world.enemies[ENEMY_UNDERWORLD]));
    for (int lv = 0; lv < LEVEL_COUNT; lv++) EXPECT_TRUE(Filled(world.enemies[ENEMY_TRAINER + lv]));
    EXPECT_TRUE(Filled(world.enemies[ENEMY_BANK_GUARD]));
    EXPECT_TRUE(Filled(world.enemies[ENEMY_OVERLORD]));
    // New warriors are refused the Overlord's name, never the computer players'.
    for (const char* resident : {"Retry", "Quint", "Wental", "Entry", "Cord"}) {
        EXPECT_NE(strcasecmp(world.enemies[ENEMY_OVERLORD].name, resident), 0);
    }
}

TEST_F(WorldTest, TextListsFitTheirReaders) {
    std::vector<std::string> levels = ReadLines("LEVEL.LST");
    ASSERT_EQ(levels.size(), 20u);
    for (const std::string& title : levels)
        EXPECT_TRUE(!title.empty() && title.size() <= 24) << title;

    std::vector<long> school = ReadNumbers("SCHOOL.LST");
    ASSERT_EQ(school.size(), 40u);
    long before = 100;  // a new warrior needs 100 experience for level 1
    for (int lv = 1; lv < LEVEL_COUNT; lv++) {
        EXPECT_GT(school[2 * lv], before) << "level " << lv;
        EXPECT_GE(school[2 * lv + 1], 1) << "moves of level " << lv;
        before = school[2 * lv];
    }

    EXPECT_EQ(ReadNumbers("OUTFIT.LST").size(), 10u);
    std::vector<std::string> hints = ReadLines("HINTS.LST"), finds = ReadLines("FIND.LST");
    EXPECT_TRUE(!hints.empty() && hints.size() <= 6);
    for (const std::string& hint : hints)
        EXPECT_TRUE(hint.size() >= 2 && hint.size() <= 75) << hint;
    EXPECT_TRUE(!finds.empty() && finds.size() <= 20);
    for (const std::string& find : finds) EXPECT_TRUE(!find.empty() && find.size() <= 24) << find;
}

TEST_F(WorldTest, ThePriceListStartsWithTheNewWarriorsGearAndBuysMoreForMore) {
    const WEAPON& stick = world.weapons[0];
    const ARMOUR& cloth = world.armours[0];
    EXPECT_STREQ(stick.weapon, "Stick");
    EXPECT_EQ(stick.weapond * 100 + stick.weapons, 105);
    EXPECT_STREQ(cloth.armour, "Cloth");
    EXPECT_EQ(cloth.armourd * 100 + cloth.armours, 103);
    auto mean = [](int dice, int sides) { return dice * (sides - 1); };
    for (int i = 1; i <= kRegularStock; i++) {
        const WEAPON &w = world.weapons[i], &below_w = world.weapons[i - 1];
        const ARMOUR &a = world.armours[i], &below_a = world.armours[i - 1];
        EXPECT_GT(strlen(w.weapon), 2u);
        EXPECT_GT(strlen(a.armour), 2u);
        EXPECT_GT(+w.cost, +below_w.cost) << w.weapon;
        EXPECT_GT(+a.cost, +below_a.cost) << a.armour;
        EXPECT_GT(mean(w.weapond, w.weapons), mean(below_w.weapond, below_w.weapons)) << w.weapon;
        EXPECT_GT(mean(a.armourd, a.armours), mean(below_a.armourd, below_a.armours)) << a.armour;
    }
    // The keeper finds the warrior's item by its name for the trade-in.
    std::set<std::string> weapon_names, armour_names;
    for (int i = 0; i < WEAPON_COUNT; i++) {
        if (world.weapons[i].weapon[0]) {
            EXPECT_TRUE(weapon_names.insert(world.weapons[i].weapon).second)
                << world.weapons[i].weapon;
        }
        if (world.armours[i].armour[0]) {
            EXPECT_TRUE(armour_names.insert(world.armours[i].armour).second)
                << world.armours[i].armour;
        }
    }
}

TEST_F(WorldTest, AWarriorBeatsTheMonstersOfHisLevelMostOfTheTime) {
    for (int area = AREA_TUNDRA; area <= AREA_ISLAND; area++) {
        for (int lv = 0; lv < LEVEL_COUNT; lv++) {
            play warrior = world.LevelWarrior(lv);
            double sum = 0;
            std::vector<enemy> block = world.Block(area, lv);
            for (const enemy& m : block) {
                double rate = WinRate(warrior, m);
                EXPECT_GE(rate, 0.6) << m.name << " (area " << area << ", level " << lv << ")";
                sum += rate;
            }
            // `look` picks any monster of the block: on average he wins by far most fights.
            if (!block.empty()) {
                EXPECT_GE(sum / block.size(), 0.8) << "area " << area << " level " << lv;
            }
        }
    }
}

TEST_F(WorldTest, EachMasterCanBeBeatenByHisPupil) {
    for (int lv = 0; lv < LEVEL_COUNT - 1; lv++) {
        const enemy& master = world.enemies[ENEMY_TRAINER + lv];
        EXPECT_GE(WinRate(world.LevelWarrior(lv), master), 0.6) << master.name;
    }
    // A hold-up needs luck, not level: a middling warrior can beat the guard.
    EXPECT_GE(WinRate(world.LevelWarrior(10), world.enemies[ENEMY_BANK_GUARD]), 0.6);
}

TEST_F(WorldTest, TheOverlordFallsToTheBackRoomsBestButNotToThePriceList) {
    const enemy& overlord = world.enemies[ENEMY_OVERLORD];
    EXPECT_GE(WinRate(world.Warrior(19, 49, 49), overlord), 0.5);
    EXPECT_LT(WinRate(world.LevelWarrior(19), overlord), 0.5);
}

TEST_F(WorldTest, TheFightsOfALevelPayForTheNextLevelsGear) {
    std::vector<long> school = ReadNumbers("SCHOOL.LST");
    ASSERT_EQ(school.size(), 40u);
    for (int lv = 0; lv < kRegularStock; lv++) {
        double experience = 0, coins = 0;
        int monsters = 0;
        for (int area = AREA_TUNDRA; area <= AREA_DESERT; area++) {
            for (const enemy& m : world.Block(area, lv)) {
                experience += m.experience;
                coins += m.coins;
                monsters++;
            }
        }
        ASSERT_GT(monsters, 0);
        // From the experience a new warrior starts with (10), or the last level's need.
        double gap = (lv == 0 ? 100 - 10 : school[2 * lv] - school[2 * (lv - 1)]);
        double fights = std::ceil(gap / (experience / monsters));
        double earned = fights * coins / monsters;
        double gear = world.weapons[lv + 1].cost + world.armours[lv + 1].cost;
        EXPECT_GE(earned, gear) << "level " << lv << ": " << fights << " fights";
    }
}

// A place the game writes at on a screen: `width` cells from (col, row).
struct Place {
    int col, row, width;
};

// What the caller's terminal shows for a display file: its line feeds arrive as line
// feed and carriage return, as the door sends them.
void Show(harness::Screen& screen, const std::string& bytes) {
    std::string line;
    for (char c : bytes) {
        line += c;
        if (c == '\n') line += '\r';
    }
    screen.feed(line);
}

std::vector<Place> Rows(int from, int to) {
    std::vector<Place> rows;
    for (int r = from; r <= to; r++) rows.push_back({1, r, 80});
    return rows;
}

std::vector<Place> BattlePlaces(int commands) {
    std::vector<Place> p = {{11, 2, 20}, {11, 3, 24}, {43, 2, 6}, {43, 3, 6},
                            {71, 2, 6},  {71, 3, 6},  {19, 5, 8}, {40, 5, 6},
                            {4, 7, 51},  {4, 11, 51}, {22, 13, 8}};
    for (int r = 7; r < 7 + commands; r++) p.push_back({61, r, 12});
    for (Place row : Rows(15, 23)) p.push_back(row);
    return p;
}

TEST(WorldScreens, BackgroundsLeaveFreeEveryPlaceTheGameWritesAt) {
    std::vector<Place> online = {{11, 2, 20}, {11, 3, 24}, {43, 2, 6}, {43, 3, 6},  {71, 2, 6},
                                 {71, 3, 6},  {19, 5, 8},  {4, 7, 51}, {4, 11, 51}, {22, 13, 8}};
    for (int r = 6; r <= 12; r++) online.push_back({59, r, 18});  // the battle grid
    for (Place row : Rows(15, 23)) online.push_back(row);
    std::vector<Place> slot = {{1, 1, 13}, {21, 1, 16}, {1, 3, 40}, {1, 4, 58},  {10, 7, 1},
                               {20, 7, 1}, {30, 7, 1},  {5, 9, 34}, {13, 11, 15}};
    for (Place row : Rows(13, 23)) slot.push_back(row);
    const struct {
        const char* file;
        int start_row;  // where the game starts showing it
        std::vector<Place> free;
    } screens[] = {
        {"BATTLE.DSP", 1, BattlePlaces(4)},
        {"PBATTLE.DSP", 1, BattlePlaces(3)},
        {"OBATTLE.DSP", 1, online},
        {"MOVES.DSP", 16, {{1, 15, 80}, {1, 17, 35}}},
        {"SLOT.DSP", 1, slot},
    };
    for (const auto& s : screens) {
        harness::Screen screen;
        screen.feed("\x1b[" + std::to_string(s.start_row) + ";1H");
        Show(screen, ReadFile(kWorld + s.file));
        for (const Place& p : s.free) {
            for (int c = p.col; c < p.col + p.width && c <= 80; c++) {
                int ch = screen.cell(p.row, c).ch;
                EXPECT_TRUE(ch == 0 || ch == ' ')
                    << s.file << " draws at column " << c << ", row " << p.row << "\n"
                    << screen.dump();
            }
        }
        // A background never scrolls the screen it lies under.
        EXPECT_LE(screen.cursor_row(), 23) << s.file;
    }
}

TEST(WorldScreens, WelcomeAndMenusLeaveRoomForThePromptBelowThem) {
    for (const char* file : {"WELCOME.DSP", "NEWUSER.TXT", "MAIN1.ANS", "MAIN2.ANS", "GATE.ANS",
                             "WHARF.ANS", "RESID.ANS", "HAUTH.ANS", "HOODS.ANS", "HOME.ANS"}) {
        harness::Screen screen;
        std::string name = file;
        // The new warrior's text lies under the game's title line and an empty line.
        if (name == "NEWUSER.TXT") screen.feed("\x1b[3;1H");
        Show(screen, ReadFile(kWorld + file));
        EXPECT_LE(screen.cursor_row(), 22) << file << "\n" << screen.dump();
        EXPECT_EQ(screen.cursor_col(), 1) << file;
    }
}

// worldgen on a copy of the sources with one change: it must name the file and line of
// the fault, exit with 1 and write nothing.
TEST(Worldgen, NamesTheFileAndLineOfAMalformedSource) {
    const struct {
        const char* file;
        const char* find;  // text replaced (empty: `with` is appended as a new line)
        const char* with;
        const char* message;
    } cases[] = {
        {"world/monsters.txt", "", "tundra | 0 | Lone Fox | Teeth | A | 1 | 1 | 1d2 | 1d2",
         "monsters.txt:396: expected 10 fields"},
        {"world/monsters.txt", "", "tundra | 20 | Lone Fox | Teeth | A | 1 | 1 | 1d2 | 1d2 | 3",
         "monsters.txt:396: level must be a whole number from 0 to 19"},
        {"world/monsters.txt", "", "forest | 2 | Lone Fox | Teeth | a | 1 | 1 | 1d2 | 1d2 | 3",
         "monsters.txt:396: class must be one capital letter"},
        {"world/monsters.txt", "", "forest | 2 | Lone Fox | Teeth | A | 1 | 1 | two | 1d2 | 3",
         "monsters.txt:396: weapon dice must be dice"},
        {"world/monsters.txt", "", "guard | - | Night Watch | Club | H | 1 | 1 | 1d2 | 1d2 | 3",
         "monsters.txt:396: a second bank guard"},
        {"world/monsters.txt", "trainer     | 7    |", "trainer     | 8    |",
         "no trainer for level 7"},
        {"world/weapons.txt", "| Cudgel ", "| Dagger ",
         "weapons.txt:15: \"Dagger\" is already on line 14"},
        {"world/armour.txt", "", "19 | Tin Hat | 1d2 | 0 | 5", "never offered by the shops"},
        {"world/school.txt", "| 3410 ", "| 1000 ", "experience for level 4 must be above 1860"},
        {"world/levels.txt", "| Peasant", "| A Peasant Of The Lowest Order",
         "levels.txt:5: title must have"},
        {"world/hints.txt", "", "A seventh hint that nobody would ever read.",
         "only the first 6 hints"},
        {"screens/CHAT.DSP", "", "{99}", "CHAT.DSP:11: unknown mark"},
        {"screens/CHAT.DSP", "", "\xe2\x99\xa5 love", "has no place in the PC character set"},
        {"screens/CHAT.DSP", "",
         "--------------------------------------------------------------------------------",
         "text goes past column 79"},
    };
    for (const auto& c : cases) {
        harness::GameDir dir;
        fs::copy(FELLGARD_SOURCE_DIR "/data", dir.file("data"), fs::copy_options::recursive);
        std::string text = dir.read(std::string("data/") + c.file);
        if (*c.find) {
            size_t at = text.find(c.find);
            ASSERT_NE(at, std::string::npos) << c.find;
            text.replace(at, strlen(c.find), c.with);
        } else {
            text += std::string(c.with) + "\n";
        }
        dir.write(std::string("data/") + c.file, text);
        std::string command = FELLGARD_BUILD_DIR "/tools/worldgen/worldgen " + dir.file("data") +
                              " " + dir.file("out") + " > " + dir.file("log") + " 2>&1";
        int status = std::system(command.c_str());
        EXPECT_EQ(WEXITSTATUS(status), 1) << c.file << ": " << c.with;
        EXPECT_NE(dir.read("log").find(c.message), std::string::npos)
            << c.file << ": expected \"" << c.message << "\" in\n"
            << dir.read("log");
        EXPECT_FALSE(dir.exists("out")) << c.file;
    }
}

}  // namespace
