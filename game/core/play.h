// The small things every place of the game needs while a caller plays: the key-wait (with
// the pages other nodes left), the dotted delay, a record's text as it may be shown, and
// the end of play. It includes none of the places, so that every place can include it.
#pragma once

#include <cstddef>
#include <string>

#include "platform/pctext.h"  // ShownField, which every place uses with the key-wait

// The key-wait: waits for a key with the animated prompt, then shows pages from other
// nodes. (Not named pause: that name belongs to the C library's <unistd.h>, which the
// standard library and the test framework pull in.)
void keywait();
// Seven steps of `time` tenths of a second, each followed by " .".
void tdelay(int time);
// Shows the pages other nodes left for the current warrior, then removes them; the
// key-wait calls it after every key.
void paged();

// A dead warrior's play ends until tomorrow: the caller is told so and DONE is set.
void YouAreDead();
// Called by a location right after it wrote the record: a warrior whom another node
// killed while he was on line learns it here, and his play ends (DONE) as a dead
// warrior's does. True when it ended.
bool SlainElsewhere();
// Ends the game with an error `code`, noting in the sysop's log why: the file concerned
// (or "") and the reason.
[[noreturn]] void EndGame(int code, const std::string& file, const std::string& reason);

// Puts the game's state and the door's back as they stand before start-up, for tests that
// run the game inside their own process: empty records and level names, every switch
// off, the dice seeded as at program start (seed 1) with nothing scripted, and the door
// as TDResetState leaves it.
void ResetGameState();
