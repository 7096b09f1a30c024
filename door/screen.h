// The local text screen: 80 x 25 cells of character and attribute, kept in memory.
// When the door has a console, door/console.cpp draws this grid on the terminal.
#pragma once
#include <cstdint>

constexpr int UI_ROWS = 25;
constexpr int UI_COLS = 80;

struct UICell {
    uint8_t ch;
    uint8_t attr;
};

// Window record of UIWinOpen.
struct UIWindow {
    int top, left, bottom, right;
    int attr, style;
    UICell* save;
    int crow, ccol;
    int cursor_on;
};

extern int UIFore;  // current foreground 0-15, used by UIPutc
extern int UIBack;  // current background 0-15 (bit 3 blinks), used by UIPutc

void UIInitialize();
void UIFill(int top, int left, int bottom, int right, int ch, int attr);
void UIFillOne(int row, int col, int ch, int attr);
void UIOutStr(int row, int col, const char* s);
void UICenter(int row, int col, const char* s);
void UISave(int top, int left, int bottom, int right, UICell* buffer);
void UIRestore(int top, int left, int bottom, int right, const UICell* buffer);
void UIMove(int top, int left, int bottom, int right, int newtop, int newleft);
void UIPutc(int ch);
void UICursorMove(int row, int col);
int UICursorRow();
int UICursorColumn();
void UICursorOff();
void UICursorOn();
void UICursorSet(int start, int end);
int UIIsCursorOn();
int UIIsColor();
void UIDrawBox(int top, int left, int bottom, int right, int style, int attr);
void UIWinDraw(int top, int left, int bottom, int right, int attr, int style);
UIWindow* UIWinOpen(int top, int left, int bottom, int right, int attr, int style = 0);
void UIWinClose(UIWindow* w);

// Read access to a cell, for the console renderer, chat and tests.
UICell UICellAt(int row, int col);
// Incremented on every change of the grid or cursor; the console redraws when it moved.
uint64_t UIGeneration();
