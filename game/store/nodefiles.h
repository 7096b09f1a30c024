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
