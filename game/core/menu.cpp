#include "game/core/menu.h"

#include <cstring>
#include <string>

#include "door/terminal.h"
#include "game/core/play.h"
#include "game/store/globals.h"
#include "game/store/share.h"
#include "platform/files.h"

namespace {

// Resets a RIPscrip caller's graphics screen and text window after a RIP menu.
constexpr const char* kRipResetScreen =
    "\n!|1K|*|w0000271610|v0000HR9P|1B0000020QPA030F080F080700020407000000";
constexpr const char* kRipResetDefaults = "\n!|=00000001|W00|Y00000100|#|#|#\n";
// Clears a RIPscrip caller's screen before the next menu.
constexpr const char* kRipClear = "\n!|*|1K|#|#|#\n";

constexpr int kTitleRuleLength = 56;
constexpr char kFilledSquare = static_cast<char>(254);

// Filled while the program starts, before any caller is served.
void (*menu_interrupt)() = nullptr;

// The sysop's menu file of `menu` with `ext`, found whatever the case of its name, or ""
// when there is none.
std::string MenuFile(const char* menu, const char* ext) {
    std::string path = FindFileNoCase("", std::string(menu) + ext);
    return ShareIsFile(path) ? path : "";
}

void YourCommand() {
    TDPrintf(" Your command %s? ", ShownField(DMK.name, sizeof DMK.name).c_str());
}

void ExpertPrompt() {
    TDSetColor(3, 0);
    TDPuts("\n[");
    TDSetColor(11, 0);
    TDPuts(ShownField(DMK.where, sizeof DMK.where).c_str());
    TDSetColor(3, 0);
    TDPuts("]");
    TDSetColor(11, 0);
    TDPuts("?");
}

// Shows a ".BBS" menu; the file is read whole under a read lock and then sent, so that
// other nodes are not kept waiting while the text goes out on a slow line.
void ShowCodedMenu(const std::string& path) {
    TDClrScr();
    std::string text;
    {
        SharedFile file = ShareOpen(path, OPEN_READ, SHARE_DENYWRITE);
        if (!ShareReadText(file, text)) ShareFail(path);
    }
    if (!ShowCodedText(text)) EndGame(2, path, "a colour code is broken");
    YourCommand();
}

}  // namespace

int WCColor(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'E') return c - 'A' + 10;
    return 15;
}

bool ShowCodedText(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        char ch = text[i++];
        if (ch != '@') {
            TDPutch(static_cast<unsigned char>(ch));
            continue;
        }
        // "@X" b f sets the colour; "@" b f "@" does the same with a closing at-sign.
        // A code cut short by the end of the file is as malformed as a missing "@".
        bool open_form = i < text.size() && text[i] == 'X';
        if (open_form) i++;
        if (i + 2 > text.size()) return false;
        int back = WCColor(static_cast<unsigned char>(text[i]));
        int fore = WCColor(static_cast<unsigned char>(text[i + 1]));
        i += 2;
        TDSetColor(fore, back);
        if (open_form) continue;
        if (i >= text.size() || text[i] != '@') return false;
        i++;
    }
    return true;
}

int DisplayFile(const char* file) {
    std::string path = FindPathNoCase(file);
    std::string text;
    {
        SharedFile held = ShareTryOpen(path, OPEN_READ, SHARE_DENYWRITE);
        if (!held || !ShareReadText(held, text)) return 0;
    }
    for (unsigned char ch : text) TDPutch(ch);
    return 1;
}

bool BeforeEveryMenu(void (*interrupt)()) {
    menu_interrupt = interrupt;
    return true;
}

int menusys(const char* menu) {
    if (menu_interrupt) menu_interrupt();
    if (DONE) return 1;
    if (RIP == 2) {
        TDPuts(kRipResetScreen);
        TDPuts(kRipResetDefaults);
        TDClrScr();
        RIP = 1;
    }
    if (EXPERT) {
        ExpertPrompt();
        return 1;
    }
    if (RIP == 1) {
        TDPuts(kRipClear);
        TDClrScr();
        std::string rip = MenuFile(menu, ".RIP");
        if (!rip.empty()) {
            DisplayFile(rip.c_str());
            YourCommand();
            RIP = 2;
            return 1;
        }
    }
    std::string ansi = MenuFile(menu, ".ANS");
    if (!ansi.empty()) {
        TDClrScr();
        DisplayFile(ansi.c_str());
        YourCommand();
        return 1;
    }
    std::string coded = MenuFile(menu, ".BBS");
    if (!coded.empty()) {
        ShowCodedMenu(coded);
        return 1;
    }
    return 0;
}

void MT(const char* title) {
    TDClrScr();
    TDSetColor(15, 0);
    TDPrintf("%s :", title);
    TDSetColor(8, 0);
    TDPuts(("\n" + std::string(kTitleRuleLength, kFilledSquare) + "\n\n").c_str());
}

void MI(char pick, const char* desc) {
    TDSetColor(10, 0);
    TDPuts("[");
    TDSetColor(pick == '*' ? 14 : 15, 0);
    if (desc[0] != '\0') TDPutch(static_cast<unsigned char>(desc[0]));
    TDSetColor(10, 0);
    TDPuts("]");
    TDSetColor(2, 0);
    if (desc[0] != '\0') TDPuts(desc + 1);
    TDPuts("\n");
}

void MC() {
    TDSetColor(10, 0);
    TDPrintf("\n%s, your command? ", ShownField(DMK.name, sizeof DMK.name).c_str());
}

std::string Ask(int question_colour, const char* question, int answer_colour, int size) {
    TDSetColor(question_colour, 0);
    TDPuts(question);
    TDSetColor(answer_colour, 0);
    std::string typed(static_cast<size_t>(size), '\0');
    TDGets(typed.data(), size);
    typed.resize(std::strlen(typed.c_str()));
    return typed;
}

int MenuKey() {
    int key = TDGetch();
    return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key;
}
