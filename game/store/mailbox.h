// A warrior's mailbox "M<record>.DAT" as a file: letters between residents and notices
// from the town, appended by writers and deleted once its owner has read it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Marks that open and close a message in a mailbox.
inline constexpr char MAIL_START = 16;
inline constexpr char MAIL_END = 17;
// Appends bytes to a mailbox, waiting while another node holds it; a mailbox that cannot
// be written ends the game with exit code 3.
void MailAppend(const char* file, const std::string& bytes);
// Appends a notice from `name` (the sender, e.g. "The Bank") with the reply address
// `record` (-1: cannot be answered) and the text `message` to the mailbox `file`.
int notice(const char* name, int32_t record, const char* file, const char* message);
// The mailbox of a record: "M12.DAT".
std::string MailboxName(int32_t record);
// A character that mail may carry: no control character, none that steers a terminal.
bool MailPrintable(char c);
// Text as a mailbox stores it: control characters (line feeds included) left out, so
// that nothing one caller types can steer another caller's terminal.
std::string MailClean(const std::string& text);
// A letter as the mailbox holds it: start mark, sender, reply address, the lines that are
// not empty (as typed, each ending in "\n" except perhaps the last), and the end mark.
std::string LetterBytes(const char* sender, int32_t reply, const std::vector<std::string>& lines);
// A notice as the mailbox holds it.
std::string NoticeBytes(const char* sender, int32_t reply, const char* text);
