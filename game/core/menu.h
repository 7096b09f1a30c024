// How every location shows its menu: the sysop's own menu file (RIPscrip, ANSI or text
// with colour codes) when there is one, else the built-in menu drawn with MT, MI and MC,
// or only a one-line prompt in expert mode.
#pragma once

#include <string>

// Shows the menu file of `menu` (a short name such as "main1", found whatever the case
// of its file name) or the expert prompt. Returns 1 when something was shown, 0 when the
// location must draw its built-in menu. A malformed colour code in a ".BBS" file ends
// the program with exit code 2.
int menusys(const char* menu);
// What may take the warrior over before any menu is shown (an attack by a warrior on
// another node), put in by that part of the game while the program starts. When it ended
// his play for this call (DONE), menusys shows nothing more and returns 1.
bool BeforeEveryMenu(void (*interrupt)());
// Clears the screen and draws a menu title.
void MT(const char* title);
// One menu item: the key letter (the first character of `desc`) in brackets, then the
// rest. A `pick` of '*' draws the letter in yellow instead of white.
void MI(char pick, const char* desc);
// The command prompt under a built-in menu.
void MC();
// Asks `question` in colour `question_colour` and reads what the caller types in
// `answer_colour`: at most `size` - 1 characters.
std::string Ask(int question_colour, const char* question, int answer_colour, int size);
// One key of a menu with TDGetch, letters upper-cased; extended keys keep their codes.
int MenuKey();
// The colour number 0-15 of a colour code character of a ".BBS" menu.
int WCColor(int c);
// Sends a file to the caller unchanged (no paging). Returns 1 when it was shown, 0 when
// it cannot be opened.
int DisplayFile(const char* file);

// Sends the text of a ".BBS" menu, turning its colour codes into colours. Returns false
// at a malformed code (everything before it has been sent).
bool ShowCodedText(const std::string& text);
