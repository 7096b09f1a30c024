// The files two nodes fight an on-line battle through.
//
// N.OAT marks warrior N as engaged in a battle and names his opponent ("%ld"). A node
// keeps the marker of its own warrior open under a shared lock for the whole battle, like
// the presence file; the attacker also holds the defender's marker, written by him, until
// the battle is over, so an attack nobody has taken up yet stays live while he waits. A
// marker nobody holds was left by a battle that is over or a node that died: it counts as
// gone and is deleted by the next node that meets it.
//
// N.BTL carries the turns the opponent sent to N, oldest first. A turn is the moves in the
// order they were made (the digits of the steps, "5\n<damage>\n" for a blow that landed,
// "00" for running away, "X" for the final blow) closed by an end mark "E<writer>\n". A
// turn is appended whole under an exclusive hold of the file, and read only up to its end
// mark: a turn whose writer died half way is never taken for a whole one.
#pragma once

#include <cstdint>
#include <string>

enum class AttackStart {
    STARTED,           // both markers made and held; the battle may begin
    TARGET_OFF_LINE,   // the defender left, or his record is somebody else's by now
    TARGET_ENGAGED,    // the defender is attacked or fighting already
    ATTACKER_ENGAGED,  // somebody attacked the attacker first
};

// Sets up the battle of `attacker` against `defender`, who bears `defender_name` in the
// roster. Under one exclusive hold of the roster: the defender must still be on line and
// so named, and neither warrior engaged; then both turn files are emptied and both markers
// made (each naming the other) and held by this node until BattleEnd.
AttackStart AttackBegin(int32_t attacker, int32_t defender, const std::string& defender_name);
// The defender's side: when an attack on `defender` waits (his N.OAT) and its attacker is
// still engaged with him, the marker is held by this node from now on and the attacker's
// record number returned. Otherwise -1, and a marker left behind is deleted.
int32_t AttackTakeUp(int32_t defender);
// True while `opponent` is still in the battle with `self`: on line, and his marker held
// and naming `self`.
bool OpponentEngaged(int32_t self, int32_t opponent);
// Ends this node's side of the battle: its turn file and its own marker deleted, every
// hold let go, and an attack nobody took up deleted with it, the turns sent to it too.
void BattleEnd(int32_t self);

// Appends one finished turn of `self` with `moves` to the turn file of `opponent`, while
// he is still engaged with `self`; false, and nothing written, once he is not.
bool TurnSend(int32_t self, int32_t opponent, const std::string& moves);
// Takes the finished turns that `opponent` sent to `self` out of the turn file, read and
// cut under one hold: their moves, oldest first, go to `moves` without the end marks. A
// turn still being written stays for the next time; turns of anyone else are dropped.
// False when no finished turn of `opponent` was there.
bool TurnsTake(int32_t self, int32_t opponent, std::string& moves);

// The turns at the start of `bytes` that are finished: how many bytes they take up, and
// the moves of those written by `writer` appended to `moves` (end marks left out).
size_t TurnsFinished(const std::string& bytes, int32_t writer, std::string& moves);
// The end mark of a turn written by `writer`.
std::string TurnEndMark(int32_t writer);
