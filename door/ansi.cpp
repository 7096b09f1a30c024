// The ANSI parser: one state per part of a sequence, a switch per state. It holds no more
// than one sequence, bounded, and writes nothing itself.
#include "door/ansi.h"

namespace {

bool IsDigit(unsigned char byte) {
    return byte >= '0' && byte <= '9';
}

// The number read so far joins the sequence, if there is room for it.
void EndNumber(AnsiParser& parser) {
    AnsiSequence& s = parser.sequence;
    if (s.count < ANSI_MOST_PARAMS) {
        s.params[s.count] = parser.value;
        s.given[s.count] = parser.value_given;
        s.count++;
    }
    parser.value = 0;
    parser.value_given = false;
}

void StartSequence(AnsiParser& parser) {
    parser.sequence = AnsiSequence{};
    parser.param_bytes = 0;
    parser.value = 0;
    parser.value_given = false;
}

void Text(AnsiParser& parser, const AnsiCalls& calls, unsigned char byte) {
    switch (byte) {
        case 27:
            parser.state = AnsiState::ESCAPE;
            break;
        case 7:
        case 8:
        case 9:
        case 10:
        case 12:
        case 127:
            calls.control(calls.screen, byte);
            break;
        default:
            calls.put(calls.screen, byte);
            break;
    }
}

// After ESC: a bracket starts a sequence; anything else shows, the ESC with it.
void Escape(AnsiParser& parser, const AnsiCalls& calls, unsigned char byte) {
    if (byte == '[') {
        StartSequence(parser);
        parser.state = AnsiState::BRACKET;
        return;
    }
    calls.put(calls.screen, 27);
    if (byte == 27) return;  // the second ESC may still start a sequence
    calls.put(calls.screen, byte);
    parser.state = AnsiState::TEXT;
}

// After ESC [: a digit starts the numbers; any other byte ends a sequence without any.
void Bracket(AnsiParser& parser, const AnsiCalls& calls, unsigned char byte) {
    if (IsDigit(byte)) {
        parser.value = byte - '0';
        parser.value_given = true;
        parser.param_bytes = 1;
        parser.state = AnsiState::PARAMS;
        return;
    }
    parser.sequence.final = byte;
    parser.state = AnsiState::TEXT;
    calls.sequence(calls.screen, parser.sequence);
}

void Params(AnsiParser& parser, const AnsiCalls& calls, unsigned char byte) {
    if (IsDigit(byte) || byte == ';') {
        if (parser.param_bytes >= ANSI_MOST_PARAM_BYTES) {
            parser.state = AnsiState::TEXT;  // too long: the whole sequence is dropped
            return;
        }
        parser.param_bytes++;
        if (byte == ';') {
            EndNumber(parser);
        } else {
            if (parser.value <= ANSI_MOST_VALUE / 10)
                parser.value = parser.value * 10 + (byte - '0');
            parser.value_given = true;
        }
        return;
    }
    EndNumber(parser);
    parser.sequence.final = byte;
    parser.state = AnsiState::TEXT;
    calls.sequence(calls.screen, parser.sequence);
}

}  // namespace

void AnsiFeed(AnsiParser& parser, const AnsiCalls& calls, unsigned char byte) {
    switch (parser.state) {
        case AnsiState::TEXT:
            Text(parser, calls, byte);
            break;
        case AnsiState::ESCAPE:
            Escape(parser, calls, byte);
            break;
        case AnsiState::BRACKET:
            Bracket(parser, calls, byte);
            break;
        case AnsiState::PARAMS:
            Params(parser, calls, byte);
            break;
    }
}
