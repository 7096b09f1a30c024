/*
 * Keeps the inn register as text, ten numbers one per line, turning it into an array of rooms and
 * back. Every change opens the register under an exclusive hold, reads it with ReadHeld, edits the
 * rooms in memory and writes them back with WriteHeld before the hold ends. A register that cannot
 * be read or replaced goes to ShareFail with the file's name.
 */
#include "game/store/innrooms.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "game/store/random.h"
#include "game/store/records.h"
#include "game/store/share.h"

namespace {

// Only a number naming a roster slot, 0 to ROSTER_MAX - 1, counts as a resident; any other number
// reads as a free room.
bool IsResident(long number) {
    return number >= 0 && number < ROSTER_MAX;
}

InnRooms ReadHeld(SharedFile& file) {
    std::string text;
    if (!ShareReadText(file, text)) ShareFail(file.name);
    return InnRoomsFrom(text);
}

void WriteHeld(SharedFile& file, const InnRooms& rooms) {
    if (!ShareReplace(file, InnRoomsText(rooms))) ShareFail(file.name);
}

void Vacate(InnRooms& rooms, const std::vector<int32_t>& records) {
    for (long& room : rooms)
        if (std::find(records.begin(), records.end(), room) != records.end()) room = ROOM_FREE;
}

}  // namespace

InnRooms InnRoomsFrom(const std::string& text) {
    InnRooms rooms;
    rooms.fill(ROOM_FREE);
    const char* p = text.c_str();
    for (long& room : rooms) {
        char* end = nullptr;
        long number = std::strtol(p, &end, 10);
        if (end == p) break;  // the rest of the register reads as free rooms
        p = end;
        room = IsResident(number) ? number : ROOM_FREE;
    }
    return rooms;
}

std::string InnRoomsText(const InnRooms& rooms) {
    std::string text;
    for (long room : rooms) {
        char line[24];
        std::snprintf(line, sizeof line, "%ld\n", room);
        text += line;
    }
    return text;
}

int FreeRoomCount(const InnRooms& rooms) {
    return static_cast<int>(std::count(rooms.begin(), rooms.end(), ROOM_FREE));
}

std::string InnRegisterWithout(const std::string& text, const std::vector<int32_t>& records) {
    InnRooms rooms = InnRoomsFrom(text);
    Vacate(rooms, records);
    return InnRoomsText(rooms);
}

InnRooms InnRead() {
    SharedFile file = ShareOpen(INN_FILE, OPEN_READ, SHARE_DENYWRITE);
    return ReadHeld(file);
}

void InnFreeRooms(const std::vector<int32_t>& records) {
    SharedFile file = ShareOpen(INN_FILE, OPEN_UPDATE, SHARE_EXCLUSIVE);
    InnRooms rooms = ReadHeld(file);
    Vacate(rooms, records);
    WriteHeld(file, rooms);
}

int InnTakeRoom(int32_t record) {
    SharedFile file = ShareOpen(INN_FILE, OPEN_UPDATE, SHARE_EXCLUSIVE);
    InnRooms rooms = ReadHeld(file);
    // Vacating first lets a warrior already in a room give it up and even draw it again, so he
    // never holds two; when the count below finds no free room the function returns before
    // WriteHeld and the file stays untouched.
    Vacate(rooms, {record});
    if (FreeRoomCount(rooms) == 0) return -1;
    // The draw repeats until it lands on a free room, which the count above proves exists.
    int room = dice::random(INN_ROOMS);
    while (rooms[static_cast<size_t>(room)] != ROOM_FREE) room = dice::random(INN_ROOMS);
    rooms[static_cast<size_t>(room)] = record;
    WriteHeld(file, rooms);
    return room;
}
