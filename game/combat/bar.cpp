#include "game/combat/bar.h"

#include <algorithm>

#include "door/terminal.h"
#include "game/store/globals.h"

namespace {

constexpr int kBarCells = 50;
constexpr int kBarColumn = 4;
constexpr int kShade = 177;  // the medium-shade block of the PC character set

}  // namespace

int HitBarLength(float scale, int32_t hitpoints) {
    if (scale <= 0) return 0;
    float cells = static_cast<float>(hitpoints) / scale * kBarCells;
    return std::clamp(static_cast<int>(cells), 0, kBarCells);
}

void HitBarDraw(HitBar& bar, int length) {
    bar.length = length;
    TDSetColor(5, 0);
    TDGotoXY(kBarColumn, bar.row);
    for (int i = 0; i < bar.length; i++) TDPutch(kShade);
}

void HitBarShrink(HitBar& bar, int32_t hitpoints) {
    int length = HitBarLength(bar.scale, hitpoints);
    if (length > bar.length) return;
    for (int i = bar.length; i >= length; i--) {
        TDGotoXY(kBarColumn + i, bar.row);
        TDPutch(' ');
    }
    bar.length = length;
}

void PrintAt(int x, int y, int color, const char* text) {
    TDGotoXY(x, y);
    TDSetColor(color, 0);
    TDPuts(text);
}

void ShowPlayerHitPoints() {
    TDSetColor(9, 0);
    TDGotoXY(19, 5);
    TDPrintf("%-5ld", static_cast<long>(DMK.hitpoints));
}

void ShowFoeHitPoints(int32_t hitpoints) {
    TDSetColor(9, 0);
    TDGotoXY(22, 13);
    TDPrintf("%-5ld", static_cast<long>(hitpoints));
}
