// The mailboxes as files: the bytes of a letter or a notice, and their appending.
#include "game/store/mailbox.h"

#include <cstdio>

#include "game/store/share.h"

std::string MailboxName(int32_t record) {
    char name[32];
    snprintf(name, sizeof name, "M%ld.DAT", static_cast<long>(record));
    return name;
}

bool MailPrintable(char c) {
    unsigned char byte = static_cast<unsigned char>(c);
    // Bytes 0 to 31 and 127 are refused; bytes from 128 up pass.
    return byte >= 32 && byte != 127;
}

std::string MailClean(const std::string& text) {
    std::string clean;
    for (char c : text)
        if (MailPrintable(c)) clean += c;
    return clean;
}

namespace {

std::string Header(const char* sender, int32_t reply) {
    char number[16];
    snprintf(number, sizeof number, "%ld", static_cast<long>(reply));
    // Sender "The Bank" with reply -1 gives MAIL_START, "The Bank", "\n-1\n".
    return std::string(1, MAIL_START) + MailClean(sender) + "\n" + number + "\n";
}

// A stored line keeps its own line end; the rest of it is cleaned like every mail text.
std::string CleanLine(const std::string& line) {
    bool ended = !line.empty() && line.back() == '\n';
    // MailClean drops '\n' with the other control characters, so the line end is put back only
    // when the line had one.
    return MailClean(line) + (ended ? "\n" : "");
}

}  // namespace

std::string LetterBytes(const char* sender, int32_t reply, const std::vector<std::string>& lines) {
    std::string bytes = Header(sender, reply);
    for (const std::string& line : lines)
        if (!line.empty()) bytes += CleanLine(line);
    // A letter ends with an extra "\n", MAIL_END and "\n"; a notice ends on MAIL_END alone.
    return bytes + "\n" + MAIL_END + "\n";
}

std::string NoticeBytes(const char* sender, int32_t reply, const char* text) {
    return Header(sender, reply) + MailClean(text) + "\n" + MAIL_END;
}

int notice(const char* name, int32_t record, const char* file, const char* message) {
    MailAppend(file, NoticeBytes(name, record, message));
    // Always 1: a failed append ends the game in MailAppend instead of returning.
    return 1;
}

void MailAppend(const char* file, const std::string& bytes) {
    SharedFile box = ShareTryOpen(file, OPEN_APPEND, SHARE_EXCLUSIVE);
    // The mailbox is held exclusively for the append, so two nodes writing to one mailbox never
    // mix their bytes.
    if (!box || !ShareAppend(box, bytes.data(), bytes.size())) {
        perror(file);
        ShareFail(file);
    }
}
