// One caller on the line of a node: keys typed, answers awaited in what the door sent
// since, and the way back to the town's menu through whatever the game asks.
#pragma once
#include <signal.h>

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "bench/crowd.h"
#include "bench/soak/soak.h"
#include "tests/harness/session.h"

namespace soaking {

// Where `answer` ends in `text`, or npos. An answer "A\x01B" is A with B after it (a place's
// menu and then its prompt).
inline size_t FoundEnd(const std::string& text, const std::string& answer) {
    size_t at = 0;
    size_t from = 0;
    while (from <= answer.size()) {
        size_t cut = answer.find('\x01', from);
        std::string part = answer.substr(from, cut == std::string::npos ? cut : cut - from);
        at = text.find(part, at);
        if (at == std::string::npos) return at;
        at += part.size();
        if (cut == std::string::npos) break;
        from = cut + 1;
    }
    return at;
}

// The places' menus, each followed by its prompt.
inline const std::string kTown = "Cobbled streets\x01 Your command";
inline const std::string kResidential = "Quiet lanes\x01 Your command";
inline const std::string kWharf = "Gulls, tar\x01 Your command";
inline const std::string kGate = "Three roads lead\x01 Your command";
inline const std::string kAuthority = "Deeds, ledgers\x01 Your command";
inline const std::string kHoods = "Rows of rented houses\x01 Your command";
inline const std::string kHome = "Your own four walls\x01 Your command";
inline const std::string kVisitHome = "[A]ttack owner.\x01your command?";
// What a warrior dead for today is told before his call ends.
inline const std::string kSlain = "You are dead.";

class Call {
   public:
    explicit Call(harness::Session& door) : door_(door) {}

    std::atomic<bool> kill_request{false};
    bool killed() const { return killed_; }
    bool ended() const { return ended_; }
    const std::string& failure() const { return failure_; }
    std::vector<double> latencies_ms;

    // Waits for one of `answers` in what the door sent since the last key: its index, or
    // -1 (the node was killed, ended, or stuck).
    int Await(const std::vector<std::string>& answers) {
        if (!Alive()) return -1;
        int found = -1;
        bool slain = false;
        auto seen = [&] {
            if (kill_request && !killed_) {
                door_.send_signal(SIGKILL);
                killed_ = true;
            }
            if (killed_) return true;
            std::string text = crowd::PlainText(std::string_view(door_.raw()).substr(mark_));
            size_t latest = 0;
            for (size_t i = 0; i < answers.size(); ++i) {
                size_t end = FoundEnd(text, answers[i]);
                if (end != std::string::npos && (found < 0 || end > latest)) {
                    found = static_cast<int>(i);
                    latest = end;
                }
            }
            // A warrior beaten on another node learns it at the next pass of whatever
            // place he is in, and his play ends there.
            if (found < 0 && text.find(kSlain) != std::string::npos) slain = true;
            return found >= 0 || slain;
        };
        // In short slices, so a kill asked for meanwhile is carried out at once.
        auto deadline = Clock::now() + kPatience;
        while (!door_.wait_until(seen, "an answer", std::chrono::milliseconds(200))) {
            if (door_.exited() || Clock::now() > deadline) {
                // The news of his death may come with a key-wait that looked like an
                // answer; the call that ends after it ended as it should.
                if (door_.exited() && SlainLately()) {
                    ended_ = true;
                } else if (!killed_) {
                    failure_ = "no \"" + answers[0] + "\" after: " + Screen();
                }
                return -1;
            }
        }
        if (slain && !killed_) {
            ended_ = true;
            door_.type(" ");  // past the key-wait: the game then ends the call
            return -1;
        }
        return killed_ ? -1 : found;
    }

    // True when the end of what the door sent tells the warrior he is dead.
    bool SlainLately() const {
        std::string_view raw = door_.raw();
        constexpr size_t kLately = 4096;
        if (raw.size() > kLately) raw = raw.substr(raw.size() - kLately);
        return crowd::PlainText(raw).find(kSlain) != std::string::npos;
    }

    // Types `keys` and waits for one of `answers`; the time it took counts as one key.
    int Press(const std::string& keys, const std::vector<std::string>& answers) {
        if (!Alive()) return -1;
        mark_ = door_.raw().size();
        Clock::time_point sent = Clock::now();
        door_.type(keys);
        int found = Await(answers);
        if (found >= 0)
            latencies_ms.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        return found;
    }

    // Types the keys that end the play by the caller's own choice (a night at home): the
    // node then ends by itself, with nothing more to answer.
    void TypeAndEnd(const std::string& keys) {
        if (!Alive()) return;
        door_.type(keys);
        ended_ = true;
    }

    // Still in the game: not killed, not stuck, and the play has not ended.
    bool Alive() const { return failure_.empty() && !killed_ && !ended_; }

    // Answers whatever stands between here and one of `stops`: key-waits, questions, a
    // fight, the menus of the places on the way back to town. The index of the stop
    // reached, or -1 when the play ended (the warrior is dead for today) or the node is
    // gone.
    int UntilAny(const std::string& keys, const std::vector<std::string>& stops) {
        struct Reply {
            std::string seen, keys;
        };
        static const std::vector<Reply> replies = {
            {"Try again tomorrow", ""},
            {"Returning to", ""},
            {"<move along>", " "},
            {"<S>top, <N>onstop", "N"},
            {"How much you want to wager?", "0\r"},
            {"Pick a number ->", "50\r"},
            {"to do some dealing ?", "Y"},  // the gypsy
            {"Your choice ?", "L"},
            {"[Y/N]?", "Y"},
            {"(Y/N)", "N"},
            {"[W]ait til later.", "W"},
            {"[S]ave.\x01your command?", "A"},
            {"[C]ontinue.\x01your command?", "C"},
            {kResidential, "R"},
            {kWharf, "R"},
            {kGate, "R"},
            {kAuthority, "R"},
            {kHoods, "R"},
            {kHome, "R"},
            {kVisitHome, "R"},
            {"your command?", "R"},  // a place with a built-in menu: its R goes back
            {"what's your move ?", "A"},
            {"Your command", "A"},  // a monster fight
            {"(Esc to Send)", "\x1b"},
        };
        const int first = static_cast<int>(stops.size());  // the replies' answers follow
        std::vector<std::string> answers = stops;
        for (const Reply& reply : replies) answers.push_back(reply.seen);
        int found = Press(keys, answers);
        // A fight is fought blow by blow; one that nobody can win (two warriors who cannot
        // hurt each other) is left by running after 400 exchanges, and one that cannot be
        // run from either (the arena's challenge) is left the way a caller would: he hangs
        // up, which the soak counts as one of its kills.
        int exchanges = 0;
        int step = 0;
        for (; step < 1000 && found >= first + 2; ++step) {
            std::string reply = replies[static_cast<size_t>(found - first)].keys;
            if (reply == "A" && ++exchanges > 400) reply = "R";
            found = Press(reply, answers);
        }
        if (step == 1000 && found >= first + 2) {
            door_.send_signal(SIGKILL);
            killed_ = true;
            return -1;
        }
        if (found == first) door_.type(" ");  // the key-wait before the call ends
        if (found == first || found == first + 1) ended_ = true;
        return found >= 0 && found < first ? found : -1;
    }
    bool Until(const std::string& keys, const std::string& stop) {
        return UntilAny(keys, {stop}) == 0;
    }
    bool UntilTown(const std::string& keys) { return Until(keys, kTown); }

    std::string Last() const { return crowd::LastLine(door_.screen()); }
    // The caller's screen as it stands, its rows with text, for a node that stopped where
    // it should not have: the last line alone rarely says why.
    std::string Screen() const {
        std::string shown;
        const harness::Screen& screen = door_.screen();
        for (int row = 1; row <= screen.rows(); ++row)
            if (!screen.row(row).empty())
                shown += "\n    | " + harness::cp437_to_utf8(screen.row(row));
        return shown.empty() ? "(a blank screen)" : shown;
    }

   private:
    harness::Session& door_;
    size_t mark_ = 0;
    bool killed_ = false;
    bool ended_ = false;  // the game said goodbye: dead for today, or beaten
    std::string failure_;
};

}  // namespace soaking
