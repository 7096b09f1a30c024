/*
 * Keeps the standing challenge and its wagers in two small text files shared among nodes. Each
 * access opens the file through the share layer with a hold, parses or formats the numbers, and
 * calls ShareFail when a read or write fails. ChallengeChange and BetsPay read, change and write
 * under one exclusive hold, so no other node's change lands in between. BetsPay amends the roster
 * while it still holds the wagers, and deletes the file only after that.
 */
#include "game/store/challenge.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "game/store/log.h"
#include "game/store/prices.h"
#include "game/store/roster.h"
#include "game/store/share.h"

namespace {

// Reads the next whole number at `p` as "%ld" does (blanks skipped); false when there is
// none. A number too large for its field stays at the field's end.
bool NextNumber(const char*& p, long& out) {
    // strtol leaves `end` at `p` when no digits follow the blanks, which is how a missing field is
    // told apart from a real 0.
    char* end = nullptr;
    long value = strtol(p, &end, 10);
    if (end == p) return false;
    p = end;
    out = value;
    return true;
}

int AsInt(long value) {
    // Clamped rather than cast, so a huge number in a hand-edited file becomes INT_MIN or INT_MAX
    // instead of wrapping.
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

// A stake as coins: a file written by hand may hold any number, doubling it must not wrap.
int64_t Stake(const Wager& wager) {
    // Within these bounds twice the stake is at most 2 × UINT32_MAX, which int64_t holds with room
    // to spare.
    return std::clamp<int64_t>(wager.stake, INT32_MIN, UINT32_MAX);
}

std::string ReadHeld(SharedFile& file) {
    std::string text;
    if (!ShareReadText(file, text)) ShareFail(file.name);
    return text;
}

}  // namespace

Challenge ChallengeParse(const std::string& text) {
    Challenge challenge;
    const char* p = text.c_str();
    long value = 0;
    // The pointers list the six int fields in file order. A read that stops early leaves the later
    // fields and both record numbers at 0.
    int* small[] = {&challenge.month, &challenge.day,    &challenge.year,
                    &challenge.check, &challenge.accept, &challenge.daytil};
    for (int* field : small) {
        if (!NextNumber(p, value)) return challenge;
        *field = AsInt(value);
    }
    if (!NextNumber(p, challenge.chr)) return challenge;
    // chd is the last field, so a missing one simply stays 0 and there is nothing left to stop.
    NextNumber(p, challenge.chd);
    return challenge;
}

std::string ChallengeText(const Challenge& c) {
    // 160 bytes hold the longest text: six ints of up to 11 characters, two longs of up to 20, and
    // eight separators make 114.
    char text[160];
    snprintf(text, sizeof text, "%d %d %d\n%d\n%d\n%d\n%ld\n%ld\n", c.month, c.day, c.year, c.check,
             c.accept, c.daytil, c.chr, c.chd);
    return text;
}

bool ChallengeFightDue(const Challenge& c, bool upkeep_ran) {
    // Widened to long so adding the day cannot overflow. With daytil 4, an ordinary play counts 5
    // and the fight is due; the upkeep's own play counts 4 and it is not.
    long days = static_cast<long>(c.daytil) + (upkeep_ran ? 0 : 1);
    return c.check != 0 && c.accept > CHALLENGE_ISSUED && days > CHALLENGE_FIGHT_AFTER;
}

Challenge ChallengeRead() {
    SharedFile file = ShareOpen(CHALLENGE_FILE, OPEN_READ, SHARE_DENYWRITE);
    return ChallengeParse(ReadHeld(file));
}

Challenge ChallengeReadOrNone() {
    if (!ShareExists(CHALLENGE_FILE)) return {};
    return ChallengeRead();
}

void ChallengeWrite(const Challenge& challenge) {
    SharedFile file = ShareOpen(CHALLENGE_FILE, OPEN_APPEND, SHARE_EXCLUSIVE);
    if (!ShareReplace(file, ChallengeText(challenge))) ShareFail(CHALLENGE_FILE);
}

Challenge ChallengeChange(const std::function<bool(Challenge&)>& change) {
    SharedFile file = ShareOpen(CHALLENGE_FILE, OPEN_APPEND, SHARE_EXCLUSIVE);
    Challenge challenge = ChallengeParse(ReadHeld(file));
    // Declining skips the write but still returns the challenge as it was read.
    if (!change(challenge)) return challenge;
    if (!ShareReplace(file, ChallengeText(challenge))) ShareFail(CHALLENGE_FILE);
    return challenge;
}

std::vector<Wager> WagersParse(const std::string& text) {
    std::vector<Wager> wagers;
    const char* p = text.c_str();
    for (;;) {
        Wager wager;
        // A record without a stake ends the list. So does a pair with no side letter after it, and
        // that pair is dropped.
        if (!NextNumber(p, wager.record) || !NextNumber(p, wager.stake)) break;
        while (*p != '\0' && isspace(static_cast<unsigned char>(*p))) p++;
        if (*p == '\0') break;
        // Any non-blank character is taken as the side. A letter other than the winning side is
        // simply never paid.
        wager.side = *p++;
        wagers.push_back(wager);
    }
    return wagers;
}

std::string WagerText(const Wager& wager) {
    char text[64];
    snprintf(text, sizeof text, "%ld\n%ld\n%c\n", wager.record, wager.stake, wager.side);
    return text;
}

void WagerAdd(const Wager& wager) {
    std::string text = WagerText(wager);
    SharedFile file = ShareOpen(BETS_FILE, OPEN_APPEND, SHARE_EXCLUSIVE);
    if (!ShareAppend(file, text.data(), text.size())) ShareFail(BETS_FILE);
}

// The roster is changed in one piece while the wagers are held, so a wager placed
// meanwhile waits and stays for the next challenge instead of being deleted unpaid.
Payout BetsPay(char side) {
    SharedFile bets = ShareOpen(BETS_FILE, OPEN_APPEND, SHARE_EXCLUSIVE);
    std::vector<Wager> wagers = WagersParse(ReadHeld(bets));
    Payout payout;
    std::vector<bool> found(wagers.size(), false);
    RosterAmendAll([&](play& resident) {
        bool changed = false;
        // Every wager is checked against each resident, so a better with two wagers has both
        // settled and each winning one paid. A stake of 50 on the winning side passes 100 to
        // PurseAfter.
        for (size_t i = 0; i < wagers.size(); i++) {
            if (wagers[i].record != resident.record) continue;
            found[i] = true;
            changed = true;
            // Cleared for losing wagers too, because this runs before the side test skips them.
            resident.bet = 0;
            if (wagers[i].side != side) continue;
            resident.coinbank = PurseAfter(resident.coinbank, 2 * Stake(wagers[i]));
            payout.paid++;
        }
        return changed;
    });
    for (size_t i = 0; i < wagers.size(); i++) {
        if (found[i]) {
            payout.settled++;
            continue;
        }
        payout.skipped.push_back(wagers[i].record);
        LogEvent("wager passed over", BETS_FILE,
                 "record " + std::to_string(wagers[i].record) + " is not in the roster");
    }
    // Removed only after the roster pass, and wagers that named nobody are removed with the rest.
    if (!ShareRemoveHeld(bets)) ShareFail(BETS_FILE);
    return payout;
}
