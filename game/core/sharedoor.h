// The door's side of the waits for shared files: the game calls this once at start-up,
// after the door has started, so that a wait counts down on the sysop's screen, pauses in
// the door's one wait (which keeps reading the caller's line and notices a hang-up) and
// ends the program through the door's exit.
#pragma once

void ShareUseDoor();
