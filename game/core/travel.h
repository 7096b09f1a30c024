// Travel between boards: at the end of a play the caller may take his warrior away as the
// transfer file "DMK2.PLY", and at the welcome menu he may bring one from another board
// in its place. On a caller's line the file goes through the sysop's own scripts,
// "EXPORT<port>.BAT" and "IMPORT<port>.BAT" in the game directory (no script, no
// transfer); at the console it simply lies in the game directory.
//
// (The two are named export_player and import_player: `export` and `import` are words of
// the language itself.)
#pragma once

// The download offer, made wherever a play ends by choice; 1 when a transfer file was
// made (and, on a line, handed to the sysop's script and removed again).
int export_player();
// The upload at the welcome menu, once the caller's warrior is found or created; 1 when
// the warrior arriving took his place in DMK (the town loop writes him), 0 when nothing
// changed.
int import_player();
