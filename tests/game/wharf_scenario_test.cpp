// The wharf's shops as a caller of the real dmk2 sees them, on the default world: a
// weapon and an armour bought with a trade-in, a parka from the outfitter, a weapon sold,
// a bribe and the back room, and the warrior's record on disk after every step; the dock's
// ships and the sysop's scripts they run with the caller's line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "game/store/records.h"
#include "game/store/roster.h"
#include "tests/game/steps.h"
#include "tests/harness/gamedir.h"
#include "tests/harness/session.h"

namespace {

using harness::GameDir;
using harness::Session;

constexpr int kWarrior = 5;  // after the initializer's five residents

// The default world, a town fresh from the initializer, and Brannoc, who last played
// yesterday, with `coins` on hand and the starting stick and cloth.
struct WharfTown {
    GameDir dir;

    explicit WharfTown(void (*shape)(play&) = nullptr) {
        EXPECT_TRUE(harness::MakeDefaultTown(dir));
        play warrior{};
        NewWarrior(warrior, kWarrior, "Test Caller", "Brannoc", "Lantern Hill");
        warrior.level = 1;
        warrior.coins = 5000;
        DateDaysAgo(warrior, 1);
        if (shape) shape(warrior);
        std::string roster = dir.read("PEOPLE.DAT");
        EXPECT_EQ(roster.size(), kWarrior * sizeof(play));
        roster.append(reinterpret_cast<const char*>(&warrior), sizeof warrior);
        dir.write("PEOPLE.DAT", roster);
    }

    std::unique_ptr<Session> call() { return std::make_unique<Session>(dir, Dmk2Options(dir)); }

    play stored() const {
        play record{};
        std::string roster = dir.read("PEOPLE.DAT");
        if (roster.size() >= (kWarrior + 1) * sizeof(play))
            memcpy(&record, roster.data() + kWarrior * sizeof(play), sizeof record);
        return record;
    }
};

// The row (from 1) that holds `text`, or 0.
int RowOf(const harness::Screen& screen, const std::string& text) {
    for (int row = 1; row <= screen.rows(); row++)
        if (screen.row(row).find(text) != std::string::npos) return row;
    return 0;
}

// The default world's town menu, and the way out of it.
constexpr const char* kTownMenu = "Cobbled streets";
#define TO_WHARF(door) STEP(door, kTownMenu, "W")
#define LEAVE(door)                                            \
    do {                                                       \
        STEP(door, kTownMenu, "Q");                            \
        STEP(door, "what is your decision? (Y/N)", "Y");       \
        STEP(door, "you alone control your destiny!", " ");    \
        EXPECT_EQ((door).wait_exit(), 0) << (door).describe(); \
    } while (0)

TEST(WharfScenario, TradeInsAParkaAndASale) {
    WharfTown town;
    auto door = town.call();
    ENTER_TOWN(*door);

    // The weapon shop: a dagger for 485 coins, the stick taken for 8.
    TO_WHARF(*door);
    STEP(*door, "Gulls, tar", "W");
    STEP(*door, "Coins= 5000", "P");
    ASSERT_TRUE(door->wait_for("You have 5000 coins, which weapon ?")) << door->describe();
    {
        const harness::Screen& screen = door->screen();
        int stick = RowOf(screen, "  0   Stick"), dagger = RowOf(screen, "  2   Dagger");
        ASSERT_GT(stick, 0);
        ASSERT_GT(dagger, 0);
        EXPECT_EQ(screen.cell(stick, 3).fg, 7);    // the item he carries
        EXPECT_EQ(screen.cell(dagger, 3).fg, 11);  // one he can pay for
        EXPECT_EQ(screen.cell(dagger, 7).fg, 15);
        EXPECT_EQ(screen.row(dagger), "  2   Dagger                  485");
        EXPECT_EQ(screen.cell(RowOf(screen, "Runed Glaive"), 3).fg, 8);  // beyond him
        EXPECT_EQ(RowOf(screen, "Cutlass"), 0);  // the bribed stock stays hidden
    }
    door->type("2\r");
    ASSERT_TRUE(door->wait_for("Ya' still want the Dagger?")) << door->describe();
    EXPECT_TRUE(door->screen().contains("The Dagger will be 485 coins."));
    EXPECT_TRUE(door->screen().contains("And I'll give you 8 for your Stick."));
    door->type("Y");
    STEP(*door, "<move along>", " ");
    ASSERT_TRUE(door->wait_for("Coins= 4523")) << door->describe();
    play record = town.stored();
    EXPECT_EQ(+record.coins, 4523u);
    EXPECT_STREQ(record.weapon, "Dagger");
    EXPECT_EQ(+record.weapond, 1);
    EXPECT_EQ(+record.weapons, 16);
    EXPECT_EQ(+record.weaponb, 0);
    EXPECT_STREQ(record.where, "Weapons Shop");

    // The armoury: hide armour for 1320, the cloth taken for 8.
    door->type("R");
    STEP(*door, "Gulls, tar", "A");
    STEP(*door, "Coins= 4523", "P");
    STEP(*door, "You have 4523 coins, which armour ?", "3\r");
    ASSERT_TRUE(door->wait_for("Ya' still want the Hide Armour?")) << door->describe();
    EXPECT_TRUE(door->screen().contains("And I'll give you 8 for your Cloth."));
    door->type("Y");
    STEP(*door, "<move along>", " ");
    ASSERT_TRUE(door->wait_for("Coins= 3211")) << door->describe();
    record = town.stored();
    EXPECT_EQ(+record.coins, 3211u);
    EXPECT_STREQ(record.armour, "Hide Armour");
    EXPECT_EQ(+record.armourd, 1);
    EXPECT_EQ(+record.armours, 9);
    EXPECT_STREQ(record.where, "Armour Shop");

    // The outfitter: a parka at 40 a level.
    door->type("R");
    STEP(*door, "Gulls, tar", "O");
    STEP(*door, "Coins= 3211", "P");
    ASSERT_TRUE(door->wait_for("So Brannoc, whatcha be needin ?")) << door->describe();
    {
        const harness::Screen& screen = door->screen();
        EXPECT_EQ(screen.row(8), "   3             Parka                   40");
        EXPECT_EQ(screen.cell(8, 42).fg, 11);
        EXPECT_EQ(screen.row(13), "   8             Call                    5000");
    }
    door->type("3\r");
    STEP(*door, "And how many Parka's you be wantin ?", "1\r");
    STEP(*door, "That'll be... 40 coins. Ya want 'em ?", "Y");
    ASSERT_TRUE(door->wait_for("GREAT!!! Heres your Parkas... Come again.")) << door->describe();
    STEP(*door, "<move along>", " ");
    ASSERT_TRUE(door->wait_for("Coins= 3171")) << door->describe();
    record = town.stored();
    EXPECT_EQ(+record.coins, 3171u);
    EXPECT_EQ(+record.equipment[EQUIP_PARKA], 1);
    EXPECT_STREQ(record.where, "Oufitter");

    // The dagger sold back for 35 percent of 485.
    door->type("R");
    STEP(*door, "Gulls, tar", "W");
    STEP(*door, "Coins= 3171", "S");
    ASSERT_TRUE(door->wait_for("Deal [Y/N]?")) << door->describe();
    EXPECT_TRUE(door->screen().contains("I will give you 169 coins for your Dagger."));
    door->type("Y");
    ASSERT_TRUE(door->wait_for("Great, here's your coins!")) << door->describe();
    STEP(*door, "<move along>", " ");
    ASSERT_TRUE(door->wait_for("Coins= 3340")) << door->describe();
    door->type("S");
    ASSERT_TRUE(door->wait_for("You do not have anything worth anything!")) << door->describe();
    STEP(*door, "<move along>", " ");
    STEP(*door, "Coins= 3340", "R");
    STEP(*door, "Gulls, tar", "R");
    ASSERT_TRUE(door->wait_for(kTownMenu)) << door->describe();
    record = town.stored();
    EXPECT_EQ(+record.coins, 3340u);
    EXPECT_STREQ(record.weapon, "Hands");
    EXPECT_EQ(+record.weapond, 0);
    EXPECT_EQ(+record.weapons, 0);
    EXPECT_STREQ(record.armour, "Hide Armour");
    EXPECT_EQ(+record.equipment[EQUIP_PARKA], 1);
    EXPECT_STREQ(record.where, "Town Proper");
    LEAVE(*door);
}

// Luck 19: the armoury's menu has no back room, yet B opens it. A bribe one coin short
// takes nothing; the smallest bribe is kept even when the warrior then picks nothing.
TEST(WharfScenario, BribesAndTheBackRoom) {
    WharfTown town([](play& w) { w.luck = 19; });
    auto door = town.call();
    ENTER_TOWN(*door);
    TO_WHARF(*door);
    STEP(*door, "Gulls, tar", "A");
    ASSERT_TRUE(door->wait_for("Coins= 5000")) << door->describe();
    EXPECT_FALSE(door->screen().contains("Back room!"));

    door->type("O");
    STEP(*door, "How much you want to slip me ?", "3049\r");  // level 1: 2 x 1525
    ASSERT_TRUE(door->wait_for("Get out! 3049 coins is NOT ENOUGH!")) << door->describe();
    STEP(*door, "<move along>", " ");
    STEP(*door, "Coins= 5000", "O");
    STEP(*door, "How much you want to slip me ?", "-5\r");
    ASSERT_TRUE(door->wait_for("Get OUT of my FACE! You DON'T have -5 coins!")) << door->describe();
    STEP(*door, "<move along>", " ");
    STEP(*door, "Coins= 5000", "O");
    STEP(*door, "How much you want to slip me ?", "3050\r");
    ASSERT_TRUE(door->wait_for("You have 1950 coins, which armour ?")) << door->describe();
    EXPECT_EQ(door->screen().row(1), "We have a deal then!      Armour                  Cost");
    door->type("0\r");
    ASSERT_TRUE(door->wait_for("Brannoc, if you can't decide then leave.")) << door->describe();
    STEP(*door, "<move along>", " ");
    ASSERT_TRUE(door->wait_for("Coins= 1950")) << door->describe();
    EXPECT_EQ(+town.stored().coins, 1950u);

    door->type("B");
    ASSERT_TRUE(door->wait_for("You have 1950 coins, which armour ?")) << door->describe();
    door->type("1\r");  // the back room's first item costs far more than he carries
    ASSERT_TRUE(door->wait_for("You are kidding right? You only have 1950 coins. NOT ENOUGH!"))
        << door->describe();
    const harness::Screen& screen = door->screen();
    EXPECT_EQ(screen.cell(RowOf(screen, "You are kidding right?"), 1).fg, 12);
    STEP(*door, "<move along>", " ");
    STEP(*door, "Coins= 1950", "B");
    STEP(*door, "You have 1950 coins, which armour ?", "20\r");
    ASSERT_TRUE(
        door->wait_for("Fine Brannoc, I bring you to the back and you want something else. Go."))
        << door->describe();
    STEP(*door, "<move along>", " ");
    STEP(*door, "Coins= 1950", "R");
    STEP(*door, "Gulls, tar", "R");
    ASSERT_TRUE(door->wait_for(kTownMenu)) << door->describe();
    play record = town.stored();
    EXPECT_EQ(+record.coins, 1950u);
    EXPECT_STREQ(record.armour, "Cloth");
    LEAVE(*door);
}

// A shop reads its list on every pass, before a key is taken: a list that is missing ends
// the call as the shop is entered, and one that goes while the warrior stands at the menu
// ends it before an accepted bribe has cost him a coin.
TEST(WharfScenario, AMissingListEndsTheCallBeforeAnyCoinIsPaid) {
    {
        WharfTown town;
        town.dir.remove("WEAPON.LST");
        auto door = town.call();
        ENTER_TOWN(*door);
        TO_WHARF(*door);
        STEP(*door, "Gulls, tar", "W");
        EXPECT_EQ(door->wait_exit(), 3) << door->describe();
        EXPECT_FALSE(door->screen().contains("Coins=")) << "the shop's menu never shows";
        EXPECT_NE(
            town.dir.read("FELLGARD.LOG").find("exit 3: WEAPON.LST: No such file or directory"),
            std::string::npos)
            << town.dir.read("FELLGARD.LOG");
        EXPECT_EQ(+town.stored().coins, 5000u);
        EXPECT_STREQ(town.stored().where, "Weapons Shop");
    }
    {
        WharfTown town;
        auto door = town.call();
        ENTER_TOWN(*door);
        TO_WHARF(*door);
        STEP(*door, "Gulls, tar", "A");
        ASSERT_TRUE(door->wait_for("Coins= 5000")) << door->describe();
        town.dir.remove("ARMOUR.LST");
        STEP(*door, "Coins= 5000", "O");
        STEP(*door, "How much you want to slip me ?", "3050\r");  // enough at level 1
        EXPECT_EQ(door->wait_exit(), 3) << door->describe();
        EXPECT_FALSE(door->screen().contains("We have a deal then!"));
        EXPECT_EQ(+town.stored().coins, 5000u) << "the bribe stays his";
    }
}

}  // namespace

namespace {

// The magician: a level-2 warrior is worthy of spell 1 only; he names its class after one
// key that is no letter, and buys it twice, the casts adding up.
TEST(WharfScenario, MagicianSellsOnlyToTheWorthy) {
    WharfTown town([](play& w) {
        w.level = 2;
        w.flags[FLAG_MAGIC_USES] = 1;
    });
    auto door = town.call();
    ENTER_TOWN(*door);
    TO_WHARF(*door);
    STEP(*door, "Gulls, tar", "M");
    STEP(*door, "Coins= 5000", "P");
    STEP(*door, "You have 5000 coins, which magic ?", "2\r");
    ASSERT_TRUE(
        door->wait_for("Well Brannoc, I can not show you Frost Needle, your are not worthy."))
        << door->describe();
    STEP(*door, "<move along>", " ");
    for (int bought = 1; bought <= 2; bought++) {
        STEP(*door, "Coins=", "P");
        STEP(*door, "which magic ?", "1\r");
        STEP(*door, "Pick a Class effect for your Ember Spark magic (A-Z)?", "5");
        ASSERT_TRUE(door->wait_for("The Class effect has to be a letter A to Z!"))
            << door->describe();
        door->type("c");
        STEP(*door, "Ya' still want the Ember Spark?", "Y");
        STEP(*door, "<move along>", " ");
    }
    ASSERT_TRUE(door->wait_for("Coins= 3860")) << door->describe();
    play record = town.stored();
    EXPECT_EQ(+record.coins, 3860u);
    EXPECT_STREQ(record.magic, "Ember Spark");
    EXPECT_EQ(record.effect, 'C');
    EXPECT_EQ(+record.damage, 13);
    EXPECT_EQ(+record.flags[FLAG_MAGIC_USES], 3);
    door->type("R");
    STEP(*door, "Gulls, tar", "R");
    LEAVE(*door);
}

// Lists that end short read as empty items and prices of 0; a list that is missing ends
// the call with exit code 3, nothing said to the caller, and a line in the sysop's log.
TEST(WharfScenario, ShortListsAndAMissingOne) {
    WharfTown town;
    std::string weapons = town.dir.read("WEAPON.LST");
    town.dir.write("WEAPON.LST", weapons.substr(0, 3 * sizeof(WEAPON)));
    town.dir.write_dos("OUTFIT.LST", "0 15\n");
    auto door = town.call();
    ENTER_TOWN(*door);
    TO_WHARF(*door);
    STEP(*door, "Gulls, tar", "W");
    STEP(*door, "Coins= 5000", "P");
    ASSERT_TRUE(door->wait_for("which weapon ?")) << door->describe();
    EXPECT_GT(RowOf(door->screen(), "  2   Dagger"), 0);
    EXPECT_EQ(RowOf(door->screen(), "Hatchet"), 0);
    door->type("5\r");
    ASSERT_TRUE(door->wait_for("Well Brannoc, come back when you know what you want."))
        << door->describe();
    STEP(*door, "<move along>", " ");
    STEP(*door, "Coins= 5000", "R");
    STEP(*door, "Gulls, tar", "O");
    STEP(*door, "Coins= 5000", "P");
    ASSERT_TRUE(door->wait_for("whatcha be needin ?")) << door->describe();
    EXPECT_EQ(door->screen().row(6), "   1             Single use Tent         15");
    EXPECT_EQ(door->screen().row(8), "   3             Parka                   0");
    door->type("3\r");
    STEP(*door, "you be wantin ?", "50\r");
    ASSERT_TRUE(door->wait_for("That'll be... 0 coins. Ya want 'em ?")) << door->describe();
    EXPECT_TRUE(door->screen().contains("I only have 20 to sell now."));
    door->type("Y");
    STEP(*door, "GREAT!!!", " ");
    STEP(*door, "Coins= 5000", "R");
    STEP(*door, "Gulls, tar", "R");
    ASSERT_TRUE(door->wait_for(kTownMenu)) << door->describe();
    EXPECT_EQ(+town.stored().equipment[EQUIP_PARKA], 20);
    LEAVE(*door);

    town.dir.remove("OUTFIT.LST");
    door = town.call();
    STEP(*door, "<move along>", " ");
    STEP(*door, "[Q]uit back to BBS.", "E");
    STEP(*door, "Played today", " ");
    STEP(*door, "Fellgard happenings", " ");
    TO_WHARF(*door);
    STEP(*door, "Gulls, tar", "O");
    EXPECT_EQ(door->wait_exit(), 3) << door->describe();
    EXPECT_FALSE(door->screen().contains("OUTFIT"));
    EXPECT_NE(town.dir.read("FELLGARD.LOG").find("exit 3: OUTFIT.LST: No such file or directory"),
              std::string::npos)
        << town.dir.read("FELLGARD.LOG");
}

constexpr const char* kShipQuestion = "Which ship do you wish to board?";
// From the welcome menu down to the dock.
#define TO_DOCK(door)                  \
    do {                               \
        ENTER_TOWN(door);              \
        TO_WHARF(door);                \
        STEP(door, "Gulls, tar", "D"); \
    } while (0)

// Waits until `text` is sent to the caller after the first `mark` bytes of the line.
testing::AssertionResult SentAfter(Session& door, size_t mark, const std::string& text) {
    return door.wait_until([&] { return door.raw().find(text, mark) != std::string::npos; }, text);
}

// No ships, then a list of three lines whose last has no line end yet: two ships, the
// first cut to 35 characters, and a number past them refused.
TEST(WharfScenario, TheDockListsItsShipsAndRefusesOtherNumbers) {
    WharfTown town;
    auto door = town.call();
    TO_DOCK(*door);
    ASSERT_TRUE(door->wait_for("Sorry no ships in port today.")) << door->describe();
    {
        const harness::Screen& screen = door->screen();
        EXPECT_EQ(screen.row(1), "Dock :");
        int back = RowOf(screen, "[0] Return to Wharf.");
        ASSERT_GT(back, 0);
        EXPECT_EQ(screen.cell(back, 2).fg, 15);
        EXPECT_EQ(screen.cell(back, 5).fg, 2);
        EXPECT_EQ(screen.cell(RowOf(screen, "Sorry no ships"), 1).fg, 2);
        EXPECT_STREQ(town.stored().where, "Dock");
    }
    STEP(*door, "<move along>", " ");

    const std::string heron = "Grey Heron, to the Isles: " + std::string(24, '~');  // 50
    town.dir.write("SHIP.LST", heron + "\nSalt Gull\nLantern Barge");
    STEP(*door, "Gulls, tar", "D");
    ASSERT_TRUE(door->wait_for(kShipQuestion)) << door->describe();
    {
        const harness::Screen& screen = door->screen();
        int first = RowOf(screen, "[1]");
        ASSERT_GT(first, 0);
        EXPECT_EQ(screen.row(first), "[1] " + heron.substr(0, 35));
        EXPECT_EQ(screen.row(first + 1), "[2] Salt Gull");
        EXPECT_EQ(RowOf(screen, "Lantern Barge"), 0);
        EXPECT_EQ(screen.cell(first, 1).fg, 10);
        EXPECT_EQ(screen.cell(first, 2).fg, 15);
        EXPECT_EQ(screen.cell(first, 3).fg, 10);
        EXPECT_EQ(screen.cell(first, 5).fg, 2);
        EXPECT_EQ(screen.cell(RowOf(screen, kShipQuestion), 1).fg, 10);
    }
    door->type("3\r");
    ASSERT_TRUE(door->wait_for("That is not a Ship number.")) << door->describe();
    EXPECT_EQ(door->screen().cell(RowOf(door->screen(), "That is not"), 1).fg, 14);
    STEP(*door, "<move along>", " ");
    BACK_AT(*door, "That is not a Ship number.", kShipQuestion);
    door->type("\r");  // no number: back to the wharf
    STEP(*door, "Gulls, tar", "D");
    STEP(*door, kShipQuestion, "x\r");  // no number either
    STEP(*door, "Gulls, tar", "R");
    LEAVE(*door);
}

// Ship 1's script greets the caller, reads his key, answers and leaves the game directory;
// ship 2 has no script. The caller is back at the dock each time, the game in its
// directory and his warrior as he was.
TEST(WharfScenario, AShipSailsWithTheCallersLineAndComesBack) {
    WharfTown town;
    town.dir.write("SHIP.LST", "Grey Heron\nSalt Gull\n");
    town.dir.write("DOOR1.BAT",
                   "pwd > SAILED.TXT\n"
                   "printf 'Welcome aboard! Press a key: '\n"
                   "key=$(dd bs=1 count=1 2>/dev/null)\n"
                   "printf '\\r\\nYou pressed %s. Fair winds!\\r\\n' \"$key\"\n"
                   "cd /\n"
                   "exit 7\n");
    auto door = town.call();
    TO_DOCK(*door);
    STEP(*door, kShipQuestion, "1\r");
    STEP(*door, "Welcome aboard! Press a key:", "k");
    // The dock clears the screen as soon as the script ends: the line keeps its answer.
    ASSERT_TRUE(SentAfter(*door, 0, "You pressed k. Fair winds!")) << door->describe();
    BACK_AT(*door, "Fair winds!", kShipQuestion);
    std::filesystem::path game = std::filesystem::canonical(town.dir.path());
    EXPECT_EQ(town.dir.read("SAILED.TXT"), game.string() + "\n");
    EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(door->pid()) + "/cwd"), game);

    size_t mark = door->raw().size();
    door->type("2\r");  // a ship without its script
    ASSERT_TRUE(SentAfter(*door, mark, kShipQuestion)) << door->describe();
    EXPECT_NE(door->raw().find("Dock :", mark), std::string::npos);
    door->type("0\r");
    STEP(*door, "Gulls, tar", "R");
    ASSERT_TRUE(door->wait_for(kTownMenu)) << door->describe();
    play record = town.stored();
    EXPECT_STREQ(record.where, "Town Proper");
    EXPECT_STREQ(record.name, "Brannoc");
    EXPECT_EQ(+record.coins, 5000u);
    LEAVE(*door);
}

// A caller who hangs up while his ship's program runs: the call ends once it does, as any
// hang-up ends it, and his warrior is written where he was.
TEST(WharfScenario, AHangUpAboardEndsTheCall) {
    WharfTown town;
    town.dir.write("SHIP.LST", "Grey Heron\n");
    town.dir.write("DOOR1.BAT", "printf 'Welcome aboard!'\ndd bs=1 count=1 >/dev/null 2>&1\n");
    auto door = town.call();
    TO_DOCK(*door);
    STEP(*door, kShipQuestion, "1\r");
    ASSERT_TRUE(door->wait_for("Welcome aboard!")) << door->describe();
    door->hangup();
    EXPECT_EQ(door->wait_exit(), 0) << door->describe();
    EXPECT_STREQ(town.stored().where, "Dock");
    EXPECT_EQ(+town.stored().coins, 5000u);
}

// The sysop's own dock menu, and the expert prompt, are followed by the ships and the
// question all the same.
TEST(WharfScenario, TheDockMenuFileAndExpertModeStillAskForAShip) {
    WharfTown town;
    town.dir.write("SHIP.LST", "Grey Heron\n");
    town.dir.write("DOCK.ANS", "The sysop's quay\r\n");
    auto door = town.call();
    TO_DOCK(*door);
    ASSERT_TRUE(door->wait_for(kShipQuestion)) << door->describe();
    EXPECT_TRUE(door->screen().contains("The sysop's quay"));
    EXPECT_TRUE(door->screen().contains("[1] Grey Heron"));
    EXPECT_FALSE(door->screen().contains("Return to Wharf."));
    door->type("\r");
    STEP(*door, "Gulls, tar", "!");
    ASSERT_TRUE(door->wait_for("[Wharf]?")) << door->describe();
    size_t mark = door->raw().size();
    door->type("D");
    ASSERT_TRUE(SentAfter(*door, mark, kShipQuestion)) << door->describe();
    std::string shown = door->raw().substr(mark);
    EXPECT_NE(shown.find("Dock"), std::string::npos) << harness::escape_bytes(shown);
    EXPECT_NE(shown.find("Grey Heron"), std::string::npos) << harness::escape_bytes(shown);
    EXPECT_EQ(shown.find("The sysop's quay"), std::string::npos) << harness::escape_bytes(shown);
    door->type("\r!");
    STEP(*door, "Gulls, tar", "R");
    LEAVE(*door);
}

}  // namespace
