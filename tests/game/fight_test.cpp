// The fighting ground on a captured line: who a typed name finds, who the list shows and
// how it pages, and the Overlord turned away.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/rivals/rivals.h"
#include "game/store/roster.h"
#include "menus_fixture.h"
#include "typed_keys.h"

namespace {

using typed_keys::WithTypedKeys;

class FightGroundTest : public menus_test::CallerTest {
   protected:
    // Each test starts from the same town: Morvath holds the title both in OVR and in the overlord
    // list, and PEOPLE.DAT holds seven level-2 residents with Brannoc, record 0, on the line. The
    // table's comments give the reason each row is there.
    void SetUp() override {
        CallerTest::SetUp();
        // OVR and the list agree here. The last test rewrites only the list, which is how it tells
        // which of the two the ground follows.
        std::strcpy(OVR.name, "Morvath");
        WriteOverlordList("Morvath");
        struct Resident {
            const char* name;
            const char* where;
            int16_t alive;
        } town[] = {
            {"Brannoc", "Town Proper", ALIVE_YES},  // the caller
            {"Quint", "Bank", ALIVE_YES},           // found only with the compass
            {"Al", "Town Proper", ALIVE_YES},       // a name too short
            {"Morvath", "Town Proper", ALIVE_YES},  // the Overlord
            {"Dorn", "Town Proper", ALIVE_DEAD},   {"Eldra", "Town Proper", ALIVE_YES},
            {"DELETED", "Town Proper", ALIVE_YES},
        };
        // Records are numbered in push order, so the table's rows are records 0 to 6 and Eldra is
        // record 5, the one TheListShowsWhoIsInReach later kills.
        std::vector<play> roster;
        for (const Resident& r : town) {
            play p{};
            // The record number passed is the row's index, so it matches the record's place in the
            // file that WriteRoster writes.
            NewWarrior(p, static_cast<int>(roster.size()), "Caller", r.name, "Lantern Hill");
            CopyText(p.where, sizeof p.where, r.where);
            p.alive = r.alive;
            p.level = 2;
            roster.push_back(p);
        }
        WriteRoster(roster);
        // Brannoc becomes the player only after the file is written; the tests then change the
        // caller's own copy directly through DMK.
        SetPlayer(roster[0]);
    }

    // Replaces PEOPLE.DAT with the records laid back to back, so record n starts at byte n *
    // sizeof(play).
    void WriteRoster(const std::vector<play>& roster) {
        WriteFile("PEOPLE.DAT", std::string(reinterpret_cast<const char*>(roster.data()),
                                            roster.size() * sizeof(play)));
    }

    // The fighting ground with `keys` waiting; what the caller saw.
    std::string Visit(const std::string& keys) {
        // Reading Sent() first throws away earlier output, so the text returned belongs to this
        // visit alone.
        Sent();
        Type(keys);
        // fight() runs inside WithTypedKeys so that its key reads take the keys Type queued.
        WithTypedKeys([] {
            fight();
            return 0;
        });
        return Sent();
    }

    // The search restarts one past each hit, so overlapping matches count: "aa" in "aaa" counts 2.
    static size_t Count(const std::string& sent, const std::string& text) {
        size_t count = 0;
        for (size_t at = sent.find(text); at != std::string::npos; at = sent.find(text, at + 1))
            count++;
        return count;
    }
};

// Every case types A, the name and Enter, then a space instead of Y at the confirm prompt, then R
// to leave. Names match case-insensitively from their start, as "EL" finds Eldra. The caller, the
// too-short Al, the Overlord, the dead Dorn and the purged slot are never offered, and Quint at
// the Bank is offered only with the compass.
TEST_F(FightGroundTest, WhoIsFoundByATypedName) {
    struct Case {
        const char* typed;
        bool compass;
        const char* answer;
    } cases[] = {
        // He stands at the fighting ground himself: only the compass finds him there.
        {"", true, "\n\r\n\rYou deem it unwise to attack yourself.\n\r\n\r"},
        {"", false, "Are you sure you want to fight Eldra ? "},
        {"qu", false, "\n\rqu does not seem to be around here.\n\r\n\r"},
        {"qu", true, "Are you sure you want to fight Quint ? "},
        {"al", true, "al does not seem to be around here."},
        {"mor", true, "mor does not seem to be around here."},
        {"dorn", true, "dorn does not seem to be around here."},
        {"EL", false, "Are you sure you want to fight Eldra ? "},
        {"del", false, "del does not seem to be around here."},  // a purged slot is nobody
    };
    // The fixture is not rebuilt between cases, so each case sets the compass itself.
    for (const Case& c : cases) {
        DMK.equipment[EQUIP_COMPASS] = c.compass;
        std::string sent = Visit(std::string("A") + c.typed + "\r" + " R");
        EXPECT_NE(sent.find("\x1b[0;1;34;40m\n\rWho do you wish to fight ? "), std::string::npos);
        EXPECT_NE(sent.find(c.answer), std::string::npos) << c.typed << sent;
        EXPECT_EQ(sent.find("You find"), std::string::npos) << "no fight without a Y";
    }
    // Entering the ground marks the caller as Fighting. Since no case confirms, no player fight is
    // spent.
    EXPECT_STREQ(DMK.where, "Fighting");
    EXPECT_EQ(+DMK.pfight, 0) << "no player fight spent";
}

// The list offers the same residents as the typed search: Eldra alone without the compass, and
// Quint as well with it. Each shown resident is one line ending in " armour.", which the count
// relies on.
TEST_F(FightGroundTest, TheListShowsWhoIsInReach) {
    struct Case {
        bool compass;
        std::vector<std::string> shown;
    } cases[] = {
        {false, {"Eldra"}},
        {true, {"Quint", "Eldra"}},
    };
    for (const Case& c : cases) {
        DMK.equipment[EQUIP_COMPASS] = c.compass;
        std::string sent = Visit("L R");
        EXPECT_NE(sent.find("\x1b[0;1;37;40m\n\r\n\rResidents in Town today :\n\r\n\r"),
                  std::string::npos)
            << sent;
        EXPECT_NE(sent.find("\x1b[0;31;40mA Title 2, \x1b[0;1;31;40mEldra\x1b[0;31;40m with "
                            "Stick and Cloth armour.\n\r"),
                  std::string::npos)
            << sent;
        EXPECT_EQ(Count(sent, " armour.\n"), c.shown.size()) << sent;
        for (const std::string& name : c.shown)
            EXPECT_NE(sent.find(name + "\x1b"), std::string::npos);
        EXPECT_EQ(sent.find("Looks as if there is no one around here."), std::string::npos);
    }
    // With Eldra, record 5, dead and no compass, nobody is left in reach, and the empty-list
    // message replaces the list.
    DMK.equipment[EQUIP_COMPASS] = 0;
    RosterUpdate(5, [](play& p) {
        p.alive = ALIVE_DEAD;
        return true;
    });
    std::string sent = Visit("L R");
    EXPECT_NE(sent.find("\x1b[0;1;32;40mLooks as if there is no one around here.\n\r"),
              std::string::npos)
        << sent;
}

// A fresh roster of the caller and 31 residents is written over the fixture's. The keys are L, one
// space for each of the three pauses, then R.
TEST_F(FightGroundTest, ALongListComesInPagesOfFifteen) {
    std::vector<play> roster(1);
    NewWarrior(roster[0], 0, "Caller", "Brannoc", "Lantern Hill");
    for (int n = 1; n <= 31; n++) {
        play p{};
        NewWarrior(p, n, "Caller", ("Resident" + std::to_string(n)).c_str(), "Lantern Hill");
        roster.push_back(p);
    }
    WriteRoster(roster);
    std::string sent = Visit("L   R");
    EXPECT_EQ(Count(sent, " armour.\n"), 31u);
    EXPECT_EQ(Count(sent, "Residents in Town today :"), 3u);
    // A pause (its prompt wiped once a key came) after each page: 15, 15 and 1.
    EXPECT_EQ(Count(sent, "\r            \r"), 3u);
    // For page ends 15 and 30, a new header must come after the last name of one page and before
    // the first name of the next.
    for (int last : {15, 30}) {
        size_t next_page =
            sent.find("Residents in Town today :", sent.find("Resident" + std::to_string(last)));
        EXPECT_LT(next_page, sent.find("Resident" + std::to_string(last + 1))) << last;
    }
}

// A caller named like the Overlord in the list is sent back with the speech and never reaches the
// ground's menu or its Fighting mark.
TEST_F(FightGroundTest, TheOverlordStaysOut) {
    std::strcpy(DMK.name, "Morvath");
    std::string sent = Visit(" ");
    EXPECT_NE(sent.find("\x1b[0;1;37;40m\n\r\n\rBeing the OverLord, you decide that it is not "
                        "worth your time\n\r"
                        "to stoop to getting blood on your clothing. Better to put a reward\n\r"
                        "out for someone, to coax people into doing your dirty work.\n\r\n\r"),
              std::string::npos)
        << sent;
    EXPECT_EQ(sent.find("Attack resident."), std::string::npos);
    EXPECT_STRNE(DMK.where, "Fighting");
}

// The title passed to Eldra on another node while this node still holds Morvath's record:
// the ground goes by the list as it is now.
TEST_F(FightGroundTest, TheTitleIsTheOneTheListHoldsNow) {
    // Only the list changes: Eldra now holds the title, so she is hidden from both the list and
    // the typed search, while Morvath shows as a resident.
    WriteOverlordList("Eldra");
    std::string sent = Visit("L R");
    EXPECT_NE(sent.find("Morvath\x1b"), std::string::npos) << sent;
    EXPECT_EQ(sent.find("Eldra\x1b"), std::string::npos) << sent;
    sent = Visit("Ael\r R");
    EXPECT_NE(sent.find("el does not seem to be around here."), std::string::npos) << sent;

    // Morvath himself, dethroned elsewhere, is let in.
    std::strcpy(OVR.name, "Morvath");
    // The caller's name now matches OVR but not the list, and he is let in. Only R is typed, to
    // leave the menu.
    std::strcpy(DMK.name, "Morvath");
    sent = Visit("R");
    EXPECT_EQ(sent.find("Being the OverLord"), std::string::npos) << sent;
    EXPECT_NE(sent.find("ttack resident."), std::string::npos) << sent;
}

}  // namespace
