// Letters between residents and notices from the town, kept in one mailbox per warrior:
// "M<record>.DAT", appended to by writers and deleted once its owner has read it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Marks that open and close a message in a mailbox.
inline constexpr char MAIL_START = 16;
inline constexpr char MAIL_END = 17;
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
// Appends bytes to a mailbox, waiting while another node holds it; a mailbox that cannot
// be written ends the game with exit code 3.
void MailAppend(const char* file, const std::string& bytes);
// Shows every message of the current warrior's mailbox, offers replies, then deletes it.
int MailRead();
// Appends a notice from `name` (the sender, e.g. "The Bank") with the reply address
// `record` (-1: cannot be answered) and the text `message` to the mailbox `file`.
int notice(const char* name, int32_t record, const char* file, const char* message);

// The mailbox of a record: "M12.DAT".
std::string MailboxName(int32_t record);
// Text as a mailbox stores it: control characters (line feeds included) left out, so
// that nothing one caller types can steer another caller's terminal.
std::string MailClean(const std::string& text);
// A letter as the mailbox holds it: start mark, sender, reply address, the lines that are
// not empty (as typed, each ending in "\n" except perhaps the last), and the end mark.
std::string LetterBytes(const char* sender, int32_t reply, const std::vector<std::string>& lines);
// A notice as the mailbox holds it.
std::string NoticeBytes(const char* sender, int32_t reply, const char* text);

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
