/*
 * Turns the lives that balance plays into per-level figures, then shows them as text tables and as
 * an SVG chart. Summarise goes through the levels one at a time. For each level it sorts the day
 * every warrior reached it, reads the 10 %, 50 % and 90 % days from that order, and totals the
 * days and deaths spent there; SummariseHouses adds the renting columns. PrintFigures and
 * PrintRenting format one or two Figures as fixed-width rows, with "-" wherever a day is NEVER or
 * a level had no days. ChartSvg scales two panels to the figures and builds the picture as one
 * string from Line, Text and Panel.
 */
#include "tools/balance/report.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The days within which the median warrior of a well tuned world reaches the top level.
constexpr int kAimFirst = 30;
constexpr int kAimLast = 90;

// The day by which `share` of the warriors had reached a level, from the sorted days
// (a warrior who never reached it counts as INT_MAX); NEVER when they had not.
int DayOfShare(const std::vector<int>& sorted, double share) {
    if (sorted.empty()) return NEVER;
    // The index is the share times the count, rounded down and kept within the list, so a share of
    // 1.0 reads the last entry. Example: ten warriors, six of whom reached the level; share 0.5
    // gives index 5, a real day, while 0.9 gives index 9, which is INT_MAX, so the result is
    // NEVER.
    size_t i = std::min(sorted.size() - 1, static_cast<size_t>(share * sorted.size()));
    return sorted[i] == INT_MAX ? NEVER : sorted[i];
}

std::string Number(double value, int decimals = 0) {
    char text[32];
    // Prints with a fixed number of decimals, e.g. Number(0.0456, 3) gives "0.046"; snprintf cuts
    // a longer text at the buffer's 32 bytes instead of overrunning it.
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string Day(int day) {
    return day == NEVER ? "-" : std::to_string(day);
}

// The chart's frame: a panel's corner and size in the picture.
struct Panel {
    // x_most and y_most are the data values at the panel's right and top edges.
    double left, top, width, height;
    double x_most, y_most;
    double X(double x) const { return left + width * x / x_most; }
    // SVG's y grows downward, so the value is flipped: with top 50 and height 330, y = 0 lands at
    // 380 and y = y_most at 50.
    double Y(double y) const { return top + height - height * y / y_most; }
};

std::string Line(double x1, double y1, double x2, double y2, const char* style) {
    return "<line x1='" + Number(x1, 1) + "' y1='" + Number(y1, 1) + "' x2='" + Number(x2, 1) +
           "' y2='" + Number(y2, 1) + "' style='" + style + "'/>\n";
}

std::string Text(double x, double y, const std::string& text, const char* anchor = "middle") {
    return "<text x='" + Number(x, 1) + "' y='" + Number(y, 1) + "' text-anchor='" + anchor + "'>" +
           text + "</text>\n";
}

// A scale's top: the value rounded up to a round step.
double RoundUp(double value, double step) {
    // Example: 93 with step 10 gives 100, and 0.12 with step 0.05 gives 0.15. Zero gives the step
    // itself, so a scale top is never zero and Panel never divides by zero.
    return std::max(step, std::ceil(value / step) * step);
}

// The houses of the days begun at `level`: the type most of them ended in, the share
// that ended in one, and the rent paid against the coins won.
void SummariseHouses(const std::vector<Life>& lives, int level, LevelFigures& f) {
    size_t l = static_cast<size_t>(level);
    std::array<long, HOUSE_TYPE_COUNT> days_in{};
    long housed = 0;
    int64_t rent = 0, won = 0;
    for (const Life& life : lives) {
        for (size_t t = 0; t < days_in.size(); t++) days_in[t] += life.house_days[l][t];
        rent += life.rent_paid[l];
        won += life.coins_won[l];
    }
    for (size_t t = 0; t < days_in.size(); t++) {
        housed += days_in[t];
        // The strict > keeps the lower type on a tie. f.house must start negative for the first
        // type that has days to be taken.
        if (days_in[t] > 0 && (f.house < 0 || days_in[t] > days_in[static_cast<size_t>(f.house)]))
            f.house = static_cast<int>(t);
    }
    // This is the share of the level's days spent housed, so f.days must already be set; Summarise
    // sets it just before calling here.
    f.housed = f.days == 0 ? 0 : static_cast<double>(housed) / f.days;
    // With no coins won, the share is 0 rather than a division by zero.
    f.rent_of_coins = won == 0 ? 0 : static_cast<double>(rent) / static_cast<double>(won);
}

}  // namespace

Figures Summarise(const std::vector<Life>& lives, int days) {
    Figures figures;
    figures.warriors = static_cast<int>(lives.size());
    figures.days = days;
    long played = 0, died = 0;
    for (int level = 0; level < LEVEL_COUNT; level++) {
        std::vector<int> reached;
        long level_days = 0, level_deaths = 0;
        for (const Life& life : lives) {
            // Every warrior starts at level 0 on the first day.
            int day = level == 0 ? 1 : life.day_reached[static_cast<size_t>(level)];
            // A day of 0 means the level was never reached; it becomes INT_MAX so that it sorts
            // after every real day and DayOfShare reports NEVER.
            reached.push_back(day == 0 ? INT_MAX : day);
            level_days += life.days_at[static_cast<size_t>(level)];
            level_deaths += life.deaths_at[static_cast<size_t>(level)];
        }
        std::sort(reached.begin(), reached.end());
        LevelFigures& f = figures.levels[static_cast<size_t>(level)];
        f.reached = static_cast<int>(
            std::count_if(reached.begin(), reached.end(), [](int day) { return day != INT_MAX; }));
        f.early = DayOfShare(reached, 0.1);
        f.median = DayOfShare(reached, 0.5);
        f.late = DayOfShare(reached, 0.9);
        // This must come before the SummariseHouses call below, which divides by f.days.
        f.days = level_days;
        f.deaths_per_day = level_days == 0 ? 0 : static_cast<double>(level_deaths) / level_days;
        SummariseHouses(lives, level, f);
    }
    // These totals run over whole lives, across all levels, so death_days is the deaths per day
    // played in the entire run.
    for (const Life& life : lives) {
        played += life.days;
        died += life.deaths;
        figures.rentals += life.rentals;
        figures.foreclosures += life.foreclosures;
    }
    figures.death_days = played == 0 ? 0 : static_cast<double>(died) / played;
    return figures;
}

void PrintFigures(const Figures& figures, std::FILE* out) {
    std::fprintf(out, "%d warriors, at most %d days each\n\n", figures.warriors, figures.days);
    std::fprintf(out, "level  reached  day: median (10%% - 90%%)  deaths a day\n");
    for (int level = 0; level < LEVEL_COUNT; level++) {
        const LevelFigures& f = figures.levels[static_cast<size_t>(level)];
        std::string spread = "(" + Day(f.early) + " - " + Day(f.late) + ")";
        // A level where no warrior spent a day has no rate, so it prints "-" instead of 0.
        std::string deaths = f.days == 0 ? "-" : Number(f.deaths_per_day, 3);
        std::fprintf(out, "%5d  %7d  %8s %-16s  %5s\n", level, f.reached, Day(f.median).c_str(),
                     spread.c_str(), deaths.c_str());
    }
    std::fprintf(out, "\ndays ending in a death: %.1f %%\n", 100 * figures.death_days);
}

// Each row pairs the same level from a plain run and a renting run. The housing columns come from
// the renting run only, and the house name is looked up by the index SummariseHouses picked.
void PrintRenting(const Figures& plain, const Figures& renting, const H (&houses)[HOUSE_TYPE_COUNT],
                  std::FILE* out) {
    std::fprintf(out, "\n        median day    deaths a day    with renting\n");
    std::fprintf(
        out, "level  plain  rent   plain   rent    housed  house most lived in     rent/coins\n");
    for (int level = 0; level < LEVEL_COUNT; level++) {
        const LevelFigures& p = plain.levels[static_cast<size_t>(level)];
        const LevelFigures& r = renting.levels[static_cast<size_t>(level)];
        std::string house = r.house < 0 ? "-" : houses[r.house].type;
        std::string p_deaths = p.days == 0 ? "-" : Number(p.deaths_per_day, 3);
        std::string r_deaths = r.days == 0 ? "-" : Number(r.deaths_per_day, 3);
        std::string share = r.days == 0 ? "-" : Number(100 * r.rent_of_coins, 1) + " %";
        std::string housed = r.days == 0 ? "-" : Number(100 * r.housed, 0) + " %";
        std::fprintf(out, "%5d  %5s  %4s  %6s  %6s  %7s  %-22s  %8s\n", level,
                     Day(p.median).c_str(), Day(r.median).c_str(), p_deaths.c_str(),
                     r_deaths.c_str(), housed.c_str(), house.c_str(), share.c_str());
    }
    std::fprintf(out, "\ndays ending in a death: %.1f %% plain, %.1f %% renting\n",
                 100 * plain.death_days, 100 * renting.death_days);
    // The average number of rentals per warrior, guarded so that a run of zero warriors prints 0.
    std::fprintf(
        out, "houses rented: %.1f a warrior; foreclosures: %d in all\n",
        renting.warriors == 0 ? 0.0 : static_cast<double>(renting.rentals) / renting.warriors,
        renting.foreclosures);
}

std::string ChartSvg(const Figures& figures) {
    double day_most = 10;
    double deaths_most = 0;
    for (const LevelFigures& f : figures.levels) {
        // The day axis must reach the latest 90 % day of any level, or the median where that is
        // NEVER.
        day_most = std::max<double>(day_most, f.late == NEVER ? f.median : f.late);
        deaths_most = std::max(deaths_most, f.deaths_per_day);
    }
    // When the top level's 90 % day is NEVER, the band runs to the right edge, so the axis spans
    // every day played.
    if (figures.levels[LEVEL_COUNT - 1].late == NEVER) day_most = figures.days;
    // The axis reaches at least kAimLast + 10 so the aim band fits, and it is rounded to tens.
    // Example: a latest day of 73 becomes 100, and 143 becomes 150.
    day_most = RoundUp(std::max<double>(day_most, kAimLast + 10), 10);
    deaths_most = RoundUp(deaths_most, 0.05);
    // The rise panel plots days across and levels up; the deaths panel plots levels across and the
    // daily death rate up.
    Panel rise{60, 50, 700, 330, day_most, LEVEL_COUNT - 1};
    Panel deaths{60, 450, 700, 150, LEVEL_COUNT - 1, deaths_most};

    std::string svg =
        "<svg xmlns='http://www.w3.org/2000/svg' width='800' height='660' "
        "font-family='sans-serif' font-size='12'>\n<rect width='800' height='660' "
        "fill='white'/>\n";
    svg += "<text x='400' y='24' text-anchor='middle' font-size='15'>Fellgard: " +
           std::to_string(figures.warriors) + " warriors, " + Number(100 * figures.death_days, 1) +
           " % of days end in a death</text>\n";

    // The rise: level against the game day, the median warrior and the middle eight in ten,
    // over the days in which the top level should be reached.
    svg += "<rect x='" + Number(rise.X(kAimFirst), 1) + "' y='" + Number(rise.top, 1) +
           "' width='" + Number(rise.X(kAimLast) - rise.X(kAimFirst), 1) + "' height='" +
           Number(rise.height, 1) + "' fill='#e2f0d9'/>\n";
    svg += Text(
        (rise.X(kAimFirst) + rise.X(kAimLast)) / 2, rise.top - 6,
        "aim: level 19 from day " + std::to_string(kAimFirst) + " to " + std::to_string(kAimLast));
    // Because day_most is a multiple of 10, the last grid line falls on the right edge.
    for (int day = 0; day <= day_most; day += 10) {
        svg += Line(rise.X(day), rise.Y(0), rise.X(day), rise.Y(LEVEL_COUNT - 1), "stroke:#ddd");
        svg += Text(rise.X(day), rise.Y(0) + 16, std::to_string(day));
    }
    for (int level = 0; level < LEVEL_COUNT; level++)
        svg += Text(rise.left - 8, rise.Y(level) + 4, std::to_string(level), "end");
    svg += Text(rise.left + rise.width / 2, rise.Y(0) + 34, "game day");
    svg += Text(20, rise.top - 10, "level", "start");
    std::string band, median = "0,0";
    std::vector<std::string> back;
    // Both lines start at level 0 on day 1. The band runs up the levels along the 10 % days, then
    // back down along the 90 % days in reverse, which closes the area between them.
    band = Number(rise.X(1), 1) + "," + Number(rise.Y(0), 1);
    median = band;
    for (int level = 1; level < LEVEL_COUNT; level++) {
        const LevelFigures& f = figures.levels[static_cast<size_t>(level)];
        if (f.median != NEVER)
            median += " " + Number(rise.X(f.median), 1) + "," + Number(rise.Y(level), 1);
        if (f.early != NEVER)
            band += " " + Number(rise.X(f.early), 1) + "," + Number(rise.Y(level), 1);
        // A level that too few reached for a 90 % day is drawn at the right edge, so the band
        // stays closed.
        double late = f.late == NEVER ? day_most : f.late;
        back.push_back(Number(rise.X(late), 1) + "," + Number(rise.Y(level), 1));
    }
    for (auto point = back.rbegin(); point != back.rend(); ++point) band += " " + *point;
    svg += "<polygon points='" + band + "' fill='#9cc3e6' fill-opacity='0.6'/>\n";
    svg += "<polyline points='" + median + "' fill='none' stroke='#1f4e79' stroke-width='2'/>\n";
    svg += Text(rise.left + rise.width - 4, rise.top + rise.height - 8,
                "line: median warrior; band: 10 % to 90 % of warriors", "end");

    // Deaths a day at each level.
    for (double share = 0; share <= deaths_most + 1e-9; share += deaths_most / 5) {
        svg += Line(deaths.left, deaths.Y(share), deaths.left + deaths.width, deaths.Y(share),
                    "stroke:#ddd");
        svg += Text(deaths.left - 8, deaths.Y(share) + 4, Number(share, 2), "end");
    }
    // Each bar fills 70 % of its level's slot, and the 0.15 offset at 582 leaves equal gaps on
    // both sides.
    double bar = deaths.width / LEVEL_COUNT * 0.7;
    for (int level = 0; level < LEVEL_COUNT; level++) {
        const LevelFigures& f = figures.levels[static_cast<size_t>(level)];
        double x = deaths.left + deaths.width * (level + 0.15) / LEVEL_COUNT;
        double top = deaths.Y(f.deaths_per_day);
        svg += "<rect x='" + Number(x, 1) + "' y='" + Number(top, 1) + "' width='" +
               Number(bar, 1) + "' height='" + Number(deaths.Y(0) - top, 1) +
               "' fill='#c0504d'/>\n";
        svg += Text(x + bar / 2, deaths.Y(0) + 16, std::to_string(level));
    }
    svg += Text(deaths.left + deaths.width / 2, deaths.Y(0) + 34, "level");
    svg += Text(20, deaths.top - 10, "deaths a day", "start");
    svg += "</svg>\n";
    return svg;
}
