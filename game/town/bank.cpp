// The town bank: a warrior's balance, his loan and transfers to other residents.
#include "game/town/bank.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "door/terminal.h"
#include "game/combat/battle.h"
#include "game/core/location.h"
#include "game/core/menu.h"
#include "game/core/play.h"
#include "game/core/status.h"
#include "game/mail/mail.h"
#include "game/store/globals.h"
#include "game/store/random.h"
#include "game/store/roster.h"
#include "game/store/share.h"
#include "game/town/town.h"

uint64_t HoldUpHaul(const char* robber) {
    size_t residents = RosterLoad().size();
    uint64_t haul = 0;
    for (size_t n = 0; n < residents; ++n) {
        bool robbed = false;
        uint32_t share = 0;
        int32_t record = static_cast<int32_t>(n);
        // A robbery is no play of the victim's: his record keeps its date, so his next call
        // still starts a new day.
        RosterAmend(record, [&](play& victim) {
            if (std::strcmp(victim.name, DELETED_NAME) == 0) return false;
            share = HoldUpShare(victim.coins, dice::random(100));
            victim.coins -= share;
            robbed = true;
            return true;
        });
        if (!robbed) continue;
        haul += share;
        char text[96];
        snprintf(text, sizeof text, "%s has robbed the bank and you lost %lu!", robber,
                 static_cast<unsigned long>(share));
        notice("The Bank", -1, MailboxName(record).c_str(), text);
    }
    return haul;
}

// ---------------------------------------------------------------------------------------
// The bank's counter

namespace {

std::string WarriorName() {
    return ShownField(DMK.name, sizeof DMK.name);
}

unsigned long OnHand() {
    return DMK.coins;
}
unsigned long Banked() {
    return DMK.coinbank;
}

// What every counter of the bank starts with: its name in white, then the warrior's coins.
void CounterHeading(const char* counter) {
    TDSetColor(15, 0);
    TDPrintf("\n\n%s...\n", counter);
    TDSetColor(7, 0);
    TDPrintf("Coins    On hand : %lu    Banked : %lu     Borrowed : %d\n\n", OnHand(), Banked(),
             DMK.flags[FLAG_LOAN]);
}

uint32_t ReadAmount() {
    char typed[20];
    TDGets(typed, sizeof typed);
    return BankAmount(typed);
}

void Say(int colour, const char* text) {
    TDSetColor(colour, 0);
    TDPrintf(text, WarriorName().c_str());
}

void NotThatMuch() {
    Say(12, "\n\nAre you kidding %s, you do not have that much!\n\n");
}

void DepositCoins() {
    CounterHeading("Deposit coins");
    Say(2, "%s, how much do you want to deposit (1=All) ? ");
    TDSetColor(10, 0);
    BankResult result = Deposit(DMK, ReadAmount());
    std::string name = WarriorName();
    switch (result.outcome) {
        case BANK_CANCELLED:
            return;
        case BANK_CAPPED:
            TDSetColor(15, 0);
            TDPuts("\n\nWait a minute, the most you can have in the\n");
            TDPrintf("bank is %lu. I will put in %lu for you.",
                     static_cast<unsigned long>(TOWN_CEILING),
                     static_cast<unsigned long>(result.amount));
            TDPuts("\n\n");  // the key-wait's prompt would write over the line otherwise
            break;
        case BANK_ALL:
            Say(12, "\n\n%s, all your coins are deposited!\n\n");
            break;
        case BANK_TOO_MUCH:
            NotThatMuch();
            break;
        default:
            TDSetColor(14, 0);
            TDPrintf("\n\n%s, your deposit of %lu is secured!\n\n", name.c_str(),
                     static_cast<unsigned long>(result.amount));
    }
    keywait();
}

void WithdrawCoins() {
    CounterHeading("Withdraw coins");
    Say(2, "%s, how much do you want to withdraw (1=ALL) ? ");
    TDSetColor(10, 0);
    BankResult result = Withdraw(DMK, ReadAmount());
    std::string name = WarriorName();
    unsigned long moved = result.amount;
    switch (result.outcome) {
        case BANK_CANCELLED:
            return;
        case BANK_CAPPED:
            TDSetColor(15, 0);
            TDPrintf("\n\nWait a minute, the most you can carry is %lu.\n",
                     static_cast<unsigned long>(TOWN_CEILING));
            TDPrintf("Here are %lu coins, the rest stays in the bank.\n\n", moved);
            break;
        case BANK_ALL:
            TDSetColor(12, 0);
            TDPrintf("\n\n%s, heres all your coins [%lu]. Guard them with care!\n\n", name.c_str(),
                     moved);
            break;
        case BANK_TOO_MUCH:
            NotThatMuch();
            break;
        default:
            TDSetColor(14, 0);
            TDPrintf("\n\n%s, here's your %lu coins. Guard them carefully!\n\n", name.c_str(),
                     moved);
    }
    keywait();
}

void BorrowCoins() {
    int limit = LoanLimit(DMK.level);
    CounterHeading("Borrow coins");
    TDSetColor(2, 0);
    TDPuts("Interest is compounded daily at 5 percent.\n\n");
    TDPrintf("You can borrow up to %d coins.\n", limit);
    Say(10, "%s, how much do you want to borrow ? ");
    TDSetColor(15, 0);
    BankResult result = Borrow(DMK, ReadAmount());
    std::string name = WarriorName();
    switch (result.outcome) {
        case BANK_CANCELLED:
            return;
        case BANK_OVER_LIMIT:
            TDSetColor(12, 0);
            TDPrintf("\n\n%s, that would excede the maximum level of %d!\n\n", name.c_str(), limit);
            break;
        case BANK_TOO_MUCH:
            TDSetColor(12, 0);
            TDPrintf("\n\n%s, you can only borrow up to %d!\n\n", name.c_str(), limit);
            break;
        default:
            TDSetColor(14, 0);
            TDPrintf("\n\n%s, %lu coins have been placed in the bank!\n\n", name.c_str(),
                     static_cast<unsigned long>(result.amount));
    }
    keywait();
}

void RepayLoan() {
    CounterHeading("Pay loan");
    if (DMK.flags[FLAG_LOAN] < 1) {
        Say(14, "\n\n%s, you do not have a loan.\n\n");
        keywait();
        return;
    }
    int owed = DMK.flags[FLAG_LOAN];
    Say(10, "%s, how much do you want to pay (1=All)? ");
    TDSetColor(15, 0);
    BankResult result = Repay(DMK, ReadAmount());
    std::string name = WarriorName();
    switch (result.outcome) {
        case BANK_CANCELLED:
        case BANK_NO_LOAN:
            return;
        case BANK_PARTLY:
            Say(15, "\n\n%s, your loan is higher then what you have on hand.\n");
            TDPuts("But the payment will be aplied.\n\n");
            break;
        case BANK_ALL:
            TDSetColor(15, 0);
            TDPrintf("\n\n%s, your loan of %d is repaid.\n\n", name.c_str(), owed);
            break;
        case BANK_TOO_MUCH:
            NotThatMuch();
            break;
        default:
            TDSetColor(14, 0);
            TDPrintf("\n\n%s, Thank you for your payment of %lu!\n\n", name.c_str(),
                     static_cast<unsigned long>(result.amount));
    }
    keywait();
}

// Moves `amount` of the warrior's balance to the resident in roster slot `record`, named
// `name` when he was chosen. His stored record is changed in place, so a recipient on line
// elsewhere keeps the coins; a slot purged or taken by somebody else meanwhile gets
// nothing. Both records are written under one hold of the whole roster, so no other node
// ever sees the coins in both accounts or in neither. Returns the coins moved.
uint32_t SendCoins(int32_t record, const char* name, uint32_t amount) {
    SharedFile roster = ShareOpen(ROSTER_FILE, OPEN_UPDATE, SHARE_EXCLUSIVE);
    roster::pwrite(DMK);  // the balance as it stands now, other nodes' changes included
    amount = std::min(amount, uint32_t{DMK.coinbank});
    uint32_t moved = 0;
    // The recipient's date stays: coins sent to him are no play of his, and his next call
    // still starts a new day with its fights (and a new life after a defeat).
    RosterAmend(record, [&](play& recipient) {
        if (std::strcmp(recipient.name, name) != 0) return false;
        moved = TransferFits(recipient, amount);
        recipient.coinbank += moved;
        return moved > 0;
    });
    DMK.coinbank -= moved;
    roster::pwrite(DMK);
    return moved;
}

void TransferCoins() {
    TDSetColor(15, 0);
    TDPuts("\n\nTransfer coins...\n");
    TDSetColor(7, 0);
    TDPrintf("Coins    On hand : %lu    Banked : %lu\n\n", OnHand(), Banked());
    Say(2, "%s, how much do you want to transfer (1=ALL) ? ");
    TDSetColor(10, 0);
    uint32_t typed = ReadAmount();
    uint32_t amount = 0;
    if (!TransferAmount(DMK, typed, amount)) {
        TDSetColor(12, 0);
        TDPrintf("\nYou do not %lu coins in the bank!\n\n", static_cast<unsigned long>(typed));
        keywait();
        return;
    }
    if (amount == 0) return;
    TDSetColor(2, 0);
    TDPuts("And to whom do you wish to transfer it to ? ");
    TDSetColor(14, 0);
    char wanted[24];
    TDGets(wanted, sizeof wanted);
    std::vector<play> roster = RosterLoad();
    int found = TransferRecipient(roster, wanted, DMK.record);
    if (found < 0) return;
    const play& recipient = roster[static_cast<size_t>(found)];
    std::string to = ShownField(recipient.name, sizeof recipient.name);
    TDSetColor(14, 0);
    TDPrintf("\nYou want to tranfer %lu coins to %s ? ", static_cast<unsigned long>(amount),
             to.c_str());
    if (MenuKey() != 'Y') return;
    uint32_t moved = SendCoins(recipient.record, recipient.name, amount);
    std::string name = WarriorName();
    if (moved > 0) {
        char text[96];
        snprintf(text, sizeof text, "%s has sent you %lu coins!", name.c_str(),
                 static_cast<unsigned long>(moved));
        notice("The Bank", -1, MailboxName(recipient.record).c_str(), text);
    }
    TDSetColor(15, 0);
    TDPrintf("\n\n%s, %lu coins have been transfered to %s.\n\n", name.c_str(),
             static_cast<unsigned long>(moved), to.c_str());
    keywait();
}

// The hold-up is offered to a lucky warrior who has never robbed the bank; a warrior of
// luck 15 is not shown it, yet may still try.
bool HoldUpOffered() {
    return DMK.luck > 15 && DMK.equipment[EQUIP_HELDUP] == 0;
}

bool HoldUpAllowed() {
    return DMK.luck >= 15 && DMK.equipment[EQUIP_HELDUP] == 0;
}

// A line of the town's news that begins with the warrior's name.
void News(const char* after_name) {
    happen((WarriorName() + after_name).c_str());
}

void HoldUp() {
    if (!HoldUpAllowed()) return;
    enemy guard;
    look(guard);
    if (battle(guard) != BATTLE_WON) {
        News(" has been killed trying to rob the bank!");
        return;
    }
    TDSetColor(10, 0);
    TDPuts("\nYou have beaten the guard!!!\n");
    TDSetColor(15, 0);
    TDPuts("\nPlease wait while, collecting coins...\n\n");
    DMK.equipment[EQUIP_HELDUP] = 1;
    std::string name = WarriorName();
    uint64_t haul = HoldUpHaul(name.c_str());
    DMK.coins = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{DMK.coins} + haul, TOWN_CEILING));
    // His own share came out of his stored record: the write merges it with the haul.
    roster::pwrite(DMK);
    TDSetColor(10, 0);
    TDPrintf("You gained %lu coins for the hold up.\n\n", static_cast<unsigned long>(haul));
    News(" has successfully robbed the bank!");
    keywait();
}

const char* BankMenuName() {
    return HoldUpOffered() ? "bank2" : "bank1";
}

void DrawBankMenu() {
    MT("Town Bank");
    MI('D', "Deposit coins.");
    MI('W', "Withdraw coins.");
    MI('B', "Borrow coins.");
    MI('P', "Pay loan.");
    MI('T', "Transfer coins.");
    MI('R', "Return to town.");
    if (HoldUpOffered()) MI('*', "Hold up Bank!");
    TDSetColor(7, 0);
    TDPrintf("\nCoins    On hand : %lu    Banked : %lu     Borrowed : %d\n", OnHand(), Banked(),
             DMK.flags[FLAG_LOAN]);
    MC();
}

const LocationKey kBankKeys[] = {
    {'D', DepositCoins}, {'W', WithdrawCoins}, {'B', BorrowCoins},
    {'P', RepayLoan},    {'T', TransferCoins}, {'H', HoldUp},
};

const Location BANK = {
    .where = Place::BANK,
    .menu_now = BankMenuName,
    .draw = DrawBankMenu,
    .keys = kBankKeys,
};

}  // namespace

void bank() {
    Visit(BANK);
}

[[maybe_unused]] const bool kBankInTown = AddEntrance(TOWN, 'B', bank);
