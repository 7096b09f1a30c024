/*
 * Reads and checks answers typed on the console. ParseNumber turns a line, trimmed of spaces, into
 * a whole number. AskNumber keeps asking until ParseNumber's result lies inside the bounds, shows
 * each refusal on the window's last row and clears that row once an answer is taken. AskText
 * copies a typed line into a fixed field that always ends in a NUL, ClassLetter accepts or refuses
 * a single key, and Format builds the prompts and the refusal lines.
 */
#include "tools/listedit/prompts.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/listedit/console.h"

namespace listedit {
namespace {

// The longest answer a line takes: wider than any field, so a long answer is cut to the
// field rather than stopped at the keyboard.
constexpr size_t kLineMax = 79;
constexpr int kRefusalColour = 12;

// Only spaces are trimmed, so a tab next to the digits makes the line no number.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

}  // namespace

std::optional<long long> ParseNumber(std::string_view text, bool fraction) {
    std::string digits(Trim(text));
    if (digits.empty()) return std::nullopt;
    const char* start = digits.c_str();
    char* end = nullptr;
    errno = 0;
    if (fraction) {
        // Plain decimals only: no exponents, hexadecimal or infinities.
        if (digits.find_first_not_of("+-0123456789.") != std::string::npos) return std::nullopt;
        double value = std::strtod(start, &end);
        if (end == start || *end != '\0' || !std::isfinite(value)) return std::nullopt;
        // The limit keeps the cast to long long inside its range, whose top is about 9.22e18. A
        // kept value is cut toward zero: "-3.7" gives -3.
        if (std::fabs(value) >= 9e18) return std::nullopt;
        return static_cast<long long>(std::trunc(value));
    }
    long long value = std::strtoll(start, &end, 10);
    // A trailing character fails the test on end: "12x" is no number. A value beyond long long
    // sets ERANGE and is refused rather than clamped.
    if (end == start || *end != '\0' || errno == ERANGE) return std::nullopt;
    return value;
}

std::optional<char> ClassLetter(int key, std::string_view also) {
    if (key >= 'a' && key <= 'z') key = key - 'a' + 'A';
    if (key >= 'A' && key <= 'Z') return static_cast<char>(key);
    // The range test keeps NUL and any key above one byte out of the search in `also`.
    if (key > 0 && key < 256 && also.find(static_cast<char>(key)) != std::string_view::npos) {
        return static_cast<char>(key);
    }
    return std::nullopt;
}

std::string Format(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    // vsnprintf cuts a longer result to 511 bytes and its NUL.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

void AskText(int x, int y, std::string_view before, char* field, size_t width,
             std::string_view after, size_t min_length) {
    GotoXY(x, y);
    Put(before);
    PutField(field, width);
    Put(after);
    std::string answer = GetLine(kLineMax);
    // With a min_length of 0, only an empty answer keeps the field as it was.
    if (answer.size() <= min_length) return;
    // The answer is cut so the NUL always fits: with width 4, "house" becomes "hou". The memset
    // zeroes the rest of the field, so no bytes of the old text remain after the new one.
    answer.resize(std::min(answer.size(), width - 1));
    std::memset(field, 0, width);
    std::memcpy(field, answer.data(), answer.size());
}

long long AskNumber(int x, int y, const std::string& prompt, long long value, Bounds bounds,
                    bool fraction) {
    for (;;) {
        GotoXY(x, y);
        ClearToLineEnd();
        Put(prompt);
        std::string answer = GetLine(kLineMax);
        if (Trim(answer).empty()) return value;
        std::optional<long long> number = ParseNumber(answer, fraction);
        std::string why;
        if (!number) {
            why = "\"" + answer + "\" is not a number; asked again.";
        } else if (*number < bounds.low || *number > bounds.high) {
            why = Format("%lld does not fit: %lld to %lld; asked again.", *number, bounds.low,
                         bounds.high);
        } else {
            // This clears a refusal shown by an earlier try.
            ClearLastRow();
            return *number;
        }
        ShowOnLastRow(why, kRefusalColour);
    }
}

}  // namespace listedit
