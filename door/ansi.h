// The ANSI parser of the local screen: the bytes the game writes to the caller, read as
// text, controls and "ESC [" sequences, and reported through calls. It knows nothing of
// the screen it reports to; the terminal fills in the calls and keeps the cells.
#pragma once
#include <cstdint>

// Bounds of a sequence: what goes beyond them is dropped, never stored.
inline constexpr int ANSI_MOST_PARAMS = 64;        // numbers kept; later ones are read and lost
inline constexpr int ANSI_MOST_PARAM_BYTES = 253;  // digits and ";" before the whole is dropped
inline constexpr int ANSI_MOST_VALUE = 999999;     // a number stops growing here

// An "ESC [" sequence as it was read.
struct AnsiSequence {
    int final = 0;  // the byte that ended it
    // Its numbers; none when the final byte came right after the bracket ("ESC [ A").
    int count = 0;
    int params[ANSI_MOST_PARAMS] = {};
    // Whether each number had digits: "5;H" has a second number without any (read as 0).
    bool given[ANSI_MOST_PARAMS] = {};
};

// Where the parser reports what it read, in the order of the bytes.
struct AnsiCalls {
    // A byte for the screen as it stands: a character, or a byte the screen itself acts
    // on (carriage return, and whatever follows a lone ESC).
    void (*put)(void* screen, int ch);
    // A control of the text: bell 7, backspace 8 or DEL 127, tab 9, line feed 10, form
    // feed 12.
    void (*control)(void* screen, int ch);
    // A whole "ESC [" sequence.
    void (*sequence)(void* screen, const AnsiSequence& sequence);
    void* screen;
};

enum class AnsiState : uint8_t { TEXT, ESCAPE, BRACKET, PARAMS };

// The parser between two bytes: a sequence may arrive over several writes.
struct AnsiParser {
    AnsiState state = AnsiState::TEXT;
    int param_bytes = 0;  // digits and ";" read since the bracket
    int value = 0;        // the number being read
    bool value_given = false;
    AnsiSequence sequence;
};

// Reads one byte and reports what it completes.
void AnsiFeed(AnsiParser& parser, const AnsiCalls& calls, unsigned char byte);
