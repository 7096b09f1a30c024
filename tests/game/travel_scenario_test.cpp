// Travel between boards with the real dmk2: a warrior downloaded at the console and
// uploaded on another board; on a line, the sysop's scripts run in the node's own folder,
// the download's file is the warrior's and never stays behind, an upload takes the
// caller's place keeping what is this board's, and every forged or broken upload is
// refused with nothing changed.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "game/store/houses.h"
#include "game/store/log.h"
#include "game/store/records.h"
#include "game/store/roster.h"
#include "game/store/transfer.h"
#include "tests/game/steps.h"
#include "tests/game/travel_fixture.h"

namespace {

using harness::GameDir;
using harness::Session;
using travel::Board;

// The default world's town menu.
constexpr const char* kTownMenu = "Cobbled streets";

// Steps at the console, where a local caller plays.
#define CONSOLE_STEP(door, text, keys)                                   \
    do {                                                                 \
        ASSERT_TRUE((door).wait_for_console(text)) << (door).describe(); \
        (door).console_type(keys);                                       \
    } while (0)

// The lines of the sysop's log from byte `from` on, each after its date and time.
std::vector<std::string> LogLinesFrom(const GameDir& dir, size_t from) {
    std::vector<std::string> lines;
    if (!dir.exists(LOG_FILE)) return lines;
    std::string text = dir.read(LOG_FILE).substr(from);
    static const std::regex line("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d ([^\n]*)\n");
    for (std::sregex_iterator at(text.begin(), text.end(), line), end; at != end; ++at)
        lines.push_back((*at)[1].str());
    return lines;
}

size_t LogSize(const GameDir& dir) {
    return dir.exists(LOG_FILE) ? dir.read(LOG_FILE).size() : 0;
}

std::string Canonical(const std::string& path) {
    std::error_code error;
    return std::filesystem::weakly_canonical(path, error).string();
}

void Brannoc(play& w) {
    w.level = 3;
    w.experience = 9876;
    w.coins = 4321;
    w.coinbank = 1234;
    w.maxhitpoints = 120;
    w.hitpoints = 100;
    CopyText(w.weapon, sizeof w.weapon, "Dagger");
    w.weapond = 1;
    w.weapons = 16;
    w.flags[FLAG_LOAN] = 250;
    w.equipment[EQUIP_TENTS] = 2;
}

// At the console the download lies in the game directory for the sysop, who carries it
// to the other board; there the caller's warrior of another name and number becomes the
// warrior who left, in his own place in that roster.
TEST(TravelScenario, ConsoleDownloadThenUploadOnAnotherBoard) {
    Board from("Brannoc", 0, Brannoc);
    from.sample_script("EXPORT0.BAT");  // at the console its presence offers the download
    {
        auto door = from.local();
        CONSOLE_STEP(*door, "<move along>", " ");
        CONSOLE_STEP(*door, "[Q]uit back to BBS.", "E");
        CONSOLE_STEP(*door, "Fellgard happenings", " ");
        CONSOLE_STEP(*door, kTownMenu, "Q");
        CONSOLE_STEP(*door, "what is your decision? (Y/N)", "Y");
        CONSOLE_STEP(*door, "Do you wish to download your player? [Y/N]", "Y");
        CONSOLE_STEP(*door, "The file DMK2.PLY has been created.", " ");
        CONSOLE_STEP(*door, "you alone control your destiny!", " ");
        EXPECT_EQ(door->wait_exit(), 0) << door->describe();
    }
    play left = from.stored();
    std::string papers = from.dir.read(TRANSFER_FILE);
    EXPECT_EQ(papers, travel::Bytes(TransferFrom(left)));
    EXPECT_FALSE(from.dir.exists("NODE0"));  // no caller's line, no node folder

    Board to("Stayhome", 2);  // his warrior there is number 7, Brannoc's here number 5
    std::string others = to.dir.read("PEOPLE.DAT").substr(0, to.record * sizeof(play));
    to.dir.write(TRANSFER_FILE, papers);
    {
        auto door = to.local();
        CONSOLE_STEP(*door, "<move along>", " ");
        CONSOLE_STEP(*door, "[Q]uit back to BBS.", "U");
        CONSOLE_STEP(*door, "Is your DMK2.PLY file in the Fellgard directory?", "Y");
        CONSOLE_STEP(*door, "Fellgard happenings", " ");
        CONSOLE_STEP(*door, kTownMenu, "Q");
        CONSOLE_STEP(*door, "what is your decision? (Y/N)", "Y");
        CONSOLE_STEP(*door, "Brannoc, you alone control your destiny!", " ");
        EXPECT_EQ(door->wait_exit(), 0) << door->describe();
    }
    play arrived = to.stored();
    EXPECT_EQ(+arrived.record, 7);
    EXPECT_STREQ(arrived.name, "Brannoc");
    EXPECT_STREQ(arrived.player, travel::kCaller);
    EXPECT_STREQ(arrived.from, "Lantern Hill");
    EXPECT_STREQ(arrived.weapon, "Dagger");
    EXPECT_EQ(+arrived.level, 3);
    EXPECT_EQ(+arrived.experience, 9876u);
    EXPECT_EQ(+arrived.coins, 4321u);
    EXPECT_EQ(+arrived.coinbank, 1234u);
    EXPECT_EQ(+arrived.flags[FLAG_LOAN], 250);
    EXPECT_EQ(+arrived.equipment[EQUIP_TENTS], 2);
    EXPECT_EQ(+arrived.alive, ALIVE_YES);
    EXPECT_EQ(to.dir.read("PEOPLE.DAT").substr(0, to.record * sizeof(play)), others);
    EXPECT_FALSE(to.dir.exists(TRANSFER_FILE));
}

// On a line the export script runs in the node's folder with the file the warrior's
// papers; whatever it returns the file is gone afterwards, and a file a killed node left
// there is never sent.
TEST(TravelScenario, LineDownloadRunsTheScriptInTheNodeFolder) {
    Board from("Brannoc", 0, Brannoc);
    GameDir out;
    from.script("EXPORT1.BAT",
                "pwd > \"$TRAVEL_OUT/pwd\"\n"
                "printf '%s' \"$FELLGARD_DIR\" > \"$TRAVEL_OUT/dir\"\n"
                "cp DMK2.PLY \"$TRAVEL_OUT/DMK2.PLY\"\n"
                "exit 3\n");
    from.dir.write("NODE1/DMK2.PLY", "left by a node that was killed");
    auto door = from.call({{"TRAVEL_OUT", out.path()}});
    ENTER_TOWN(*door);
    STEP(*door, kTownMenu, "Q");
    STEP(*door, "what is your decision? (Y/N)", "Y");
    STEP(*door, "Do you wish to download your player? [Y/N]", "Y");
    ASSERT_TRUE(door->wait_for("Sending DMK2.PLY, please start your Z-modem Download now..."))
        << door->describe();
    STEP(*door, "you alone control your destiny!", " ");
    EXPECT_EQ(door->wait_exit(), 0) << door->describe();

    EXPECT_EQ(out.read("DMK2.PLY"), travel::Bytes(TransferFrom(from.stored())));
    EXPECT_EQ(Canonical(out.read_text("pwd").substr(0, out.read_text("pwd").find('\n'))),
              Canonical(from.dir.file("NODE1")));
    EXPECT_EQ(Canonical(out.read("dir")), Canonical(from.dir.path()));
    EXPECT_TRUE(from.dir.exists("NODE1"));
    EXPECT_FALSE(from.dir.exists("NODE1/DMK2.PLY"));
    EXPECT_FALSE(from.dir.exists(TRANSFER_FILE));
}

// The other ends of a day by choice offer the download too, and the file carries the
// place he sleeps at.
TEST(TravelScenario, EveryNightOffersTheDownload) {
    struct Night {
        const char* what;
        std::vector<std::pair<const char*, const char*>> steps;
        const char* where;
        bool house = false;  // he rents a house here
    };
    const Night nights[] = {
        {"a room at the inn",
         {{kTownMenu, "I"}, {"Brannoc, your command?", "G"}, {"ya want one ?", "Y"}},
         "GrayBar Inn"},
        {"a tent in the forest",
         {{kTownMenu, "G"},
          {"Three roads lead into the wilds.", "E"},
          {"[C]amp in forest.", "C"},
          {"your command ?", "T"}},
         "Camp"},
        {"a night at home",
         {{kTownMenu, "R"},
          {"barking dogs.", "N"},
          {"digit lock.", "E"},
          {"a coin box.", "S"},
          {"You want to stay here for the night?", "Y"}},
         "Home",
         true},
    };
    for (const Night& night : nights) {
        SCOPED_TRACE(night.what);
        Board board("Brannoc", 0, [](play& w) {
            w.coins = 5000;
            w.equipment[EQUIP_TENTS] = 1;
        });
        if (night.house) {
            H type{};
            std::strcpy(type.type, "Stone Cottage");
            type.rent = 10;
            HOUSE house = NewHouse(board.stored(), type, 512);
            board.dir.write(HouseFile(board.record), &house, sizeof house);
        }
        GameDir out;
        board.script("EXPORT1.BAT", "cp DMK2.PLY \"$TRAVEL_OUT/DMK2.PLY\"\n");
        auto door = board.call({{"TRAVEL_OUT", out.path()}});
        ENTER_TOWN(*door);
        for (const auto& [text, keys] : night.steps) STEP(*door, text, keys);
        STEP(*door, "Do you wish to download your player? [Y/N]", "Y");
        ASSERT_TRUE(door->wait_for("Sending DMK2.PLY, please start your Z-modem Download now..."))
            << door->describe();
        if (!night.house) STEP(*door, "<move along>", " ");  // a night at home ends at once
        EXPECT_EQ(door->wait_exit(), 0) << door->describe();
        play slept = board.stored();
        EXPECT_STREQ(slept.where, night.where);
        EXPECT_EQ(out.read("DMK2.PLY"), travel::Bytes(TransferFrom(slept)));
        EXPECT_FALSE(board.dir.exists("NODE1/DMK2.PLY"));
    }
}

// An upload on a line takes the place of the caller's warrior here, who played today
// already: his number, his fights against residents today, his life, his user name here,
// his house's rent and moves and his stake in the arena stay this board's. Brannoc slept
// at home on his board and has no house here: he wakes in town, and the room the caller's
// warrior had at this board's inn is free again.
TEST(TravelScenario, LineUploadKeepsWhatIsThisBoards) {
    Board to("Stayhome", 1, [](play& w) {
        DateDaysAgo(w, 0);
        w.pfight = 1;
        w.bet = 70;
        w.flags[FLAG_RENT] = 5;
        w.flags[FLAG_HOUSE_MOVES] = 4;
        CopyText(w.where, sizeof w.where, "GrayBar Inn");  // asleep in room 3 here
    });
    to.dir.write("INN.DAT", "-1\n-1\n-1\n6\n-1\n-1\n-1\n-1\n-1\n-1\n");
    play brannoc = to.stored();
    Brannoc(brannoc);
    CopyText(brannoc.player, sizeof brannoc.player, "TEST CALLER");  // his name on that board
    CopyText(brannoc.name, sizeof brannoc.name, "Brannoc");
    CopyText(brannoc.where, sizeof brannoc.where, "Home");
    brannoc.pfight = 3;
    brannoc.bet = 999;
    brannoc.flags[FLAG_RENT] = 77;
    brannoc.flags[FLAG_HOUSE_MOVES] = 12;
    DateDaysAgo(brannoc, 1);
    GameDir out;
    out.write("upload", travel::Bytes(TransferFrom(brannoc)));
    to.script("IMPORT1.BAT", std::string("pwd > \"$TRAVEL_OUT/pwd\"\n") + travel::kCopyUpload);
    auto door = to.call({{"TRAVEL_UPLOAD", out.file("upload")}, {"TRAVEL_OUT", out.path()}});
    STEP(*door, "<move along>", " ");
    STEP(*door, "[Q]uit back to BBS.", "U");
    STEP(*door, "Do you have the file DMK2.PLY?", "Y");
    ASSERT_TRUE(door->wait_for("Please start your Z-modem upload of DMK2.PLY now..."))
        << door->describe();
    STEP(*door, "Brannoc, you have already been here today.", " ");
    STEP(*door, "Fellgard happenings", " ");
    STEP(*door, kTownMenu, "Q");
    STEP(*door, "what is your decision? (Y/N)", "Y");
    STEP(*door, "Brannoc, you alone control your destiny!", " ");
    EXPECT_EQ(door->wait_exit(), 0) << door->describe();

    play arrived = to.stored();
    EXPECT_STREQ(arrived.name, "Brannoc");
    EXPECT_EQ(+arrived.coins, 4321u);
    EXPECT_EQ(+arrived.level, 3);
    EXPECT_EQ(+arrived.record, 6);
    EXPECT_EQ(+arrived.pfight, 1);
    EXPECT_EQ(+arrived.alive, ALIVE_YES);
    EXPECT_STREQ(arrived.player, travel::kCaller);
    EXPECT_EQ(+arrived.bet, 70);
    EXPECT_EQ(+arrived.flags[FLAG_RENT], 5);
    EXPECT_EQ(+arrived.flags[FLAG_HOUSE_MOVES], 4);
    EXPECT_STREQ(arrived.where, "Town Proper");
    EXPECT_EQ(to.dir.read_text("INN.DAT"), "-1\n-1\n-1\n-1\n-1\n-1\n-1\n-1\n-1\n-1\n");
    EXPECT_EQ(Canonical(out.read_text("pwd").substr(0, out.read_text("pwd").find('\n'))),
              Canonical(to.dir.file("NODE1")));
    EXPECT_FALSE(to.dir.exists("NODE1/DMK2.PLY"));
}

// A board that hands over BBSDEV.DRP names no serial port, yet its caller is on a line:
// the scripts of port 0 serve him. A newcomer makes his warrior first, and the upload then
// takes its place.
TEST(TravelScenario, ANewcomerWithoutASerialPortUploadsThroughPortZero) {
    GameDir dir;
    ASSERT_TRUE(harness::MakeDefaultTown(dir));
    std::string drop;
    for (const char* line : {"1.0", "stdio", "", "Ada Stone", "key-1", "80", "25", "Y", "N", "", "",
                             "IBM437", "en", "A Board 1.0", "Web Board", "Sam", "20", "3", "N"})
        drop += std::string(line) + "\r\n";
    dir.write("drop/BBSDEV.DRP", drop);
    play brannoc{};
    NewWarrior(brannoc, 0, "Ada Stone", "Brannoc", "Lantern Hill");
    Brannoc(brannoc);
    DateDaysAgo(brannoc, 1);
    GameDir out;
    out.write("upload", travel::Bytes(TransferFrom(brannoc)));
    dir.write("IMPORT0.BAT", std::string("pwd > \"$TRAVEL_OUT/pwd\"\n") + travel::kCopyUpload);
    dir.write("IMPORT1.BAT", "exit 1\n");  // another port's

    harness::Options options;
    options.program = harness::dmk2_program();
    options.args = {dir.write_config()};
    options.env = {{"BBSDEV_DRP", dir.file("drop/BBSDEV.DRP")},
                   {"TRAVEL_UPLOAD", out.file("upload")},
                   {"TRAVEL_OUT", out.path()}};
    options.ansi = false;  // the drop file declares the terminal: no query is made
    options.skip_unanswered_queries = false;
    Session door(dir, options);
    STEP(door, "<move along>", " ");
    STEP(door, "[Q]uit back to BBS.", "U");
    STEP(door, "What would you like to be called ->", "Newcomer\r");
    STEP(door, "You want to be known as", "Y");
    STEP(door, "Good hunting.", " ");
    STEP(door, "Do you have the file DMK2.PLY?", "Y");
    STEP(door, "Fellgard happenings", " ");
    STEP(door, kTownMenu, "Q");
    STEP(door, "what is your decision? (Y/N)", "Y");
    STEP(door, "Brannoc, you alone control your destiny!", " ");
    EXPECT_EQ(door.wait_exit(), 0) << door.describe();

    play arrived = StoredRecord(dir, 5);  // after the initializer's five
    EXPECT_STREQ(arrived.name, "Brannoc");
    EXPECT_STREQ(arrived.player, "Ada Stone");
    EXPECT_EQ(+arrived.coins, 4321u);
    EXPECT_EQ(Canonical(out.read_text("pwd").substr(0, out.read_text("pwd").find('\n'))),
              Canonical(dir.file("NODE3")));
}

struct Refusal {
    const char* what;
    std::string upload;  // the file's bytes
    const char* shown;   // the last line of what the caller is told
    std::string logged;  // the sysop's log line after its date and time; "" for none
};

// Every upload that must not arrive: the caller is told, the sysop's log names the field
// at fault, the caller's warrior stays exactly as the roster held him (not even dated
// today when he then leaves at the welcome menu), and the file is gone.
TEST(TravelScenario, RefusedUploadsChangeNothing) {
    Board board("Stayhome", 1);
    const std::string resident0 = StoredRecord(board.dir, 0).name;
    const std::string overlord = board.overlord();
    ASSERT_GT(resident0.size(), 1u);
    ASSERT_GT(overlord.size(), 1u);
    std::string upper_resident0 = resident0;
    for (char& c : upper_resident0) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));

    // A warrior the game could have written, for this caller, last played two days ago.
    auto papers = [&](void (*shape)(transfer&)) {
        play warrior = board.stored();
        Brannoc(warrior);
        CopyText(warrior.name, sizeof warrior.name, "Brannoc");
        DateDaysAgo(warrior, 2);
        transfer t = TransferFrom(warrior);
        if (shape) shape(t);
        return travel::Bytes(t);
    };
    auto named = [&](const std::string& name) {
        play warrior = board.stored();
        CopyText(warrior.name, sizeof warrior.name, name.c_str());
        DateDaysAgo(warrior, 2);
        return travel::Bytes(TransferFrom(warrior));
    };
    const char* problem = "You will not be allowed to Import this character.";
    const std::string refused = "node 1 welcome menu: upload refused: NODE1/DMK2.PLY: field ";
    play yesterday = board.stored();  // the same day as the caller's warrior here
    const std::vector<Refusal> cases = {
        {"short file", papers(nullptr).substr(0, 314), problem, refused + "size"},
        {"control character in a text", papers([](transfer& t) { t.weapon[2] = '\x1b'; }), problem,
         refused + "weapon"},
        {"level too high", papers([](transfer& t) { t.level = LEVEL_COUNT; }), problem,
         refused + "level"},
        {"coins above the ceiling", papers([](transfer& t) { t.coins = TOWN_CEILING + 1; }),
         problem, refused + "coins"},
        {"another caller's", papers([](transfer& t) { std::strcpy(t.player, "Other Caller"); }),
         problem, refused + "player: another caller's"},
        {"wrong marker", papers([](transfer& t) { t.crc[0] ^= 0x20; }), problem, refused + "crc"},
        {"another resident's name, in other letters", named(upper_resident0), problem,
         refused + "name: another resident's"},
        {"the Overlord's name", named(overlord), problem, refused + "name: the Overlord's"},
        {"a name no newcomer could choose", named("Deleted"), problem,
         refused + "name: not one a newcomer could choose"},
        {"same day",
         [&] {
             play warrior = yesterday;
             CopyText(warrior.name, sizeof warrior.name, "Brannoc");
             return travel::Bytes(TransferFrom(warrior));
         }(),
         "You can only Play/Import yourself once per day!", ""},
        {"older version", papers([](transfer& t) { t.version = 2.01f; }),
         "This is...Fellgard v2.09", refused + "version: an older version"},
    };

    GameDir out;
    board.script("IMPORT1.BAT", travel::kCopyUpload);
    const std::string roster = board.dir.read("PEOPLE.DAT");
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        out.write("upload", c.upload);
        size_t log_before = LogSize(board.dir);
        auto door = board.call({{"TRAVEL_UPLOAD", out.file("upload")}});
        STEP(*door, "<move along>", " ");
        STEP(*door, "[Q]uit back to BBS.", "U");
        STEP(*door, "Do you have the file DMK2.PLY?", "Y");
        STEP(*door, c.shown, " ");
        ASSERT_TRUE(door->wait_until(
            [&] {
                return !door->screen().contains(c.shown) &&
                       door->screen().contains("[Q]uit back to BBS.");
            },
            "the welcome menu again"))
            << door->describe();
        door->type("Q");
        EXPECT_EQ(door->wait_exit(), 2) << door->describe();
        EXPECT_EQ(board.dir.read("PEOPLE.DAT"), roster);
        EXPECT_FALSE(board.dir.exists("NODE1/DMK2.PLY"));
        std::vector<std::string> logged = {
            "node 1 welcome menu: exit 2: the caller quit at the welcome menu"};
        if (!c.logged.empty()) logged.insert(logged.begin(), c.logged);
        EXPECT_EQ(LogLinesFrom(board.dir, log_before), logged);
    }
}

// A script that ran but left no file, and a port without a script: the caller is told,
// nothing changes, and a file left in the node's folder before is never read.
TEST(TravelScenario, MissingUploadAndTheFeatureOff) {
    Board board("Stayhome");
    const std::string roster = board.dir.read("PEOPLE.DAT");
    struct Case {
        const char* what;
        const char* script;  // nullptr: no IMPORT1.BAT
        const char* shown;
    };
    const Case cases[] = {
        {"no file after the script", "exit 0\n", "ERROR reading your upload, please try again."},
        {"no script", nullptr, "Sorry the Sysop has disabled this feature."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.script)
            board.script("IMPORT1.BAT", c.script);
        else
            board.dir.remove("IMPORT1.BAT");
        play stale = board.stored();
        CopyText(stale.name, sizeof stale.name, "Stale");
        board.dir.write("NODE1/DMK2.PLY", travel::Bytes(TransferFrom(stale)));
        auto door = board.call();
        STEP(*door, "<move along>", " ");
        STEP(*door, "[Q]uit back to BBS.", "U");
        if (c.script) STEP(*door, "Do you have the file DMK2.PLY?", "Y");
        STEP(*door, c.shown, " ");
        ASSERT_TRUE(door->wait_until(
            [&] {
                return !door->screen().contains(c.shown) &&
                       door->screen().contains("[Q]uit back to BBS.");
            },
            "the welcome menu again"))
            << door->describe();
        door->type("Q");
        EXPECT_EQ(door->wait_exit(), 2) << door->describe();
        EXPECT_EQ(board.dir.read("PEOPLE.DAT"), roster);
        EXPECT_FALSE(board.dir.exists("NODE1/DMK2.PLY"));
    }
}

}  // namespace
