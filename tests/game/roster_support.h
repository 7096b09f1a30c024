// Support for the tests of the roster, the shared files, the list files and the reset:
// a throw-away game directory, and records written out byte by byte from the layout of
// "PEOPLE.DAT", so that a test compares the game's files with the layout itself and not
// with the game's own idea of it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// A fresh game directory that is the current directory while the object lives.
struct TempGameDir {
    std::filesystem::path path;
    std::filesystem::path previous = std::filesystem::current_path();

    TempGameDir() {
        char pattern[] = "/tmp/fellgard-roster-XXXXXX";
        path = mkdtemp(pattern);
        std::filesystem::current_path(path);
    }
    ~TempGameDir() {
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(path);
    }
};

inline std::string ReadBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
}

struct GoldenRecord {
    std::string bytes = std::string(309, '\0');

    GoldenRecord& Int32(int offset, uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>(value >> (8 * i));
        return *this;
    }
    GoldenRecord& Int16(int offset, uint16_t value) {
        bytes[offset] = static_cast<char>(value & 0xFF);
        bytes[offset + 1] = static_cast<char>(value >> 8);
        return *this;
    }
    GoldenRecord& Text(int offset, const char* text) {
        std::memcpy(&bytes[offset], text, std::strlen(text));
        return *this;
    }
};

// A warrior as the town creates him, before his first play.
inline GoldenRecord GoldenNewWarrior(uint32_t record, const char* player, const char* name,
                                     const char* from) {
    GoldenRecord g;
    g.Int32(0, record).Text(4, player).Text(85, name).Text(106, "Town Proper").Text(126, from);
    g.Text(146, "Stick").Text(166, "Cloth");
    g.Int16(186, 15);                  // fights
    g.Int16(190, 1).Int16(192, 5);     // weapon 1 die of 5 sides
    g.Int16(196, 1).Int16(198, 3);     // armour 1 die of 3 sides
    g.Text(202, " ").Text(222, "0");   // no magic, effect '0'
    g.Int32(227, 10).Int32(231, 100);  // experience, next level
    g.Int32(235, 100);                 // coins
    g.Int32(245, 10).Int32(249, 10);   // hit points
    g.Int16(257 + 2 * 3, 2);           // battle moves
    g.Int16(301, 1);                   // alive
    return g;
}
