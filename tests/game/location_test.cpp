// The one loop every place runs: keys, entrances, leaving, the menu it draws, where the
// warrior is and when his record is written, and the entrances the places add to each other.
#include "game/core/location.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "game/core/menu.h"
#include "game/keep/keep.h"
#include "game/mail/mail.h"
#include "game/store/roster.h"
#include "game/town/school.h"
#include "game/town/town.h"
#include "menus_fixture.h"

namespace {

using LocationTest = menus_test::CallerTest;

// What the places below did, in order.
std::string acted;

void ActA() {
    acted += 'a';
}
void ActHidden() {
    acted += 'h';
}
void EnterB() {
    acted += 'b';
}
void EndDay() {
    acted += 'd';
    DONE = 1;
}
void Wander() {
    SetWhere(Place::HOUSING);
}
// Notes where the warrior is in memory and in the roster.
void NoteWhere() {
    play stored{};
    RosterRead(0, stored);
    acted += std::string(DMK.where) + "/" + stored.where + ";";
}

bool Never() {
    return false;
}
bool Always() {
    return true;
}

constexpr MenuItem kHallItems[] = {
    {'A', "Act."},
    {'B', "Beyond."},
    {'S', "Shown.", Always},
    {'*', "Hidden.", Never},
};
const LocationKey kHallKeys[] = {
    {'A', ActA},   {'S', ActA},      {'H', ActHidden},  {'D', EndDay},
    {'W', Wander}, {'C', NoteWhere}, {'L', ActA, true},
};

const Location HALL = {
    .where = Place::VISITOR,
    .menu = "hall",
    .title = "Test hall",
    .items = kHallItems,
    .keys = kHallKeys,
    .writes_record = false,
};
const Location SEALED_HALL = {
    .where = Place::HOUSES,
    .menu = "hall",
    .title = "Sealed hall",
    .keys = kHallKeys,
    .leave = nullptr,
    .writes_record = false,
};
const Location GUARDED_HALL = {
    .where = Place::NEIGHBORHOOD,
    .menu = "hall",
    .title = "Guarded hall",
    .keys = kHallKeys,
};
const Location PORCH = {
    .where = Place::DOCK,
    .menu = "porch",
    .title = "Porch",
    .keys = kHallKeys,
    .writes_record = false,
    .sets_place_once = true,
};

[[maybe_unused]] const bool kBeyondHall = AddEntrance(HALL, 'B', EnterB);

TEST_F(LocationTest, KeysActEnterLeaveOrDoNothing) {
    struct Case {
        const Location* place;
        const char* keys;
        const char* acted;
    } cases[] = {
        // Its own keys, an entrance, keys that lead nowhere (Q, a space, K), then Enter.
        {&HALL, "aBq K\r", "ab"},
        {&HALL, "AR", "a"},
        // A hidden item's key does nothing; a shown one works.
        {&HALL, "hsR", "a"},
        // A place with no way out stays through R and Enter; entrances are per place.
        {&SEALED_HALL, "R\rbaD", "ad"},
        // A key that leaves once it is done, even where nothing else leads out.
        {&SEALED_HALL, "L", "a"},
    };
    for (const Case& c : cases) {
        acted.clear();
        DONE = 0;
        Type(c.keys);
        Visit(*c.place);
        EXPECT_EQ(acted, c.acted) << PlaceText(c.place->where) << " " << c.keys;
        EXPECT_STREQ(DMK.where, PlaceText(c.place->where));
    }
}

// A place with a question asks it after the menu in place of the key, until the answer
// leaves: R waits on the line, unread.
TEST_F(LocationTest, AQuestionInPlaceOfTheKey) {
    std::string asked;
    const Location quay = {
        .where = Place::DOCK,
        .menu = "quay",
        .title = "Quay",
        .writes_record = false,
        .question =
            [&] {
                asked += Sent().find("Quay :") != std::string::npos ? 'm' : '-';
                return asked.size() < 3;
            },
    };
    Type("R");
    Visit(quay);
    EXPECT_EQ(asked, "mmm");
    EXPECT_EQ(TDGetch(), 'R');
}

TEST_F(LocationTest, SharedKeysAndTheExpertPrompt) {
    Type("!R");
    Visit(HALL);
    EXPECT_EQ(EXPERT, 1);
    EXPECT_NE(Sent().find("[\x1b[0;1;36;40mVisitor Center\x1b[0;36;40m]"), std::string::npos);
}

TEST_F(LocationTest, BuiltInMenuDrawsTheShownItems) {
    Type("R");
    Visit(HALL);
    std::string drawn = Sent();
    MT("Test hall");
    MI('A', "Act.");
    MI('B', "Beyond.");
    MI('S', "Shown.");
    MC();
    EXPECT_EQ(drawn, Sent());
}

TEST_F(LocationTest, MenuFileOfThePlace) {
    WriteFile("HALL.ANS", "The sysop's hall\n");
    Type("R");
    Visit(HALL);
    std::string drawn = Sent();
    EXPECT_NE(drawn.find("The sysop's hall"), std::string::npos);
    EXPECT_EQ(drawn.find("Test hall :"), std::string::npos);
}

// A place that writes the record sets `where` and writes it at every pass; one that sets
// it once leaves both alone after the way in.
TEST_F(LocationTest, WhereAndTheRecordAtEveryPass) {
    struct Case {
        const Location* place;
        const char* noted;
    } cases[] = {
        {&GUARDED_HALL, "Neighborhood/Neighborhood;"},
        {&PORCH, "Housing Authority/Town Proper;"},
    };
    WriteFile("PEOPLE.DAT", std::string(sizeof(play), '\0'));
    for (const Case& c : cases) {
        DMK.record = 0;
        DMK.alive = ALIVE_YES;  // a dead warrior's pass would end the play
        SetWhere(Place::TOWN);
        roster::pwrite(DMK);
        acted.clear();
        DONE = 0;
        Type("WCD");
        Visit(*c.place);
        EXPECT_EQ(acted, std::string(c.noted) + "d") << PlaceText(c.place->where);
    }
}

// Every entrance is reachable: one per key of a place, not hidden behind the place's own
// keys, the keys every place shares or the keys that leave it. The town's own entrances
// are there, so no place was left out of the program.
TEST(Entrances, EachKeyLeadsOneWay) {
    std::set<std::pair<const Location*, int>> seen;
    for (const Entrance& way : Entrances()) {
        const char* where = PlaceText(way.from->where);
        EXPECT_TRUE(seen.insert({way.from, way.key}).second) << where << " " << way.key;
        EXPECT_NE(way.key, '!') << where;
        EXPECT_NE(way.key, 'Y') << where;
        for (const LocationKey& own : way.from->keys) EXPECT_NE(own.key, way.key) << where;
        const char* leave = way.from->leave;
        if (leave) {
            EXPECT_EQ(std::strchr(leave, way.key), nullptr) << where << " " << way.key;
        }
    }
    EXPECT_EQ(EntranceOf(TOWN, 'P'), &mail);
    EXPECT_EQ(EntranceOf(TOWN, 'R'), &residential);
    EXPECT_EQ(EntranceOf(TOWN, 'S'), &school);
    EXPECT_EQ(EntranceOf(TOWN, 'K'), &over);
}

}  // namespace
