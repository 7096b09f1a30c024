// Callers of the real dmk2 at the inn and the tavern: a room rented with the last coins
// ends the day and the warrior wakes in the inn on the next; the wall keeps only the last
// scrawl, without control characters; at the tavern the level titles, a new name that
// follows a newcomer's rules (a refused one costs nothing), a tankard of ale and the talk.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "game/store/records.h"
#include "game/store/roster.h"
#include "tests/game/steps.h"
#include "tests/harness/gamedir.h"
#include "tests/harness/session.h"

namespace {

using harness::GameDir;
using harness::Session;

// Record number of the guest in PEOPLE.DAT; set() and stored() use it as the offset n *
// sizeof(play), and the inn register stores this number in the room he rents.
constexpr int kGuest = 1;    // the warrior of "Test Caller"
// Record number of the sleeper; SleeperRentsARoom looks for the line "2" in INN.DAT to find his
// room.
constexpr int kSleeper = 2;  // the warrior of "Second Caller"
// The inn menu's last line; tests wait for it to know the inn menu has been drawn again.
constexpr const char* kInnMenu = "[H]istorian.";
constexpr const char* kTavernMenu = "[C]hange your name.";

// A town of three who last played yesterday, with the level titles and the inn's files.
struct InnTown {
    // Each test builds its own InnTown, so every test starts from fresh files.
    GameDir dir;

    InnTown() {
        // ENEMY_COUNT zeroed records; only the Overlord's record gets a name, and the zero fill
        // after the eight copied letters ends that name.
        std::string enemies(static_cast<size_t>(ENEMY_COUNT) * sizeof(enemy), '\0');
        std::memcpy(&enemies[static_cast<size_t>(ENEMY_OVERLORD) * sizeof(enemy)], "Grimbold", 8);
        dir.write("ENEMY.LST", enemies);
        std::string levels;
        // Titles run Rank1 to RankN, one per level; the tavern test reads Rank10 and Rank11 from
        // this list.
        for (int i = 0; i < LEVEL_COUNT; i++) levels += "Rank" + std::to_string(i + 1) + "\n";
        // LEVEL.LST is written with DOS line endings, so the game must read CRLF lines.
        dir.write_dos("LEVEL.LST", levels);
        dir.write("INN.DAT", "");
        dir.write("TALK.DAT", "");
        // Record 0 is a computer warrior, so the two callers sit at records 1 and 2 and the file
        // holds exactly three records.
        play residents[3];
        NewWarrior(residents[0], 0, "Computer1", "Quint", "Lantern Hill");
        NewWarrior(residents[kGuest], kGuest, "Test Caller", "Brakka", "Lantern Hill");
        NewWarrior(residents[kSleeper], kSleeper, "Second Caller", "Bramwell", "Lantern Hill");
        // Dating every resident a day back makes each first call of a test start a new day.
        for (play& resident : residents) DateDaysAgo(resident, 1);
        // The raw array is the file, so record n begins at byte n * sizeof(play).
        dir.write("PEOPLE.DAT", residents, sizeof residents);
    }

    // A caller on his own node, whose board writes its drop file in a folder of its own.
    std::unique_ptr<Session> call(int node = 1, const char* name = "Test Caller") {
        return CallOnNode(dir, node, name);
    }

    play stored(int n) const { return StoredRecord(dir, n); }
    // Changes resident n's stored record while no node plays.
    template <typename Change>
    void set(int n, Change change) const {
        std::string bytes = dir.read("PEOPLE.DAT");
        // stored() reads PEOPLE.DAT a second time; this is harmless because nothing writes the
        // file between the two reads.
        play p = stored(n);
        change(p);
        std::memcpy(&bytes[n * sizeof p], &p, sizeof p);
        dir.write("PEOPLE.DAT", bytes);
    }
};

// Into the town and the inn, where the wall shows nothing written, and back at the inn.
void ToABlankWall(Session& door) {
    ENTER_TOWN(door);
    STEP(door, "[Q]uit to BBS.", "I");
    STEP(door, kInnMenu, "E");
    STEP(door, "No one has scrawled anything yet.", " ");
    BACK_AT(door, "No one has scrawled", kInnMenu);
}

TEST(InnScenario, ALastFreeRoomEndsTheDayAndTheWarriorWakesInTheInn) {
    InnTown town;
    // 250 coins is exactly the price of a room at RoomPrice(0), so renting leaves him with
    // nothing.
    town.set(kGuest, [](play& p) { p.coins = 250; });
    // Only slot 4 holds -1, the free mark, so the inn reports one open room and must hand out room
    // #4.
    town.dir.write("INN.DAT", "100\n101\n102\n103\n-1\n105\n106\n107\n108\n109\n");
    {
        auto door = town.call();
        ENTER_TOWN(*door);
        STEP(*door, "[Q]uit to BBS.", "I");
        STEP(*door, kInnMenu, "G");
        // The count comes from the register: nine taken slots and one free slot give "1 rooms
        // open".
        ASSERT_TRUE(door->wait_for("I be havin 1 rooms open.")) << door->describe();
        STEP(*door, "Rooms be running 250, ya want one ?", "Y");
        ASSERT_TRUE(door->wait_for("someone happens to pick the lock on your room."))
            << door->describe();
        EXPECT_TRUE(door->screen().contains("Wonderful I'll be given ya room #4."));
        door->type(" ");
        // Renting a room ends the play, and the game exits with status 0.
        EXPECT_EQ(door->wait_exit(), 0) << door->describe();
    }
    // Slot 4 now holds 1, the record number of the renter (kGuest).
    EXPECT_EQ(town.dir.read("INN.DAT"), "100\n101\n102\n103\n1\n105\n106\n107\n108\n109\n");
    EXPECT_EQ(+town.stored(kGuest).coins, 0u);
    EXPECT_STREQ(town.stored(kGuest).where, "GrayBar Inn");

    // Dating him back again makes the next call a new day; that new day is what wakes him in the
    // inn.
    town.set(kGuest, [](play& p) { DateDaysAgo(p, 1); });
    auto door = town.call();
    ENTER_TOWN(*door);
    ASSERT_TRUE(door->wait_for("gather your things and prepare for a new day."))
        << door->describe();
    EXPECT_TRUE(door->screen().contains("Brakka, you wake up in your room at GreyBar Inn,"));
    // Waking frees his room, so slot 4 reads -1 again.
    EXPECT_EQ(town.dir.read("INN.DAT"), "100\n101\n102\n103\n-1\n105\n106\n107\n108\n109\n");
    door->type(" ");
    STEP(*door, kInnMenu, "G");
    STEP(*door, "Rooms be running 250, ya want one ?", "Y");
    // He spent his last coins on the room, so with 0 coins the second room is refused.
    STEP(*door, "You be not havin enough coins to stay here.", " ");
    BACK_AT(*door, "enough coins", kInnMenu);
    door->type("R");
    // The wake-up text was already shown when he entered the town, so returning from the inn must
    // not show it again.
    EXPECT_FALSE(door->screen().contains("head for town")) << "he was told he woke already";
    QUIT(*door);
    // Quitting from the town leaves his stored location as the town, not the inn.
    EXPECT_STREQ(town.stored(kGuest).where, "Town Proper");
}

TEST(InnScenario, TheWallKeepsTheLastScrawlWithoutControls) {
    InnTown town;
    // PLAYER.DSP is the screen the historian shows with H, checked at the end of the test.
    town.dir.write("PLAYER.DSP", "The chronicle of the town\r\n");
    auto door = town.call();
    ToABlankWall(*door);
    door->type("S");
    STEP(*door, "What do ya wanna say...", "First words\r");
    STEP(*door, "<move along>", " ");
    BACK_AT(*door, "What do ya wanna say", kInnMenu);
    door->type("S");
    // The bell byte \x07 and the byte \x01 must be dropped, leaving "Beware the dark".
    STEP(*door, "What do ya wanna say...", "Beware\x07 the\x01 dark\r");
    STEP(*door, "<move along>", " ");
    BACK_AT(*door, "What do ya wanna say", kInnMenu);
    // The file holds only the second scrawl: the new text replaces the first one instead of being
    // added after it.
    EXPECT_EQ(town.dir.read("INNWALL.DAT"), "Brakka has scrawled :\nBeware the dark\n");
    door->type("E");
    ASSERT_TRUE(door->wait_for("Beware the dark")) << door->describe();
    const harness::Screen& screen = door->screen();
    bool white_writer = false, yellow_scrawl = false;
    // rfind(text, 0) == 0 is a prefix test, so only rows that start with the text are checked;
    // then the colour of the first cell must be 15 for the writer and 14 for the scrawl.
    for (int row = 1; row <= 24; row++) {
        if (screen.row(row).rfind("Brakka has scrawled :", 0) == 0)
            white_writer = screen.cell(row, 1).fg == 15;
        if (screen.row(row).rfind("Beware the dark", 0) == 0)
            yellow_scrawl = screen.cell(row, 1).fg == 14;
    }
    EXPECT_TRUE(white_writer && yellow_scrawl) << door->describe();
    door->type(" ");
    BACK_AT(*door, "Beware the dark", kInnMenu);
    door->type("H");
    STEP(*door, "The chronicle of the town", " ");
    BACK_AT(*door, "The chronicle", kInnMenu);
    door->type("R");
    QUIT(*door);
}

// A wall that cannot be read (here a folder where the file should be) shows as a blank
// wall and leaves the sysop a line; writing on it still ends the play.
TEST(InnScenario, AnUnreadableWallIsBlankButAnUnwritableOneEndsThePlay) {
    InnTown town;
    // Writing a file inside INNWALL.DAT makes INNWALL.DAT a folder, so reading the wall fails.
    town.dir.write("INNWALL.DAT/old", "");
    auto door = town.call();
    ToABlankWall(*door);
    // If the log file was never written, the empty string makes the next check fail and print an
    // empty log.
    std::string log = town.dir.exists("FELLGARD.LOG") ? town.dir.read("FELLGARD.LOG") : "";
    EXPECT_NE(log.find(": INNWALL.DAT: Is a directory\n"), std::string::npos) << log;
    // A failed read must not end the play, so the log must not show exit status 3 yet.
    EXPECT_EQ(log.find("exit 3"), std::string::npos) << log;
    door->type("S");
    STEP(*door, "What do ya wanna say...", "Hello\r");
    // A failed write, unlike a failed read, ends the play with status 3.
    EXPECT_EQ(door->wait_exit(), 3) << door->describe();
}

// The sleeper rents a room on node 2 with his last coins; the room he got.
size_t SleeperRentsARoom(InnTown& town) {
    auto door = town.call(2, "Second Caller");
    // The steps run inside a void lambda because gtest's fatal assertions can only return from a
    // void function, and this function returns size_t.
    [&] {
        ENTER_TOWN(*door);
        STEP(*door, "[Q]uit to BBS.", "I");
        STEP(*door, kInnMenu, "G");
        STEP(*door, "Rooms be running 250, ya want one ?", "Y");
        STEP(*door, "someone happens to pick the lock on your room.", " ");
        EXPECT_EQ(door->wait_exit(), 0) << door->describe();
    }();
    std::istringstream rooms(town.dir.read("INN.DAT"));
    size_t room = 0;
    // Counts the lines before the sleeper's "2"; if no line holds "2", the result is the number of
    // lines read, which callers reject with ASSERT_LT(room, 10).
    for (std::string line; std::getline(rooms, line) && line != "2";) room++;
    return room;
}

// Two residents: the lock picker of node 1 and the sleeper, who can afford one room.
void ArmForTheNight(InnTown& town, bool picker_strong) {
    std::ifstream screen(FELLGARD_BUILD_DIR "/world/PBATTLE.DSP", std::ios::binary);
    // The fight screen is copied from the build's world folder, so the lock-pick fights can draw.
    town.dir.write("PBATTLE.DSP", std::string(std::istreambuf_iterator<char>(screen), {}));
    auto fighter = [](play& p, bool strong) {
        // The strong side gets 500 hit points and weapon values of 10, while the weak side gets 1
        // hit point and 0, so the fight's outcome is settled before it starts.
        p.maxhitpoints = strong ? 500 : 1;
        p.weapond = strong ? 10 : 0;
        p.weapons = strong ? 10 : 0;
    };
    town.set(kGuest, [&](play& p) {
        // The guest gets three picks; APickedLockFightsTheSleeper uses all three, one each for the
        // door "12", the empty room and the sleeper's room.
        p.equipment[EQUIP_LOCKPICKS] = 3;
        fighter(p, picker_strong);
    });
    town.set(kSleeper, [&](play& p) {
        p.coins = 250;
        fighter(p, !picker_strong);
    });
}

// Tries a door at the inn's lock and waits for `told`.
#define PICK(door, typed, told)                                               \
    do {                                                                      \
        STEP(door, "[P]ick lock.", "P");                                      \
        STEP(door, "want to try a door ?", "Y");                              \
        STEP(door, "Which door would would like to pick the lock on [0-9] ?", \
             std::string(typed) + "\r");                                      \
        ASSERT_TRUE((door).wait_for(told)) << (door).describe();              \
    } while (0)

TEST(InnScenario, APickedLockFightsTheSleeperAndFreesHisRoom) {
    InnTown town;
    ArmForTheNight(town, true);
    size_t room = SleeperRentsARoom(town);
    ASSERT_LT(room, 10u);
    // INN.DAT starts empty, so only the sleeper's slot is taken and the next slot, wrapping 9 to
    // 0, is free. For example, room 9 gives "0".
    std::string empty = std::to_string((room + 1) % 10);
    std::string sleeper = std::to_string(room);

    auto door = town.call(1, "Test Caller");
    ENTER_TOWN(*door);
    STEP(*door, "[Q]uit to BBS.", "I");
    // Door "12" is refused as out of range, yet it still costs one of his three picks.
    PICK(*door, "12", "There are ten rooms to pick...[0-9]");
    door->type(" ");
    BACK_AT(*door, "There are ten rooms", kInnMenu);
    PICK(*door, empty, "wasted a pick on that one.");
    door->type(" ");
    BACK_AT(*door, "wasted a pick", kInnMenu);
    PICK(*door, sleeper, "You find Bramwell with his Stick.");
    door->type(" ");
    STEP(*door, "Brakka, what's your move ?", "T");
    STEP(*door, "You have beaten Bramwell!!", " ");
    BACK_AT(*door, "You have beaten", kInnMenu);
    // His three tries used all three picks, so the inn menu no longer offers picking.
    EXPECT_FALSE(door->screen().contains("[P]ick lock.")) << "his last pick is used up";
    door->type("R");
    QUIT(*door);

    // Beating the sleeper frees his room, and no other slot was taken.
    EXPECT_EQ(town.dir.read("INN.DAT"), "-1\n-1\n-1\n-1\n-1\n-1\n-1\n-1\n-1\n-1\n");
    EXPECT_EQ(+town.stored(kGuest).equipment[EQUIP_LOCKPICKS], 0);
    EXPECT_STREQ(town.stored(kSleeper).where, "Town Proper");
    EXPECT_EQ(+town.stored(kSleeper).alive, ALIVE_DEAD);
}

TEST(InnScenario, APickerBeatenByTheSleeperEndsHisDayAndTheSleeperStays) {
    InnTown town;
    ArmForTheNight(town, false);
    size_t room = SleeperRentsARoom(town);
    ASSERT_LT(room, 10u);
    std::string registered = town.dir.read("INN.DAT");

    auto door = town.call(1, "Test Caller");
    ENTER_TOWN(*door);
    STEP(*door, "[Q]uit to BBS.", "I");
    PICK(*door, std::to_string(room), "You find Bramwell with his Stick.");
    door->type(" ");
    STEP(*door, "Brakka, what's your move ?", "T");
    STEP(*door, "You have been beaten by Bramwell!!", " ");
    // The beaten picker's play ends, and the game exits with status 0.
    EXPECT_EQ(door->wait_exit(), 0) << door->describe();

    // The register is unchanged: the sleeper keeps his room.
    EXPECT_EQ(town.dir.read("INN.DAT"), registered);
    EXPECT_STREQ(town.stored(kSleeper).where, "GrayBar Inn");
    EXPECT_EQ(+town.stored(kGuest).alive, ALIVE_DEAD);
}

TEST(TavernScenario, ANewNameFollowsTheRulesAndARefusalCostsNothing) {
    InnTown town;
    // 450 coins pays one name change at 400 and leaves 50, which is too little for a second
    // change.
    town.set(kGuest, [](play& p) { p.coins = 450; });
    auto door = town.call();
    ENTER_TOWN(*door);
    STEP(*door, "[Q]uit to BBS.", "T");
    STEP(*door, kTavernMenu, "L");
    ASSERT_TRUE(door->wait_for("Overlord Grimbold's Levels :")) << door->describe();
    ASSERT_TRUE(door->wait_for("10 Rank10")) << door->describe();
    // Row 1 pairs level 1 with level 11, so the list is laid out in two columns of ten titles.
    EXPECT_TRUE(door->screen().contains("    1  Rank1                    11 Rank11"))
        << door->describe();
    door->type(" ");
    BACK_AT(*door, "Levels :", kTavernMenu);
    struct Refusal {
        const char* typed;
        const char* told;
    } refusals[] = {
        {"bramwell\r", "Sorry we have a warrior by that name already"},
        {"GRIMBOLD\r", "Sorry we have a warrior by that name already"},
        {"Deleted\r", "Sorry we have a warrior by that name already"},
        {"\r", "The Overlord will not have such a name!"},
        {"Z\r", "The Overlord will not have such a name!"},
    };
    for (const Refusal& refusal : refusals) {
        door->type("C");
        STEP(*door, "The Overlord Grimbold demands 400 for this service.", "Y");
        STEP(*door, "And what would you like your new name to be ?", refusal.typed);
        STEP(*door, refusal.told, " ");
        BACK_AT(*door, refusal.told, kTavernMenu);
        // Each refusal must leave the 450 coins untouched.
        EXPECT_EQ(+town.stored(kGuest).coins, 450u) << refusal.typed;
    }
    door->type("C");
    STEP(*door, "Ya still wish to change your name ?", "Y");
    // The bell byte is dropped from the new name, giving "Red Fang".
    STEP(*door, "And what would you like your new name to be ?", "Red\x07 Fang\r");
    STEP(*door, "You want to be now known as Red Fang ?", "Y");
    STEP(*door, "<move along>", " ");
    BACK_AT(*door, "You want to be now known", kTavernMenu);
    EXPECT_STREQ(town.stored(kGuest).name, "Red Fang");
    // 450 - 400 leaves 50.
    EXPECT_EQ(+town.stored(kGuest).coins, 50u);
    door->type("C");
    STEP(*door, "Ya still wish to change your name ?", "Y");
    // 50 coins is less than the 400 needed, so a second change is refused.
    STEP(*door, "You DO NOT have enough coins!", " ");
    BACK_AT(*door, "You DO NOT", kTavernMenu);
    door->type("R");
    QUIT(*door);
    EXPECT_STREQ(town.stored(kGuest).name, "Red Fang");
}

TEST(TavernScenario, AleIsPaidForAndServedAndTheTalkGoesOn) {
    InnTown town;
    // 150 coins pays for one tankard at 100 and leaves 50, which is too little for a second.
    town.set(kGuest, [](play& p) { p.coins = 150; });
    auto door = town.call();
    ENTER_TOWN(*door);
    STEP(*door, "[Q]uit to BBS.", "T");
    STEP(*door, kTavernMenu, "A");
    STEP(*door, "So Brakka, you want some ale. That'll be 100 coins.", "Y");
    ASSERT_TRUE(door->wait_for("<move along>")) << door->describe();
    // The ale ends in one of two ways, and the test accepts both. A robbed warrior loses his coins
    // and his Cloth armour; a warrior who is not robbed is only told the ale burns.
    bool robbed = door->screen().contains("You awake with a throbing head and no Cloth armour");
    EXPECT_TRUE(robbed || door->screen().contains("The Ale burns a bit.")) << door->describe();
    door->type(" ");
    BACK_AT(*door, "Drinking.", kTavernMenu);
    door->type("A");
    STEP(*door, "Ya want some ?", "Y");
    STEP(*door, "Well now I see you do not have enough coins!", " ");
    BACK_AT(*door, "Well now", kTavernMenu);
    door->type("T");
    STEP(*door, "ontinue without talking", "A");
    STEP(*door, "Add to the conversation.", "Cheers all\r");
    STEP(*door, "<move along>", " ");
    // TALK.DAT already holds the new line before the tavern menu returns.
    EXPECT_NE(town.dir.read("TALK.DAT").find("Cheers all"), std::string::npos);
    BACK_AT(*door, "Talk at Tavern:", kTavernMenu);
    door->type("R");
    QUIT(*door);
    play after = town.stored(kGuest);
    // If robbed, he has 0 coins and wears his under shirt; otherwise he has 150 - 100 = 50 coins
    // and keeps the Cloth armour.
    EXPECT_EQ(+after.coins, robbed ? 0u : 50u);
    EXPECT_STREQ(after.armour, robbed ? "Under shirt" : "Cloth");
}

}  // namespace
