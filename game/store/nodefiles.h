// The small files through which the nodes meet, named by a warrior's record number and
// an extension: N.MUL presence, N.OAT an on-line attack, N.BTL a battle's turns, N.PGE
// pages, N.CHT and N.ICH the visitors' chat.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The node file of record `record` with `extension` (".MUL"): "12.MUL".
std::string NodeFile(int32_t record, const char* extension);
// The record numbers that have a node file with `extension` in the game directory, in
// order: only names exactly as NodeFile gives them count.
std::vector<int32_t> NodeFileRecords(const char* extension);
// The numbers n for which the game directory holds a file named exactly `prefix`, n in
// decimal and `extension` ("HS" 12 ".DAT"), smallest first. A name with a sign, leading
// zeros, a number past 32 bits or anything more is none of them.
std::vector<int32_t> NumberedFiles(const char* prefix, const char* extension);
// True when warrior `record` is on line: his N.MUL exists and a running node holds it (a
// file left by a node that died counts as off line).
bool WarriorOnLine(int32_t record);
// A warrior on line as his presence file tells it to the sysop's status command.
struct PresenceMark {
    int32_t record = 0;
    std::string name;       // the name the node wrote, "" when it has not written it yet
    int node = -1;          // the node's number, -1 when the file does not tell
    long long marked = -1;  // the file's modification time: the caller's last key, or -1
};
// Every warrior on line by his presence file, in record order; files nobody holds (left
// by a node that died) are left out and left where they are. The files are read without
// a hold: a hold of ours on a dead node's file would make its warrior look on line to
// the other nodes for that moment. A file that cannot be read is listed with what could.
std::vector<PresenceMark> PresenceMarks();
// Removes every node file of record `record` (.MUL .OAT .BTL .PGE .CHT .ICH, in this
// order); a missing file is no error, one that cannot be deleted is logged.
void RemoveNodeFiles(int32_t record);
// Takes the pages waiting for the warrior of record `record` (his N.PGE) into `text`:
// read and deleted under one hold, so that a page another node adds meanwhile is either
// taken with them or waits for the next time. False when there is nothing to show: no
// file, none this node may read and write, or an empty one. A file that cannot be read or
// emptied ends the game (it would be shown again and again otherwise).
bool TakePages(int32_t record, std::string& text);
// The same for any node file that other nodes append to and its owner shows and deletes
// (".PGE" pages, ".CHT" chat lines).
bool TakeNodeFile(int32_t record, const char* extension, std::string& text);
