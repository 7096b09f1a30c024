// The Visitor Center's chat room: the warriors in it talk across the nodes, each line
// shown on every other chatter's screen as soon as his node sees it arrive.
#pragma once

// Runs the chat room for the current warrior until he types "/q".
void chat();
// Lists everyone in the chat, the current warrior included, with a key-wait at the end.
void inchat();
