#include "game/multinode/battlefield.h"

#include <cstdlib>

namespace {

// The step of a keypad digit: 7 8 9 up, 1 2 3 down, 4 and 6 sideways. False for 5, 0 and
// anything that is not a step.
bool Step(int key, int& dx, int& dy) {
    if (key < '1' || key > '9' || key == '5') return false;
    int digit = key - '1';  // 0 .. 8, three to a row from the bottom
    dx = digit % 3 - 1;
    dy = 1 - digit / 3;
    return true;
}

bool OnField(int x, int y) {
    return x >= 0 && x < FIELD_COLUMNS && y >= 0 && y < FIELD_ROWS;
}

}  // namespace

Move MoveOwn(Field& field, int key) {
    if (key == '0') {
        field = Field{};
        return Move::MADE;
    }
    if (key == '5') {
        bool near =
            std::abs(field.own.x - field.foe.x) <= 1 && std::abs(field.own.y - field.foe.y) <= 1;
        return near ? Move::IN_REACH : Move::NOT_IN_REACH;
    }
    int dx = 0, dy = 0;
    if (!Step(key, dx, dy)) return Move::NOT_A_MOVE;
    Cell to{static_cast<int16_t>(field.own.x + dx), static_cast<int16_t>(field.own.y + dy)};
    if (!OnField(to.x, to.y)) return Move::OFF_FIELD;
    if (to == field.foe) return Move::ONTO_FOE;
    field.own = to;
    return Move::MADE;
}

Move MoveFoe(Field& field, int key) {
    int dx = 0, dy = 0;
    if (!Step(key, dx, dy)) return Move::NOT_A_MOVE;
    field.foe.x = static_cast<int16_t>(field.foe.x - dx);
    field.foe.y = static_cast<int16_t>(field.foe.y - dy);
    return Move::MADE;
}
