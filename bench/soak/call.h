// One caller on the line of a node: keys typed, answers awaited in what the door sent
// since, and the way back to the town's menu through whatever the game asks.
#pragma once
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <functional>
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
inline const std::string kVisitors = "Travellers from every board\x01 Your command";
// What a warrior dead for today is told before his call ends.
inline const std::string kSlain = "You are dead.";
// What breaks in at a key-wait or before a menu, wherever the caller is: a page from
// another node, and an attack by a warrior on another node.
inline const std::string kPageShown = " sent you this page:";
inline const std::string kPageEnd = "+==+==+==+==+";
// The pause of a text longer than the screen.
inline const std::string kMore = "onstop or <ENTER> for more? ";
inline const std::string kAttacked = "You are being attack by another online resident!";

class Call {
   public:
    explicit Call(harness::Session& door) : door_(door) {}

    std::atomic<bool> kill_request{false};
    bool killed() const { return killed_; }
    bool ended() const { return ended_; }
    const std::string& failure() const { return failure_; }
    std::vector<double> latencies_ms;

    // Called when another node's warrior attacks this one: plays the battle from the
    // screen from the attack's notice on (FightBattle, battle.cpp). Unset: the call fails.
    std::function<void(size_t from)> on_attacked;
    int pages_read = 0;
    bool beaten_on_line = false;  // the play ended with an on-line battle lost

    // Waits for one of `answers` in what the door sent since the last key: its index, or
    // -1 (the node was killed, ended, or stuck). Whatever breaks in on the way is dealt
    // with first, wherever the caller's script stands: a page shown at a key-wait is read
    // and passed, and an attack by another node is fought to its end; then the answers
    // are awaited in what follows. The keys of this press, when the break-in took them,
    // are typed again: the place's menu comes back after it.
    int Await(const std::vector<std::string>& answers) {
        if (!Alive()) return -1;
        for (;;) {
            int found = -1;
            bool slain = false;
            BreakIn in;
            auto seen = [&] {
                if (kill_request && !killed_) {
                    door_.send_signal(SIGKILL);
                    killed_ = true;
                }
                if (killed_) return true;
                const std::string& raw = door_.raw();
                in = NextBreakIn(raw);
                size_t until = in.kind == BreakIn::NONE ? raw.size() : std::max(in.at, mark_);
                std::string text =
                    crowd::PlainText(std::string_view(raw).substr(mark_, until - mark_));
                found = LatestAnswer(text, answers);
                if (found >= 0) return true;
                if (in.kind != BreakIn::NONE) return in.ready;
                // A warrior beaten on another node learns it at the next pass of whatever
                // place he is in, and his play ends there.
                slain = text.find(kSlain) != std::string::npos;
                return slain;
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
            if (killed_) return -1;
            if (found >= 0) return found;
            if (slain) {
                ended_ = true;
                door_.type(" ");  // past the key-wait: the game then ends the call
                return -1;
            }
            if (!BrokeIn(in)) return -1;
        }
    }

    // True when the end of what the door sent tells the warrior he is dead.
    bool SlainLately() const {
        std::string_view raw = door_.raw();
        constexpr size_t kLately = 4096;
        if (raw.size() > kLately) raw = raw.substr(raw.size() - kLately);
        return crowd::PlainText(raw).find(kSlain) != std::string::npos;
    }

    // Types `keys` and waits for one of `answers`; the time it took counts as one key,
    // unless `timed` is false (a key whose answer waits on another node).
    // No keys: the answer of the keys typed last (see Type) is awaited.
    int Press(const std::string& keys, const std::vector<std::string>& answers, bool timed = true) {
        if (!Alive()) return -1;
        if (!keys.empty()) {
            mark_ = door_.raw().size();
            keys_ = keys;
        }
        Clock::time_point sent = Clock::now();
        door_.type(keys);
        int breaks = breaks_;
        int found = Await(answers);
        // A page or a battle between the key and its answer is no time of the key's.
        if (found >= 0 && timed && breaks == breaks_)
            latencies_ms.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        return found;
    }

    // Waits for one of `answers` from `from`, a place in what the door sent, on: what a
    // fight shows after a break-in that came before the caller's own keys.
    int AwaitFrom(size_t from, const std::vector<std::string>& answers) {
        mark_ = from;
        keys_.clear();
        return Await(answers);
    }
    size_t Sent() const { return door_.raw().size(); }
    const harness::Screen& Shown() const { return door_.screen(); }
    // The text the door sent since the last key, as a caller reads it.
    std::string SinceKey() const {
        return crowd::PlainText(std::string_view(door_.raw()).substr(mark_));
    }
    // Types `keys` whose answer is awaited by whatever the caller does next.
    void Type(const std::string& keys) {
        if (!Alive()) return;
        mark_ = door_.raw().size();
        keys_ = keys;
        door_.type(keys);
    }

    // Types the keys that end the play by the caller's own choice (a night at home): the
    // node then ends by itself, with nothing more to answer.
    void TypeAndEnd(const std::string& keys) {
        if (!Alive()) return;
        door_.type(keys);
        ended_ = true;
    }

    // Waits for the node to end by itself once the play is over, passing the pages shown
    // at its last key-waits; its exit code (137 when the soak killed it).
    int WaitExit() {
        if (killed_) return 137;
        keys_.clear();  // whatever shows now, the keys typed last were answered
        auto deadline = Clock::now() + kPatience;
        while (!door_.exited() && Clock::now() < deadline) {
            door_.wait_until(
                [&] {
                    BreakIn in = NextBreakIn(door_.raw());
                    if (in.kind == BreakIn::PAGE && in.ready) BrokeIn(in);
                    return door_.exited();
                },
                "the end", std::chrono::milliseconds(200));
        }
        return door_.wait_exit(kPatience);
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
            {kVisitors, "R"},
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
    // Something shown that the caller's script did not ask for, at `at` in what the door
    // sent: a page (ready once its key-wait shows) or another node's attack.
    struct BreakIn {
        enum Kind { NONE, PAGE, ATTACK } kind = NONE;
        size_t at = 0;
        size_t end = 0;  // pages: where what they show ends
        bool ready = false;
        std::string key;  // pages: the key their key-wait or pause waits for, if any
    };

    BreakIn NextBreakIn(const std::string& raw) const {
        BreakIn in;
        size_t page = raw.find(kPageShown, pages_seen_);
        size_t attack = raw.find(kAttacked, attacks_seen_);
        if (attack != std::string::npos && (page == std::string::npos || attack < page)) {
            in.kind = BreakIn::ATTACK;
            in.at = attack;
            in.ready = true;
        } else if (page != std::string::npos || in_pages_) {
            in.kind = BreakIn::PAGE;
            in.at = in_pages_ ? pages_seen_ : page;
            ReadPages(raw, in);
        }
        return in;
    }

    // How far the pages shown from `in.at` on are ready: their key-wait, or the pause of a
    // long text, waits for a key (or a key typed before took it), or more is to come.
    static void ReadPages(const std::string& raw, BreakIn& in) {
        size_t from = in.at;
        for (;;) {
            size_t end = raw.find(kPageEnd, from);
            size_t more = raw.find(kMore, from);
            if (more != std::string::npos && (end == std::string::npos || more < end)) {
                in.ready = true;
                in.end = more + kMore.size();
                in.key = "N";  // the rest without a pause
                return;
            }
            if (end == std::string::npos) return;
            from = end + kPageEnd.size();
            std::string after = crowd::PlainText(std::string_view(raw).substr(from));
            size_t shown = after.find_first_not_of(" \n");
            if (shown == std::string::npos) return;
            if (after.compare(shown, 12, "<move along>") == 0) {
                in.key = " ";
            } else {
                size_t line_end = after.find('\n', shown);
                if (line_end == std::string::npos) return;  // the next line is on its way
                // The next page's heading, or what follows the key-wait a key passed.
                if (after.substr(shown, line_end - shown).find(kPageShown) != std::string::npos)
                    continue;
            }
            in.ready = true;
            in.end = from;
            return;
        }
    }

    // Deals with the break-in; false when the play ended or the node is gone meanwhile.
    bool BrokeIn(const BreakIn& in) {
        breaks_++;
        bool took_keys = in.at < mark_ && !keys_.empty();
        if (in.kind == BreakIn::PAGE) {
            in_pages_ = in.key == "N";
            if (!in_pages_) pages_read++;
            pages_seen_ = in.end;
            if (in.key.empty()) return true;  // the key in flight passed its key-wait
            mark_ = door_.raw().size();
            if (!took_keys || in_pages_) door_.type(in.key);
            if (in_pages_) return true;
        } else {
            attacks_seen_ = in.at + kAttacked.size();
            if (!on_attacked) {
                failure_ = "attacked by another node where no attack can come: " + Screen();
                return false;
            }
            std::string keys = keys_;
            on_attacked(in.at);
            keys_ = keys;
            // The keys taken go to the menu the battle gives back.
            if (took_keys && Press("", {"our command", "(Y/N)"}) < 0) return false;
        }
        if (!Alive()) return false;
        if (took_keys) door_.type(keys_);
        return true;
    }

    // The answer of `answers` that ends latest in `text`, or -1.
    static int LatestAnswer(const std::string& text, const std::vector<std::string>& answers) {
        int found = -1;
        size_t latest = 0;
        for (size_t i = 0; i < answers.size(); ++i) {
            size_t end = FoundEnd(text, answers[i]);
            if (end != std::string::npos && (found < 0 || end > latest)) {
                found = static_cast<int>(i);
                latest = end;
            }
        }
        return found;
    }

    harness::Session& door_;
    size_t mark_ = 0;
    std::string keys_;         // the keys of the press under way
    size_t pages_seen_ = 0;    // pages before this were read
    bool in_pages_ = false;    // pages paused half way were let go on
    int breaks_ = 0;           // break-ins dealt with
    size_t attacks_seen_ = 0;  // attacks before this were fought
    bool killed_ = false;
    bool ended_ = false;  // the game said goodbye: dead for today, or beaten
    std::string failure_;
};

}  // namespace soaking
