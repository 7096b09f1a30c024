// The lists as CSV: every editor's export and import of the default world give back the
// same bytes; a file with a bad row changes nothing and names the row; a class is taken
// as the edit screen takes it; an export never writes over a file of the game; the checks
// of an import, case by case.
#include "tools/listedit/csv.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/game/roster_support.h"
#include "tests/tools/editor_support.h"

namespace {

using editors::ProgramRun;
using editors::RunEditor;
using listedit::CsvField;
using listedit::CsvKind;

void CopyFromWorld(const char* name) {
    std::filesystem::copy_file(std::string(FELLGARD_BUILD_DIR) + "/world/" + name, name);
}

struct ListCase {
    const char* program;
    const char* list;
    const char* extra;  // arsenal names its list
};
const ListCase kLists[] = {{"bestiary", "ENEMY.LST", ""},
                           {"arsenal", "WEAPON.LST", " WEAPON.LST"},
                           {"arsenal", "ARMOUR.LST", " armour.lst"},
                           {"grimoire", "MAGIC.LST", ""},
                           {"lodgings", "HOUSE.LST", ""}};

TEST(Csv, ExportThenImportGivesTheWorldsListsBackByteForByte) {
    TempGameDir dir;
    for (const ListCase& c : kLists) {
        CopyFromWorld(c.list);
        std::string before = ReadBytes(c.list);
        ProgramRun exported = RunEditor(c.program, std::string("--export list.csv") + c.extra);
        ASSERT_EQ(exported.code, 0) << c.list << exported.errors;
        std::filesystem::remove(c.list);  // the import writes the whole list anew
        ProgramRun imported = RunEditor(c.program, std::string("--import list.csv") + c.extra);
        ASSERT_EQ(imported.code, 0) << c.list << imported.errors;
        EXPECT_EQ(ReadBytes(c.list), before) << c.list;
    }
}

TEST(Csv, ARowThatDoesNotFitChangesNothingAndIsNamed) {
    TempGameDir dir;
    CopyFromWorld("ENEMY.LST");
    std::string before = ReadBytes("ENEMY.LST");
    ASSERT_EQ(RunEditor("bestiary", "--export monsters.csv").code, 0);
    std::string csv = ReadBytes("monsters.csv");
    EXPECT_EQ(csv.substr(0, csv.find("\r\n")),
              "record,name,weapon,effect,experience,coins,weapond,weapons,armourd,armours,"
              "hitpoint");
    // Record 3 sits on line 5; its experience becomes negative.
    size_t line5 = 0;
    for (int line = 1; line < 5; ++line) line5 = csv.find("\r\n", line5) + 2;
    size_t experience = line5;
    for (int comma = 0; comma < 4; ++comma) experience = csv.find(',', experience) + 1;
    csv.insert(experience, "-1");
    WriteBytes("monsters.csv", csv);

    ProgramRun run = RunEditor("bestiary", "--import monsters.csv");
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.errors.find("monsters.csv: line 5, column experience: -"), std::string::npos)
        << run.errors;
    EXPECT_NE(run.errors.find("ENEMY.LST left unchanged"), std::string::npos) << run.errors;
    EXPECT_EQ(ReadBytes("ENEMY.LST"), before);
}

TEST(Csv, WrongCommandLinesEndWithCodeTwoAndTheScreenNeedsATerminal) {
    TempGameDir dir;
    ProgramRun screen = RunEditor("lodgings", "");
    EXPECT_EQ(screen.code, 1);
    EXPECT_NE(screen.out.find("needs a terminal"), std::string::npos);
    EXPECT_EQ(RunEditor("bestiary", "--fetch x.csv").code, 2);
    EXPECT_EQ(RunEditor("bestiary", "--export x.csv ENEMY.LST").code, 2);
    EXPECT_EQ(RunEditor("arsenal", "--export x.csv").code, 2);
    EXPECT_EQ(RunEditor("arsenal", "--export x.csv MAGIC.LST").code, 2);
    ProgramRun missing = RunEditor("grimoire", "--export x.csv");
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.errors.find("MAGIC.LST"), std::string::npos);
}

// A whole list as CSV, every record alike but record 3 (line 5), whose class is `effect`.
std::string ListWithClass(const ListCase& list, const std::string& effect) {
    bool monsters = std::strcmp(list.list, "ENEMY.LST") == 0;
    std::string csv = monsters ? "record,name,weapon,effect,experience,coins,weapond,weapons,"
                                 "armourd,armours,hitpoint\n"
                               : "record,name,damage,cost,effect\n";
    for (int n = 0; n < (monsters ? 5021 : 19); ++n) {
        std::string cell = "\"" + (n == 3 ? effect : "A") + "\"";
        csv += std::to_string(n) +
               (monsters ? ",\"Rat\",\"Tooth\"," + cell + ",1,2,1,2,1,2,3"
                         : ",\"Bolt\",5,50," + cell) +
               "\n";
    }
    return csv;
}

// A spell hurts only a monster of exactly its class: a lower-case letter becomes the
// capital the edit screen would store, and anything else is refused with its row, so no
// monster becomes immune to every spell. A magic item may also work on every class ("*")
// or be an empty item (" ").
TEST(Csv, AClassIsTakenAsTheEditScreenTakesIt) {
    const ListCase& monsters = kLists[0];
    const ListCase& magic = kLists[3];
    struct Case {
        const ListCase& list;
        const char* effect;
        char stored;  // 0: refused
    };
    const Case cases[] = {{monsters, "h", 'H'}, {monsters, "Q", 'Q'}, {monsters, "7", 0},
                          {monsters, "", 0},    {monsters, "*", 0},   {monsters, "hh", 0},
                          {magic, "x", 'X'},    {magic, "*", '*'},    {magic, " ", ' '},
                          {magic, "7", 0},      {magic, "", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.list.list) + " with the class \"" + c.effect + "\"");
        TempGameDir dir;
        WriteBytes("list.csv", ListWithClass(c.list, c.effect));
        ProgramRun run = RunEditor(c.list.program, "--import list.csv");
        if (c.stored == 0) {
            EXPECT_EQ(run.code, 1);
            EXPECT_NE(run.errors.find("list.csv: line 5, column effect: \"" +
                                      std::string(c.effect) + "\" is no class: a letter A to Z"),
                      std::string::npos)
                << run.errors;
            EXPECT_FALSE(std::filesystem::exists(c.list.list));
            continue;
        }
        ASSERT_EQ(run.code, 0) << run.errors;
        size_t size = c.list.list == monsters.list ? 61 : 29, effect = size == 61 ? 40 : 28;
        EXPECT_EQ(ReadBytes(c.list.list)[3 * size + effect], c.stored);
        EXPECT_EQ(ReadBytes(c.list.list)[2 * size + effect], 'A');
    }
}

// The list being read, or any list or data file of the game, however it is named, is
// never the target of an export: nodes read them while the town plays.
TEST(Csv, AnExportNeverWritesOverAFileOfTheGame) {
    TempGameDir dir;
    for (const char* name : {"ENEMY.LST", "WEAPON.LST", "MAGIC.LST", "HOUSE.LST"}) {
        CopyFromWorld(name);
    }
    WriteBytes("PEOPLE.DAT", "roster");
    std::filesystem::create_symlink("ENEMY.LST", "link.csv");
    std::filesystem::create_symlink("NEW.LST", "dangling.csv");
    std::filesystem::create_hard_link("MAGIC.LST", "hard.csv");
    std::filesystem::create_directory("sub");
    std::filesystem::create_symlink("..", "sub/up");
    const std::string enemies = ReadBytes("ENEMY.LST"), magic = ReadBytes("MAGIC.LST");
    struct Case {
        const char* program;
        const char* target;
        const char* extra;
    };
    const Case cases[] = {{"bestiary", "ENEMY.LST", ""},
                          {"bestiary", "enemy.lst", ""},
                          {"bestiary", "./ENEMY.LST", ""},
                          {"bestiary", "link.csv", ""},
                          {"bestiary", "sub/up/Enemy.Lst", ""},
                          {"bestiary", "dangling.csv", ""},
                          {"bestiary", "people.dat", ""},
                          {"bestiary", "WEAPON.LST", ""},
                          {"grimoire", "hard.csv", ""},
                          {"grimoire", "magic.lst", ""},
                          {"arsenal", "weapon.lst", " WEAPON.LST"},
                          {"lodgings", "house.lst", ""}};
    for (const Case& c : cases) {
        ProgramRun run = RunEditor(c.program, std::string("--export ") + c.target + c.extra);
        EXPECT_EQ(run.code, 2) << c.program << " --export " << c.target;
        EXPECT_NE(run.errors.find("is a list or data file of the game"), std::string::npos)
            << run.errors;
    }
    EXPECT_EQ(ReadBytes("ENEMY.LST"), enemies);
    EXPECT_EQ(ReadBytes("MAGIC.LST"), magic);
    EXPECT_EQ(ReadBytes("PEOPLE.DAT"), "roster");
    EXPECT_FALSE(std::filesystem::exists("NEW.LST"));
    EXPECT_FALSE(std::filesystem::exists("enemy.lst"));
    // A CSV file of its own, here or through the folder's other name, is written.
    EXPECT_EQ(RunEditor("bestiary", "--export sub/up/monsters.csv").code, 0);
    EXPECT_EQ(ReadBytes("monsters.csv").substr(0, 12), "record,name,");
}

// A small record: a name of 8 bytes, a class letter, a dice count and a price.
struct Small {
    char name[8];
    char effect;
    int16_t dice;
    int32_t cost;
} __attribute__((packed));
const CsvField kSmall[] = {
    {"name", offsetof(Small, name), CsvKind::TEXT, 8, {}},
    {"effect", offsetof(Small, effect), CsvKind::CLASS, 1, {}, "*"},
    {"dice", offsetof(Small, dice), CsvKind::INT16, 2, listedit::COUNT16},
    {"cost", offsetof(Small, cost), CsvKind::INT32, 4, listedit::AMOUNT32},
};

std::vector<std::string> Faults(const std::string& rows) {
    std::string records;
    std::vector<std::string> faults;
    listedit::CsvImport("record,name,effect,dice,cost\n" + rows, sizeof(Small), 2, kSmall, records,
                        faults);
    return faults;
}

TEST(Csv, AnImportNamesEveryFaultByLineAndColumn) {
    struct Case {
        const char* rows;
        const char* fault;
    };
    const Case cases[] = {
        {"0,\"Rat\",A,1,5\n", "record 1 is missing"},
        {"0,Rat,A,1,5\n0,Bat,B,1,5\n", "line 3, column record: record 0 a second time"},
        {"0,Rat,A,1,5\n2,Bat,B,1,5\n", "line 3, column record: not a record number from 0 to 1"},
        {"0,Rat,A,1\n1,Bat,B,1,5\n", "line 2, column -: 4 columns where 5 belong"},
        {"0,Ratcatcher,A,1,5\n1,Bat,B,1,5\n", "line 2, column name: longer than 7 characters"},
        {"0,Rat,AB,1,5\n1,Bat,B,1,5\n",
         "line 2, column effect: \"AB\" is no class: a letter A to Z or \"*\""},
        {"0,Rat,A,70000,5\n1,Bat,B,1,5\n", "line 2, column dice: 70000 does not fit: 0 to 32767"},
        {"0,Rat,A,1,-5\n1,Bat,B,1,5\n", "line 2, column cost: -5 does not fit: 0 to 2147483647"},
        {"0,Rat,A,1,5.5\n1,Bat,B,1,5\n", "line 2, column cost: \"5.5\" is not a whole number"},
        {"0,R\xE2\x82\xAC,A,1,5\n1,Bat,B,1,5\n",
         "line 2, column name: a character the PC cannot show"},
        {"0,\"R\nK\",A,1,5\n1,Bat,B,1\n", "line 4, column -: 4 columns where 5 belong"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> faults = Faults(c.rows);
        ASSERT_FALSE(faults.empty()) << c.rows;
        EXPECT_EQ(faults[0], c.fault) << c.rows;
    }
    std::string records;
    std::vector<std::string> faults;
    EXPECT_FALSE(listedit::CsvImport("record,name\n", sizeof(Small), 2, kSmall, records, faults));
    EXPECT_EQ(faults,
              std::vector<std::string>{"line 1: the header must be record,name,effect,dice,cost"});
}

TEST(Csv, ThePcsCharactersTravelAsUnicodeAndQuotesAndCommasSurvive) {
    Small record{};
    std::memcpy(record.name, "Caf\x82,\"a", 7);  // an e acute, a comma and a quote
    record.effect = '*';
    record.dice = 3;
    record.cost = 2147483647;
    std::string bytes(reinterpret_cast<const char*>(&record), sizeof record);
    std::string csv = listedit::CsvExport(bytes + bytes, sizeof(Small), kSmall);
    EXPECT_EQ(csv.substr(csv.find("\r\n") + 2,
                         csv.find("\r\n", csv.find("\r\n") + 2) - csv.find("\r\n") - 2),
              "0,\"Caf\xC3\xA9,\"\"a\",\"*\",3,2147483647");
    std::string back;
    std::vector<std::string> faults;
    ASSERT_TRUE(listedit::CsvImport("\xEF\xBB\xBF" + csv, sizeof(Small), 2, kSmall, back, faults))
        << faults[0];
    EXPECT_EQ(back, bytes + bytes);
}

}  // namespace
