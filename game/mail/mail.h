// Letters between residents and notices from the town, kept in one mailbox per warrior:
// "M<record>.DAT", appended to by writers and deleted once its owner has read it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/store/mailbox.h"

// The letter editor: at most 20 lines, a line wraps when it holds more than 75
// characters, and a word of up to 19 characters is carried to the next line.
inline constexpr int LETTER_LINES = 20;
inline constexpr int LETTER_WRAP = 75;
inline constexpr int LETTER_WORD = 19;

// The post office, entered from the town.
void mail();
// Lets the caller write a letter and appends it to the mailbox `file`, with `record` as the
// reply address; `name` is the addressee, named in the closing message. 1 when saved,
// 0 when aborted.
int MailWrite(const char* name, int32_t record, const char* file);
// MailWrite, but with `held` given the letter is added to it instead of the mailbox (a
// reply to one's own mailbox while it is being read).
int MailCompose(const char* name, int32_t record, const char* file, std::string* held);
// Shows every message of the current warrior's mailbox, offers replies, then deletes it.
int MailRead();

// One piece of a mailbox as its reader shows it.
struct MailPiece {
    enum Kind { TEXT, HEADING, END };
    Kind kind;
    // TEXT: characters to show (line feeds and printable ones only). HEADING and END: the
    // message's sender, cleaned, with its line end when the mailbox gave one.
    std::string text;
    // HEADING and END: the reply address after the sender, -1 when none can be read.
    long reply = -1;
};
// Splits a mailbox's bytes into the text, the headings (a start mark, the sender on at
// most 23 characters, the reply address) and the ends of its messages. A mailbox that
// another program damaged still splits; control characters in its text are left out.
std::vector<MailPiece> MailPieces(const std::string& box);

// The letter being typed: the lines so far and the word under the cursor.
struct LetterDraft {
    std::vector<std::string> lines = std::vector<std::string>(1);  // the last one is open
    std::string word;   // the word being typed, carried to the next line by the wrap
    bool full = false;  // the twentieth line has ended
};
// What a key did to the draft, for the screen.
enum LetterEcho { ECHO_NONE, ECHO_CHAR, ECHO_BACKSPACE, ECHO_NEWLINE, ECHO_WRAP };
// Applies one typed key (not Esc) to the draft. For ECHO_WRAP, `carried` is the word
// moved to the new line.
LetterEcho LetterKey(LetterDraft& draft, int key, std::string& carried);
