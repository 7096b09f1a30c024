// The files of the on-line battle between two nodes: one battle per warrior at a time, an
// attack that only a live attacker keeps open, turns read only once their writer finished
// them, and nothing of a battle that is over reaching the next one.
#include "game/store/battlefiles.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "game/store/roster.h"
#include "tests/game/roster_support.h"

namespace {

bool Exists(const std::string& name) {
    return access(name.c_str(), F_OK) == 0;
}

// Opens `name` under a lock of its own, as another node's hold would: -1 on failure.
int HoldElsewhere(const std::string& name, const std::string& bytes = "") {
    int fd = open(name.c_str(), O_RDWR | O_CREAT, 0644);
    if (fd < 0) return -1;
    if (!bytes.empty() && write(fd, bytes.data(), bytes.size()) < 0) return close(fd), -1;
    struct flock lock = {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    if (fcntl(fd, F_OFD_SETLK, &lock) != 0) return close(fd), -1;
    return fd;
}

// A town of four residents, each on line on a node of his own (held presence files).
class BattleFilesTest : public ::testing::Test {
   protected:
    TempGameDir dir;
    int presence[4] = {-1, -1, -1, -1};
    void SetUp() override {
        const char* names[] = {"Ada", "Bors", "Cael", "Dunn"};
        std::string roster;
        for (int n = 0; n < 4; n++) {
            play warrior;
            NewWarrior(warrior, n, "Caller", names[n], "Here");
            roster.append(reinterpret_cast<const char*>(&warrior), sizeof warrior);
            presence[n] = HoldElsewhere(std::to_string(n) + ".MUL", names[n]);
        }
        WriteBytes(ROSTER_FILE, roster);
    }
    void TearDown() override {
        BattleEnd(0);
        for (int fd : presence)
            if (fd >= 0) close(fd);
    }
};

}  // namespace

TEST_F(BattleFilesTest, AWarriorFightsOneBattleAtATime) {
    ASSERT_EQ(AttackBegin(0, 1, "Bors"), AttackStart::STARTED);
    EXPECT_EQ(ReadBytes("0.OAT"), "1");
    EXPECT_EQ(ReadBytes("1.OAT"), "0");
    EXPECT_TRUE(OpponentEngaged(1, 0)) << "the attacker is in it";
    EXPECT_TRUE(OpponentEngaged(0, 1)) << "the attack stays open while its attacker waits";

    // Another node's warrior 2 attacks either fighter, or is attacked by one: refused, and
    // nothing is written.
    int other = HoldElsewhere("2.OAT", "3");
    ASSERT_GE(other, 0);
    EXPECT_EQ(AttackBegin(3, 1, "Bors"), AttackStart::TARGET_ENGAGED);
    EXPECT_EQ(AttackBegin(3, 0, "Ada"), AttackStart::TARGET_ENGAGED);
    EXPECT_EQ(AttackBegin(2, 3, "Dunn"), AttackStart::ATTACKER_ENGAGED);
    EXPECT_FALSE(Exists("3.OAT"));
    EXPECT_EQ(ReadBytes("1.OAT"), "0");
    close(other);

    // Somebody who left, or whose slot has another name by now, is not attacked.
    close(presence[3]);
    presence[3] = -1;
    EXPECT_EQ(AttackBegin(2, 3, "Dunn"), AttackStart::TARGET_OFF_LINE);
    EXPECT_EQ(AttackBegin(2, 1, "Someone"), AttackStart::TARGET_OFF_LINE);
}

TEST_F(BattleFilesTest, AnAttackIsTakenUpOnlyWhileItsAttackerWaits) {
    // Left by a battle that is over: nobody holds it.
    WriteBytes("1.OAT", "0");
    EXPECT_EQ(AttackTakeUp(1), -1);
    EXPECT_FALSE(Exists("1.OAT"));

    // Held by a live attacker who names another opponent than the defender.
    int attacker = HoldElsewhere("2.OAT", "3");
    int attack = HoldElsewhere("1.OAT", "2");
    ASSERT_GE(attacker, 0);
    ASSERT_GE(attack, 0);
    EXPECT_EQ(AttackTakeUp(1), -1);
    close(attacker);

    // Warrior 2 attacks warrior 1 for real.
    attacker = HoldElsewhere("2.OAT", "1");
    EXPECT_EQ(AttackTakeUp(1), 2);
    close(attack);  // the attacker lets go of it: the defender's node holds it now
    EXPECT_EQ(AttackBegin(3, 1, "Bors"), AttackStart::TARGET_ENGAGED);
    close(attacker);
    BattleEnd(1);
    EXPECT_FALSE(Exists("1.OAT"));
}

TEST_F(BattleFilesTest, AnAttackNobodyTookUpGoesWithItsAttacker) {
    ASSERT_EQ(AttackBegin(0, 1, "Bors"), AttackStart::STARTED);
    BattleEnd(0);
    EXPECT_FALSE(Exists("0.OAT"));
    EXPECT_FALSE(Exists("1.OAT"));
    EXPECT_EQ(AttackBegin(2, 1, "Bors"), AttackStart::STARTED) << "warrior 1 is free again";
    BattleEnd(2);
}

TEST_F(BattleFilesTest, TurnsArriveWholeInOrderAndOnlyFromTheOpponent) {
    ASSERT_EQ(AttackBegin(0, 1, "Bors"), AttackStart::STARTED);
    int defender = HoldElsewhere("1.OAT");  // the defender's node took the attack up
    ASSERT_GE(defender, 0);
    // Two turns of warrior 1, a turn of a straggler from another battle, and a turn that
    // its writer had not finished.
    WriteBytes("0.BTL",
               "66\n5\n12\n" + TurnEndMark(1) + "8" + TurnEndMark(1) + "44" + TurnEndMark(3) + "2");
    std::string moves;
    ASSERT_TRUE(TurnsTake(0, 1, moves));
    EXPECT_EQ(moves, "66\n5\n12\n8");
    EXPECT_EQ(ReadBytes("0.BTL"), "2") << "the half turn waits for its end";
    moves.clear();
    EXPECT_FALSE(TurnsTake(0, 1, moves));

    EXPECT_TRUE(TurnSend(0, 1, "9X"));
    EXPECT_EQ(ReadBytes("1.BTL"), "9X" + TurnEndMark(0));
    close(defender);
}

TEST_F(BattleFilesTest, NoTurnReachesAWarriorWhoLeftTheBattle) {
    ASSERT_EQ(AttackBegin(0, 1, "Bors"), AttackStart::STARTED);
    int defender = HoldElsewhere("1.OAT");
    ASSERT_GE(defender, 0);
    close(defender);
    unlink("1.OAT");  // his battle is over
    EXPECT_FALSE(OpponentEngaged(0, 1));
    EXPECT_FALSE(TurnSend(0, 1, "6"));
    EXPECT_FALSE(Exists("1.BTL"));

    // His node died mid-battle: the marker is there, but his presence is not held.
    defender = HoldElsewhere("1.OAT", "0");
    close(presence[1]);
    presence[1] = -1;
    EXPECT_FALSE(OpponentEngaged(0, 1));
    close(defender);
}

TEST_F(BattleFilesTest, ANewBattleStartsWithEmptyTurnFiles) {
    WriteBytes("1.BTL", "6" + TurnEndMark(0));  // from an earlier battle with warrior 0
    WriteBytes("0.BTL", "4" + TurnEndMark(1));
    ASSERT_EQ(AttackBegin(0, 1, "Bors"), AttackStart::STARTED);
    EXPECT_FALSE(Exists("1.BTL"));
    EXPECT_FALSE(Exists("0.BTL"));
}
