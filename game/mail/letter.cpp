// The letter editor of the post office: twenty lines typed at the caller's terminal, a
// wrap that carries the word being typed to the next line, and Esc for Save, Abort or
// Continue.
#include <cstdio>
#include <string>
#include <vector>

#include "door/terminal.h"
#include "game/core/menu.h"
#include "game/core/play.h"
#include "game/mail/mail.h"
#include "game/store/globals.h"
#include "game/store/share.h"

namespace {

// Local cursor keys: a sysop typing at the console must not put them into a letter.
bool IsCursorKey(int key) {
    return key == 328 || key == 331 || key == 333 || key == 336;
}

std::string& OpenLine(LetterDraft& draft) {
    return draft.lines.back();
}

// Ends the open line; the twentieth line ending fills the letter.
void EndLine(LetterDraft& draft, const std::string& carried) {
    OpenLine(draft) += '\n';
    draft.word.clear();
    if (static_cast<int>(draft.lines.size()) >= LETTER_LINES)
        draft.full = true;
    else
        draft.lines.push_back(carried);
}

// A line grown past the wrap column ends before the word being typed, which starts the
// next line. A word too long for the word buffer is not carried: the line breaks where it
// stands, so no typed character is lost. On the last line there is no next line to carry
// to, so the line ends whole.
LetterEcho Wrap(LetterDraft& draft, std::string& carried) {
    std::string& line = OpenLine(draft);
    if (static_cast<int>(draft.lines.size()) >= LETTER_LINES) {
        EndLine(draft, "");
        return ECHO_CHAR;
    }
    carried = draft.word.size() <= static_cast<size_t>(LETTER_WORD) ? draft.word : "";
    line.erase(line.size() - carried.size());
    EndLine(draft, carried);
    return ECHO_WRAP;
}

void LineStart(int number) {
    TDSetColor(3, 0);
    TDPrintf("\n%d: ", number);
    TDSetColor(11, 0);
}

// Wipes the carried word from the end of the screen line, as many backspaces and then
// blanks as the word and the blank before it.
void WipeWord(const std::string& word) {
    std::string wipe(word.size() + 1, '\b');
    wipe += std::string(word.size() + 1, ' ');
    TDPuts(wipe.c_str());
}

void ShowKey(const LetterDraft& draft, LetterEcho echo, const std::string& carried, int key) {
    switch (echo) {
        case ECHO_NONE:
            break;
        case ECHO_CHAR:
            TDPutch(key);
            break;
        case ECHO_BACKSPACE:
            TDPutch('\b');
            break;
        case ECHO_NEWLINE:
            if (!draft.full) LineStart(static_cast<int>(draft.lines.size()));
            break;
        case ECHO_WRAP:
            TDPutch(key);
            if (!carried.empty()) WipeWord(carried);
            LineStart(static_cast<int>(draft.lines.size()));
            TDPuts(carried.c_str());
            break;
    }
}

enum EscChoice { ESC_SAVE, ESC_ABORT, ESC_CONTINUE };

// Esc: Save, Abort or Continue. Continue wipes the four option lines and puts the cursor
// back where typing stopped. The moves are relative to where the prompt stands, because
// the caller's screen and the local one scroll at different rows.
EscChoice EscMenu() {
    int typing_col = TDWhereX();
    TDPuts("\n\n");
    MI('S', "Save.");
    MI('A', "Abort.");
    MI('C', "Continue.");
    MC();
    int key = MenuKey();
    if (key == 'A') return ESC_ABORT;
    if (key == 'S') return ESC_SAVE;
    // The options began four rows above the prompt; the text typed, two rows above them.
    TDPuts("\x1b[4A");
    const std::string blanks(42, ' ');
    for (int i = 0; i < 4; i++) TDPrintf("\r%s\n%s", blanks.c_str(), i == 2 ? "\n" : "");
    TDPuts("\x1b[7A\r");
    if (typing_col > 1) TDPrintf("\x1b[%dC", typing_col - 1);
    TDSetColor(11, 0);
    return ESC_CONTINUE;
}

}  // namespace

LetterEcho LetterKey(LetterDraft& draft, int key, std::string& carried) {
    carried.clear();
    if (draft.full || IsCursorKey(key) || key < 0 || key > 255) return ECHO_NONE;
    std::string& line = OpenLine(draft);
    if (key == 8) {
        if (line.empty()) return ECHO_NONE;
        line.pop_back();
        if (!draft.word.empty()) draft.word.pop_back();
        return ECHO_BACKSPACE;
    }
    if (key == 13) {
        EndLine(draft, "");
        return ECHO_NEWLINE;
    }
    if (key == '\t') key = ' ';
    if (key < 32 || key == 127) return ECHO_NONE;  // control characters are never stored
    line += static_cast<char>(key);
    if (key == ' ')
        draft.word.clear();
    else
        draft.word += static_cast<char>(key);
    if (static_cast<int>(line.size()) > LETTER_WRAP) return Wrap(draft, carried);
    return ECHO_CHAR;
}

int MailWrite(const char* name, int32_t record, const char* file) {
    return MailCompose(name, record, file, nullptr);
}

int MailCompose(const char* name, int32_t record, const char* file, std::string* held) {
    LetterDraft draft;
    TDClrScr();
    TDSetColor(3, 0);
    TDPuts("\nEnter your message upto 20 lines (Esc to Send) :\n");
    TDSetColor(7, 0);
    TDPrintf("|%s|\n", std::string(77, '.').c_str());
    TDSetColor(3, 0);
    TDPrintf("%d: ", 1);
    TDSetColor(11, 0);
    while (!draft.full) {
        int key = TDGetch();
        if (key == 27) {
            EscChoice choice = EscMenu();
            if (choice == ESC_ABORT) {
                TDSetColor(14, 0);
                TDPuts("\n\nMessage aborted.\n\n");
                keywait();
                return 0;
            }
            if (choice == ESC_SAVE) break;
            continue;
        }
        std::string carried;
        LetterEcho echo = LetterKey(draft, key, carried);
        ShowKey(draft, echo, carried, key == '\t' ? ' ' : key);
        if (draft.full) {
            TDSetColor(14, 0);
            TDPuts("\n\nMax message length reached. Saving...");
        }
    }
    std::string bytes = LetterBytes(DMK.name, record, draft.lines);
    if (held)
        *held += bytes;
    else
        MailAppend(file, bytes);
    TDSetColor(15, 0);
    TDPrintf("\n\nMail sent to %s\n\n", MailClean(name).c_str());
    keywait();
    return 1;
}
