// The mailbox reader, fed any bytes as a mailbox (another program may have written it),
// and fed letters that the editor's own bytes make from the input. Whatever the box
// holds, what is shown carries no control characters, the start and end marks outside
// the senders become headings and ends, and a sender fits the heading. A letter comes back with its
// sender, its reply address and its text as the editor stored them.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "game/mail/mail.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool ShownSender(const std::string& sender) {
    std::string name = sender;
    if (!name.empty() && name.back() == '\n') name.pop_back();
    return name.size() <= 23 && fuzz::Printable(name);
}

void CheckAnyBox(const std::string& box) {
    std::vector<MailPiece> pieces = MailPieces(box);
    size_t headings = 0, ends = 0, text = 0;
    for (size_t i = 0; i < pieces.size(); i++) {
        const MailPiece& p = pieces[i];
        if (p.kind == MailPiece::TEXT) {
            std::string shown = p.text;
            shown.erase(std::remove(shown.begin(), shown.end(), '\n'), shown.end());
            FUZZ_CHECK(!p.text.empty() && fuzz::Printable(shown), "text piece %zu", i);
            FUZZ_CHECK(i == 0 || pieces[i - 1].kind != MailPiece::TEXT, "split text at %zu", i);
            text += p.text.size();
        } else {
            FUZZ_CHECK(ShownSender(p.text), "sender of piece %zu", i);
            FUZZ_CHECK(p.reply >= -99999999999L && p.reply <= 99999999999L, "reply %ld", p.reply);
            (p.kind == MailPiece::HEADING ? headings : ends)++;
        }
    }
    // A mark inside the 23 characters after a start mark belongs to that sender and is
    // cleaned out of it; every other mark is a heading or an end.
    size_t starts = static_cast<size_t>(std::count(box.begin(), box.end(), MAIL_START));
    size_t end_marks = static_cast<size_t>(std::count(box.begin(), box.end(), MAIL_END));
    FUZZ_CHECK(headings <= starts && ends <= end_marks, "%zu headings, %zu ends", headings, ends);
    if (starts == 0) FUZZ_CHECK(ends == end_marks, "%zu ends of %zu", ends, end_marks);
    if (!box.empty() && box[0] == MAIL_START) FUZZ_CHECK(headings > 0, "no heading");
    FUZZ_CHECK(text <= box.size(), "more text than the box holds");
}

// A letter from the input: the sender from its first bytes (a warrior's name is at most
// 20 characters), a reply address from the next two, and the rest as typed lines.
void CheckLetter(const uint8_t* data, size_t size) {
    if (size < 22) return;
    std::string sender(reinterpret_cast<const char*>(data),
                       strnlen(reinterpret_cast<const char*>(data), 20));
    int32_t reply = static_cast<int16_t>(data[20] | data[21] << 8);
    std::vector<std::string> lines;
    std::string expected_text = "\n";  // the line end after the reply address
    std::string rest(reinterpret_cast<const char*>(data + 22), size - 22);
    for (size_t start = 0; start < rest.size();) {
        size_t end = std::min(rest.find('\n', start), rest.size() - 1) + 1;
        lines.push_back(rest.substr(start, end - start));
        std::string line = lines.back();
        bool ended = line.back() == '\n';
        expected_text += MailClean(line) + (ended ? "\n" : "");
        start = end;
    }
    expected_text += "\n";

    std::vector<MailPiece> pieces = MailPieces(LetterBytes(sender.c_str(), reply, lines));
    FUZZ_CHECK(pieces.size() >= 2, "%zu pieces", pieces.size());
    const MailPiece& heading = pieces.front();
    FUZZ_CHECK(heading.kind == MailPiece::HEADING && heading.text == MailClean(sender) + "\n" &&
                   heading.reply == reply,
               "the letter's heading");
    std::string text;
    size_t at = 1;
    for (; at < pieces.size() && pieces[at].kind == MailPiece::TEXT; at++) text += pieces[at].text;
    FUZZ_CHECK(text == expected_text, "the letter's text");
    FUZZ_CHECK(at + 2 == pieces.size() && pieces[at].kind == MailPiece::END &&
                   pieces[at].reply == reply && pieces.back().text == "\n",
               "the letter's end");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CheckAnyBox(std::string(reinterpret_cast<const char*>(data), size));
    CheckLetter(data, size);
    return 0;
}
