// What the battle screens share: the hit-point bars, a row of shaded cells from column 4,
// fifty at full strength, that only ever shrink during a fight; the hit-point figures;
// texts at a place.
#pragma once

#include <cstdint>
#include <string>

struct HitBar {
    int row;
    float scale;  // the hit points that fill the bar; 0 or less gives an empty bar
    int length = 0;
};

// The cells a bar of `scale` shows for `hitpoints`: 0 to 50.
int HitBarLength(float scale, int32_t hitpoints);
// Draws `length` cells of the bar in its colour.
void HitBarDraw(HitBar& bar, int length);
// Blanks the cells from the old length down to the one `hitpoints` give, both included.
void HitBarShrink(HitBar& bar, int32_t hitpoints);

// `text` at column `x`, row `y`, in colour `color` on black.
void PrintAt(int x, int y, int color, const char* text);
// The warrior's hit points at their place on the screen (column 19, row 5).
void ShowPlayerHitPoints();
// The foe's hit points at their place on the screen (column 22, row 13).
void ShowFoeHitPoints(int32_t hitpoints);

// The top of a battle screen: its display file, both hit bars, the foe's name and the
// line under it, the warrior's magic uses, artifact and fights, and both hit points.
struct BattlePanel {
    const char* screen_file;  // "BATTLE.DSP" or "PBATTLE.DSP", found in any letter case
    HitBar& player_bar;       // drawn at the warrior's hit points
    HitBar& foe_bar;
    int foe_bar_length;  // the foe's bar as the fight starts
    std::string foe_name;
    std::string foe_line;  // the monster's class letter or the resident's title
    int32_t foe_hitpoints;
};
// Clears the screen and draws the panel, then the orders Attack and To death; the orders
// after those differ between the two screens and are the caller's.
void DrawBattlePanel(const BattlePanel& panel);

// The first two orders of both battle screens, bright white brackets and magenta words.
inline constexpr const char* ORDER_ATTACK = "\x1b[0;1m[\x1b[35mA\x1b[37m]\x1b[35mttack.";
inline constexpr const char* ORDER_TO_DEATH =
    "\x1b[0;1m\x1b[37m[\x1b[35mT\x1b[37m]\x1b[35mo death.";
