// The PC's text: the glyphs of code page 437 and the colour attribute byte with its ANSI
// sequences, shared by the terminal, the sysop's console and the world's screen builder.
#pragma once

// The glyph of each CP437 byte as Unicode: the PC's pictures for 1-31 and 127, accented
// letters, Greek, and the line and block characters that door screens are drawn with.
// Byte 0 shows as a blank.
extern const char16_t kCp437[256];
// The CP437 byte 128-255 of a Unicode character, or -1 when the upper half has none.
int Cp437Upper(char32_t cp);

// The colour sequence for an attribute byte, e.g. 0x0E -> "\e[0;1;33;40m".
const char* TDAttrSequence(int attr, char out[16]);
// Applies one SGR number to an attribute byte.
int TDApplySgr(int attr, int n);
