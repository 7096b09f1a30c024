// The inn of GrayBar: a room for the night, which ends the day in safety, the wall with
// the last visitor's scrawl, the historian, and the doors that a warrior with lock picks
// may try.
#pragma once

#include <cstdint>
#include <string>

// What a room costs a warrior of `level`: 250 coins a level and 250 more.
int64_t RoomPrice(int16_t level);
// The room a door number typed at the lock names (0 to 9), or -1 for any other number.
int DoorPicked(const char* typed);
// The longest scrawl the wall takes.
inline constexpr int SCRAWL_LENGTH = 74;
// The wall's text for a scrawl of `name`: the writer's line and the scrawl, each ending
// with a newline, control characters left out so that nobody's text can steer the
// screen of the next reader.
std::string WallText(const char* name, const char* scrawl);

// The inn, entered from the town; also where a warrior who slept here wakes.
void inn();
