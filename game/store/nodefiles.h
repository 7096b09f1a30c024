// The small files through which the nodes meet, named by a warrior's record number and
// an extension: N.MUL presence, N.OAT an on-line attack, N.BTL a battle's turns, N.PGE
// pages, N.CHT and N.ICH the visitors' chat.
#pragma once

#include <cstdint>
#include <string>

// The node file of record `record` with `extension` (".MUL"): "12.MUL".
std::string NodeFile(int32_t record, const char* extension);
// Removes every node file of record `record` (.MUL .OAT .BTL .PGE .CHT .ICH, in this
// order); a missing file is no error, one that cannot be deleted is logged.
void RemoveNodeFiles(int32_t record);
