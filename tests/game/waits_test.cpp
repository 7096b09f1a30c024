// A node waiting for the roster while another program holds it: the wait lasts past a
// second even with every cosmetic delay removed, keys and a hang-up that come meanwhile
// are taken in, and once the roster is free the node saves its warrior and ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/game/steps.h"
#include "tests/harness/gamedir.h"
#include "tests/harness/session.h"

namespace {

// Holds the whole roster exclusively, as a node writing it does, until released.
struct RosterHeld {
    int fd;
    explicit RosterHeld(const harness::GameDir& dir)
        : fd(open(dir.file("PEOPLE.DAT").c_str(), O_RDWR | O_CLOEXEC)) {
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        EXPECT_EQ(fcntl(fd, F_OFD_SETLK, &lock), 0);
    }
    void Release() {
        if (fd >= 0) close(fd);
        fd = -1;
    }
    ~RosterHeld() { Release(); }
};

TEST(Waits, AHangUpDuringAWaitStillSavesAndEnds) {
    harness::GameDir dir;
    ASSERT_TRUE(harness::MakeDefaultTown(dir));
    harness::Caller caller;
    caller.name = "Computer1";  // the initializer's first resident, record 0
    dir.write_door_sys(caller);
    harness::Options options;
    options.program = harness::dmk2_program();
    options.args = {dir.write_config()};
    options.link = harness::Link::Socket;
    options.console = true;  // FELLGARD_DELAY_SCALE is 0, as in every scenario
    harness::Session door(dir, options);
    ENTER_TOWN(door);
    ASSERT_TRUE(door.wait_for("Your command")) << door.describe();
    ASSERT_TRUE(dir.exists("0.MUL"));

    RosterHeld roster(dir);
    door.type("!");  // the next pass of the town writes the record, and waits
    ASSERT_TRUE(door.wait_for_console("Waiting for Write access to PEOPLE.DAT...0"))
        << door.describe();
    // More keys than the node's receive ring holds arrive while it waits.
    door.type(std::string(3000, 'x'));
    ASSERT_TRUE(door.wait_for_console("Waiting for Write access to PEOPLE.DAT...1"))
        << door.describe();
    door.hangup();
    roster.Release();
    EXPECT_EQ(door.wait_exit(), 0) << door.describe();
    EXPECT_FALSE(dir.exists("0.MUL")) << "the exit handler did not get past saving";
    EXPECT_EQ(door.raw().find("Waiting for"), std::string::npos);
}

}  // namespace
