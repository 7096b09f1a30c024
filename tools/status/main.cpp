// dmkstatus [--plain | --ansi | --json] [GAMEDIR]: shows the town in GAMEDIR (or the
// current directory) from outside while nodes play: who is on line, the rankings and
// today's news. It only looks: every file is read under a shared hold of the bytes it
// needs (one roster record at a time, so a node waits at most for one record's read),
// the presence files under none, and nothing is written, deleted or logged in the town.
// Exit codes: 0 shown, 1 the output could not be written, 2 a wrong command, 3 a file of
// the town could not be read, 5 no roster in GAMEDIR.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "game/store/globals.h"
#include "game/store/lists.h"
#include "game/store/log.h"
#include "game/store/news.h"
#include "game/store/nodefiles.h"
#include "game/store/ranking.h"
#include "game/store/roster.h"
#include "game/store/share.h"
#include "platform/pctext.h"
#include "tools/usage.h"

namespace {

constexpr const char* kUsage =
    "usage: dmkstatus [--plain | --ansi | --json] [GAMEDIR]\n"
    "  shows who is on line, the rankings and today's news of the town in GAMEDIR (or the\n"
    "  current directory), reading only, while nodes play\n"
    "  --plain  a bulletin in plain text (the default): CP437, lines end in CR LF\n"
    "  --ansi   the same bulletin in colours, as the board's bulletins show them\n"
    "  --json   JSON in UTF-8 for web pages and scripts (its shape: docs/status-json.md)\n"
    "  exit codes: 0 shown, 1 the output could not be written, 2 a wrong command, 3 a file\n"
    "  of the town could not be read, 5 no roster in GAMEDIR\n";

enum Format { FORMAT_PLAIN, FORMAT_ANSI, FORMAT_JSON };

// Version of the JSON's shape: raised when a field changes its meaning or goes away.
constexpr int kJsonVersion = 1;

// A warrior on line as the status shows him.
struct OnLine {
    int node;  // -1: his node did not say
    int32_t record;
    std::string name;
    int level;  // 1 to 20
    std::string title;
    std::string where;
    long idle_minutes;
};

struct Town {
    std::string time;  // local time, ISO 8601 with the zone's offset
    std::string shown_time;
    std::string overlord;
    std::vector<OnLine> on_line;
    std::vector<play> roster;
    std::string news;  // as the caller sees it: colour sequences and line feeds
};

// The roster record by record, each under a shared hold of its own bytes only.
std::vector<play> ReadRoster() {
    std::vector<play> roster;
    play record;
    while (static_cast<int>(roster.size()) < ROSTER_MAX &&
           RosterRead(static_cast<int>(roster.size()), record))
        roster.push_back(record);
    return roster;
}

// The level as a caller counts it, 1 to 20.
int LevelShown(const play& p) {
    return LevelIndex(p) + 1;
}

std::vector<OnLine> ReadOnLine(const std::vector<play>& roster, time_t now) {
    std::vector<OnLine> list;
    for (const PresenceMark& mark : PresenceMarks()) {
        OnLine one;
        one.node = mark.node;
        one.record = mark.record;
        one.level = 1;
        if (mark.record >= 0 && mark.record < static_cast<int32_t>(roster.size())) {
            const play& p = roster[static_cast<size_t>(mark.record)];
            one.name = ShownField(p.name, sizeof p.name);
            one.level = LevelShown(p);
            one.title = LevelTitle(LevelIndex(p));
            one.where = ShownField(p.where, sizeof p.where);
        } else {
            // A newcomer's record not yet in the copy read a moment ago.
            one.name = PlainText(mark.name);
            one.title = LevelTitle(0);
        }
        long idle = mark.marked < 0 ? 0 : static_cast<long>((now - mark.marked) / 60);
        one.idle_minutes = idle < 0 ? 0 : idle;
        list.push_back(one);
    }
    return list;
}

std::string TimeText(time_t now, const char* format) {
    struct tm local {};
    localtime_r(&now, &local);
    char text[64];
    strftime(text, sizeof text, format, &local);
    return text;
}

// ISO 8601 with the offset written "+01:00", as JSON readers expect it.
std::string IsoTime(time_t now) {
    std::string offset = TimeText(now, "%z");
    if (offset.size() == 5) offset.insert(3, ":");
    return TimeText(now, "%Y-%m-%dT%H:%M:%S") + offset;
}

// The text's lines, the blank lines at its end left out.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines = TextLines(text);
    while (!lines.empty() && lines.back().find_first_not_of(' ') == std::string::npos)
        lines.pop_back();
    return lines;
}

// ---- JSON, in UTF-8 ----

std::string JsonString(const std::string& cp437) {
    std::string out = "\"";
    for (unsigned char c : cp437) {
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        } else if (c < 0x20 || c == 0x7F) {
            char escape[8];
            snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            AppendUtf8(out, c);
        }
    }
    return out + "\"";
}

void PrintJson(const Town& town) {
    std::string out = "{\n";
    out += "  \"version\": " + std::to_string(kJsonVersion) + ",\n";
    out += "  \"time\": " + JsonString(town.time) + ",\n";
    out += "  \"overlord\": " + JsonString(town.overlord) + ",\n";
    out += "  \"online\": [";
    const char* separator = "\n";
    for (const OnLine& one : town.on_line) {
        out += separator;
        out += "    {\"node\": " + (one.node < 0 ? std::string("null") : std::to_string(one.node)) +
               ", \"record\": " + std::to_string(one.record) +
               ", \"name\": " + JsonString(one.name) + ", \"level\": " + std::to_string(one.level) +
               ", \"title\": " + JsonString(one.title) + ", \"where\": " + JsonString(one.where) +
               ", \"idle_minutes\": " + std::to_string(one.idle_minutes) + "}";
        separator = ",\n";
    }
    out += town.on_line.empty() ? "],\n" : "\n  ],\n";
    out += "  \"ranking\": [";
    separator = "\n";
    int rank = 0;
    for (const play* p : RankOrder(town.roster)) {
        out += separator;
        out += "    {\"rank\": " + std::to_string(++rank) +
               ", \"record\": " + std::to_string(p->record) +
               ", \"name\": " + JsonString(ShownField(p->name, sizeof p->name)) +
               ", \"alive\": " + (p->alive ? "true" : "false") +
               ", \"level\": " + std::to_string(LevelShown(*p)) +
               ", \"title\": " + JsonString(LevelTitle(LevelIndex(*p))) +
               ", \"experience\": " + std::to_string(p->experience) +
               ", \"from\": " + JsonString(ShownField(p->from, sizeof p->from)) + "}";
        separator = ",\n";
    }
    out += rank == 0 ? "],\n" : "\n  ],\n";
    out += "  \"news\": [";
    separator = "\n";
    std::vector<std::string> news = NewsEntries(town.news);
    for (const std::string& entry : news) {
        out += separator;
        out += "    " + JsonString(entry);
        separator = ",\n";
    }
    out += news.empty() ? "]\n" : "\n  ]\n";
    out += "}\n";
    fputs(out.c_str(), stdout);
}

// ---- The bulletins, in CP437 ----

std::string OnLineRow(const OnLine& one) {
    char row[160];
    std::string node = one.node < 0 ? "?" : std::to_string(one.node);
    snprintf(row, sizeof row, "%4s  %-20s %-24s %-19s %4ld min", node.c_str(), one.name.c_str(),
             one.title.c_str(), one.where.c_str(), one.idle_minutes);
    return row;
}

// The bulletin with the colours of the game's screens; `colours` false leaves them out.
std::string Bulletin(const Town& town, bool colours) {
    std::string text;
    text += "\x1b[0;1m\x1b[37mFellgard, " + town.shown_time + "\n\n";
    text += "\x1b[34mWarriors on line\n";
    if (town.on_line.empty()) {
        text += "\x1b[36mNobody is on line.\n";
    } else {
        text +=
            "\x1b[0m\x1b[36mNode  Name                 Level                    Place              "
            "  Idle\n";
        for (const OnLine& one : town.on_line) text += "\x1b[1m\x1b[33m" + OnLineRow(one) + "\n";
    }
    text += "\x1b[0m\n" + RankText(town.roster) + "\x1b[0m\n";
    text += "\x1b[0;1m\x1b[37mToday's news\n\n";
    std::vector<std::string> news = Lines(town.news);
    if (news.empty()) text += "\x1b[36mNo news today.\n";
    for (const std::string& line : news) text += line + "\n";
    text += "\x1b[0m";
    if (!colours) text = WithoutColours(text);
    // Bulletins are DOS text: every line ends in CR LF.
    std::string dos;
    for (char c : text) {
        if (c == '\n') dos.push_back('\r');
        dos.push_back(c);
    }
    return dos;
}

}  // namespace

int main(int argc, char** argv) {
    usage::AnswerHelp(argc, argv, kUsage);
    Format format = FORMAT_PLAIN;
    int formats = 0;
    const char* dir = nullptr;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--plain" || arg == "--ansi" || arg == "--json") {
            format = arg == "--json" ? FORMAT_JSON : arg == "--ansi" ? FORMAT_ANSI : FORMAT_PLAIN;
            if (++formats > 1) usage::Refuse(kUsage);
        } else if (usage::IsSwitch(argv[i]) || dir != nullptr) {
            usage::Refuse(kUsage);
        } else {
            dir = argv[i];
        }
    }
    if (dir != nullptr && chdir(dir) != 0) {
        fprintf(stderr, "dmkstatus: %s: %s\n", dir, strerror(errno));
        return 3;
    }
    // Whatever goes wrong is told on standard error; the town's log is left alone.
    LogToStandardError();
    LogDoing("status");
    if (!ShareExists(ROSTER_FILE)) {
        fprintf(stderr, "dmkstatus: no %s in %s: run dmkinit first\n", ROSTER_FILE,
                dir != nullptr ? dir : ".");
        return 5;
    }
    EnemyRead(ENEMY_OVERLORD, OVR);
    LevelList(level);
    Town town;
    time_t now = time(nullptr);
    town.time = IsoTime(now);
    town.shown_time = TimeText(now, "%Y-%m-%d %H:%M");
    town.overlord = ShownField(OVR.name, sizeof OVR.name);
    town.roster = ReadRoster();
    town.on_line = ReadOnLine(town.roster, now);
    town.news = NewsRead();
    if (format == FORMAT_JSON) {
        PrintJson(town);
    } else {
        std::string text = Bulletin(town, format == FORMAT_ANSI);
        fwrite(text.data(), 1, text.size(), stdout);
    }
    // A write that failed before the flush (a large one goes out at once) leaves its mark
    // on the stream: either way the status did not reach its reader.
    return fflush(stdout) == 0 && !ferror(stdout) ? 0 : 1;
}
