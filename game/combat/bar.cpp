/*
 * Draws the parts both battle screens share. A HitBar's length counts its shaded cells from column
 * 4: HitBarDraw sets and paints it, and HitBarShrink only lowers it by blanking cells, so both
 * must always be given the same bar. DrawBattlePanel shows the display file, then writes each
 * figure over it at fixed places.
 */
#include "game/combat/bar.h"

#include <algorithm>

#include "door/terminal.h"
#include "game/store/globals.h"
#include "platform/files.h"

namespace {

constexpr int kBarCells = 50;
constexpr int kBarColumn = 4;
constexpr int kShade = 177;  // the medium-shade block of the PC character set

}  // namespace

int HitBarLength(float scale, int32_t hitpoints) {
    if (scale <= 0) return 0;
    // Truncates toward zero: scale 120 and 30 hit points give 30 / 120 * 50 = 12.5, so 12 cells;
    // negative hit points give 0, more than the scale give 50.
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
    // A larger length leaves the bar as drawn; an equal one blanks only the column just past its
    // last cell.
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
    // Left-justified in five columns, so 95 written over 120 also clears the old last digit.
    TDPrintf("%-5ld", static_cast<long>(DMK.hitpoints));
}

void ShowFoeHitPoints(int32_t hitpoints) {
    TDSetColor(9, 0);
    TDGotoXY(22, 13);
    TDPrintf("%-5ld", static_cast<long>(hitpoints));
}

void DrawBattlePanel(const BattlePanel& panel) {
    TDClrScr();
    TDSetColor(7, 0);
    TDDisplayFile(FindFileNoCase("", panel.screen_file).c_str());
    HitBarDraw(panel.player_bar, HitBarLength(panel.player_bar.scale, DMK.hitpoints));
    HitBarDraw(panel.foe_bar, panel.foe_bar_length);
    TDSetColor(10, 0);
    TDGotoXY(11, 2);
    TDPuts(panel.foe_name.c_str());
    TDGotoXY(11, 3);
    TDPuts(panel.foe_line.c_str());
    TDGotoXY(43, 2);
    TDPrintf("%d", DMK.flags[FLAG_MAGIC_USES]);
    TDGotoXY(43, 3);
    TDPrintf("%d", DMK.artifact);
    TDGotoXY(71, 2);
    TDPrintf("%d", DMK.fights);
    TDGotoXY(71, 3);
    TDPrintf("%d", DMK.pfight);
    ShowPlayerHitPoints();
    ShowFoeHitPoints(panel.foe_hitpoints);
    PrintAt(61, 7, 13, ORDER_ATTACK);
    PrintAt(61, 8, 13, ORDER_TO_DEATH);
}
