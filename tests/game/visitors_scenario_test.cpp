// The Visitor Center through the real dmk2 on two nodes: who is in town, a page that
// waits for the other node's next key-wait, and pages to a warrior who is not on line.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/game/steps.h"
#include "tests/harness/session.h"

namespace {

using harness::Session;

constexpr const char* kVisitorMenu = "[C]hat with visitors.";
constexpr const char* kPageSent =
    "\x1b[32mBrakka sent you this page:\x1b[37m\n\nMeet me at the gate\n"
    "\x1b[34m+==+==+==+==+\n\n";

// From the welcome screen through the residential district into the Visitor Center.
void ToTheVisitors(Session& door) {
    ENTER_TOWN(door);
    STEP(door, "[Q]uit to BBS.", "R");
    STEP(door, "[V]isitors Center.", "V");
    ASSERT_TRUE(door.wait_for(kVisitorMenu)) << door.describe();
}

// Pages `typed` from the Visitor Center and says yes to the warrior found.
void PageSomeone(Session& door, const char* typed, const char* found) {
    door.type("P");
    STEP(door, "Who do you wish to page ?", typed);
    STEP(door, std::string("You want to page ") + found + " ?", "Y");
    ASSERT_TRUE(door.wait_for("Enter your page message (blank line saves) :")) << door.describe();
}

// Brakka (record 0) and Bramwell (record 1) on line; Quint (record 2) left a presence file
// behind on a node that died, so nobody holds it.
struct VisitorTown : UpkeepTown {
    VisitorTown() {
        dir.write_upkeep_done();
        dir.write("2.MUL", "Quint");
    }
};

}  // namespace

TEST(VisitorsScenario, WhoIsInTownAndAPageShownAtTheOtherNodesKeyWait) {
    VisitorTown town;
    auto brakka = town.call(1, "Test Caller");
    auto bramwell = town.call(2, "Second Caller");
    ToTheVisitors(*bramwell);
    ToTheVisitors(*brakka);

    brakka->type("W");
    ASSERT_TRUE(brakka->wait_for("<move along>")) << brakka->describe();
    EXPECT_TRUE(brakka->screen().contains("You scan the town to see who is here with you."));
    EXPECT_TRUE(
        brakka->screen().contains("A Rank2 Brakka, from Lantern Hill BBS, at the Visitor Center."));
    EXPECT_TRUE(brakka->screen().contains(
        "A Rank3 Bramwell, from Lantern Hill BBS, at the Visitor Center."));
    EXPECT_FALSE(brakka->screen().contains("Quint")) << "a dead node's warrior is listed";
    brakka->type(" ");

    // The sender's control characters stay out of the page.
    STEP(*brakka, kVisitorMenu, "");
    PageSomeone(*brakka, "bRaM\r", "Bramwell");
    brakka->type("Meet me\x07 at the\x01 gate\r");
    brakka->type("\r");
    STEP(*brakka, "Page sent to Bramwell", " ");
    EXPECT_EQ(town.dir.read("1.PGE"), kPageSent);

    // The page waits for the end of Bramwell's next key-wait.
    bramwell->type("W");
    STEP(*bramwell, "<move along>", " ");
    ASSERT_TRUE(bramwell->wait_for("Meet me at the gate")) << bramwell->describe();
    EXPECT_TRUE(bramwell->screen().contains("Brakka sent you this page:"));
    EXPECT_TRUE(bramwell->screen().contains("+==+==+==+==+"));
    bramwell->type(" ");
    ASSERT_TRUE(bramwell->wait_for(kVisitorMenu)) << bramwell->describe();
    EXPECT_FALSE(town.dir.exists("1.PGE"));

    // The first match in roster order is the one meant; nobody and the off-line are refused.
    const struct {
        const char* typed;
        const char* told;
    } refused[] = {
        {"QUI\r", "Quint does not seem to be around here now."},
        {"Zed\r", "Zed does not seem to be around here now."},
    };
    for (const auto& c : refused) {
        BACK_AT(*brakka, "Page sent", kVisitorMenu);
        brakka->type("P");
        STEP(*brakka, "Who do you wish to page ?", c.typed);
        STEP(*brakka, c.told, " ");
        BACK_AT(*brakka, c.told, kVisitorMenu);
    }
    EXPECT_FALSE(town.dir.exists("2.PGE"));

    bramwell->type("RR");
    QUIT(*bramwell);
    brakka->type("RR");
    QUIT(*brakka);
}

// A page finished after its warrior left is not left behind for whoever next plays that
// record number.
TEST(VisitorsScenario, APageToAWarriorWhoLeftWhileItWasTypedIsNotKept) {
    VisitorTown town;
    auto brakka = town.call(1, "Test Caller");
    auto bramwell = town.call(2, "Second Caller");
    ToTheVisitors(*bramwell);
    ToTheVisitors(*brakka);
    PageSomeone(*brakka, "Bramwell\r", "Bramwell");
    brakka->type("Meet me at the gate\r");

    bramwell->type("RR");
    QUIT(*bramwell);

    brakka->type("\r");
    STEP(*brakka, "Bramwell does not seem to be around here now.", " ");
    EXPECT_FALSE(town.dir.exists("1.PGE"));
    BACK_AT(*brakka, "does not seem", kVisitorMenu);
    brakka->type("RR");
    QUIT(*brakka);
}
