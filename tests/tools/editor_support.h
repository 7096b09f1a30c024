// Support for the list editors' tests: an editor run on a pseudo-terminal in a fresh game
// directory, read through the harness's terminal, and list records written out byte by
// byte from their layout, so a test compares the files with the layout itself.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/harness/session.h"

namespace editors {

inline std::string EditorProgram(const std::string& name) {
    return std::string(FELLGARD_BUILD_DIR) + "/tools/" + name + "/" + name;
}

// One editor on the console pseudo-terminal of 80 x 25, in `dir`.
inline std::unique_ptr<harness::Session> StartEditor(const harness::GameDir& dir,
                                                     const std::string& name) {
    harness::Options options;
    options.program = EditorProgram(name);
    options.link = harness::Link::Local;
    return std::make_unique<harness::Session>(dir, options);
}

// What a program run without a terminal did: its exit code and what it wrote.
struct ProgramRun {
    int code;
    std::string out, errors;
};

// Runs the built program `path` (under the build folder) with `arguments` in the current
// directory, with no terminal; it leaves no file of its own behind.
inline ProgramRun RunProgram(const std::string& path, const std::string& arguments) {
    std::string command = std::string(FELLGARD_BUILD_DIR) + "/" + path + " " + arguments +
                          " </dev/null >.out.txt 2>.errors.txt";
    int status = std::system(command.c_str());
    auto take = [](const char* name) {
        std::ifstream in(name, std::ios::binary);
        std::string text(std::istreambuf_iterator<char>(in), {});
        std::filesystem::remove(name);
        return text;
    };
    std::string out = take(".out.txt");
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out, take(".errors.txt")};
}

// An editor the same way: --export, --import, --help.
inline ProgramRun RunEditor(const std::string& program, const std::string& arguments) {
    return RunProgram("tools/" + program + "/" + program, arguments);
}

// Waits until row `row` of the editor's screen reads `text` (trailing blanks aside).
inline testing::AssertionResult WaitRow(harness::Session& editor, int row,
                                        const std::string& text) {
    return editor.wait_until([&] { return editor.console().row(row) == text; },
                             "row " + std::to_string(row) + " to read \"" + text + "\"");
}

// Waits until every row of `rows` (row, text) reads its text: a screen drawn over another
// passes through mixed states on its way, so a test waits for the whole of what it checks.
inline testing::AssertionResult WaitRows(harness::Session& editor,
                                         const std::vector<std::pair<int, std::string>>& rows) {
    auto all = [&] {
        for (const auto& [row, text] : rows) {
            if (editor.console().row(row) != text) return false;
        }
        return true;
    };
    std::string what = "rows";
    for (const auto& [row, text] : rows) what += " " + std::to_string(row) + " \"" + text + "\"";
    return editor.wait_until(all, what);
}

// A record's bytes from its layout.
struct Bytes {
    std::string bytes;
    explicit Bytes(size_t size) : bytes(size, '\0') {}
    Bytes& Text(size_t offset, const char* text) {
        std::memcpy(&bytes[offset], text, std::strlen(text));
        return *this;
    }
    Bytes& Char(size_t offset, char c) {
        bytes[offset] = c;
        return *this;
    }
    Bytes& Int16(size_t offset, int16_t value) {
        for (int i = 0; i < 2; ++i) bytes[offset + i] = static_cast<char>(value >> (8 * i));
        return *this;
    }
    Bytes& Int32(size_t offset, int32_t value) {
        for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>(value >> (8 * i));
        return *this;
    }
};

// Record `n` of `size` bytes out of a list file's bytes.
inline std::string RecordOf(const std::string& file, size_t size, int n) {
    return file.substr(static_cast<size_t>(n) * size, size);
}

// The records of the four lists, from their layouts.
constexpr size_t kEnemySize = 61, kDeviceSize = 30, kMagicSize = 29, kHouseSize = 370;

// A monster: name, weapon, effect, experience, coins, weapon and armour dice, hit points.
inline std::string Enemy(const char* name, const char* weapon, char effect, int32_t experience,
                         int32_t coins, int16_t wd, int16_t ws, int16_t ad, int16_t as,
                         int32_t hp) {
    return Bytes(kEnemySize)
        .Text(0, name)
        .Text(20, weapon)
        .Char(40, effect)
        .Int32(41, experience)
        .Int32(45, coins)
        .Int16(49, wd)
        .Int16(51, ws)
        .Int16(53, ad)
        .Int16(55, as)
        .Int32(57, hp)
        .bytes;
}
inline const std::string kSlug = Enemy("Slug", "Slime", 'A', 1, 10, 1, 3, 1, 2, 5);
inline const std::string kBlankEnemy = Enemy(" ", " ", 'A', 0, 0, 0, 0, 0, 0, 0);

// A weapon or an armour: name, dice, sides, bonus, cost.
inline std::string Device(const char* name, int16_t dice, int16_t sides, int16_t bonus,
                          int32_t cost) {
    return Bytes(kDeviceSize)
        .Text(0, name)
        .Int16(20, dice)
        .Int16(22, sides)
        .Int16(24, bonus)
        .Int32(26, cost)
        .bytes;
}

inline std::string Magic(const char* name, int32_t damage, int32_t cost, char effect) {
    return Bytes(kMagicSize).Text(0, name).Int32(20, damage).Int32(24, cost).Char(28, effect).bytes;
}

inline std::string House(const char* type, const char* const (&desc)[4], int16_t rent, int16_t dogs,
                         int16_t basedef) {
    Bytes record(kHouseSize);
    record.Text(0, type);
    for (size_t line = 0; line < 4; ++line) record.Text(24 + 80 * line, desc[line]);
    return record.Int16(344, rent).Int16(346, dogs).Int16(348, basedef).bytes;
}
inline const char* const kBlankLines[4] = {" ", " ", " ", " "};
inline const std::string kBlankHouse = House(" ", kBlankLines, 0, 0, 0);

// The monster editor's heading row: the number at column 2, the block at column 20.
inline std::string EnemyHeading(int position, const std::string& label) {
    std::string row = " Enemy #" + std::to_string(position);
    row.resize(19, ' ');
    return row + label;
}

// The shop editor's heading row: the number at column 2, the list at column 20.
inline std::string DeviceHeading(const std::string& kind, int n, const std::string& list) {
    std::string row = " " + kind + " #" + std::to_string(n);
    row.resize(19, ' ');
    return row + list + " " + kind + "s list";
}

}  // namespace editors
