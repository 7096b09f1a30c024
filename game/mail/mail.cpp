// The post office and the mailboxes: sending letters, reading one's mail with replies,
// the list of residents, the Overlord's most wanted, and the notices the town sends.
#include "game/mail/mail.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "door/terminal.h"
#include "game/core/location.h"
#include "game/core/menu.h"
#include "game/core/play.h"
#include "game/core/status.h"
#include "game/keep/keep.h"
#include "game/rivals/duel.h"
#include "game/store/globals.h"
#include "game/store/roster.h"
#include "game/store/share.h"
#include "game/town/town.h"

// ---------------------------------------------------------------------------------------
// Reading the mail

namespace {

// The number after the sender line, read as the C library's "%ld" would: blanks skipped,
// a sign, digits. `pos` ends just after the digits.
long ReadReplyAddress(const std::string& box, size_t& pos) {
    while (pos < box.size() && isspace(static_cast<unsigned char>(box[pos]))) pos++;
    size_t start = pos;
    if (pos < box.size() && (box[pos] == '-' || box[pos] == '+')) pos++;
    while (pos < box.size() && isdigit(static_cast<unsigned char>(box[pos])) && pos - start < 11)
        pos++;
    std::string digits = box.substr(start, pos - start);
    char* end = nullptr;
    long value = strtol(digits.c_str(), &end, 10);
    if (end == digits.c_str()) return -1;  // no number: the message cannot be answered
    return value;
}

// The sender after a start mark at `pos`: up to 23 characters or the line end, which is
// kept. `pos` ends just after it.
std::string ReadSender(const std::string& box, size_t& pos) {
    size_t start = pos;
    while (pos < box.size() && pos - start < 23 && box[pos] != '\n') pos++;
    if (pos < box.size() && box[pos] == '\n' && pos - start < 23) pos++;
    std::string sender = box.substr(start, pos - start);
    bool ended = !sender.empty() && sender.back() == '\n';
    return MailClean(sender) + (ended ? "\n" : "");
}

void ShowSender(int count, const std::string& sender) {
    TDSetColor(3, 0);
    TDPrintf("#%d From: ", count);
    TDSetColor(11, 0);
    TDPuts(sender.c_str());
    TDSetColor(8, 0);
    TDPuts(std::string(56, '\xFE').c_str());
    TDSetColor(3, 0);
}

}  // namespace

std::vector<MailPiece> MailPieces(const std::string& box) {
    std::vector<MailPiece> pieces;
    MailPiece message{MailPiece::HEADING, "", -1};  // the message being read
    size_t pos = 0;
    while (pos < box.size()) {
        char c = box[pos++];
        if (c == MAIL_START) {
            message.text = ReadSender(box, pos);
            message.reply = ReadReplyAddress(box, pos);
            pieces.push_back(message);
        } else if (c == MAIL_END) {
            pieces.push_back(MailPiece{MailPiece::END, message.text, message.reply});
        } else if (c == '\n' || MailPrintable(c)) {
            if (pieces.empty() || pieces.back().kind != MailPiece::TEXT)
                pieces.push_back(MailPiece{MailPiece::TEXT, "", -1});
            pieces.back().text += c;
        }
    }
    return pieces;
}

namespace {

// Shows every message of a mailbox's contents, each ending with Reply (to a letter) or
// Continue.
void ShowMailbox(const std::string& box) {
    int count = 0;
    for (const MailPiece& piece : MailPieces(box)) {
        if (piece.kind == MailPiece::TEXT) {
            TDPuts(piece.text.c_str());
        } else if (piece.kind == MailPiece::HEADING) {
            ShowSender(++count, piece.text);
        } else {
            TDPutch('\n');
            bool answerable = piece.reply >= 0 && piece.reply < ROSTER_MAX;
            if (answerable) MI('R', "Reply.");
            MI('C', "Continue.");
            MC();
            if (MenuKey() == 'R' && answerable) {
                std::string to = piece.text;
                if (!to.empty() && to.back() == '\n') to.pop_back();
                MailWrite(to.c_str(), DMK.record, MailboxName(piece.reply).c_str());
            }
            TDClrScr();
        }
    }
}

// Removes the messages that were shown from the front of the mailbox. Mail that arrived
// while the caller was reading (a reply to oneself included) stays for the next time.
void RemoveShown(const std::string& name, const std::string& shown) {
    SharedFile box = ShareTryOpen(name, OPEN_UPDATE, SHARE_EXCLUSIVE);
    if (!box && errno == ENOENT) return;  // already gone: the same warrior read it elsewhere
    if (!box) {
        perror(name.c_str());
        ShareFail(name);
    }
    std::string now;
    if (!ShareReadAll(box, now)) ShareFail(name);
    if (now.compare(0, shown.size(), shown) != 0) return;  // not ours to cut any more
    bool done = now.size() == shown.size() ? ShareRemoveHeld(box)
                                           : ShareReplace(box, now.substr(shown.size()));
    if (!done) ShareFail(name);
}

}  // namespace

// The mailbox is read whole and let go at once, and only the messages shown are removed
// afterwards: a node holding its mailbox while its caller reads and replies would make
// letters to it wait or fail, and two readers replying to each other would wait on one
// another.
int MailRead() {
    TDClrScr();
    std::string name = MailboxName(DMK.record);
    std::string box;
    {
        SharedFile file = ShareTryOpen(name, OPEN_READ, SHARE_DENYWRITE);
        if (!file || !ShareReadAll(file, box)) {
            perror(name.c_str());
            ShareFail(name);
        }
    }
    ShowMailbox(box);
    TDSetColor(15, 0);
    TDPuts("\nEnd of Messages.\n\n");
    keywait();
    RemoveShown(name, box);
    return 1;
}

// ---------------------------------------------------------------------------------------
// The post office

namespace {

bool MailboxExists(int32_t record) {
    return ShareExists(MailboxName(record));
}

void SendMail() {
    TDSetColor(9, 0);
    TDPuts("\nWho do you wish to send mail to ? ");
    TDSetColor(14, 0);
    char typed[24];
    TDGets(typed, sizeof typed);
    play resident;
    if (FindResident(typed, resident) < 0) {
        TDSetColor(14, 0);
        TDPrintf("\n%s does not seem to be around here.\n\n", MailClean(typed).c_str());
        keywait();
        return;
    }
    std::string name = ShownField(resident.name, sizeof resident.name);
    TDSetColor(14, 0);
    TDPrintf("\nYou want to mail %s ? ", name.c_str());
    if (MenuKey() == 'Y') MailWrite(name.c_str(), DMK.record, MailboxName(resident.record).c_str());
}

void GetMail() {
    if (!MailboxExists(DMK.record)) {
        TDSetColor(15, 0);
        TDPuts("\n\nSorry you have no mail today.");
        TDPuts("\n\n");
        keywait();
        return;
    }
    MailRead();
}

std::string OverlordName() {
    return ShownField(OVR.name, sizeof OVR.name);
}

// "WANTED.DAT" holds the wanted resident's record number and the reward, read as the
// resident battle reads them: a file without both numbers names nobody.
bool ReadWanted(long& record, long& reward) {
    SharedFile file = ShareTryOpen(WANTED_FILE, OPEN_READ, SHARE_DENYWRITE);
    std::string text;
    if (!file || !ShareReadAll(file, text)) return false;
    Wanted wanted = WantedParse(text);
    if (wanted.record < 0) return false;
    record = wanted.record;
    reward = static_cast<long>(wanted.reward);
    return true;
}

void MostWanted() {
    long record = -1, reward = 0;
    if (!ReadWanted(record, reward)) {
        TDSetColor(12, 0);
        TDPrintf("\n\nOverLord %s does not have a\n", OverlordName().c_str());
        TDPuts("most wanted yet.\n\n");
        keywait();
        return;
    }
    play resident{};
    bool found = false;
    for (const play& entry : RosterLoad()) {
        if (entry.record == record) {
            resident = entry;
            found = true;
            break;
        }
    }
    if (!found) return;
    TDSetColor(3, 0);
    TDPrintf("\n\nOverLord %s's MOST wanted resident!!\n", OverlordName().c_str());
    TDSetColor(7, 0);
    std::string rule;
    for (int i = 0; i < 17; i++) rule += "\xAE\xC4\xAF";
    TDPrintf("%s\n\n", rule.c_str());
    TDSetColor(15, 0);
    TDPrintf("          The %s, %s\n\n", LevelTitle(LevelIndex(resident)),
             ShownField(resident.name, sizeof resident.name).c_str());
    TDSetColor(11, 0);
    TDPrintf("        Reward offered : %ld\n\n", reward);
    keywait();
}

constexpr MenuItem kPostOfficeItems[] = {
    {'S', "Send Mail."},   {'G', "Get your Mail."},  {'L', "List Residents."},
    {'M', "Most wanted."}, {'R', "Return to town."},
};

const LocationKey kPostOfficeKeys[] = {
    {'S', SendMail},
    {'G', GetMail},
    {'L', ResidentList},
    {'M', MostWanted},
};

const Location POST_OFFICE = {
    .where = Place::POST_OFFICE,
    .menu = "mail",
    .title = "Post office",
    .items = kPostOfficeItems,
    .keys = kPostOfficeKeys,
};

}  // namespace

void mail() {
    Visit(POST_OFFICE);
}

[[maybe_unused]] const bool kPostOfficeInTown = AddEntrance(TOWN, 'P', mail);
