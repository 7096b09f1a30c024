// A game directory and a caller on a captured line, inside the test process: what the
// game sends is read back byte for byte, keys are put on the line before they are asked
// for, and the local screen grid shows what the sysop sees.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "door/line.h"
#include "door/screen.h"
#include "door/terminal.h"
#include "game/core/play.h"
#include "game/store/globals.h"
#include "platform/clock.h"

namespace menus_test {

// A line that keeps every byte the door sends.
struct CapturedLine : LineBackend {
    std::string* sent;
    explicit CapturedLine(std::string* out) : sent(out) {}
    int fd() const override { return -1; }
    bool pump() override { return true; }
    bool send(const uint8_t* data, size_t len) override {
        sent->append(reinterpret_cast<const char*>(data), len);
        return true;
    }
};

class CallerTest : public ::testing::Test {
   protected:
    void SetUp() override {
        setenv("FELLGARD_DELAY_SCALE", "0", 1);
        char tmpl[] = "/tmp/fellgard-menus-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        old_dir_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);

        ResetGameState();
        TDBaudRate = 38400;
        LineUse(std::make_unique<CapturedLine>(&sent_));
        port_open = 1;

        strcpy(DMK.name, "Brannoc");
        strcpy(DMK.where, "Town Proper");
        for (int n = 0; n < LEVEL_COUNT; n++) snprintf(level[n], LEVEL_NAME_SIZE, "Title %d", n);
    }

    void TearDown() override {
        TDFlush();
        ResetGameState();
        std::filesystem::current_path(old_dir_);
        std::filesystem::remove_all(dir_);
    }

    // Everything sent to the caller since the last call.
    std::string Sent() {
        TDFlush();
        std::string out = sent_;
        sent_.clear();
        return out;
    }

    // What the door sends to clear the caller's screen.
    std::string ClearBytes() {
        Sent();
        TDClrScr();
        return Sent();
    }

    // A key waiting on the line for the next TDGetch.
    void Type(const std::string& keys) {
        for (unsigned char c : keys) LineReceive(c);
    }

    void WriteFile(const std::string& name, const std::string& bytes) {
        std::ofstream(name, std::ios::binary) << bytes;
    }

    // An ENEMY.LST that holds nothing but the Overlord's record, naming `name`: the title
    // as the town's list has it, which may differ from the copy in OVR.
    void WriteOverlordList(const char* name) {
        std::string enemies(static_cast<size_t>(ENEMY_COUNT) * sizeof(enemy), '\0');
        std::memcpy(&enemies[static_cast<size_t>(ENEMY_OVERLORD) * sizeof(enemy)], name,
                    std::strlen(name));
        WriteFile("ENEMY.LST", enemies);
    }

    std::string ReadFile(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The local screen's text from (col, row) on, `length` characters.
    std::string ScreenText(int col, int row, int length) {
        std::string text;
        for (int c = col; c < col + length && c <= UI_COLS; c++)
            text.push_back(static_cast<char>(UICellAt(row, c).ch));
        return text;
    }

    // The foreground colour 0-15 at (col, row) of the local screen.
    int Foreground(int col, int row) { return UICellAt(row, col).attr & 0x0F; }

    std::string dir_;
    std::filesystem::path old_dir_;
    std::string sent_;
};

}  // namespace menus_test
