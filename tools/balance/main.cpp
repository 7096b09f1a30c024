// balance: plays many new warriors through many game days of a world and shows how fast
// they rise and how often they die, so that a sysop can tune the world's lists.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tools/balance/report.h"
#include "tools/balance/warrior.h"
#include "tools/usage.h"

namespace {

// The text must begin with "usage: balance", the prefix that the usage test compares on standard
// output for --help and on standard error for a refused switch.
constexpr const char* kUsage =
    "usage: balance GAMEDIR [--warriors N] [--days N] [--seed N] [--rent PERCENT] [--svg FILE]\n"
    "  plays N new warriors (200) for up to N game days (200) on the lists of GAMEDIR,\n"
    "  warrior k with the dice seeded by seed + k (1); prints, per level, the day it was\n"
    "  reached and the deaths a day, and writes the same as an SVG chart to FILE;\n"
    "  then plays them again renting the dearest house whose day's rent is at most\n"
    "  PERCENT of a day's coins (2; 0 leaves houses out) and shows both side by side\n";

// The defaults match the numbers in brackets in kUsage. dir stays empty until the first argument
// that is not a switch, and an empty svg means no chart.
struct Options {
    std::string dir;
    int warriors = 200;
    int days = 200;
    unsigned seed = 1;
    int rent_percent = 2;
    std::string svg;
};

// Accepts only a whole base-10 number in [least, most]: an empty text or "12x" fails the end
// check, and an overflow saturates beyond most, so it fails too. On failure, out is left
// untouched.
bool Whole(const char* text, long least, long most, int& out) {
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < least || value > most) return false;
    out = static_cast<int>(value);
    return true;
}

// This is why --warriors 0 or --days 0 is refused.
bool Positive(const char* text, int& out) {
    return Whole(text, 1, 100000, out);
}

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        // A switch with nothing after it, or with a value out of range, falls through to the later
        // branches, and anything they do not take makes the parse fail.
        bool has_value = i + 1 < argc;
        int number = 0;
        if (arg == "--warriors" && has_value && Positive(argv[i + 1], number)) {
            options.warriors = number, i++;
        } else if (arg == "--days" && has_value && Positive(argv[i + 1], number)) {
            options.days = number, i++;
        } else if (arg == "--seed" && has_value && Positive(argv[i + 1], number)) {
            options.seed = static_cast<unsigned>(number), i++;
        } else if (arg == "--rent" && has_value && Whole(argv[i + 1], 0, 100, number)) {
            options.rent_percent = number, i++;
        } else if (arg == "--svg" && has_value) {
            // Whatever follows --svg is taken as the file name, even text that looks like a
            // switch.
            options.svg = argv[++i];
        } else if (options.dir.empty() && !usage::IsSwitch(argv[i])) {
            options.dir = arg;
        } else {
            return false;
        }
    }
    return !options.dir.empty();
}

}  // namespace

int main(int argc, char** argv) {
    usage::AnswerHelp(argc, argv, kUsage);
    Options options;
    // The options are all checked before the chart is opened, so a refused run has created no
    // file.
    if (!ParseOptions(argc, argv, options)) usage::Refuse(kUsage);
    // The chart is written where the sysop asked, before the world's folder is entered.
    std::ofstream chart;
    if (!options.svg.empty()) {
        // Opening the stream creates or empties the file, so a path that cannot be written fails
        // at once, before the long play.
        chart.open(options.svg);
        if (!chart) {
            std::fprintf(stderr, "balance: cannot write %s\n", options.svg.c_str());
            return 1;
        }
    }
    // LoadWorld takes no directory, so GAMEDIR must be entered first for its lists to be read.
    if (chdir(options.dir.c_str()) != 0) {
        std::fprintf(stderr, "balance: %s: %s\n", options.dir.c_str(), std::strerror(errno));
        return 1;
    }
    World world = LoadWorld();
    // Warrior k is seeded with seed + k, e.g. seeds 1, 2, 3 for three warriors from seed 1. The
    // plain run and the renting run therefore throw the same dice per warrior and differ only in
    // renting.
    auto play_all = [&](const Renting& renting) {
        std::vector<Life> lives;
        for (int k = 0; k < options.warriors; k++)
            lives.push_back(
                PlayLife(world, renting, options.seed + static_cast<unsigned>(k), options.days));
        return Summarise(lives, options.days);
    };
    Figures figures = play_all(Renting{});
    PrintFigures(figures, stdout);
    if (options.rent_percent > 0)
        PrintRenting(figures, play_all(Renting{options.rent_percent / 100.0}), world.houses,
                     stdout);
    if (chart.is_open()) {
        // The chart is drawn from the plain figures only. The flush check catches a failed write
        // at the end, after the tables have already printed.
        chart << ChartSvg(figures);
        if (!chart.flush()) {
            std::fprintf(stderr, "balance: cannot write %s\n", options.svg.c_str());
            return 1;
        }
    }
    return 0;
}
