#include "game/core/location.h"

#include <vector>

#include "game/core/menu.h"
#include "game/core/play.h"
#include "game/core/status.h"
#include "game/store/globals.h"
#include "game/store/roster.h"

namespace {

// Filled while the program starts, before any caller is served; read-only afterwards.
std::vector<Entrance>& EntranceList() {
    static std::vector<Entrance> list;
    return list;
}

// True when `key` is one of the characters of `keys`. Keys without a character code
// (256 and up) and NUL are never among them.
bool KeyAmong(const char* keys, int key) {
    if (keys == nullptr || key <= 0 || key > 255) return false;
    for (const char* k = keys; *k != '\0'; k++)
        if (static_cast<unsigned char>(*k) == key) return true;
    return false;
}

// The key of a built-in item that is hidden from the warrior right now.
bool KeyHidden(const Location& place, int key) {
    for (const MenuItem& item : place.items)
        if (item.shown && static_cast<unsigned char>(item.text[0]) == key && !item.shown())
            return true;
    return false;
}

const LocationKey* OwnKey(const Location& place, int key) {
    for (const LocationKey& own : place.keys)
        if (own.key == key) return &own;
    return nullptr;
}

void ShowMenu(const Location& place) {
    if (menusys(place.menu_now ? place.menu_now() : place.menu)) return;
    if (place.draw) {
        place.draw();
        return;
    }
    MT(place.title);
    for (const MenuItem& item : place.items)
        if (!item.shown || item.shown()) MI(item.pick, item.text);
    MC();
}

}  // namespace

bool AddEntrance(const Location& from, int key, LocationAction enter) {
    EntranceList().push_back({&from, key, enter});
    return true;
}

LocationAction EntranceOf(const Location& from, int key) {
    for (const Entrance& way : EntranceList())
        if (way.from == &from && way.key == key) return way.enter;
    return nullptr;
}

std::span<const Entrance> Entrances() {
    return EntranceList();
}

bool CommonKey(int key) {
    if (key == '!') {
        EXPERT = !EXPERT;
        return true;
    }
    if (key == 'Y') {
        you();
        return true;
    }
    return false;
}

void Visit(const Location& place) {
    if (place.sets_place_once) SetWhere(place.where);
    while (!DONE) {
        if (!place.sets_place_once) SetWhere(place.where);
        if (place.writes_record) {
            roster::pwrite(DMK);
            if (SlainElsewhere()) break;
        }
        if (place.each_pass) {
            place.each_pass();
            if (DONE) break;
        }
        ShowMenu(place);
        if (DONE) break;  // an on-line battle before the menu ended the play
        if (place.question) {
            if (!place.question()) return;
            continue;
        }
        int key = MenuKey();
        if (CommonKey(key) || KeyHidden(place, key)) continue;
        if (const LocationKey* own = OwnKey(place, key)) {
            own->act();
            if (own->leaves) return;
        } else if (LocationAction enter = EntranceOf(place, key)) {
            enter();
        } else if (KeyAmong(place.leave, key)) {
            return;
        }
    }
}
