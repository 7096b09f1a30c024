// The local text screen as a grid in memory. Rows 1-23 are the caller's text area; rows
// 24-25 belong to the sysop's status rows and are never scrolled by UIPutc.
#include "door/screen.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The colours UIPutc writes with, combined as UIBack * 16 + UIFore; for example, foreground 14 on
// background 1 gives attribute 0x1E.
int UIFore = 7;
int UIBack = 0;

namespace {

using Grid = std::array<std::array<UICell, UI_COLS>, UI_ROWS>;

// Light grey blanks, as the screen stands before anything is written: a fresh program's
// grid and the one UIInitialize puts back.
constexpr Grid kBlankGrid = [] {
    // Built at compile time, so both the starting grid and every reset copy the same 25 by 80
    // blanks.
    Grid blank{};
    for (auto& row : blank)
        for (UICell& cell : row) cell = UICell{' ', 7};
    return blank;
}();

// Indexed [row - 1][col - 1], because every public call takes 1-based rows and columns.
Grid grid = kBlankGrid;
int cursor_row = 1;
int cursor_col = 1;
bool cursor_visible = true;
// Raised by every call that changes a cell, the cursor or its shape, so a reader can tell whether
// to redraw by comparing values. UISave and the cursor getters leave it alone.
uint64_t generation = 1;

// Cursor shape, read (here: set to the usual underline) the first time it is needed.
int shape_start = 0xFF;
int shape_end = 0xFF;

int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// Clamps each edge onto the screen through the references, so callers go on with the clipped
// rectangle. Only an inverted rectangle is rejected; for example, rows 0 to 30 become 1 to 25.
bool ValidRect(int& top, int& left, int& bottom, int& right) {
    top = Clamp(top, 1, UI_ROWS);
    bottom = Clamp(bottom, 1, UI_ROWS);
    left = Clamp(left, 1, UI_COLS);
    right = Clamp(right, 1, UI_COLS);
    return top <= bottom && left <= right;
}

void Changed() {
    generation++;
}

}  // namespace

void UIInitialize() {
    UIFore = 7;
    UIBack = 0;
    grid = kBlankGrid;
    cursor_row = cursor_col = 1;
    cursor_visible = true;
    shape_start = shape_end = 0xFF;
    Changed();
}

void UIFill(int top, int left, int bottom, int right, int ch, int attr) {
    if (!ValidRect(top, left, bottom, right)) return;
    for (int r = top; r <= bottom; r++)
        for (int c = left; c <= right; c++)
            grid[r - 1][c - 1] = UICell{static_cast<uint8_t>(ch), static_cast<uint8_t>(attr)};
    Changed();
}

void UIFillOne(int row, int col, int ch, int attr) {
    if (row < 1 || row > UI_ROWS || col < 1 || col > UI_COLS) return;
    grid[row - 1][col - 1] = UICell{static_cast<uint8_t>(ch), static_cast<uint8_t>(attr)};
    Changed();
}

// Only the character bytes change, and the attributes already on screen stay. A string that starts
// at row 1, column 79 with "abc" puts "c" at row 2, column 1. Anything past row 25 is dropped.
void UIOutStr(int row, int col, const char* s) {
    if (row < 1 || col < 1 || col > UI_COLS) return;
    // Characters run on along the row and into the rows below, as in video memory.
    int offset = (row - 1) * UI_COLS + (col - 1);
    for (; *s && offset < UI_ROWS * UI_COLS; s++, offset++)
        grid[offset / UI_COLS][offset % UI_COLS].ch = static_cast<uint8_t>(*s);
    Changed();
}

// Starts half the length to the left: "Hello" centred on column 40 starts at column 38. If that
// start falls below column 1, UIOutStr writes nothing.
void UICenter(int row, int col, const char* s) {
    UIOutStr(row, col - static_cast<int>(strlen(s)) / 2, s);
}

// Writes the clipped rectangle row by row, and UIRestore reads it back in the same order. The
// buffer must hold rows × columns cells.
void UISave(int top, int left, int bottom, int right, UICell* buffer) {
    if (!ValidRect(top, left, bottom, right)) return;
    for (int r = top; r <= bottom; r++)
        for (int c = left; c <= right; c++) *buffer++ = grid[r - 1][c - 1];
}

void UIRestore(int top, int left, int bottom, int right, const UICell* buffer) {
    if (!ValidRect(top, left, bottom, right)) return;
    for (int r = top; r <= bottom; r++)
        for (int c = left; c <= right; c++) grid[r - 1][c - 1] = *buffer++;
    Changed();
}

// Target cells that fall off the screen are skipped. The scratch copy holds a whole screen and is
// shared between calls.
void UIMove(int top, int left, int bottom, int right, int newtop, int newleft) {
    if (!ValidRect(top, left, bottom, right)) return;
    int rows = bottom - top + 1;
    int cols = right - left + 1;
    // Copy through a scratch rectangle so overlapping moves never smear.
    static UICell scratch[UI_ROWS * UI_COLS];
    UISave(top, left, bottom, right, scratch);
    for (int r = 0; r < rows; r++) {
        int tr = newtop + r;
        if (tr < 1 || tr > UI_ROWS) continue;
        for (int c = 0; c < cols; c++) {
            int tc = newleft + c;
            if (tc < 1 || tc > UI_COLS) continue;
            grid[tr - 1][tc - 1] = scratch[r * cols + c];
        }
    }
    Changed();
}

// A backspace only moves the cursor and erases nothing; at column 1 it goes to column 80 of the
// row above.
void UIPutc(int ch) {
    int row = cursor_row, col = cursor_col;
    switch (ch) {
        case 8:
            if (col > 1) {
                col--;
            } else if (row > 1) {
                row--;
                col = UI_COLS;
            }
            break;
        case 10:
            // At row 23, rows 2-23 move up one, row 23 is blanked in grey, and the cursor stays on
            // that row. On rows 24-25 a line feed moves down until row 25 and never scrolls.
            if (row == 23) {
                UIMove(2, 1, 23, UI_COLS, 1, 1);
                UIFill(23, 1, 23, UI_COLS, ' ', 7);
            } else if (row < UI_ROWS) {
                row++;
            }
            break;
        case 13:
            col = 1;
            break;
        default:
            grid[row - 1][col - 1] =
                UICell{static_cast<uint8_t>(ch), static_cast<uint8_t>(UIBack * 16 + UIFore)};
            if (col < UI_COLS) {
                col++;
            } else {
                // The position is stored before the nested carriage return and line feed, since
                // those calls start from cursor_row and cursor_col.
                cursor_row = row;
                cursor_col = col;
                UIPutc(13);
                UIPutc(10);
                return;
            }
            break;
    }
    cursor_row = row;
    cursor_col = col;
    Changed();
}

void UICursorMove(int row, int col) {
    cursor_row = Clamp(row, 1, UI_ROWS);
    cursor_col = Clamp(col, 1, UI_COLS);
    Changed();
}

int UICursorRow() {
    return cursor_row;
}
int UICursorColumn() {
    return cursor_col;
}

void UICursorOff() {
    if (shape_start == 0xFF) {
        shape_start = 6;
        shape_end = 7;
    }
    cursor_visible = false;
    Changed();
}

void UICursorOn() {
    if (shape_start == 0xFF) {
        shape_start = 6;
        shape_end = 7;
    }
    cursor_visible = true;
    Changed();
}

void UICursorSet(int start, int end) {
    shape_start = start;
    shape_end = end;
    cursor_visible = true;
    Changed();
}

int UIIsCursorOn() {
    return cursor_visible ? 1 : 0;
}

int UIIsColor() {
    return 1;
}

// The six bytes are used in this order: top-left, horizontal, top-right, vertical, bottom-left,
// bottom-right. Style 0 takes the first set and any other style takes the second. Edges off screen
// are dropped by UIFillOne.
void UIDrawBox(int top, int left, int bottom, int right, int style, int attr) {
    const uint8_t* set = style == 0 ? (const uint8_t*)"\xC9\xCD\xBB\xBA\xC8\xBC"
                                    : (const uint8_t*)"\xDA\xC4\xBF\xB3\xC0\xD9";
    for (int c = left + 1; c < right; c++) {
        UIFillOne(top, c, set[1], attr);
        UIFillOne(bottom, c, set[1], attr);
    }
    for (int r = top + 1; r < bottom; r++) {
        UIFillOne(r, left, set[3], attr);
        UIFillOne(r, right, set[3], attr);
    }
    UIFillOne(top, left, set[0], attr);
    UIFillOne(top, right, set[2], attr);
    UIFillOne(bottom, left, set[4], attr);
    UIFillOne(bottom, right, set[5], attr);
}

// A style whose low bits are 2 gets no border. Styles 1 and 3 draw the same border.
void UIWinDraw(int top, int left, int bottom, int right, int attr, int style) {
    UIFill(top, left, bottom, right, ' ', attr);
    if ((style & 3) != 2) UIDrawBox(top, left, bottom, right, style & 3, attr);
}

// The rectangle is clipped before the save buffer is sized, so the buffer matches what UISave
// writes. Attribute 0 leaves the covered cells unpainted.
UIWindow* UIWinOpen(int top, int left, int bottom, int right, int attr, int style) {
    if (!ValidRect(top, left, bottom, right)) return nullptr;
    auto* w = static_cast<UIWindow*>(malloc(sizeof(UIWindow)));
    auto* save =
        static_cast<UICell*>(malloc(sizeof(UICell) * (bottom - top + 1) * (right - left + 1)));
    if (!w || !save) {
        fputs("Not enough memory to open window\n", stderr);  // stdout may be the line
        exit(1);
    }
    *w = UIWindow{top,   left, bottom,     right,      attr,
                  style, save, cursor_row, cursor_col, UIIsCursorOn()};
    UISave(top, left, bottom, right, save);
    if (attr != 0) UIWinDraw(top, left, bottom, right, attr, style);
    UICursorOff();
    UICursorMove(top, left);
    return w;
}

// Each window restores what lay under it when it opened, so overlapping windows come back right
// only when closed in reverse order.
void UIWinClose(UIWindow* w) {
    if (!w) return;
    UIRestore(w->top, w->left, w->bottom, w->right, w->save);
    UICursorMove(w->crow, w->ccol);
    if (w->cursor_on)
        UICursorOn();
    else
        UICursorOff();
    free(w->save);
    free(w);
}

// Off-screen coordinates read as a grey blank, like an unwritten cell.
UICell UICellAt(int row, int col) {
    if (row < 1 || row > UI_ROWS || col < 1 || col > UI_COLS) return UICell{' ', 7};
    return grid[row - 1][col - 1];
}

uint64_t UIGeneration() {
    return generation;
}
