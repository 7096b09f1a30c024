// The inn's register "INN.DAT": ten rooms, one number a line, each the record number of
// the warrior sleeping there or -1 for a free room.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr const char* INN_FILE = "INN.DAT";
inline constexpr int INN_ROOMS = 10;

// The register's text with every room held by one of `records` freed. A register shorter
// than its ten rooms reads the missing ones as free; the text returned always holds ten.
std::string InnRegisterWithout(const std::string& text, const std::vector<int32_t>& records);
// Frees every room held by one of `records`, reading and rewriting the register under one
// exclusive hold. A register that cannot be used ends the game with exit code 3.
void InnFreeRooms(const std::vector<int32_t>& records);
