// The on-line battle: two warriors on line at two nodes fight on a small ground, each
// taking turns of a few moves on his own screen while the other waits for them.
#pragma once

#include <cstdint>

// Runs the whole battle of the current warrior against the warrior of record `opponent`,
// both nodes running it at once; returns when it is over. The attacker calls it once the
// battle is set up (battlefiles.h AttackBegin), with `opponent_healed`: the defender's own
// node heals him before his side begins, so both screens count him at full strength. The
// defender's node calls it through onlineattack.
void obattle(int32_t opponent, bool opponent_healed);
// Before every menu: when another warrior has attacked the current one, he is healed and
// the defender's side of the battle runs.
void onlineattack();
