// The inn's register "INN.DAT": ten rooms, one number a line, each the record number of
// the warrior sleeping there or -1 for a free room.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr const char* INN_FILE = "INN.DAT";
inline constexpr int INN_ROOMS = 10;
inline constexpr long ROOM_FREE = -1;

using InnRooms = std::array<long, INN_ROOMS>;

// The rooms as the register's text lists them: whole numbers between white space. A room
// the text does not supply (an empty or short file, words where a number belongs) is
// free, and so is a number that names no slot of the roster.
InnRooms InnRoomsFrom(const std::string& text);
// The register's text: ten lines of "%ld\n".
std::string InnRoomsText(const InnRooms& rooms);
// How many rooms are free.
int FreeRoomCount(const InnRooms& rooms);

// The register's text with every room held by one of `records` freed. A register shorter
// than its ten rooms reads the missing ones as free; the text returned always holds ten.
std::string InnRegisterWithout(const std::string& text, const std::vector<int32_t>& records);

// Every change below reads and rewrites the register under one exclusive hold, so two
// nodes never undo each other's rooms. A register that cannot be used ends the game with
// exit code 3.

// The register as it stands now, read under a shared hold.
InnRooms InnRead();
// Frees every room held by one of `records`.
void InnFreeRooms(const std::vector<int32_t>& records);
// Puts `record` into a free room, drawn with random(10) until a free one comes up, and
// returns its number; -1 when every room is taken (the register is left as it was). A
// room he held already is given up, since a resident sleeps in one room at most.
int InnTakeRoom(int32_t record);
