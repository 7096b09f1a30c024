// The text list files: "LEVEL.LST" (levels.txt), "SCHOOL.LST" (school.txt),
// "OUTFIT.LST" (outfit.txt), "HINTS.LST" (hints.txt) and "FIND.LST" (finds.txt).
#include <algorithm>
#include <map>

#include "tools/worldgen/worldgen.h"

namespace {

constexpr int kOutfitStock = 10;  // stock numbers 0 to 9
constexpr size_t kHintsUsed = 6;  // the hunt draws one of the first six hints
constexpr size_t kHintWidth = 75;
constexpr size_t kFindsUsed = 20;  // a search draws one of the first twenty finds
constexpr size_t kFindWidth = 24;
constexpr int64_t kFirstNextLevel = 100;  // a new warrior trains for level 1 at 100

// Reads the number in the first field as an index from 0 to count - 1, once per file.
bool TakeIndex(const SourceLine& line, const char* what, int count, std::map<int64_t, int>& taken,
               int64_t& index, Problems& problems) {
    if (!ParseNumber(line, 0, what, 0, count - 1, index, problems)) return false;
    auto [it, fresh] = taken.emplace(index, line.number);
    if (!fresh) {
        problems.At(line, std::string(what) + " " + std::to_string(index) + " is already on line " +
                              std::to_string(it->second));
    }
    return fresh;
}

void RequireAll(const std::vector<SourceLine>& lines, const char* file, const char* what, int count,
                const std::map<int64_t, int>& taken, Problems& problems) {
    for (int i = 0; i < count; i++) {
        if (!taken.count(i)) {
            problems.In(lines.empty() ? file : lines.front().file,
                        std::string("no entry for ") + what + " " + std::to_string(i));
        }
    }
}

std::string JoinLines(const std::vector<std::string>& rows) {
    std::string text;
    for (const std::string& row : rows) text += row + "\n";
    return text;
}

// A plain list of at most `most` entries of `low` to `high` characters.
std::string BuildEntries(const std::vector<SourceLine>& lines, const char* file, size_t most,
                         size_t low, size_t high, const char* what, Problems& problems) {
    if (lines.empty()) problems.In(file, std::string("holds no ") + what);
    std::vector<std::string> rows;
    for (const SourceLine& line : lines) {
        if (rows.size() == most) {
            problems.At(line,
                        "only the first " + std::to_string(most) + " " + what + " are ever used");
            break;
        }
        std::string text;
        if (ParseText(line, 0, what, low, high, text, problems)) rows.push_back(text);
    }
    return JoinLines(rows);
}

}  // namespace

std::string BuildLevels(const std::vector<SourceLine>& lines, Problems& problems) {
    std::vector<std::string> titles(LEVEL_COUNT);
    std::map<int64_t, int> taken;
    for (const SourceLine& line : lines) {
        int64_t lv = 0;
        std::string title;
        if (TakeIndex(line, "level", LEVEL_COUNT, taken, lv, problems) &&
            ParseText(line, 1, "title", 1, LEVEL_NAME_SIZE - 1, title, problems)) {
            titles[lv] = title;
        }
    }
    RequireAll(lines, "levels.txt", "level", LEVEL_COUNT, taken, problems);
    return JoinLines(titles);
}

std::string BuildSchool(const std::vector<SourceLine>& lines, Problems& problems) {
    std::vector<int64_t> experience(LEVEL_COUNT, -1), moves(LEVEL_COUNT, 0);
    std::vector<const SourceLine*> source(LEVEL_COUNT, nullptr);
    std::map<int64_t, int> taken;
    for (const SourceLine& line : lines) {
        int64_t lv = 0, need = 0, count = 0;
        if (TakeIndex(line, "level", LEVEL_COUNT, taken, lv, problems) &&
            ParseNumber(line, 1, "experience", 0, INT32_MAX, need, problems) &&
            ParseNumber(line, 2, "moves", 1, INT16_MAX, count, problems)) {
            experience[lv] = need;
            moves[lv] = count;
            source[lv] = &line;
        }
    }
    RequireAll(lines, "school.txt", "level", LEVEL_COUNT, taken, problems);
    // A warrior carries his experience up the levels, so each level must ask for more than
    // the one below (level 0 always asks for 100).
    for (int lv = 1; lv < LEVEL_COUNT; lv++) {
        int64_t below = lv == 1 ? kFirstNextLevel : experience[lv - 1];
        if (source[lv] && below >= 0 && experience[lv] <= below) {
            problems.At(*source[lv], "experience for level " + std::to_string(lv) +
                                         " must be above " + std::to_string(below));
        }
    }
    std::vector<std::string> rows;
    for (int lv = 0; lv < LEVEL_COUNT; lv++) {
        rows.push_back(std::to_string(std::max<int64_t>(experience[lv], 0)) + " " +
                       std::to_string(moves[lv]));
    }
    return JoinLines(rows);
}

std::string BuildOutfit(const std::vector<SourceLine>& lines, Problems& problems) {
    std::vector<std::string> prices(kOutfitStock, "0");
    std::map<int64_t, int> taken;
    for (const SourceLine& line : lines) {
        int64_t stock = 0, price = 0;
        std::string item;
        // The price is multiplied by the warrior's level (at most 19) and must still fit
        // the 32-bit price the outfitter works with.
        if (TakeIndex(line, "stock", kOutfitStock, taken, stock, problems) &&
            ParseText(line, 1, "item", 0, 19, item, problems) &&
            ParseNumber(line, 2, "base price", 0, INT32_MAX / (LEVEL_COUNT - 1), price, problems)) {
            prices[stock] = std::to_string(price);
        }
    }
    RequireAll(lines, "outfit.txt", "stock", kOutfitStock, taken, problems);
    return JoinLines(prices);
}

std::string BuildHints(const std::vector<SourceLine>& lines, Problems& problems) {
    return BuildEntries(lines, "hints.txt", kHintsUsed, 2, kHintWidth, "hints", problems);
}

std::string BuildFinds(const std::vector<SourceLine>& lines, Problems& problems) {
    // A find of one character is a coin.
    return BuildEntries(lines, "finds.txt", kFindsUsed, 1, kFindWidth, "finds", problems);
}
