// The caller's side of a telnet connection, written here rather than taken from the
// library the door uses, so that the two sides cannot share a mistake.
#pragma once
#include <array>
#include <string>
#include <string_view>

namespace harness {

namespace telnet {
constexpr unsigned char kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251;
constexpr unsigned char kSb = 250, kSe = 240;
constexpr unsigned char kBinary = 0, kEcho = 1, kSuppressGoAhead = 3, kTerminalType = 24;
constexpr unsigned char kWindowSize = 31;
}  // namespace telnet

class TelnetClient {
   public:
    // answer: agree to what a BBS terminal agrees to (the door echoing, no go-ahead,
    // binary both ways, the window size of set_window, terminal type "ANSI") and refuse the rest;
    // false: ignore every negotiation, as a dumb client does.
    explicit TelnetClient(bool answer = true) : answer_(answer) {}
    // The window size the client reports when the door asks for it.
    void set_window(int columns, int rows) {
        columns_ = columns;
        rows_ = rows;
    }

    // Decodes bytes from the wire: the door's data is appended to `data`, answers to its
    // negotiations to `replies`. Commands may be split across calls.
    void receive(std::string_view wire, std::string& data, std::string& replies);
    // Caller data as wire bytes: 0xFF doubled.
    static std::string frame(std::string_view data);

    // Options in effect after the negotiation so far.
    bool door_will(unsigned char option) const { return door_[option]; }
    bool caller_will(unsigned char option) const { return caller_[option]; }

   private:
    enum class State { Data, Iac, Command, Sub, SubIac, Cr };
    void command(unsigned char verb, unsigned char option, std::string& replies);
    void subnegotiation(std::string& replies);

    bool answer_;
    int columns_ = 80;
    int rows_ = 25;
    State state_ = State::Data;
    unsigned char verb_ = 0;
    std::string sub_;
    std::array<bool, 256> door_{};    // options the door performs
    std::array<bool, 256> caller_{};  // options we perform
};

}  // namespace harness
