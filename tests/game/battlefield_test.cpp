// The ground of the on-line battle: the keypad steps in the mover's own view, the edges
// and the opponent's cell that refuse a step, the reach of a blow, and the opponent's
// steps arriving turned by half a circle.
#include "game/multinode/battlefield.h"

#include <gtest/gtest.h>

namespace {

Field At(Cell own, Cell foe) {
    Field f;
    f.own = own;
    f.foe = foe;
    return f;
}

}  // namespace

TEST(Battlefield, OwnStepsFollowTheKeypadAndStopAtEdgesAndTheOpponent) {
    const struct {
        Cell own, foe;
        int key;
        Move result;
        Cell after;
    } cases[] = {
        {{5, 3}, {16, 3}, '7', Move::MADE, {4, 2}},
        {{5, 3}, {16, 3}, '8', Move::MADE, {5, 2}},
        {{5, 3}, {16, 3}, '9', Move::MADE, {6, 2}},
        {{5, 3}, {16, 3}, '4', Move::MADE, {4, 3}},
        {{5, 3}, {16, 3}, '6', Move::MADE, {6, 3}},
        {{5, 3}, {16, 3}, '1', Move::MADE, {4, 4}},
        {{5, 3}, {16, 3}, '2', Move::MADE, {5, 4}},
        {{5, 3}, {16, 3}, '3', Move::MADE, {6, 4}},
        {{0, 0}, {16, 3}, '7', Move::OFF_FIELD, {0, 0}},
        {{0, 3}, {16, 3}, '4', Move::OFF_FIELD, {0, 3}},
        {{17, 6}, {1, 3}, '3', Move::OFF_FIELD, {17, 6}},
        {{5, 6}, {16, 3}, '2', Move::OFF_FIELD, {5, 6}},
        {{5, 3}, {6, 3}, '6', Move::ONTO_FOE, {5, 3}},
        {{7, 3}, {6, 3}, '4', Move::ONTO_FOE, {7, 3}},
        {{5, 2}, {6, 3}, '5', Move::IN_REACH, {5, 2}},
        {{5, 2}, {7, 2}, '5', Move::NOT_IN_REACH, {5, 2}},
        {{5, 3}, {16, 3}, 'A', Move::NOT_A_MOVE, {5, 3}},
        {{5, 3}, {16, 3}, '\n', Move::NOT_A_MOVE, {5, 3}},
    };
    for (const auto& c : cases) {
        Field f = At(c.own, c.foe);
        EXPECT_EQ(MoveOwn(f, c.key), c.result)
            << "key " << c.key << " at " << c.own.x << "," << c.own.y;
        EXPECT_TRUE(f.own == c.after) << "key " << c.key;
        EXPECT_TRUE(f.foe == c.foe) << "key " << c.key;
    }
}

TEST(Battlefield, RunningAwayPutsBothBackOnTheirStartCells) {
    Field f = At({9, 0}, {10, 1});
    EXPECT_EQ(MoveOwn(f, '0'), Move::MADE);
    EXPECT_TRUE(f.own == (Cell{1, 3}));
    EXPECT_TRUE(f.foe == (Cell{16, 3}));
}

// Both nodes play the same moves: each warrior stands where the other node sees him, the
// ground turned round, whatever he did.
TEST(Battlefield, TheOpponentsStepsArriveMirrored) {
    Field here, there;
    const char* own_moves = "6663";  // made on this node
    const char* foe_moves = "6699";  // made on the other
    for (const char* k = own_moves; *k; k++) {
        ASSERT_EQ(MoveOwn(here, *k), Move::MADE);
        ASSERT_EQ(MoveFoe(there, *k), Move::MADE);
    }
    for (const char* k = foe_moves; *k; k++) {
        ASSERT_EQ(MoveOwn(there, *k), Move::MADE);
        ASSERT_EQ(MoveFoe(here, *k), Move::MADE);
    }
    EXPECT_EQ(here.own.x, 17 - there.foe.x);
    EXPECT_EQ(here.own.y, 6 - there.foe.y);
    EXPECT_EQ(here.foe.x, 17 - there.own.x);
    EXPECT_EQ(here.foe.y, 6 - there.own.y);
    EXPECT_TRUE(here.own == (Cell{5, 4}));
    Field f;
    MoveFoe(f, '6');
    EXPECT_TRUE(f.foe == (Cell{15, 3})) << "his step right is a step left here";
    EXPECT_EQ(MoveFoe(f, '5'), Move::NOT_A_MOVE);
}
