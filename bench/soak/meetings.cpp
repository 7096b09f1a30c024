// What callers do with warriors on other nodes: pages through the Visitor Center, a line
// or two in its chat, and an on-line battle at the arena. The warrior paged or attacked
// meets it wherever his own caller is (call.h: a page at his next key-wait, the attack
// before his next menu).
#include <mutex>
#include <string>
#include <vector>

#include "bench/soak/call.h"
#include "bench/soak/soak.h"

namespace soaking {
namespace {

const std::string kMoveAlong = "<move along>";
const std::string kArena = "[I]ssue a Challenge.\x01your command?";

bool IntoVisitors(Call& call) {
    return call.Press("R", {kResidential}) == 0 && call.Press("V", {kVisitors}) == 0;
}

}  // namespace

const Warrior& OnLine(Soak& soak, const Warrior& me) {
    std::lock_guard<std::mutex> hold(soak.lock);
    for (int tries = 0;; ++tries) {
        const Warrior& other = soak.warriors[soak.rng() % soak.warriors.size()];
        if (other.record != me.record && !other.trader && (other.busy || tries > 1000))
            return other;
    }
}

void Page(Soak& soak, Call& call, const Warrior& me) {
    if (IntoVisitors(call) && call.Press("P", {"Who do you wish to page ?"}) == 0) {
        int found = call.Press(OnLine(soak, me).name + "\r",
                               {"You want to page", "does not seem to be around here now."});
        if (found == 0 && call.Press("Y", {"Enter your page message (blank line saves) :"}) == 0 &&
            call.Press(me.name + " pages you from the soak.\r\r",
                       {"Page sent to", "does not seem to be around here now."}) == 0)
            soak.Done("pages sent");
    }
    call.UntilTown(" ");
}

// The chat's prompt is a lone "?": the soak's own lines carry none.
void Chat(Soak& soak, Call& call, const Warrior& me) {
    if (IntoVisitors(call) && call.Press("C", {"People in chat...\x01" + kMoveAlong}) == 0) {
        int found = 1;
        for (int page = 0; page < 10 && found == 1; ++page)
            found = call.Press(" ", {"?", kMoveAlong});
        for (int lines = 1 + soak.Random(2); lines > 0 && found == 0; --lines)
            found = call.Press(me.name + " says hello to the chat.\r", {"?"});
        if (found == 0 && call.Press("/q\r", {kVisitors}) == 0) soak.Done("chats");
        return (void)call.UntilTown("R");
    }
    call.UntilTown(" ");
}

// At the arena's F: a warrior on line, attacked and fought to the end.
void AttackOnLine(Soak& soak, Call& call, const Warrior& me) {
    const std::vector<std::string> asked = {"Are you sure you want to fight", kMoveAlong, kArena};
    if (call.Press("F", {kArena}) == 0 && call.Press("F", {"Who do you wish to fight ? "}) == 0 &&
        call.Press(OnLine(soak, me).name + "\r", asked) == 0) {
        size_t from = call.Sent();
        if (call.Press("Y", {"what's your move ? ", kMoveAlong, kArena}) == 0) {
            soak.Done("on-line attacks");
            FightBattle(soak, call, me, from);
            return (void)call.UntilTown("");
        }
    }
    call.UntilTown(" ");
}

}  // namespace soaking
