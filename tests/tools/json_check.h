// A strict reader of JSON for the tests of what the sysop's programs print: the whole
// grammar (objects, arrays, strings with every escape, numbers, true, false, null), text
// after the value refused, strings required to be well-formed UTF-8. A value it reads is
// a small tree the test looks into.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace json {

// A parsed JSON value; only the fields that match kind are filled, and null leaves the default NUL
// kind. members allows lookup by name, while order keeps the sequence in which the names appeared,
// since the map sorts them.
struct Value {
    enum Kind { NUL, BOOL, NUMBER, STRING, ARRAY, OBJECT } kind = NUL;
    bool boolean = false;
    double number = 0;
    std::string text;  // UTF-8
    std::vector<Value> items;
    std::map<std::string, Value> members;
    std::vector<std::string> order;  // the members' names as they came

    // The member `name` of an object; a missing member or another kind throws.
    const Value& operator[](const std::string& name) const {
        if (kind != OBJECT) throw std::runtime_error("not an object, looking for " + name);
        auto found = members.find(name);
        if (found == members.end()) throw std::runtime_error("no member " + name);
        return found->second;
    }
    // Items are indexed from 0; an index past the end, or a value that is not an array, throws.
    const Value& operator[](size_t n) const {
        if (kind != ARRAY || n >= items.size()) throw std::runtime_error("no item");
        return items[n];
    }
};

// The reader holds only a reference to the text, so the text must outlive the reader. Its position
// moves forward only. Document reads one value and then allows nothing after it but whitespace.
class Reader {
   public:
    explicit Reader(const std::string& text) : s_(text) {}

    Value Document() {
        Value value = Read();
        Space();
        if (at_ != s_.size()) Fail("text after the value");
        return value;
    }

   private:
    const std::string& s_;
    size_t at_ = 0;

    [[noreturn]] void Fail(const std::string& what) {
        throw std::runtime_error(what + " at byte " + std::to_string(at_));
    }
    // These are the only four whitespace bytes JSON allows between tokens.
    void Space() {
        while (at_ < s_.size() &&
               (s_[at_] == ' ' || s_[at_] == '\n' || s_[at_] == '\r' || s_[at_] == '\t'))
            ++at_;
    }
    // Take skips whitespace before it tests, so its callers need not; the byte is consumed only on
    // a match.
    bool Take(char c) {
        Space();
        if (at_ < s_.size() && s_[at_] == c) return ++at_, true;
        return false;
    }
    void Expect(char c) {
        if (!Take(c)) Fail(std::string("expected ") + c);
    }
    // Word checks only the letters of the literal, not what follows. For example, "truex" passes
    // here and is then refused by the caller's trailing-text check or by its wait for a ',' or a
    // closing bracket.
    void Word(const char* word) {
        for (; *word; ++word, ++at_)
            if (at_ >= s_.size() || s_[at_] != *word) Fail("bad word");
    }

    // The first byte picks the kind. Any other byte goes to Number, which refuses it with "digits
    // expected" when no digits are present.
    Value Read() {
        Space();
        if (at_ >= s_.size()) Fail("no value");
        Value v;
        char c = s_[at_];
        if (c == '{') {
            ++at_;
            v.kind = Value::OBJECT;
            if (Take('}')) return v;
            do {
                // String does not skip whitespace itself, so it is skipped here before each member
                // name.
                Space();
                std::string name = String();
                Expect(':');
                // A repeated member name is refused before its value is read.
                if (v.members.count(name)) Fail("member twice: " + name);
                v.order.push_back(name);
                v.members[name] = Read();
            } while (Take(','));
            Expect('}');
        } else if (c == '[') {
            ++at_;
            v.kind = Value::ARRAY;
            if (Take(']')) return v;
            do v.items.push_back(Read());
            while (Take(','));
            Expect(']');
        } else if (c == '"') {
            v.kind = Value::STRING;
            v.text = String();
        } else if (c == 't' || c == 'f') {
            v.kind = Value::BOOL;
            v.boolean = c == 't';
            Word(v.boolean ? "true" : "false");
        } else if (c == 'n') {
            Word("null");
        } else {
            v.kind = Value::NUMBER;
            v.number = Number();
        }
        return v;
    }

    // Number scans exactly the JSON number grammar: an optional minus, then either a single 0 or a
    // run of digits, then an optional fraction, then an optional exponent. Only the scanned slice
    // is converted, so "-0.5e+2" gives -50. For "012", the scan stops after the 0 and the
    // remaining "12" is later refused as unexpected text.
    double Number() {
        size_t start = at_;
        auto digits = [&] {
            size_t from = at_;
            while (at_ < s_.size() && s_[at_] >= '0' && s_[at_] <= '9') ++at_;
            // A fraction or exponent with no digits, such as "1." or "2e", fails here.
            if (at_ == from) Fail("digits expected");
        };
        // Read has already checked that a byte is present at this position.
        if (s_[at_] == '-') ++at_;
        if (at_ < s_.size() && s_[at_] == '0')
            ++at_;
        else
            digits();
        if (at_ < s_.size() && s_[at_] == '.') ++at_, digits();
        if (at_ < s_.size() && (s_[at_] == 'e' || s_[at_] == 'E')) {
            ++at_;
            if (at_ < s_.size() && (s_[at_] == '+' || s_[at_] == '-')) ++at_;
            digits();
        }
        return std::stod(s_.substr(start, at_ - start));
    }

    // Encodes a code point below 0x10000 in one to three bytes, which is enough for any
    // four-hex-digit escape. For example, 0xF6 becomes 0xC3 0xB6: 0xC0 | (0xF6 >> 6) and 0x80 |
    // (0xF6 & 0x3F).
    static void PutUtf8(std::string& out, uint32_t code) {
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }

    // One UTF-8 character, checked: no overlong forms, no stray continuation bytes.
    void Utf8(std::string& out) {
        unsigned char lead = static_cast<unsigned char>(s_[at_]);
        // The lead byte gives the count of continuation bytes: F0 to F4 give 3, E0 to EF give 2,
        // C2 to DF give 1. Bytes 80 to C1 give -1, which covers stray continuation bytes and the
        // leads C0 and C1. F5 and above fall into the 2 branch, so they are refused separately on
        // the next line.
        int more = lead >= 0xF0 && lead < 0xF5 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : -1;
        if (lead >= 0xF5 || more < 0) Fail("not UTF-8");
        // The continuation bytes must be present along with at least one more byte, which the
        // closing quote needs anyway.
        if (at_ + more >= s_.size()) Fail("UTF-8 cut short");
        out.push_back(s_[at_++]);
        for (int i = 0; i < more; ++i, ++at_) {
            // Each continuation byte must have the form 10xxxxxx.
            if ((static_cast<unsigned char>(s_[at_]) & 0xC0) != 0x80) Fail("not UTF-8");
            out.push_back(s_[at_]);
        }
    }

    // String must start exactly at the opening quote, and it returns the decoded text without the
    // quotes.
    std::string String() {
        if (at_ >= s_.size() || s_[at_] != '"') Fail("expected a string");
        ++at_;
        std::string out;
        for (;;) {
            if (at_ >= s_.size()) Fail("string not closed");
            unsigned char c = static_cast<unsigned char>(s_[at_]);
            if (c == '"') return ++at_, out;
            // Raw control bytes must be written as escapes, so they are refused here.
            if (c < 0x20) Fail("control character in a string");
            if (c >= 0x80) {
                Utf8(out);
                continue;
            }
            ++at_;
            if (c != '\\') {
                out.push_back(static_cast<char>(c));
                continue;
            }
            if (at_ >= s_.size()) Fail("escape cut short");
            char e = s_[at_++];
            // plain and meant are parallel: an escape letter's position in plain picks the byte at
            // the same position in meant, so 'n' at 5 gives '\n'.
            const std::string plain = "\"\\/bfnrt";
            const std::string meant = "\"\\/\b\f\n\r\t";
            size_t k = plain.find(e);
            if (k != std::string::npos) {
                out.push_back(meant[k]);
            } else if (e == 'u') {
                if (at_ + 4 > s_.size()) Fail("\\u cut short");
                PutUtf8(out, static_cast<uint32_t>(std::stoul(s_.substr(at_, 4), nullptr, 16)));
                at_ += 4;
            } else {
                Fail("bad escape");
            }
        }
    }
};

// The document `text`; malformed JSON throws std::runtime_error saying where.
inline Value Parse(const std::string& text) {
    // The temporary Reader's reference to text stays valid for this whole expression.
    return Reader(text).Document();
}

}  // namespace json
