// The editors' questions: a line or a key typed after a prompt, an empty answer keeping
// the value. A number that does not fit its field is refused with a line saying so on the
// window's last row, and the question is asked again: nothing is ever wrapped.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace listedit {

// The values a numeric field may hold.
struct Bounds {
    long long low, high;
};
inline constexpr Bounds COUNT16{0, 32767};        // dice, sides, rent, dogs
inline constexpr Bounds SIGNED16{-32768, 32767};  // a bonus may be a malus
inline constexpr Bounds AMOUNT32{0, 2147483647};  // experience, coins, prices
inline constexpr Bounds SIGNED32{-2147483648LL, 2147483647};

// `text` as a number: whole, or with `fraction` a decimal number cut toward zero. Blanks
// around it are allowed; anything else is no number.
std::optional<long long> ParseNumber(std::string_view text, bool fraction);
// A magic class as the editors take it: a letter, upper-cased, or one of the characters of
// `also` (the magic list's "*", a spell for every class); nothing else. A spell hurts only
// a monster of exactly its class, so a monster of any other character would be immune to
// every spell.
std::optional<char> ClassLetter(int key, std::string_view also = "");
// printf for the program's own formats and numbers.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// At (x, y): `before`, the field's text, `after`; then a line of up to `width` - 1 bytes.
// An answer longer than `min_length` replaces the field.
void AskText(int x, int y, std::string_view before, char* field, size_t width,
             std::string_view after, size_t min_length);
// At (x, y): `prompt` (which shows the value), then a number inside `bounds`.
long long AskNumber(int x, int y, const std::string& prompt, long long value, Bounds bounds,
                    bool fraction);

}  // namespace listedit
