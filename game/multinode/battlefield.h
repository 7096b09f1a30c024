// The ground of the on-line battle: 18 columns by 7 rows, each node seeing it from its own
// side. A move the opponent makes on his screen arrives here turned by half a circle.
// Plain arithmetic of the two positions, so a test can check every step without a screen.
#pragma once

#include <cstdint>

inline constexpr int FIELD_COLUMNS = 18;
inline constexpr int FIELD_ROWS = 7;

struct Cell {
    int16_t x;
    int16_t y;
};
inline bool operator==(Cell a, Cell b) {
    return a.x == b.x && a.y == b.y;
}

// Both warriors as this node sees them; a battle starts on the start cells.
struct Field {
    Cell own{1, 3};
    Cell foe{16, 3};
};

enum class Move {
    MADE,          // the step was taken ("0": both are back on their start cells)
    IN_REACH,      // "5": the opponent stands next to the warrior (diagonals too)
    OFF_FIELD,     // the step would leave the ground
    ONTO_FOE,      // the step would land on the opponent
    NOT_IN_REACH,  // "5" with the opponent further away
    NOT_A_MOVE,    // any other key
};

// Applies `key` (a digit laid out like a numeric keypad, in the mover's own view) for the
// warrior on this node. Only his steps are checked against the edges and the opponent.
Move MoveOwn(Field& field, int key);
// Applies the opponent's `key`, made in his own view: the step is reversed here and not
// checked (his node checked it). A step key gives MADE, any other NOT_A_MOVE.
Move MoveFoe(Field& field, int key);
