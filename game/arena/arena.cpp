// The arena. It keeps the one standing challenge in "CHLLNG.DAT" and the wagers on it in
// "BETS.DAT" (challenge.h); the fight itself comes at the start of the defender's play
// once its day has come (maint.h).
#include "game/arena/arena.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "door/terminal.h"
#include "game/core/location.h"
#include "game/core/menu.h"
#include "game/core/play.h"
#include "game/encounters/encounters.h"
#include "game/multinode/obattle.h"
#include "game/multinode/presence.h"
#include "game/store/battlefiles.h"
#include "game/store/challenge.h"
#include "game/store/globals.h"
#include "game/store/mailbox.h"
#include "game/store/news.h"
#include "game/store/prices.h"
#include "game/store/roster.h"
#include "game/store/share.h"
#include "game/town/town.h"

namespace {

std::string Name(const play& resident) {
    return ShownField(resident.name, sizeof resident.name);
}

std::string OwnName() {
    return Name(DMK);
}

std::string OverlordName() {
    return ShownField(OVR.name, sizeof OVR.name);
}

// Record n of the roster; a number the roster does not hold ends the game with exit
// code 3, as a record that cannot be positioned does.
play ResidentAt(long n) {
    play resident{};
    if (n < 0 || n >= ROSTER_MAX || !RosterRead(static_cast<int>(n), resident)) {
        errno = EINVAL;
        ShareFail(ROSTER_FILE);
    }
    return resident;
}

bool Deleted(const play& resident) {
    return std::strcmp(resident.name, DELETED_NAME) == 0;
}

// A line typed by the caller, at most size - 1 characters.
std::string Typed(int size) {
    std::vector<char> buffer(static_cast<size_t>(size), '\0');
    TDGets(buffer.data(), size);
    return buffer.data();
}

// ---- Issue ----

void AlreadyIssued() {
    TDSetColor(14, 0);
    TDPuts("\n\nSorry there has already been a challenge issued.\n");
    TDPuts("You may bet on the current challenge if you wish.\n\n");
    keywait();
}

bool WantsToChallenge() {
    TDClrScr();
    TDSetColor(15, 0);
    TDPuts("Issue Challenge :");
    TDSetColor(2, 0);
    TDPuts("\n\nIssueing a challenge involves not only personal risk,\n");
    TDPuts("but also monetary. The challenged has five days to accept.\n");
    TDPuts("In the mean time bets are placed on the outcome of the fight.\n");
    TDPuts("Upon accepting, the ensuing battle is to the death with the\n");
    TDPuts("victor taking all monies from the loser including what is in\n");
    TDPuts("the bank vaults plus ten percent of the bets for him. If the\n");
    TDPuts("challenge is not accepted the challenged will be made a laughing\n");
    TDPrintf("stalk of the area by the Overlord %s!\n", OverlordName().c_str());
    TDSetColor(10, 0);
    TDPrintf("\n\n%s, do you wish to challenge? ", OwnName().c_str());
    return MenuKey() != 'N';
}

// A resident the caller may challenge: of his level or above, and somebody. A purged slot
// ("DELETED") keeps the level it had, but nobody stands behind it to fight, so neither the
// list nor the search by name offers it.
bool Challengeable(const play& resident) {
    return resident.level >= DMK.level && !Deleted(resident);
}

void ListChallengeable() {
    TDClrScr();
    TDSetColor(15, 0);
    TDPuts("You decide to issue a challenge. And scan the list of players\n");
    TDPuts("of equal or greater level...\n\n");
    TDSetColor(9, 0);
    TDPuts("You see....\n\n");
    int lines = 0;
    for (const play& resident : RosterLoad()) {
        if (!Challengeable(resident) || resident.record == DMK.record) continue;
        TDSetColor(12, 0);
        TDPuts(Name(resident).c_str());
        TDSetColor(4, 0);
        TDPrintf(" with %s and %s armour.\n",
                 ShownField(resident.weapon, sizeof resident.weapon).c_str(),
                 ShownField(resident.armour, sizeof resident.armour).c_str());
        if (++lines < 20) continue;
        keywait();
        TDClrScr();
        TDSetColor(2, 0);
        lines = 0;
    }
}

// The first resident of the caller's level or above whose name begins with `typed`.
int FindChallengeable(const std::string& typed, play& out) {
    for (const play& resident : RosterLoad()) {
        if (!Challengeable(resident)) continue;
        if (strncasecmp(resident.name, typed.c_str(), typed.size()) != 0) continue;
        out = resident;
        return resident.record;
    }
    return -1;
}

// The challenge is written only while none stands: of two issued at the same moment the
// second is told that one has been issued already.
bool WriteIssue(const play& defender) {
    bool issued = false;
    ChallengeChange([&](Challenge& challenge) {
        if (challenge.check != 0) return false;
        challenge = {DMK.month,        DMK.day, DMK.year,   1,
                     CHALLENGE_ISSUED, 0,       DMK.record, defender.record};
        issued = true;
        return true;
    });
    return issued;
}

// Every question of the arena is answered from the challenge as it stands when it is
// asked: other nodes issue, answer and run out challenges while the caller stands here.
void Issue() {
    if (ChallengeRead().check != 0) return AlreadyIssued();
    if (!WantsToChallenge()) return;
    ListChallengeable();
    TDSetColor(9, 0);
    TDPuts("\nWho do you wish to challenge? ");
    TDSetColor(14, 0);
    std::string typed = Typed(80);
    play defender{};
    if (FindChallengeable(typed, defender) < 0) {
        TDSetColor(14, 0);
        TDPuts("\nDid not find that name on the list.\n\n");
        keywait();
        return;
    }
    TDSetColor(11, 0);
    TDPrintf("\nDo you wish to challenge %s ? ", Name(defender).c_str());
    if (defender.record == DMK.record) {
        TDSetColor(14, 0);
        TDPuts("\n\nYou can't challenge YOURSELF!\n\n");
        keywait();
        return;
    }
    if (MenuKey() == 'N') return;
    if (!WriteIssue(defender)) return AlreadyIssued();
    TDSetColor(14, 0);
    TDPrintf("\nYou cleave a gash in %s's name and wait\n", Name(defender).c_str());
    TDPrintf("to see if %s accepts the challenge!\n\n", Name(defender).c_str());
    std::string news =
        OwnName() + " has challenged " + Name(defender) + " to a fight to the death!";
    happen(news.c_str());
    std::string letter = OwnName() + " has challenged you to a fight to the death!";
    notice("Message Center", -1, MailboxName(defender.record).c_str(), letter.c_str());
    keywait();
}

// ---- Accept ----

void NotChallenged(const Challenge& challenge) {
    TDSetColor(9, 0);
    TDPrintf("\n\n%s you are not being challenged...\n\n", OwnName().c_str());
    if (challenge.check != 0 && challenge.chr == DMK.record)
        TDPuts("In fact you are the one doing the challenging!\n\n");
    keywait();
}

void AcceptTerms(const Challenge& challenge) {
    std::string own = OwnName();
    TDClrScr();
    TDSetColor(9, 0);
    TDPrintf("%s by accepting this challenge with %s,\n", own.c_str(),
             Name(ResidentAt(challenge.chr)).c_str());
    TDPuts("you will both do battle to the death. The winner\n");
    TDPuts("takes all the coins including what's in the bank plus\n");
    TDPuts("ten percent of the bets for you!\n\n");
    TDPuts("If fail to accept the challenge there will an enormous\n");
    TDPuts("amount of people disappointed in you and they will want\n");
    TDPuts("REVENGE!!!\n\n");
    TDPrintf("%s, you will be required to fight this battle\n", own.c_str());
    TDPrintf("%d days from %d-%d-%d. Otherwise this would be considered\n", 6 - challenge.check,
             challenge.month, challenge.day, challenge.year);
    TDPuts("a forfeiture and you will be the loser!\n\n");
    TDSetColor(11, 0);
    TDPrintf("%s, do you accept this challenge? ", own.c_str());
}

// The answer changes the challenge the caller was shown, and only while it still stands
// as he was shown it: under the challenge's hold it is read again, so a challenge that
// ran out, was answered or gave way to another meanwhile is left alone. An acceptance
// changes only the date and the state: the day count stays as the file holds it, since
// another node's upkeep may have counted a day while the defender made up his mind. True
// when the answer changed the challenge.
bool Answer(const Challenge& shown, bool accepted) {
    bool answered = false;
    ChallengeChange([&](Challenge& challenge) {
        if (challenge.check == 0 || challenge.chr != shown.chr || challenge.chd != shown.chd)
            return false;
        answered = true;
        if (!accepted) {
            challenge = Challenge{};
            return true;
        }
        challenge.month = DMK.month;
        challenge.day = DMK.day;
        challenge.year = DMK.year;
        challenge.check = 1;
        challenge.accept = CHALLENGE_ACCEPTED;
        return true;
    });
    return answered;
}

// Only the defender of the challenge as it stands now may answer it.
void Accept() {
    Challenge challenge = ChallengeRead();
    if (challenge.check == 0 || challenge.chd != DMK.record) return NotChallenged(challenge);
    if (challenge.accept == CHALLENGE_ACCEPTED) {
        TDSetColor(14, 0);
        TDPuts("\n\nThe challenge has already been accepted by you.\n\n");
        keywait();
        return;
    }
    AcceptTerms(challenge);
    if (MenuKey() == 'Y') {
        // Told only once it holds: the challenge may be gone by now.
        if (!Answer(challenge, true)) return NotChallenged(ChallengeRead());
        TDSetColor(14, 0);
        TDPuts("\n\nGood you have chosen to fight!!\n");
        TDPuts("The battle will be set up.\n\n");
        keywait();
        return;
    }
    // A refusal of a challenge that ran out or was answered meanwhile is no news.
    if (!Answer(challenge, false)) return;
    std::string news = OwnName() + " failed to accept the challenge. Bets will be rolled over.";
    happen(news.c_str());
}

// ---- View and bet ----

void ShowFighter(const char* side, const play& fighter) {
    TDPrintf("%s : a %s\n", side, LevelTitle(fighter.level));
    TDPrintf("%s with %s and wearing %s armour.\n", Name(fighter).c_str(),
             ShownField(fighter.weapon, sizeof fighter.weapon).c_str(),
             ShownField(fighter.armour, sizeof fighter.armour).c_str());
}

void ShowNotice(const Challenge& challenge) {
    play challenger = ResidentAt(challenge.chr);
    play defender = ResidentAt(challenge.chd);
    TDClrScr();
    TDSetColor(10, 0);
    TDPrintf("The Overlord %s has posted this notice on the Fields wall.\n",
             OverlordName().c_str());
    TDPuts("People are milling about waiting for the fight!.");
    TDSetColor(15, 0);
    TDPuts("\n\n                Challenge");
    TDSetColor(9, 0);
    TDPuts("\n\n");
    ShowFighter("Challenger", challenger);
    TDSetColor(1, 0);
    TDPuts("                      -VS-\n");
    TDSetColor(9, 0);
    ShowFighter("Defender", defender);
    TDSetColor(1, 0);
    TDPrintf("\nChallenged on %d-%d-%d, you must bet within %d days.", challenge.month,
             challenge.day, challenge.year, CHALLENGE_RUNS_OUT_AFTER - challenge.daytil);
}

char ChooseSide() {
    TDSetColor(3, 0);
    TDPuts("\n\nStep over here then.......\n");
    TDPuts("The amount you bet will not be returned if the defender\n");
    TDPuts("fails to accept the challenge. But will be rolled over for\n");
    TDPuts("the next challenge.");
    TDSetColor(11, 0);
    TDPuts("\n\nAnd who would you be bettin on,\n");
    TDPuts("Challenger or Defender ? [C] [D]");
    return MenuKey() == 'D' ? 'D' : 'C';
}

// A stake as typed: a signed 32-bit number, no digits reading as 0.
int32_t TypedStake(const std::string& typed) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(TypedNumber(typed.c_str()), INT32_MIN, INT32_MAX));
}

// The coins leave the purse before the wager is written: a node that ends between the two
// loses the caller his stake, never gives him a wager he did not pay for.
void PlaceBet(char side) {
    TDSetColor(10, 0);
    TDPrintf("\n\n%s you can bet up to %lu.\n", OwnName().c_str(),
             static_cast<unsigned long>(DMK.coins));
    TDPuts("How much ya wanna bet? ");
    TDSetColor(15, 0);
    int32_t stake = TypedStake(Typed(20));
    if (static_cast<uint32_t>(stake) > DMK.coins) {
        TDPuts("\nYou don't have that much!");
        TDSetColor(2, 0);
        return;
    }
    DMK.bet = static_cast<int32_t>(std::min<int64_t>(int64_t{DMK.bet} + stake, INT32_MAX));
    DMK.coins -= static_cast<uint32_t>(stake);
    roster::pwrite(DMK);
    TDSetColor(14, 0);
    TDPrintf("\n%s your winnings, if any, will be placed in the bank.\n", OwnName().c_str());
    TDPuts("That is if your warrior wins.");
    WagerAdd({DMK.record, stake, side});
    TDPuts("\n\n");
    keywait();
}

void View() {
    Challenge challenge = ChallengeRead();
    if (challenge.check == 0) {
        TDSetColor(14, 0);
        TDPuts("\n\nNo challenges are being attempted now.\n");
        TDPrintf("%s why don't you challenge someone!?\n\n", OwnName().c_str());
        keywait();
        return;
    }
    ShowNotice(challenge);
    TDSetColor(4, 0);
    TDPuts("\n\n\nA small grubby man approaches you from behind\n");
    TDSetColor(12, 0);
    TDPrintf("\nHey %s, care to place a bet? ", OwnName().c_str());
    if (MenuKey() != 'Y') {
        TDPuts("\n\n");
        keywait();
        return;
    }
    PlaceBet(ChooseSide());
}

// ---- Who is here, and the fight against one of them ----

void WhoIsInTown() {
    TDClrScr();
    TDSetColor(10, 0);
    TDPuts("You scan the town to see who is here with you.\n\n");
    TDPuts("You find...\n\n");
    int lines = 0;
    for (const play& resident : RosterLoad()) {
        if (!online(resident.record)) continue;
        TDSetColor(15, 0);
        TDPrintf("A %s %s, from %s BBS, at the %s.\n", LevelTitle(resident.level),
                 Name(resident).c_str(), ShownField(resident.from, sizeof resident.from).c_str(),
                 ShownField(resident.where, sizeof resident.where).c_str());
        if (++lines % 16 == 0) keywait();
    }
    keywait();
}

// The first resident whose name begins with `typed`; the Overlord is never found here.
int FindOpponent(const std::string& typed, play& out) {
    for (const play& resident : RosterLoad()) {
        if (strncasecmp(resident.name, typed.c_str(), typed.size()) != 0) continue;
        if (std::strncmp(resident.name, OVR.name, sizeof OVR.name) == 0) continue;
        out = resident;
        return resident.record;
    }
    return -1;
}

void NotOnline(const play& opponent) {
    TDSetColor(15, 0);
    TDPrintf("\n\nThe %s %s is not online!!\n", LevelTitle(opponent.level), Name(opponent).c_str());
    TDSetColor(10, 0);
    TDPuts("You'll need to look elsewhere.\n\n");
    keywait();
}

// The attack is made only where nobody is attacked or fighting already: a warrior fights
// one battle at a time, and an attack that was refused leaves nothing behind.
void FightOnline() {
    TDSetColor(9, 0);
    TDPuts("\nWho do you wish to fight ? ");
    TDSetColor(14, 0);
    std::string typed = Typed(24);
    play opponent{};
    if (FindOpponent(typed, opponent) < 0) {
        TDSetColor(14, 0);
        TDPrintf("\n%s does not seem to be online.\n\n", MailClean(typed).c_str());
        keywait();
        return;
    }
    if (opponent.record == DMK.record) {
        TDSetColor(15, 0);
        TDPuts("\n\nYou deem it unwise to attack yourself.\n\n");
        keywait();
        return;
    }
    if (!online(opponent.record)) return NotOnline(opponent);
    TDSetColor(14, 0);
    TDPrintf("\nAre you sure you want to fight %s ? ", Name(opponent).c_str());
    if (MenuKey() != 'Y') return;
    switch (AttackBegin(DMK.record, opponent.record, opponent.name)) {
        case AttackStart::STARTED:
            obattle(opponent.record, true);
            return;
        case AttackStart::TARGET_OFF_LINE:
            return NotOnline(opponent);
        case AttackStart::TARGET_ENGAGED:
            TDSetColor(12, 0);
            TDPrintf("\n\n%s is embroilled in an online battle already.\n\n",
                     Name(opponent).c_str());
            keywait();
            return;
        case AttackStart::ATTACKER_ENGAGED:
            TDSetColor(12, 0);
            TDPuts("\n\nAnother resident is attacking you already!\n\n");
            keywait();
            return;
    }
}

constexpr MenuItem kArenaItems[] = {
    {'I', "Issue a Challenge."}, {'A', "Accept a Challenge."},  {'V', "View the challenge."},
    {'W', "Who's in town."},     {'F', "Fight online player."}, {'R', "Return to town proper."},
};

const LocationKey kArenaKeys[] = {
    {'I', Issue}, {'A', Accept}, {'V', View}, {'W', WhoIsInTown}, {'F', FightOnline}, {'S', search},
};

const Location ARENA = {
    .where = Place::ARENA,
    .menu = "field",
    .title = "The Fellgard",
    .items = kArenaItems,
    .keys = kArenaKeys,
};

}  // namespace

// A challenge file that cannot be read ends the play at the arena's gate, before the
// caller chooses anything.
void field() {
    ChallengeRead();
    Visit(ARENA);
}

[[maybe_unused]] const bool kArenaInTown = AddEntrance(TOWN, 'F', field);
