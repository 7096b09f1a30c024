// The spine of a call: start-up, the welcome menu, the day's check, the wake-up, and the
// small helpers that every location uses (the key-wait, the dotted delay, the quit
// dialogue) and the exit handler.
#pragma once

#include <string>

#include "game/store/records.h"

// Runs the whole call of dmk2 (the door start-up included) and returns the exit code of a
// normal end of play.
int GameMain(int argc, char** argv);

// The welcome menu; nonzero once the caller's warrior is loaded.
int welcome();
// The screen of a second play on the same day; a dead warrior's play ends here.
void playday();
// Called by a location right after it wrote the record: a warrior whom another node
// killed while he was on line learns it here, and his play ends (DONE) as a dead
// warrior's does. True when it ended.
bool SlainElsewhere();
// The daily allowances of a first play on a new day.
void DailyReset(play& record);
// The quit dialogue; 1 when the caller confirms leaving.
int quit();
// The exit handler: the ranking, the current record and the node files. A ranking that
// cannot be written still lets the record be saved and the node files go; the game then
// ends with exit code 3.
void out();
// Ends the game with an error `code`, noting in the sysop's log why: the file concerned
// (or "") and the reason.
[[noreturn]] void EndGame(int code, const std::string& file, const std::string& reason);
// The key-wait: waits for a key with the animated prompt, then shows pages from other
// nodes. (Not named pause: that name belongs to the C library's <unistd.h>, which the
// standard library and the test framework pull in.)
void keywait();
// Seven steps of `time` tenths of a second, each followed by " .".
void tdelay(int time);

// Puts the game's state and the door's back as they stand before start-up, for tests that
// run the game inside their own process: empty records and level names, every switch
// off, the dice seeded as at program start (seed 1) with nothing scripted, and the door
// as TDResetState leaves it.
void ResetGameState();
