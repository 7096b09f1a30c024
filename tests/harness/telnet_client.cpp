/*
 * Decodes the caller's side of a telnet stream with a state machine kept in the client, so a
 * command split between receive calls still parses. Data bytes go to the caller's buffer. WILL,
 * WONT, DO and DONT go to command, which records which options each side has on and writes answers
 * into replies. Subnegotiation bodies are collected until IAC SE and handed to subnegotiation.
 * frame doubles IAC in outgoing data, and sub_bytes reuses it for subnegotiation bodies.
 */
#include "tests/harness/telnet_client.h"

namespace harness {

using namespace telnet;

namespace {

// The options the door may turn on; a WILL for any other is answered with DONT.
bool door_may(unsigned char option) {
    return option == kBinary || option == kEcho || option == kSuppressGoAhead;
}

// The options the caller agrees to perform when the door sends DO; any other gets WONT.
bool caller_may(unsigned char option) {
    return option == kBinary || option == kSuppressGoAhead || option == kTerminalType ||
           option == kWindowSize;
}

std::string command_bytes(unsigned char verb, unsigned char option) {
    return std::string{static_cast<char>(kIac), static_cast<char>(verb), static_cast<char>(option)};
}

// Wraps body in IAC SB ... IAC SE with any 0xFF inside it doubled, as a window of 255 columns
// needs.
std::string sub_bytes(std::string_view body) {
    std::string out{static_cast<char>(kIac), static_cast<char>(kSb)};
    out += TelnetClient::frame(body);
    out += static_cast<char>(kIac);
    out += static_cast<char>(kSe);
    return out;
}

}  // namespace

std::string TelnetClient::frame(std::string_view data) {
    std::string out;
    out.reserve(data.size());
    for (char c : data) {
        out += c;
        if (static_cast<unsigned char>(c) == kIac) out += c;
    }
    return out;
}

void TelnetClient::receive(std::string_view wire, std::string& data, std::string& replies) {
    for (char c : wire) {
        unsigned char b = static_cast<unsigned char>(c);
        switch (state_) {
            // Entered only after a CR while the door is not in binary: a NUL is dropped, and any
            // other byte, LF included, falls through and is handled as data.
            case State::Cr:
                // Without binary mode a lone carriage return travels as CR NUL.
                state_ = State::Data;
                if (b == 0) break;
                [[fallthrough]];
            case State::Data:
                if (b == kIac) {
                    state_ = State::Iac;
                } else {
                    data += c;
                    if (b == '\r' && !door_[kBinary]) state_ = State::Cr;
                }
                break;
            case State::Iac:
                // IAC IAC is one literal 0xFF in the data.
                if (b == kIac) {
                    data += c;
                    state_ = State::Data;
                } else if (b >= kWill && b <= kDont) {
                    verb_ = b;
                    state_ = State::Command;
                } else if (b == kSb) {
                    sub_.clear();
                    state_ = State::Sub;
                } else {
                    state_ = State::Data;  // NOP, GA, AYT...: nothing for a caller to do
                }
                break;
            case State::Command:
                command(verb_, b, replies);
                state_ = State::Data;
                break;
            case State::Sub:
                if (b == kIac) {
                    state_ = State::SubIac;
                } else if (sub_.size() < 256) {
                    sub_ += c;
                }
                break;
            case State::SubIac:
                if (b == kSe) {
                    subnegotiation(replies);
                    state_ = State::Data;
                } else {
                    // IAC IAC inside a body is one literal 0xFF; any other byte after IAC is
                    // dropped and collection goes on.
                    if (b == kIac && sub_.size() < 256) sub_ += c;
                    state_ = State::Sub;
                }
                break;
        }
    }
}

// Answers only what changes the state of an option, so that two agreeable sides never
// loop on each other's answers.
void TelnetClient::command(unsigned char verb, unsigned char option, std::string& replies) {
    // With answer_ false nothing is recorded either, so door_will and caller_will stay false.
    if (!answer_) return;
    switch (verb) {
        case kWill:
            if (door_may(option) && !door_[option]) {
                door_[option] = true;
                replies += command_bytes(kDo, option);
            } else if (!door_may(option)) {
                replies += command_bytes(kDont, option);
            }
            break;
        case kWont:
            if (door_[option]) {
                door_[option] = false;
                replies += command_bytes(kDont, option);
            }
            break;
        case kDo:
            if (caller_may(option) && !caller_[option]) {
                caller_[option] = true;
                replies += command_bytes(kWill, option);
                // The size follows the WILL at once as two 16-bit big-endian numbers: 80 x 25
                // sends 0 80 0 25 after the option byte.
                if (option == kWindowSize)
                    replies += sub_bytes(std::string{
                        static_cast<char>(kWindowSize), static_cast<char>(columns_ >> 8),
                        static_cast<char>(columns_ & 0xFF), static_cast<char>(rows_ >> 8),
                        static_cast<char>(rows_ & 0xFF)});
            } else if (!caller_may(option)) {
                replies += command_bytes(kWont, option);
            }
            break;
        case kDont:
            if (caller_[option]) {
                caller_[option] = false;
                replies += command_bytes(kWont, option);
            }
            break;
    }
}

void TelnetClient::subnegotiation(std::string& replies) {
    // Terminal type SEND (1) is answered with IS (0) and the name.
    if (answer_ && sub_.size() >= 2 && static_cast<unsigned char>(sub_[0]) == kTerminalType &&
        sub_[1] == 1 && caller_[kTerminalType]) {
        // Needs caller_[kTerminalType] from an earlier DO; a SEND that comes before it gets no
        // answer.
        replies += sub_bytes(std::string{static_cast<char>(kTerminalType), 0} + "ANSI");
    }
}

}  // namespace harness
