// "ENEMY.LST" from monsters.txt: the hunting blocks filled from their first slot, the
// underworld's pool, the trainers, the bank guard and the first Overlord.
#include <array>
#include <map>

#include "tools/worldgen/worldgen.h"

namespace {

enum Field : size_t {
    PLACE,
    LEVEL,
    NAME,
    WEAPON_NAME,
    CLASS,
    EXPERIENCE,
    COINS,
    WEAPON_DICE,
    ARMOUR_DICE,
    HIT_POINTS
};

const std::array<const char*, 4> kAreas = {"tundra", "forest", "desert", "island"};

// An unused slot as the monster editor leaves it: too short a name to count.
enemy EmptyMonster() {
    enemy e{};
    SetField(e.name, sizeof e.name, " ");
    SetField(e.weapon, sizeof e.weapon, " ");
    e.effect = 'A';
    return e;
}

bool ParseMonster(const SourceLine& line, enemy& e, Problems& problems) {
    std::string name, weapon;
    int64_t experience = 0, coins = 0, hitpoint = 0;
    bool ok = ParseText(line, NAME, "name", 2, sizeof e.name - 1, name, problems);
    ok &= ParseText(line, WEAPON_NAME, "weapon", 1, sizeof e.weapon - 1, weapon, problems);
    ok &= ParseClass(line, CLASS, false, e.effect, problems);
    ok &= ParseNumber(line, EXPERIENCE, "experience", 0, INT32_MAX, experience, problems);
    ok &= ParseNumber(line, COINS, "coins", 0, INT32_MAX, coins, problems);
    // The record is packed: its 16-bit fields are filled from aligned copies.
    int16_t weapond = 0, weapons = 0, armourd = 0, armours = 0;
    ok &= ParseDice(line, WEAPON_DICE, "weapon dice", weapond, weapons, problems);
    ok &= ParseDice(line, ARMOUR_DICE, "armour dice", armourd, armours, problems);
    ok &= ParseNumber(line, HIT_POINTS, "hit points", 1, INT32_MAX, hitpoint, problems);
    SetField(e.name, sizeof e.name, name);
    SetField(e.weapon, sizeof e.weapon, weapon);
    e.experience = static_cast<int32_t>(experience);
    e.coins = static_cast<int32_t>(coins);
    e.hitpoint = static_cast<int32_t>(hitpoint);
    e.weapond = weapond;
    e.weapons = weapons;
    e.armourd = armourd;
    e.armours = armours;
    return ok;
}

// Where the monsters go: the next free slot of a hunting block or of the underworld's
// pool, or the one slot of a trainer, the guard or the Overlord.
class Placer {
   public:
    // Returns the slot for the line, or -1 after reporting why there is none.
    int Place(const SourceLine& line, Problems& problems) {
        const std::string& place = line.fields[PLACE];
        for (size_t a = 0; a < kAreas.size(); a++) {
            if (place == kAreas[a]) return HuntSlot(line, static_cast<int>(a), problems);
        }
        if (place == "underworld") return UnderworldSlot(line, problems);
        if (place == "trainer") {
            int64_t lv = 0;
            if (!ParseNumber(line, LEVEL, "level", 0, LEVEL_COUNT - 1, lv, problems)) return -1;
            return Single(line, ENEMY_TRAINER + static_cast<int>(lv),
                          "trainer for level " + std::to_string(lv), problems);
        }
        if (place == "guard" || place == "overlord") {
            if (!NoLevel(line, problems)) return -1;
            bool guard = place == "guard";
            return Single(line, guard ? ENEMY_BANK_GUARD : ENEMY_OVERLORD,
                          guard ? "bank guard" : "Overlord", problems);
        }
        problems.At(line,
                    "place must be tundra, forest, desert, island, underworld, trainer, guard "
                    "or overlord, not \"" +
                        place + "\"");
        return -1;
    }

    // Reports every hunting block, trainer, the guard and the Overlord left without a monster.
    void ReportMissing(const std::string& file, Problems& problems) const {
        for (size_t a = 0; a < kAreas.size(); a++) {
            for (int lv = 0; lv < LEVEL_COUNT; lv++) {
                if (filled_[a][lv] == 0) {
                    problems.In(file, std::string("no monster for ") + kAreas[a] + " level " +
                                          std::to_string(lv) + " (an empty block ends the game)");
                }
            }
        }
        for (int lv = 0; lv < LEVEL_COUNT; lv++) {
            if (!taken_.count(ENEMY_TRAINER + lv)) {
                problems.In(file, "no trainer for level " + std::to_string(lv));
            }
        }
        if (!taken_.count(ENEMY_BANK_GUARD)) problems.In(file, "no bank guard");
        if (!taken_.count(ENEMY_OVERLORD)) problems.In(file, "no Overlord");
    }

   private:
    int HuntSlot(const SourceLine& line, int area, Problems& problems) {
        int64_t lv = 0;
        if (!ParseNumber(line, LEVEL, "level", 0, LEVEL_COUNT - 1, lv, problems)) return -1;
        int& filled = filled_[area][lv];
        if (filled == ENEMY_SLOTS) {
            problems.At(line, std::string("more than 50 monsters for ") + kAreas[area] + " level " +
                                  std::to_string(lv));
            return -1;
        }
        return area * ENEMY_AREA_STRIDE + static_cast<int>(lv) * ENEMY_LEVEL_STRIDE + filled++;
    }

    int UnderworldSlot(const SourceLine& line, Problems& problems) {
        if (!NoLevel(line, problems)) return -1;
        // The pool's last slot belongs to the bank guard.
        if (underworld_ == ENEMY_UNDERWORLD_SLOTS - 1) {
            problems.At(line, "more than 999 underworld monsters");
            return -1;
        }
        return ENEMY_UNDERWORLD + underworld_++;
    }

    int Single(const SourceLine& line, int slot, const std::string& what, Problems& problems) {
        auto [it, fresh] = taken_.emplace(slot, line.number);
        if (!fresh) {
            problems.At(line, "a second " + what + " (the first is on line " +
                                  std::to_string(it->second) + ")");
            return -1;
        }
        return slot;
    }

    static bool NoLevel(const SourceLine& line, Problems& problems) {
        if (line.fields[LEVEL] == "-") return true;
        problems.At(line, "level must be \"-\" for " + line.fields[PLACE] + ", not \"" +
                              line.fields[LEVEL] + "\"");
        return false;
    }

    int filled_[4][LEVEL_COUNT] = {};
    int underworld_ = 0;
    std::map<int, int> taken_;  // single slots and the line that filled them
};

}  // namespace

std::vector<enemy> BuildEnemies(const std::vector<SourceLine>& lines, Problems& problems) {
    std::vector<enemy> list(ENEMY_COUNT, EmptyMonster());
    Placer placer;
    for (const SourceLine& line : lines) {
        enemy e = EmptyMonster();
        bool sound = ParseMonster(line, e, problems);
        int slot = placer.Place(line, problems);  // its place is checked all the same
        if (sound && slot >= 0) list[slot] = e;
    }
    if (!lines.empty())
        placer.ReportMissing(lines.front().file, problems);
    else
        problems.In("monsters.txt", "holds no monsters");
    return list;
}
