// Callers of the real dmk2 at the bank, the healers and the church: what they see and
// what lands in the roster and the mailboxes. A transfer reaches a recipient who is on
// line on another node at that moment.
#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "game/store/records.h"
#include "game/store/roster.h"
#include "tests/game/steps.h"
#include "tests/harness/gamedir.h"
#include "tests/harness/session.h"

namespace {

using harness::GameDir;
using harness::Session;

constexpr int kBanker = 1;     // the warrior of "Test Caller"
constexpr int kRecipient = 2;  // the warrior of "Second Caller"

// A town of four: a purged slot first, the caller's warrior, the resident he pays and a
// computer warrior. Everybody last played yesterday.
struct BankTown {
    GameDir dir;

    BankTown() {
        WriteBareLists(dir);
        play residents[4];
        NewWarrior(residents[0], 0, "Gone Caller", "DELETED", "Lantern Hill");
        NewWarrior(residents[kBanker], kBanker, "Test Caller", "Brakka", "Lantern Hill");
        NewWarrior(residents[kRecipient], kRecipient, "Second Caller", "Bramwell", "Lantern Hill");
        NewWarrior(residents[3], 3, "Computer1", "Quint", "Lantern Hill");
        residents[kBanker].coins = 1000;
        residents[kBanker].artifact = 2;
        residents[kBanker].luck = 4;
        residents[kRecipient].coinbank = 40;
        for (play& resident : residents) DateDaysAgo(resident, 1);
        dir.write("PEOPLE.DAT", residents, sizeof residents);
    }

    // The bank's guard: no teeth, one hit point, no reward; and the battle screen.
    void post_guard() const {
        enemy guard{};
        std::strcpy(guard.name, "Bank Guard");
        std::strcpy(guard.weapon, "Club");
        guard.hitpoint = 1;
        std::string enemies = dir.read("ENEMY.LST");
        std::memcpy(&enemies[static_cast<size_t>(ENEMY_BANK_GUARD) * sizeof(enemy)], &guard,
                    sizeof guard);
        dir.write("ENEMY.LST", enemies);
        std::ifstream screen(FELLGARD_BUILD_DIR "/world/BATTLE.DSP", std::ios::binary);
        dir.write("BATTLE.DSP", std::string(std::istreambuf_iterator<char>(screen), {}));
    }

    // A caller on his own node, whose board writes its drop file in a folder of its own.
    std::unique_ptr<Session> call(int node, const char* name) {
        return CallOnNode(dir, node, name);
    }

    // Another node's change to resident n's stored record, made from the game directory.
    void change(int n, const std::function<bool(play&)>& what) const {
        ChangeStoredRecord(dir, n, what);
    }

    play stored(int n) const { return StoredRecord(dir, n); }
};

// Types an amount at the bank's prompt and waits for the answer.
#define ASK(door, prompt, typed, answer)                           \
    do {                                                           \
        STEP(door, prompt, typed);                                 \
        ASSERT_TRUE((door).wait_for(answer)) << (door).describe(); \
        (door).type(" ");                                          \
    } while (0)

constexpr const char* kBankMenu = "[T]ransfer coins.";

constexpr const char* kDeposit = "how much do you want to deposit (1=All) ?";
constexpr const char* kWithdraw = "how much do you want to withdraw (1=ALL) ?";
constexpr const char* kBorrow = "how much do you want to borrow ?";
constexpr const char* kRepay = "how much do you want to pay (1=All)?";

// One errand at the counter: the key, what is typed at the bank's question (no question:
// the answer follows the key), the answer (none: back at the menu without a word), and
// the coins the bank shows afterwards with what the roster holds by then.
struct Errand {
    const char* key;
    const char* question;
    const char* typed;
    const char* answer;
    const char* coins;
    uint32_t on_hand, banked;
};

void RunErrand(BankTown& town, Session& door, const Errand& errand) {
    STEP(door, kBankMenu, errand.key);
    if (errand.question == nullptr) {
        ASSERT_TRUE(door.wait_for(errand.answer)) << door.describe();
        door.type(" ");
    } else if (errand.answer == nullptr) {
        STEP(door, errand.question, errand.typed);
        ASSERT_TRUE(door.wait_for(kBankMenu)) << door.describe();
    } else {
        ASK(door, errand.question, errand.typed, errand.answer);
    }
    ASSERT_TRUE(door.wait_for(errand.coins)) << door.describe();
    play stored = town.stored(kBanker);
    EXPECT_EQ(+stored.coins, errand.on_hand);
    EXPECT_EQ(+stored.coinbank, errand.banked);
    EXPECT_STREQ(stored.where, "Bank");
}

TEST(BankScenario, DepositWithdrawBorrowAndRepay) {
    BankTown town;
    auto door = town.call(1, "Test Caller");
    ENTER_TOWN(*door);
    STEP(*door, "[Q]uit to BBS.", "B");
    ASSERT_TRUE(door->wait_for(kBankMenu)) << door->describe();
    EXPECT_TRUE(door->screen().contains("Coins    On hand : 1000    Banked : 0     Borrowed : 0"))
        << door->describe();
    EXPECT_FALSE(door->screen().contains("[H]old up Bank!"));  // luck 4: not offered

    const Errand errands[] = {
        {"D", kDeposit, "300\r", "Brakka, your deposit of 300 is secured!",
         "On hand : 700    Banked : 300", 700, 300},
        {"D", kDeposit, "-5\r", "Are you kidding Brakka, you do not have that much!",
         "On hand : 700    Banked : 300", 700, 300},
        {"W", kWithdraw, "50\r", "Brakka, here's your 50 coins. Guard them carefully!",
         "On hand : 750    Banked : 250", 750, 250},
        // An amount of nothing cancels without a word.
        {"W", kWithdraw, "none\r", nullptr, "On hand : 750    Banked : 250", 750, 250},
        {"B", kBorrow, "1001\r", "Brakka, that would excede the maximum level of 1000!",
         "On hand : 750    Banked : 250     Borrowed : 0", 750, 250},
        {"B", kBorrow, "400\r", "Brakka, 400 coins have been placed in the bank!",
         "On hand : 750    Banked : 650     Borrowed : 400", 750, 650},
        {"P", kRepay, "700\r", "Brakka, Thank you for your payment of 400!",
         "On hand : 350    Banked : 650     Borrowed : 0", 350, 650},
        {"P", nullptr, "", "Brakka, you do not have a loan.",
         "On hand : 350    Banked : 650     Borrowed : 0", 350, 650},
        {"W", kWithdraw, "1\r", "Brakka, heres all your coins [650]. Guard them with care!",
         "On hand : 1000    Banked : 0", 1000, 0},
    };
    for (const Errand& errand : errands) {
        SCOPED_TRACE(testing::Message() << errand.key << " " << errand.typed);
        ASSERT_NO_FATAL_FAILURE(RunErrand(town, *door, errand));
    }
    STEP(*door, kBankMenu, "R");
    QUIT(*door);

    play stored = town.stored(kBanker);
    EXPECT_EQ(+stored.coins, 1000u);
    EXPECT_EQ(+stored.coinbank, 0u);
    EXPECT_EQ(+stored.flags[FLAG_LOAN], 0);
}

TEST(BankScenario, TransferReachesARecipientOnLineElsewhere) {
    BankTown town;
    auto payer = town.call(1, "Test Caller");
    auto payee = town.call(2, "Second Caller");
    ENTER_TOWN(*payer);
    ENTER_TOWN(*payee);
    ASSERT_TRUE(payee->wait_for("[Q]uit to BBS.")) << payee->describe();

    STEP(*payer, "[Q]uit to BBS.", "B");
    STEP(*payer, kBankMenu, "D");
    ASK(*payer, kDeposit, "1\r", "Brakka, all your coins are deposited!");
    // More than the balance, and "1" meaning all of it.
    STEP(*payer, kBankMenu, "T");
    ASK(*payer, "how much do you want to transfer (1=ALL) ?", "1001\r",
        "You do not 1001 coins in the bank!");
    STEP(*payer, kBankMenu, "T");
    STEP(*payer, "how much do you want to transfer (1=ALL) ?", "1\r");
    // A name of nobody else: his own is passed over, and so is the purged slot.
    STEP(*payer, "And to whom do you wish to transfer it to ?", "brak\r");
    ASSERT_TRUE(payer->wait_for(kBankMenu)) << payer->describe();
    EXPECT_FALSE(payer->screen().contains("You want to tranfer"));

    STEP(*payer, kBankMenu, "T");
    STEP(*payer, "how much do you want to transfer (1=ALL) ?", "250\r");
    STEP(*payer, "And to whom do you wish to transfer it to ?", "bra\r");
    STEP(*payer, "You want to tranfer 250 coins to Bramwell ?", "y");
    ASSERT_TRUE(payer->wait_for("Brakka, 250 coins have been transfered to Bramwell."))
        << payer->describe();
    payer->type(" ");
    ASSERT_TRUE(payer->wait_for("On hand : 0    Banked : 750")) << payer->describe();
    EXPECT_EQ(town.dir.read("M2.DAT"), "\x10The Bank\n-1\nBrakka has sent you 250 coins!\n\x11");
    EXPECT_EQ(+town.stored(kRecipient).coinbank, 290u);

    // The recipient's own passes keep the coins: from his next one on his stats show them,
    // and his mail names them.
    STEP(*payee, "[Q]uit to BBS.", "P");
    STEP(*payee, "[R]eturn to town.", "Y");
    ASSERT_TRUE(payee->wait_for("Banked     : 290")) << payee->describe();
    payee->type(" ");
    STEP(*payee, "[R]eturn to town.", "G");
    ASSERT_TRUE(payee->wait_for("Brakka has sent you 250 coins!")) << payee->describe();
    EXPECT_TRUE(payee->screen().contains("From: The Bank")) << payee->describe();
    STEP(*payee, "[C]ontinue.", "C");
    STEP(*payee, "End of Messages.", " ");
    STEP(*payee, "[R]eturn to town.", "R");
    QUIT(*payee);
    STEP(*payer, kBankMenu, "R");
    QUIT(*payer);

    EXPECT_EQ(+town.stored(kRecipient).coinbank, 290u);
    EXPECT_EQ(+town.stored(kBanker).coinbank, 750u);
    EXPECT_EQ(+town.stored(kBanker).coins, 0u);
    EXPECT_FALSE(town.dir.exists("M2.DAT"));
    EXPECT_FALSE(town.dir.exists("M0.DAT"));
    EXPECT_FALSE(town.dir.exists("M1.DAT"));
}

// The share a hold-up took, as the victim's notice names it.
uint32_t NoticedShare(const std::string& mailbox) {
    unsigned long share = 0;
    size_t at = mailbox.find("you lost ");
    if (at == std::string::npos || sscanf(mailbox.c_str() + at, "you lost %lu!", &share) != 1)
        ADD_FAILURE() << "no share in " << mailbox;
    return static_cast<uint32_t>(share);
}

TEST(BankScenario, HoldUpFleeThenWinAndTheTownPays) {
    BankTown town;
    town.post_guard();
    std::string roster = town.dir.read("PEOPLE.DAT");
    roster[kBanker * sizeof(play) + offsetof(play, luck)] = 15;  // may try, is not shown how
    town.dir.write("PEOPLE.DAT", roster);
    auto door = town.call(1, "Test Caller");
    ENTER_TOWN(*door);
    STEP(*door, "[Q]uit to BBS.", "B");
    ASSERT_TRUE(door->wait_for(kBankMenu)) << door->describe();
    EXPECT_FALSE(door->screen().contains("[H]old up Bank!"));
    door->type("H");
    STEP(*door, "Your command Brakka ?", "R");
    ASSERT_TRUE(door->wait_for("and hits you for 0 damage!")) << door->describe();
    // Luckier now: the way is shown.
    town.change(kBanker, [](play& p) {
        p.luck = 16;
        return true;
    });
    door->type(" ");
    ASSERT_TRUE(door->wait_for("[H]old up Bank!")) << door->describe();
    EXPECT_NE(
        town.dir.read_text("HAPPEN.DAT").find("Brakka has been killed trying to rob the bank!"),
        std::string::npos);

    play before[4];
    for (int n = 0; n < 4; n++) before[n] = town.stored(n);
    STEP(*door, "[H]old up Bank!", "h");
    STEP(*door, "Your command Brakka ?", "T");
    STEP(*door, "You receive 0 coins and 0 experience.", " ");
    ASSERT_TRUE(door->wait_for("You gained")) << door->describe();
    EXPECT_TRUE(door->screen().contains("You have beaten the guard!!!")) << door->describe();
    EXPECT_TRUE(door->screen().contains("Please wait while, collecting coins..."))
        << door->describe();
    uint32_t shares[4] = {};
    uint64_t haul = 0;
    for (int n = 1; n < 4; n++) {
        shares[n] = NoticedShare(town.dir.read("M" + std::to_string(n) + ".DAT"));
        haul += shares[n];
    }
    EXPECT_FALSE(town.dir.exists("M0.DAT"));  // the purged slot is nobody
    EXPECT_TRUE(
        door->screen().contains("You gained " + std::to_string(haul) + " coins for the hold up."))
        << door->describe();
    door->type(" ");
    BACK_AT(*door, "You gained", kBankMenu);
    EXPECT_FALSE(door->screen().contains("[H]old up Bank!"));
    for (int n : {2, 3}) EXPECT_EQ(+town.stored(n).coins, before[n].coins - shares[n]) << n;
    EXPECT_EQ(+town.stored(0).coins, +before[0].coins);
    // His own share left his stored record; the haul came in whole.
    play robber = town.stored(kBanker);
    EXPECT_EQ(+robber.coins, before[kBanker].coins - shares[kBanker] + haul);
    EXPECT_EQ(+robber.equipment[EQUIP_HELDUP], 1);
    EXPECT_NE(town.dir.read_text("HAPPEN.DAT").find("Brakka has successfully robbed the bank!"),
              std::string::npos);

    // Once is all: H now does nothing.
    size_t seen = door->raw().size();
    STEP(*door, kBankMenu, "H");
    STEP(*door, kBankMenu, "R");
    ASSERT_TRUE(door->wait_for("[Q]uit to BBS.")) << door->describe();
    EXPECT_EQ(door->raw().find("Your command Brakka ?", seen), std::string::npos);
    QUIT(*door);
}

TEST(BankScenario, HealersAndChurch) {
    BankTown town;
    auto door = town.call(1, "Test Caller");
    ENTER_TOWN(*door);
    STEP(*door, "[Q]uit to BBS.", "H");
    ASSERT_TRUE(door->wait_for("Hit points cost 5 to heal.")) << door->describe();
    EXPECT_TRUE(door->screen().contains("[R]eturn to the Town Proper.")) << door->describe();
    door->type("h");
    ASSERT_TRUE(door->wait_for("Brakka, you look fine to us. No healing necessary."))
        << door->describe();
    door->type(" ");
    // Hurt on another node, he is healed for what is missing at 5 coins a point.
    town.change(kBanker, [](play& p) {
        p.hitpoints = 3;
        return true;
    });
    STEP(*door, "Hit points cost 5 to heal.", "R");
    STEP(*door, "[Q]uit to BBS.", "H");
    STEP(*door, "Hit points cost 5 to heal.", "H");
    ASSERT_TRUE(door->wait_for("You are healed for 7 hit points...")) << door->describe();
    EXPECT_TRUE(door->screen().contains("sore and aching body. . . . . . .")) << door->describe();
    door->type(" ");
    BACK_AT(*door, "You are healed for", "Hit points cost 5 to heal.");
    EXPECT_EQ(+town.stored(kBanker).hitpoints, 10);
    EXPECT_EQ(+town.stored(kBanker).coins, 965u);
    STEP(*door, "Hit points cost 5 to heal.", "R");

    STEP(*door, "[Q]uit to BBS.", "C");
    STEP(*door, "[P]ray at the alter.", "P");
    STEP(*door, "Do you have an Artifact to offer ?", "N");
    STEP(*door, "[P]ray at the alter.", "P");
    STEP(*door, "Do you have an Artifact to offer ?", "Y");
    ASSERT_TRUE(door->wait_for("a little more lucky now.")) << door->describe();
    door->type(" ");
    STEP(*door, "[P]ray at the alter.", "W");
    STEP(*door, "Do you have an Artifact to offer ?", "Y");
    ASSERT_TRUE(door->wait_for("We have blessed your")) << door->describe();
    door->type(" ");
    STEP(*door, "[P]ray at the alter.", "A");
    STEP(*door, "Do you have an Artifact to offer ?", "Y");
    ASSERT_TRUE(door->wait_for("My son, you do not have any artifacts.")) << door->describe();
    door->type(" ");
    BACK_AT(*door, "My son", "[P]ray at the alter.");
    play stored = town.stored(kBanker);
    EXPECT_EQ(+stored.luck, 5);
    EXPECT_EQ(+stored.weaponb, 1);
    EXPECT_EQ(+stored.armourb, 0);
    EXPECT_EQ(+stored.artifact, 0);
    EXPECT_STREQ(stored.where, "Church");
    STEP(*door, "[P]ray at the alter.", "R");
    QUIT(*door);
}

}  // namespace
