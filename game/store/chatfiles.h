// The visitors' chat among the nodes. N.ICH marks warrior N as in the chat; the lines the
// others speak to him wait in N.CHT until his node shows them.
//
// A node keeps its own marker open under a shared lock for as long as its warrior chats,
// like the presence file: a marker nobody holds was left by a node that died, counts as
// gone and is deleted by the next node that meets it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Marks the warrior of record `record` as in the chat: creates N.ICH (one NUL byte) and
// holds it until ChatLeave or the end of the program.
void ChatEnter(int32_t record);
// Lets go of the marker and deletes N.ICH and the lines still waiting in N.CHT.
void ChatLeave(int32_t record);
// The record numbers of the warriors in the chat, lowest first, this node's own included.
// Markers nobody holds are deleted on the way and not listed.
std::vector<int32_t> ChatMembers();
// `message` without the control characters a sender could use to move the cursor, clear
// the screen or change colours on the other screens: only printable characters stay.
std::string ChatClean(const std::string& message);
// One line of the chat file: the speaker's name in bright white, " : " and the message
// in cyan, a line feed.
std::string ChatLine(const std::string& speaker, const std::string& message);
// Appends the line of `speaker` (warrior `speaker_record`) with `message` to the chat file
// of every other warrior in the chat. The message goes out cleaned of control characters;
// `colours` is the speaker's own colour sequence put before it (the game's notices of
// entering and leaving), "" for what the caller typed.
void ChatSpeak(int32_t speaker_record, const std::string& speaker, const std::string& colours,
               const std::string& message);
// Takes the lines waiting for the warrior of record `record` (his N.CHT) into `text`: read
// and deleted under one hold, so that a line another node appends meanwhile is either
// taken with them or waits for the next time. False when there is nothing to show.
bool TakeChatLines(int32_t record, std::string& text);
