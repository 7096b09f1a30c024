// The caller's way into the town: finding his warrior, or making a new one with him.
#pragma once

#include <cstddef>
#include <vector>

#include "game/store/records.h"

// Finds the caller's warrior by his user name on this board, or creates one; 1 when the
// current record is loaded, 0 when the caller gave up creating a warrior.
int pfile();
// The new-warrior dialogue and the claim of a roster slot; 1 when created, 0 when the
// caller gave up. A full town ends the program with exit code 1.
int newuser();

// What the town makes of a name a warrior asks for.
enum NameVerdict { NAME_FREE, NAME_EMPTY, NAME_TOO_SHORT, NAME_TAKEN, NAME_UNTIDY };
// A typed name as the town keeps names, into `name` of `width` bytes: control characters
// and the blanks around it left out, cut to the width.
void TidyName(char* name, size_t width, const char* typed);
// The verdict on a tidied name: empty, one character, or taken (NameTaken: a resident's
// name in any case, the Overlord's, "DELETED"), the resident numbered `own` passed over.
NameVerdict JudgeName(const char* name, const std::vector<play>& roster, const char* overlord,
                      int own = -1);
// The verdict on a name brought whole instead of typed here (a warrior arriving from
// another board): NAME_UNTIDY when no newcomer could end up with it as it stands (control
// characters, blanks around it, longer than a newcomer may type), else JudgeName's.
NameVerdict JudgeBroughtName(const char* name, const std::vector<play>& roster,
                             const char* overlord, int own = -1);
