// The one place where the door blocks: the line, the local console, the clock pipe and
// the hang-up signals are watched together in ppoll(), so a waiting node uses no CPU.
#pragma once

// Sends what is buffered to the caller and redraws the local console.
void DoorFlush();
// Flushes output, then blocks until input arrives on the line or the console, the clock
// moves, a hang-up signal comes, or timeout_ms passes (-1: no limit).
void DoorWait(int timeout_ms);
// The same, watching `fd` (another node's file, seen through a waker) besides: true when
// `fd` became readable. The door does not read it; its owner does.
bool DoorWaitFor(int fd, int timeout_ms);
// Looks once, without blocking, whether the line or the console has input, and reads it.
void DoorPollNow();
// The sysop's keyboard: whether a key is waiting (looking once), and the next key,
// waiting for it while the console runs (0 without a console).
int UIKeyPressed();
int UIGetKey();
// Forgets when the door last looked, for tests that run the door in their own process.
void DoorWaitReset();
