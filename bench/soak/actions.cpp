// What callers do in town; each starts and ends at the town's menu.
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "bench/soak/call.h"
#include "bench/soak/soak.h"

namespace soaking {

const Warrior& Another(Soak& soak, const Warrior& me, bool trader, bool idle) {
    std::lock_guard<std::mutex> hold(soak.lock);
    for (int tries = 0;; ++tries) {
        const Warrior& other = soak.warriors[soak.rng() % soak.warriors.size()];
        if (other.record != me.record && other.trader == trader &&
            (!idle || !other.busy || tries > 1000))
            return other;
    }
}

std::string SomeoneElse(Soak& soak, const Warrior& me, bool trader, bool idle) {
    return Another(soak, me, trader, idle).name;
}

void Stats(Soak&, Call& call, const Warrior&) {
    call.Press("Y", {"<move along>"});
    call.UntilTown(" ");
}

void ListResidents(Soak&, Call& call, const Warrior&) {
    call.Press("P", {"[M]ost wanted."});
    if (call.Press("L", {"<S>top, <N>onstop", "<move along>"}) == 0)
        call.Press("N", {"<move along>"});
    call.UntilTown(" ");
}

void ReadMail(Soak&, Call& call, const Warrior&) {
    call.Press("P", {"[M]ost wanted."});
    call.UntilTown("G");
}

void SendLetter(Soak& soak, Call& call, const Warrior& me) {
    call.Press("P", {"[M]ost wanted."});
    call.Press("S", {"Who do you wish to send mail to ?"});
    std::string to = SomeoneElse(soak, me, false);
    if (call.Press(to + "\r", {"You want to mail", "does not seem to be around"}) == 0) {
        call.Press("Y", {"(Esc to Send)"});
        call.Press("A soak of " + std::to_string(soak.settings.nodes) + " nodes says hello.\r",
                   {"2: "});
        call.Press("\x1b", {"[S]ave."});
        if (call.Press("S", {"Mail sent to"}) == 0) soak.Done("letters sent");
    }
    call.UntilTown(" ");
}

// At the bank: an amount typed at the prompt of `key`, then back to town.
void AtTheBank(Call& call, char key, const std::string& prompt, int amount) {
    call.Press("B", {"[T]ransfer coins."});
    call.Press(std::string(1, key), {prompt});
    call.UntilTown(std::to_string(amount) + "\r");
}

void Deposit(Soak& soak, Call& call, const Warrior&) {
    AtTheBank(call, 'D', "how much do you want to deposit (1=All) ?", 2 + soak.Random(50));
}

void Withdraw(Soak& soak, Call& call, const Warrior&) {
    AtTheBank(call, 'W', "how much do you want to withdraw (1=ALL) ?", 2 + soak.Random(50));
}

// A trader banks a few coins, as long as the traders' bank stays small.
void TraderDeposit(Soak& soak, Call& call, const Warrior&) {
    int amount = 2 + soak.Random(4);
    if (soak.trader_deposits.fetch_add(amount) + amount > kTraderBankCap) return;
    AtTheBank(call, 'D', "how much do you want to deposit (1=All) ?", amount);
}

// A trader sends a few of his banked coins to another, keeping kTraderBankFloor: only
// his own node takes coins out of his account, so what it holds now he still has then.
void TraderTransfer(Soak& soak, Call& call, const Warrior& me) {
    uint32_t banked = Resident(me.record).coinbank;
    uint32_t amount = 2 + static_cast<uint32_t>(soak.Random(3));
    if (banked < kTraderBankFloor + 2) return;
    amount = std::min(amount, banked - kTraderBankFloor);
    call.Press("B", {"[T]ransfer coins."});
    call.Press("T", {"how much do you want to transfer (1=ALL) ?"});
    int found = call.Press(std::to_string(amount) + "\r",
                           {"[T]ransfer coins.", "<move along>", "And to whom do you wish"});
    if (found == 2 && call.Press(SomeoneElse(soak, me, true) + "\r",
                                 {"[T]ransfer coins.", "You want to tranfer"}) == 1) {
        if (call.Press("Y", {"[T]ransfer coins.", "have been transfered to"}) == 1)
            soak.Done("transfers");
        call.UntilTown(" ");
    } else {
        call.UntilTown(found == 1 ? " " : "R");
    }
}

// A few hunts in the forest, then home.
void Hunt(Soak& soak, Call& call, const Warrior&) {
    const std::string forest = "[H]unt in forest.\x01your command?";
    call.Press("G", {kGate});
    if (!call.Until("E", forest)) return;
    int hunts = 1 + soak.Random(3);
    for (int h = 0; h < hunts; ++h)
        if (!call.Until("H", forest)) return;
    call.UntilTown("R");
}

// An attack on another resident at the fighting ground.
void Fight(Soak& soak, Call& call, const Warrior& me) {
    call.Press("R", {kResidential});
    call.Press("L", {"[A]ttack resident."});
    call.Press("A", {"Who do you wish to fight ?"});
    int asked = call.Press(SomeoneElse(soak, me, false, true) + "\r",
                           {"Are you sure you want to fight", "<move along>"});
    if (asked == 0) {
        // The resident may be gone by now ("does not seem to be around here"): then the
        // fighting ground's menu comes back instead of the battle.
        if (call.Press("Y", {"<move along>", "[A]ttack resident."}) == 0 &&
            call.Press(" ", {"what's your move ?", "<move along>", "[A]ttack resident."}) == 0) {
            soak.Done("resident fights");
            call.UntilTown("A");
            return;
        }
    }
    call.UntilTown(" ");
}

// A game of number guessing at the casino: a small wager and five guesses.
void Casino(Soak& soak, Call& call, const Warrior&) {
    call.Press("W", {kWharf});
    if (call.Press("C", {"[N]umber Guess.", "<move along>"}) == 0 &&
        call.Press("N", {"How much you want to wager?", "<move along>"}) == 0) {
        int found = call.Press(std::to_string(1 + soak.Random(5)) + "\r",
                               {"Pick a number ->", "<move along>"});
        for (int guess = 0; guess < 5 && found == 0; ++guess)
            found = call.Press(std::to_string(soak.Random(100)) + "\r",
                               {"Pick a number ->", "<move along>"});
        if (found == 1) soak.Done("casino games");
    }
    call.UntilTown(" ");
}

// At the arena: a challenge issued to another warrior, one accepted, or a wager on the
// challenge that stands. The challenge is fought when the defender calls some days later.
const std::string kArena = "[I]ssue a Challenge.\x01your command?";

void IssueChallenge(Soak& soak, Call& call, const Warrior& me) {
    call.Press("F", {kArena});
    int found = call.Press("I", {"do you wish to challenge?", "<move along>", kArena});
    if (found == 0)
        found = call.Press("Y", {"Who do you wish to challenge?", "<move along>", kArena});
    for (int page = 0; page < 20 && found == 1; ++page)
        found = call.Press(" ", {"Who do you wish to challenge?", "<move along>", kArena});
    if (found == 0 && call.Press(SomeoneElse(soak, me, false) + "\r",
                                 {"Do you wish to challenge", "<move along>", kArena}) == 0) {
        if (call.Press("Y", {"You cleave a gash\x01<move along>", "<move along>", kArena}) == 0)
            soak.Done("challenges issued");
    }
    call.UntilTown(" ");
}

void AcceptChallenge(Soak& soak, Call& call, const Warrior&) {
    call.Press("F", {kArena});
    if (call.Press("A", {"do you accept this challenge?", "<move along>", kArena}) == 0) {
        soak.Done("challenges accepted");
        call.UntilTown("Y");
        return;
    }
    call.UntilTown(" ");
}

void Wager(Soak& soak, Call& call, const Warrior&) {
    call.Press("F", {kArena});
    if (call.Press("V", {"care to place a bet?", "<move along>", kArena}) == 0 &&
        call.Press("Y", {"[C] [D]", "<move along>", kArena}) == 0 &&
        call.Press(soak.Random(2) ? "C" : "D",
                   {"How much ya wanna bet?", "<move along>", kArena}) == 0 &&
        call.Press(std::to_string(1 + soak.Random(20)) + "\r",
                   {"That is if your warrior wins.\x01<move along>", "<move along>", kArena}) == 0)
        soak.Done("wagers");
    call.UntilTown(" ");
}

// A remark left in the tavern's talk.
void Talk(Soak& soak, Call& call, const Warrior& me) {
    call.Press("T", {"[T]alk to Residents.\x01your command?"});
    if (call.Press("T", {"[A]dd to Conversation", "<move along>"}) == 0 &&
        call.Press("A", {"Add to the conversation."}) == 0 &&
        call.Press(me.name + " was here on node soak.\r", {"<move along>"}) == 0)
        soak.Done("remarks");
    call.UntilTown(" ");
}

const std::vector<Action> kCallerActions = {
    {"stats", Stats},
    {"resident lists", ListResidents},
    {"mail reads", ReadMail},
    {"letters", SendLetter},
    {"deposits", Deposit},
    {"withdrawals", Withdraw},
    {"hunts", Hunt},
    {"hunts", Hunt},
    {"fight visits", Fight},
    {"casino visits", Casino},
    {"arena visits", IssueChallenge},
    {"arena visits", AcceptChallenge},
    {"arena visits", Wager},
    {"tavern visits", Talk},
    {"authority visits", RentHouse},
    {"authority visits", Upgrade},
    {"authority visits", BuyDogs},
    {"home visits", AtHome},
    {"home visits", AtHome},
    {"neighbourhood visits", ListHouses},
    {"neighbourhood visits", VisitNeighbour},
    {"neighbourhood visits", VisitNeighbour},
    {"visitor center visits", Page},
    {"visitor center visits", Chat},
    {"arena visits", AttackOnLine},
};

const std::vector<Action> kTraderActions = {
    {"trader deposits", TraderDeposit},       {"trader bank visits", TraderTransfer},
    {"trader bank visits", TraderTransfer},   {"stats", Stats},
    {"trader home visits", TraderAtHome},     {"trader home visits", TraderAtHome},
    {"trader neighbour visits", TraderVisit}, {"trader neighbour visits", TraderVisit},
};

}  // namespace soaking
