// TDResetState puts the door back as a fresh program has it, so that tests running the
// door in their own process never inherit one another's caller, screen, line or clock.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "door/caller.h"
#include "door/console.h"
#include "door/line.h"
#include "door/screen.h"
#include "door/startup.h"
#include "door/sysop.h"
#include "door/terminal.h"
#include "platform/clock.h"
#include "tests/harness/doorstate.h"
#include "tests/harness/session.h"

namespace {

std::string FreshProgramState() {
    std::string command = harness::doortest_program() + " --fresh-state";
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    pclose(pipe);
    return text;
}

void Nothing() {}
void NoText(const char*) {}

// Leaves every part of the door as a game or a test might: a caller with every value
// set, a screen drawn, the interpreter in the middle of a sequence, a caller on a line
// with bytes waiting, sysop keys, the sysop's rows hidden and his hooks replaced, the
// start-up hook set, the caller's time on noted and the clock moved on an hour.
void DirtyEverything(int socket) {
    // Every byte of the caller's values, so that a value added later is dirtied too; a
    // flag then holds a true that a bool may hold.
    memset(static_cast<void*>(&door_caller), 0x41, sizeof door_caller);
    door_caller.drop.local_display = true;
    TDMarkTimeOn();
    UIFill(1, 1, 25, 80, '#', 0x1E);
    UICursorOff();
    for (const char* s = "\x1b[5;6H\x1b[s\x1b[1;33m\x1b[12;"; *s; s++) TDLocalPutch(*s);
    LineUse(LineOpenSocket(socket, false));
    TDCommOpen(1);
    LineSetUtf8(true);
    LineReceive('k');
    LineMarkHungUp();
    ConsolePushKey('z');
    statusline = 0;
    help = 1;
    chat = 1;
    TDDropToDOS = Nothing;
    TDStartupErrorHook = NoText;
    TDSetSysopHooks(SysopHooks{});
    ClockAdvance(3600);
}

}  // namespace

TEST(DoorReset, PutsTheDoorBackAsAFreshProgramHasIt) {
    std::string fresh = FreshProgramState();
    ASSERT_NE(fresh.find("clock ahead 0"), std::string::npos) << fresh;
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    DirtyEverything(sv[0]);
    ASSERT_NE(harness::DoorStateText(), fresh);
    TDResetState();
    EXPECT_EQ(harness::DoorStateText(), fresh);

    // The interpreter reads plain text again, its saved cursor is 1,1, and the sysop's
    // rows are drawn once more.
    TDLocalPutch('Q');
    EXPECT_EQ(UICellAt(1, 1).ch, 'Q');
    for (const char* s = "\x1b[u"; *s; s++) TDLocalPutch(*s);
    EXPECT_EQ(UICursorColumn(), 1);
    TDClrScr();
    std::string row25;
    for (int col = 1; col <= 80; col++) row25 += static_cast<char>(UICellAt(25, col).ch);
    EXPECT_NE(row25.find("(LOCAL)"), std::string::npos) << row25;
    TDResetState();
    close(sv[1]);
}
