// The caller's way into the town: finding his warrior, or making a new one with him.
#pragma once

// Finds the caller's warrior by his user name on this board, or creates one; 1 when the
// current record is loaded, 0 when the caller gave up creating a warrior.
int pfile();
// The new-warrior dialogue and the claim of a roster slot; 1 when created, 0 when the
// caller gave up. A full town ends the program with exit code 1.
int newuser();
