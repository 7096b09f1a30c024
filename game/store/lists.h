// Readers of the list files the sysop prepares: monsters, weapons, armour, magic items,
// house types and level names. Files are found whatever the case of their names. A
// missing or unreadable list file ends the game with exit code 3; a file shorter than its
// full length reads as empty records (an empty name) from where it ends.
#pragma once

#include <string>
#include <vector>

#include "game/store/records.h"

inline constexpr const char* ENEMY_FILE = "ENEMY.LST";
inline constexpr const char* WEAPON_FILE = "WEAPON.LST";
inline constexpr const char* ARMOUR_FILE = "ARMOUR.LST";
inline constexpr const char* MAGIC_FILE = "MAGIC.LST";
inline constexpr const char* HOUSE_FILE = "HOUSE.LST";
inline constexpr const char* LEVEL_FILE = "LEVEL.LST";
inline constexpr const char* SHIP_FILE = "SHIP.LST";
inline constexpr size_t SHIP_NAME_SHOWN = 35;  // characters of a ship's line on the dock

// Monster record n (0 to 5020); a number outside the file reads as an empty slot.
void EnemyRead(int n, enemy& out);
// `count` monster records from record `first` on, read in one open (a hunting block).
std::vector<enemy> EnemyBlock(int first, int count);
// Writes monster record n in place (the Overlord's record when the title changes hands).
void EnemyWrite(int n, const enemy& record);
// Writes monster record n in place and gives back what it held, both under one exclusive
// hold, so that of two nodes passing the title at once each learns whom it really took
// it from.
enemy EnemyExchange(int n, const enemy& record);

void WeaponList(WEAPON (&out)[WEAPON_COUNT]);
void ArmourList(ARMOUR (&out)[ARMOUR_COUNT]);
void MagicList(MAGIC (&out)[MAGIC_COUNT]);
void HouseList(H (&out)[HOUSE_TYPE_COUNT]);

// The level names of "LEVEL.LST": line k names level k - 1, cut to 24 characters, with
// control characters made blanks; names of missing lines are empty.
void LevelList(char (&out)[LEVEL_COUNT][LEVEL_NAME_SIZE]);
// The same from the text of the file.
void LevelParse(const std::string& text, char (&out)[LEVEL_COUNT][LEVEL_NAME_SIZE]);
// The lines of a text list file (carriage returns dropped, a Ctrl-Z ends it).
std::vector<std::string> ListLines(const char* name);
// The ships in port, in the order of "SHIP.LST": each complete line cut to its first
// SHIP_NAME_SHOWN characters. A last line without its line end is still being written by
// the sysop and is no ship. False when there is no such file (no ships at all); a file
// that is there but cannot be read ends the game with exit code 3.
bool ShipList(std::vector<std::string>& ships);
// The same from the text of the file.
std::vector<std::string> ShipsFrom(const std::string& text);

// Make records read from a file safe to use: every text field ends inside its width and
// holds no control characters.
void EnemyClean(enemy& record);
void WeaponClean(WEAPON& record);
void ArmourClean(ARMOUR& record);
void MagicClean(MAGIC& record);
void HouseClean(H& record);
