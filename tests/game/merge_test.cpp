// Writes of records that several nodes change at once: the merge of the caller's own
// record field by field, the own write that keeps what other nodes stored meanwhile, and
// the read-modify-write of another resident's record.
#include "game/store/merge.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "game/store/globals.h"
#include "game/store/roster.h"
#include "game/store/share.h"
#include "platform/clock.h"
#include "tests/game/roster_support.h"

namespace {

play Warrior(int record = 1) {
    play warrior;
    NewWarrior(warrior, record, "Ann Caller", "Brisk", "Home");
    return warrior;
}

// One number of the record, reached by name in the tables below.
struct Field {
    const char* name;
    int64_t (*get)(const play&);
    void (*set)(play&, int64_t);
};

// clang-format off
#define FIELD(expr, type) \
    Field{#expr, [](const play& p) -> int64_t { return p.expr; }, \
          [](play& p, int64_t v) { p.expr = static_cast<type>(v); }}
// clang-format on

const Field kCoins = FIELD(coins, uint32_t);
const Field kBank = FIELD(coinbank, uint32_t);
const Field kExperience = FIELD(experience, uint32_t);
const Field kLoan = FIELD(flags[FLAG_LOAN], int16_t);
const Field kArtifacts = FIELD(artifact, int16_t);
const Field kTents = FIELD(equipment[EQUIP_TENTS], int16_t);
const Field kLuck = FIELD(luck, int16_t);
const Field kLevel = FIELD(level, int16_t);
const Field kHitpoints = FIELD(hitpoints, int32_t);  // of 10 at most
const Field kBet = FIELD(bet, int32_t);
const Field kBounty = FIELD(flags[FLAG_BOUNTY], int16_t);
const Field kCompass = FIELD(equipment[EQUIP_COMPASS], int16_t);
const Field kAlive = FIELD(alive, int16_t);

struct Case {
    const char* what;
    const Field& field;
    int64_t base, ours, stored, merged;
};

TEST(Merge, EveryFieldByItsRule) {
    constexpr int64_t kCeiling = 4000000000;
    constexpr int64_t kMax32 = UINT32_MAX;
    const Case cases[] = {
        // Amounts: what each side moved counts.
        {"only theirs", kCoins, 100, 100, 1100, 1100},
        {"only ours", kCoins, 100, 40, 100, 40},
        {"both", kCoins, 100, 150, 1100, 1150},
        {"both, below 0", kCoins, 500, 0, 100, 0},
        {"both, past the ceiling", kBank, 1000000000, 2000000000, 3500000000, kCeiling},
        {"both, exactly the ceiling", kExperience, 1, kCeiling - 9, 10, kCeiling},
        {"both, a side already past it", kBank, 4100000000, 4100000100, 4200000000, 4200000100},
        {"both, would wrap", kExperience, 4100000000, 4200000000, kMax32 - 5, kMax32},
        {"both, from the top to below 0", kExperience, kMax32, 0, 5, 0},
        {"only ours, past the ceiling", kCoins, 0, 4200000000, 0, 4200000000},
        {"both, a 16-bit count", kLoan, 20000, 25000, 30000, INT16_MAX},
        {"both, a count below 0", kArtifacts, 5, 3, 0, 0},
        {"both, tents", kTents, 1, 3, 2, 4},
        {"both, luck may be negative", kLuck, 0, -20000, -20000, INT16_MIN},
        {"a training and a demotion", kLevel, 5, 6, 4, 5},
        {"both, within the levels", kLevel, 18, 19, 19, LEVEL_COUNT - 1},
        {"healed on both sides", kHitpoints, 3, 10, 10, 10},
        {"hurt on both sides", kHitpoints, 10, 4, 2, 0},
        {"paid out elsewhere, raised here", kBet, 300, 500, 0, 200},
        // Values set as a whole: ours when we changed them.
        {"a bounty set elsewhere", kBounty, 0, 0, 150, 150},
        {"the compass bought here", kCompass, 0, 1, 0, 1},
        // A death on either side wins.
        {"killed elsewhere", kAlive, ALIVE_YES, ALIVE_YES, ALIVE_DEAD, ALIVE_DEAD},
        {"killed elsewhere, expelled here", kAlive, ALIVE_YES, ALIVE_EXPELLED, ALIVE_DEAD,
         ALIVE_DEAD},
        {"died here", kAlive, ALIVE_YES, ALIVE_DEAD, ALIVE_YES, ALIVE_DEAD},
        {"revived here by a new day", kAlive, ALIVE_DEAD, ALIVE_YES, ALIVE_DEAD, ALIVE_YES},
        {"revived on both sides", kAlive, ALIVE_DEAD, ALIVE_YES, ALIVE_YES, ALIVE_YES},
        {"expelled here", kAlive, ALIVE_YES, ALIVE_EXPELLED, ALIVE_YES, ALIVE_EXPELLED},
    };
    for (const Case& c : cases) {
        play base = Warrior(), ours = Warrior(), stored = Warrior();
        c.field.set(base, c.base);
        c.field.set(ours, c.ours);
        c.field.set(stored, c.stored);
        play merged = PlayMerge(base, ours, stored);
        EXPECT_EQ(c.field.get(merged), c.merged) << c.field.name << ": " << c.what;
        // Nothing else moved.
        c.field.set(merged, c.field.get(stored));
        EXPECT_EQ(std::memcmp(&merged, &stored, sizeof merged), 0) << c.what;
    }
}

TEST(Merge, ItemsStayWholeAndPlacesAreOurs) {
    play base = Warrior(), ours = Warrior(), stored = Warrior();
    // We bought an axe; elsewhere somebody changed the old stick's bonus.
    CopyText(ours.weapon, sizeof ours.weapon, "Axe");
    ours.weapond = 2;
    ours.weapons = 6;
    stored.weaponb = 5;
    // Elsewhere his armour was changed, ours stayed.
    CopyText(stored.armour, sizeof stored.armour, "Chain");
    stored.armourd = 3;
    // We spent a use of the magic item; the name was changed elsewhere.
    ours.flags[FLAG_MAGIC_USES] = 4;
    base.flags[FLAG_MAGIC_USES] = stored.flags[FLAG_MAGIC_USES] = 5;
    CopyText(stored.magic, sizeof stored.magic, "Wand");
    // A fight he lost elsewhere put him in town; he has walked on to the post office.
    CopyText(ours.where, sizeof ours.where, PlaceText(Place::POST_OFFICE));
    CopyText(stored.where, sizeof stored.where, PlaceText(Place::TOWN));
    CopyText(stored.name, sizeof stored.name, "Renamed");

    play merged = PlayMerge(base, ours, stored);
    EXPECT_STREQ(merged.weapon, "Axe");
    EXPECT_EQ(merged.weapond * 100 + merged.weapons * 10 + merged.weaponb, 260);
    EXPECT_STREQ(merged.armour, "Chain");
    EXPECT_EQ(+merged.armourd, 3);
    EXPECT_STREQ(merged.magic, " ");
    EXPECT_EQ(+merged.flags[FLAG_MAGIC_USES], 4);
    EXPECT_STREQ(merged.where, PlaceText(Place::POST_OFFICE));
    EXPECT_STREQ(merged.name, "Renamed");
}

// A record full of arbitrary values, with text fields as the game writes them.
play RandomRecord(std::mt19937& random) {
    play p;
    auto* bytes = reinterpret_cast<unsigned char*>(&p);
    for (size_t i = 0; i < sizeof p; ++i) bytes[i] = static_cast<unsigned char>(random());
    for (auto [field, width] : {std::pair{p.player, sizeof p.player},
                                {p.name, sizeof p.name},
                                {p.where, sizeof p.where},
                                {p.from, sizeof p.from},
                                {p.weapon, sizeof p.weapon},
                                {p.armour, sizeof p.armour},
                                {p.magic, sizeof p.magic}}) {
        std::string text(random() % width, 'a');
        for (char& c : text) c = static_cast<char>('a' + random() % 26);
        CopyText(field, width, text.c_str());
    }
    return p;
}

// What only one side changed comes from that side, field for field, whatever it holds.
TEST(Merge, OneSideAloneIsTakenAsItIs) {
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        play base = RandomRecord(random), changed = RandomRecord(random);
        play ours_only = PlayMerge(base, changed, base);
        EXPECT_EQ(std::memcmp(&ours_only, &changed, sizeof changed), 0) << round;
        play theirs_only = PlayMerge(base, base, changed);
        // The slot, its caller and the place stay ours.
        std::memcpy(theirs_only.player, base.player, sizeof base.player);
        std::memcpy(theirs_only.where, base.where, sizeof base.where);
        theirs_only.record = base.record;
        std::memcpy(changed.player, base.player, sizeof base.player);
        std::memcpy(changed.where, base.where, sizeof base.where);
        changed.record = base.record;
        EXPECT_EQ(std::memcmp(&theirs_only, &changed, sizeof changed), 0) << round;
    }
}

void ExitNow(int code) {
    _exit(code);
}
void NoNotice(const char*) {}
// Another node's hold of the roster lasts microseconds: try again soon.
void ShortPause(int) {
    usleep(2000);
}

class RecordWriteTest : public ::testing::Test {
   protected:
    TempGameDir dir;
    ShareHooks saved = share_hooks;
    void SetUp() override {
        share_hooks = {NoNotice, ShortPause, ExitNow};
        std::string roster;
        for (int n = 0; n < 3; ++n) {
            play p = Warrior(n);
            CopyText(p.player, sizeof p.player, ("Caller" + std::to_string(n)).c_str());
            roster.append(reinterpret_cast<const char*>(&p), sizeof p);
        }
        WriteBytes(ROSTER_FILE, roster);
    }
    void TearDown() override {
        share_hooks = saved;
        DMK = DMKBase = play{};
        PlayerLoaded = false;
    }
    static play Stored(int n) {
        play p{};
        std::string bytes = ReadBytes(ROSTER_FILE);
        std::memcpy(&p, &bytes[n * sizeof p], sizeof p);
        return p;
    }
    // The caller of record 1 on line, as the roster held him at the log-on.
    static void LogOn() { SetPlayer(Stored(1)); }
};

TEST_F(RecordWriteTest, UpdateChangesTheStoredRecordOnly) {
    // Damaged text in the stored record is made safe before the change sees it.
    std::string bytes = ReadBytes(ROSTER_FILE);
    bytes.replace(2 * 309 + 85, 6, "Bad\x1b[m");
    WriteBytes(ROSTER_FILE, bytes);
    bool saw_clean_name = false;
    EXPECT_TRUE(RosterUpdate(2, [&](play& p) {
        saw_clean_name = std::strchr(p.name, '\x1b') == nullptr;
        p.coinbank += 250;
        p.record = 0;  // a change cannot move him
        return true;
    }));
    EXPECT_TRUE(saw_clean_name);
    play after = Stored(2);
    struct tm today = ClockLocalTime();
    EXPECT_EQ(+after.coinbank, 250u);
    EXPECT_EQ(+after.record, 2);
    EXPECT_EQ(after.day * 100 + after.month, today.tm_mday * 100 + today.tm_mon + 1);
    std::string now = ReadBytes(ROSTER_FILE);
    EXPECT_EQ(now.substr(0, 2 * 309), bytes.substr(0, 2 * 309));

    // A change that declines writes nothing, not even the date.
    play before = Stored(1);
    EXPECT_FALSE(RosterUpdate(1, [](play& p) {
        p.coins = 0;
        return false;
    }));
    EXPECT_EQ(ReadBytes(ROSTER_FILE), now);
    EXPECT_EQ(+Stored(1).coins, +before.coins);
}

TEST_F(RecordWriteTest, UpdateOfNobodyEndsTheGame) {
    const std::string before = ReadBytes(ROSTER_FILE);
    for (int number : {-1, 3, ROSTER_MAX}) {
        EXPECT_EXIT(RosterUpdate(number, [](play&) { return true; }), ::testing::ExitedWithCode(3),
                    "")
            << number;
    }
    EXPECT_EQ(ReadBytes(ROSTER_FILE), before);
}

// Nodes paying into one resident's record at the same time, each taking a while between
// its read and its write: every payment lands.
TEST_F(RecordWriteTest, UpdatesFromManyNodesAllLand) {
    constexpr int kNodes = 3, kPayments = 200;
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<pid_t> nodes;
    for (int n = 0; n < kNodes; ++n) {
        pid_t pid = fork();
        if (pid == 0) {
            close(start[1]);
            char byte;
            (void)!read(start[0], &byte, 1);  // all begin together
            auto pay = [](play& p) {
                usleep(100);
                p.coinbank += 1;
                p.flags[FLAG_LOAN] += 2;
                return true;
            };
            for (int i = 0; i < kPayments; ++i) {
                RosterUpdate(1, pay);
                usleep(1000);  // the node's caller does other things between payments
            }
            _exit(0);
        }
        nodes.push_back(pid);
    }
    close(start[0]);
    close(start[1]);
    for (pid_t pid : nodes) {
        int status = -1;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(+Stored(1).coinbank, 1u * kNodes * kPayments);
    EXPECT_EQ(+Stored(1).flags[FLAG_LOAN], 2 * kNodes * kPayments);
}

TEST_F(RecordWriteTest, OwnWriteKeepsWhatOthersStoredAndCountsItOnce) {
    LogOn();
    DMK.coins -= 30;  // spent here
    SetWhere(Place::BANK);
    RosterUpdate(1, [](play& p) {  // a transfer to him from another node
        p.coinbank += 700;
        return true;
    });
    roster::pwrite(DMK);
    play stored = Stored(1);
    EXPECT_EQ(+stored.coins, 70u);
    EXPECT_EQ(+stored.coinbank, 700u);
    EXPECT_STREQ(stored.where, PlaceText(Place::BANK));
    // The screens show what is stored.
    EXPECT_EQ(std::memcmp(&DMK, &stored, sizeof stored), 0);

    // The next writes merge against what was written, so nothing counts twice.
    roster::pwrite(DMK);
    EXPECT_EQ(+Stored(1).coinbank, 700u);
    RosterUpdate(1, [](play& p) {
        p.coins += 5;
        return true;
    });
    DMK.experience += 1;
    roster::pwrite(DMK);
    EXPECT_EQ(+Stored(1).coins, 75u);
    EXPECT_EQ(+Stored(1).coinbank, 700u);
    EXPECT_EQ(+Stored(1).experience, 11u);
    EXPECT_EQ(+DMK.coins, 75u);
    // Other residents are untouched.
    EXPECT_EQ(+Stored(0).coins, 100u);
    EXPECT_EQ(+Stored(2).coins, 100u);
}

TEST_F(RecordWriteTest, OwnWriteLeavesASlotThatIsNoLongerHis) {
    LogOn();
    // The upkeep purged him and a newcomer took the slot.
    play newcomer = Warrior(1);
    CopyText(newcomer.player, sizeof newcomer.player, "Newcomer");
    std::string bytes = ReadBytes(ROSTER_FILE);
    bytes.replace(309, 309, reinterpret_cast<const char*>(&newcomer), sizeof newcomer);
    WriteBytes(ROSTER_FILE, bytes);
    DMK.coins += 1;
    roster::pwrite(DMK);
    EXPECT_EQ(ReadBytes(ROSTER_FILE), bytes);
}

}  // namespace
