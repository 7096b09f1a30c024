// A game directory for the tests of the gypsy, the casino and tavern talk: Brannoc on
// line as record 0, a TALK.DAT of three remarks, and the dice and keys forced per run.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "door/console.h"
#include "door/screen.h"
#include "door/terminal.h"
#include "game/core/play.h"
#include "game/store/globals.h"
#include "game/store/random.h"
#include "game/store/roster.h"
#include "tests/game/roster_support.h"

class GamesTest : public ::testing::Test {
   protected:
    TempGameDir dir;

    void SetUp() override {
        setenv("FELLGARD_DELAY_SCALE", "0", 1);
        ResetGameState();
        play warrior{};
        NewWarrior(warrior, 0, "Test Caller", "Brannoc", "Lantern Hill");
        std::strcpy(warrior.weapon, "Dagger");
        warrior.weapond = 1, warrior.weapons = 16;
        warrior.level = 2;
        warrior.coins = 200;
        warrior.maxhitpoints = 50, warrior.hitpoints = 20;
        warrior.artifact = 2;
        warrior.luck = 5;
        warrior.alive = ALIVE_YES;
        WriteBytes(ROSTER_FILE,
                   std::string(reinterpret_cast<const char*>(&warrior), sizeof warrior));
        WriteBytes("TALK.DAT", "one\ntwo\nthree\n");
        SetPlayer(warrior);
    }
    void TearDown() override { ResetGameState(); }

    // Forces the dice and the keys, runs `call`, then checks that each was used.
    template <typename Call>
    void Run(Call call, const std::vector<int>& rolls, const std::string& keys) {
        dice::ClearRolls();
        for (char key : keys) ConsolePushKey(static_cast<unsigned char>(key));
        for (int roll : rolls) dice::ScriptRolls({roll});
        call();
        EXPECT_EQ(dice::ScriptedRollsLeft(), 0u) << "every forced draw is made";
        EXPECT_FALSE(ConsoleKeyWaiting()) << "every key is read";
        dice::ClearRolls();
        while (ConsoleKeyWaiting()) TDGetch();
    }

    static std::string ScreenText() {
        std::string text;
        for (int row = 1; row <= UI_ROWS; row++) {
            for (int col = 1; col <= UI_COLS; col++)
                text += static_cast<char>(UICellAt(row, col).ch);
            text += '\n';
        }
        return text;
    }
    static bool ScreenHas(const std::string& text) {
        return ScreenText().find(text) != std::string::npos;
    }
};
