// The sysop's status command on a town while nodes play: who is on line (only warriors
// whose node holds the presence file), the rankings in the game's order and today's news,
// as JSON and as the plain and coloured bulletins; and it never changes the town.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "game/store/news.h"
#include "tests/game/steps.h"
#include "tests/harness/shell.h"
#include "tests/tools/json_check.h"

namespace {

// Runs dmkstatus with `arguments`; its output goes to files outside the town.
harness::Ran RunStatus(const std::string& arguments) {
    return harness::Shell(FELLGARD_BUILD_DIR "/tools/status/dmkstatus " + arguments);
}

// Every file of the directory with its size and modification time, to see that nothing
// was written, made or deleted.
std::map<std::string, std::pair<uintmax_t, long long>> Snapshot(const std::string& dir) {
    std::map<std::string, std::pair<uintmax_t, long long>> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        struct stat info {};
        stat(entry.path().c_str(), &info);
        files[entry.path().filename()] = {
            static_cast<uintmax_t>(info.st_size),
            static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec};
    }
    return files;
}

// The presence file `name` written and held by this process, as a living node holds it;
// its modification time set `idle_seconds` back.
int HoldPresence(const std::string& path, const std::string& bytes, int idle_seconds) {
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        return -1;
    struct flock lock = {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    if (fcntl(fd, F_OFD_SETLK, &lock) != 0) return close(fd), -1;
    struct timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= idle_seconds;
    times[1] = times[0];
    futimens(fd, times);
    return fd;
}

// A town of five slots: Brakka on line at node 3, idle five and a half minutes; Bramwell
// on line from a node whose presence file holds his name alone; Quönt (a CP437 name with a
// quote and a backslash, dead) whose node died and left its presence file; a purged slot;
// Miser, the most experienced. Two entries of news.
struct StatusTown {
    static constexpr const char* kQuint = "Qu\x94nt \"Q\\";  // 0x94: CP437's o with diaeresis
    harness::GameDir dir;
    int brakka = -1, bramwell = -1;

    StatusTown() {
        WriteBareLists(dir);
        play residents[5];
        NewWarrior(residents[0], 0, "Test Caller", "Brakka", "Lantern Hill");
        NewWarrior(residents[1], 1, "Second Caller", "Bramwell", "Lantern Hill");
        NewWarrior(residents[2], 2, "Third Caller", kQuint, "Lantern Hill");
        NewWarrior(residents[3], 3, "Gone", DELETED_NAME, "Lantern Hill");
        NewWarrior(residents[4], 4, "Computer2", "Miser", "Lantern Hill");
        residents[0].experience = residents[1].experience = 500;
        residents[0].level = 2;
        residents[1].level = 3;
        residents[2].experience = 50;
        residents[2].alive = ALIVE_DEAD;
        residents[4].level = 5;
        residents[4].experience = 5000;
        CopyText(residents[0].where, sizeof residents[0].where, "Town Proper");
        CopyText(residents[1].where, sizeof residents[1].where, "Visitor Center");
        dir.write("PEOPLE.DAT", residents, sizeof residents);
        dir.write("HAPPEN.DAT", NewsEntry("Brakka slew a dragon.") + NewsEntry("Two\nlines"));
        dir.write("2.MUL", std::string(kQuint) + "\n5\n");
        brakka = HoldPresence(dir.file("0.MUL"), "Brakka\n3\n", 5 * 60 + 30);
        bramwell = HoldPresence(dir.file("1.MUL"), "Bramwell", 0);
    }
    ~StatusTown() {
        if (brakka >= 0) close(brakka);
        if (bramwell >= 0) close(bramwell);
    }
};

std::vector<std::string> Names(const json::Value& list) {
    std::vector<std::string> names;
    for (const json::Value& item : list.items) names.push_back(item["name"].text);
    return names;
}

}  // namespace

TEST(Status, JsonShowsTheLivingNodesTheRankingAndTheNewsAndChangesNothing) {
    StatusTown town;
    ASSERT_GE(town.brakka, 0);
    ASSERT_GE(town.bramwell, 0);
    auto before = Snapshot(town.dir.path());
    harness::Ran run = RunStatus("--json '" + town.dir.path() + "'");
    ASSERT_EQ(run.code, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(Snapshot(town.dir.path()), before) << "the town was changed";

    json::Value status;
    ASSERT_NO_THROW(status = json::Parse(run.out)) << run.out;
    const std::vector<std::string> members = {"version", "time",    "overlord",
                                              "online",  "ranking", "news"};
    EXPECT_EQ(status.order, members);
    EXPECT_EQ(status["version"].number, 1);
    EXPECT_TRUE(std::regex_match(status["time"].text,
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)")))
        << status["time"].text;
    EXPECT_EQ(status["overlord"].text, "Grimbold");

    // The dead node's Quönt is not on line; an old presence file tells no node.
    const json::Value& online = status["online"];
    ASSERT_EQ(online.items.size(), 2u) << run.out;
    const json::Value& brakka = online[0];
    EXPECT_EQ(brakka["node"].number, 3);
    EXPECT_EQ(brakka["record"].number, 0);
    EXPECT_EQ(brakka["name"].text, "Brakka");
    EXPECT_EQ(brakka["level"].number, 3);  // the record's level 2, counted from 1
    EXPECT_EQ(brakka["title"].text, "Rank2");
    EXPECT_EQ(brakka["where"].text, "Town Proper");
    EXPECT_GE(brakka["idle_minutes"].number, 5);
    EXPECT_LE(brakka["idle_minutes"].number, 6);
    const json::Value& bramwell = online[1];
    EXPECT_EQ(bramwell["node"].kind, json::Value::NUL);
    EXPECT_EQ(bramwell["name"].text, "Bramwell");
    EXPECT_EQ(bramwell["where"].text, "Visitor Center");
    EXPECT_EQ(bramwell["idle_minutes"].number, 0);

    // Ranked as the game ranks: by experience, equals in roster order, the purged slot out;
    // the CP437 name in UTF-8 with its quote and backslash escaped.
    const json::Value& ranking = status["ranking"];
    const std::vector<std::string> ranked = {"Miser", "Brakka", "Bramwell", "Qu\xc3\xb6nt \"Q\\"};
    EXPECT_EQ(Names(ranking), ranked);
    EXPECT_NE(run.out.find("\"Qu\xc3\xb6nt \\\"Q\\\\\""), std::string::npos) << run.out;
    for (size_t n = 0; n < ranking.items.size(); ++n) {
        EXPECT_EQ(ranking[n]["rank"].number, static_cast<double>(n + 1));
        EXPECT_EQ(ranking[n]["from"].text, "Lantern Hill");
    }
    EXPECT_EQ(ranking[0]["experience"].number, 5000);
    EXPECT_EQ(ranking[0]["record"].number, 4);
    EXPECT_TRUE(ranking[0]["alive"].boolean);
    EXPECT_FALSE(ranking[3]["alive"].boolean);

    const json::Value& news = status["news"];
    ASSERT_EQ(news.items.size(), 2u) << run.out;
    EXPECT_EQ(news[0].text, "Brakka slew a dragon.");
    EXPECT_EQ(news[1].text, "Two\nlines");
}

TEST(Status, TheBulletinsLinesPlainAndInColour) {
    StatusTown town;
    close(town.brakka);
    town.brakka = HoldPresence(town.dir.file("0.MUL"), "Brakka\n3\n", 0);
    harness::Ran plain = RunStatus("'" + town.dir.path() + "'");  // --plain is the default
    ASSERT_EQ(plain.code, 0) << plain.errors;
    EXPECT_EQ(plain.out.back(), '\n');
    // DOS text: every line ends in CR LF.
    std::vector<std::string> lines;
    for (size_t at = 0; at < plain.out.size();) {
        size_t end = plain.out.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << "a line without CR LF";
        lines.push_back(plain.out.substr(at, end - at));
        ASSERT_EQ(lines.back().find('\n'), std::string::npos) << lines.back();
        at = end + 2;
    }
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(Fellgard, \d{4}-\d\d-\d\d \d\d:\d\d)")))
        << lines[0];
    std::string rule;
    for (int i = 0; i < 77; i++) rule.push_back(i % 2 ? '=' : '-');
    const std::vector<std::string> expected = {
        "",
        "Warriors on line",
        "Node  Name                 Level                    Place                Idle",
        "   3  Brakka               Rank2                    Town Proper            0 min",
        "   ?  Bramwell             Rank3                    Visitor Center         0 min",
        "",
        "Fellgard's residents.      *  OverLord Grimbold  *",
        rule,
        "Name                 Level          Experience          From",
        "",
        "Miser               +Rank5          5000                Lantern Hill",
        "Brakka              +Rank2          500                 Lantern Hill",
        "Bramwell            +Rank3          500                 Lantern Hill",
        "Qu\x94nt \"Q\\           -Rank0          50                  Lantern Hill",
        "",
        "Today's news",
        "",
        "+==+",
        "Brakka slew a dragon.",
        "",
        "+==+",
        "Two",
        "lines",
    };
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), expected) << plain.out;

    // The coloured bulletin is the same text with the game's colours.
    harness::Ran ansi = RunStatus("--ansi '" + town.dir.path() + "'");
    ASSERT_EQ(ansi.code, 0) << ansi.errors;
    EXPECT_NE(ansi.out.find("\x1b[1m\x1b[33mMiser"), std::string::npos) << ansi.out;
    EXPECT_EQ(std::regex_replace(ansi.out, std::regex("\x1b\\[[0-9;]*m"), ""), plain.out);
}

TEST(Status, ExitCodes) {
    StatusTown town;
    harness::GameDir empty;
    harness::GameDir no_lists;
    no_lists.write("PEOPLE.DAT", town.dir.read("PEOPLE.DAT"));
    struct Case {
        std::string arguments;
        int code;
        const char* error;  // the beginning of what standard error says
    };
    const Case cases[] = {
        {"--json --ansi '" + town.dir.path() + "'", 2, "usage: dmkstatus"},
        {"'" + town.dir.path() + "' '" + empty.path() + "'", 2, "usage: dmkstatus"},
        {"'" + town.dir.path() + "/none'", 3, "dmkstatus: "},
        {"--json '" + empty.path() + "'", 5, "dmkstatus: no PEOPLE.DAT in "},
        // A list it needs is missing: told on standard error, never in the town's log.
        {"'" + no_lists.path() + "'", 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        harness::Ran run = RunStatus(c.arguments);
        EXPECT_EQ(run.code, c.code);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.errors.substr(0, std::string(c.error).size()), c.error);
        EXPECT_NE(run.errors, "");
    }
    EXPECT_FALSE(no_lists.exists("FELLGARD.LOG"));
    EXPECT_FALSE(empty.exists("FELLGARD.LOG"));

    // Output that cannot be written, small enough to wait in the stream's buffer and large
    // enough (a full town) to be written at once.
    harness::GameDir full;
    WriteBareLists(full);
    std::vector<play> residents(ROSTER_MAX);
    for (int i = 0; i < ROSTER_MAX; i++)
        NewWarrior(residents[i], i, "Caller", ("Warrior" + std::to_string(i)).c_str(), "Far");
    full.write("PEOPLE.DAT", residents.data(), residents.size() * sizeof(play));
    for (const std::string& dir : {town.dir.path(), full.path()}) {
        for (const char* format : {"--json", "--ansi"}) {
            SCOPED_TRACE(dir + " " + format);
            EXPECT_EQ(RunStatus(std::string(format) + " '" + dir + "' >/dev/full").code, 1);
        }
    }
}

// A real caller at node 2 is shown on line while he plays, idle since his last key, and
// gone once he has quit.
TEST(StatusScenario, ACallerIsShownOnLineWhileHePlays) {
    UpkeepTown town;
    town.dir.write_upkeep_done();
    auto door = town.call(2, "Test Caller");
    ENTER_TOWN(*door);
    ASSERT_TRUE(door->wait_for("[Q]uit to BBS.")) << door->describe();

    harness::Ran run = RunStatus("--json '" + town.dir.path() + "'");
    ASSERT_EQ(run.code, 0) << run.errors;
    json::Value status = json::Parse(run.out);
    ASSERT_EQ(status["online"].items.size(), 1u) << run.out;
    const json::Value& brakka = status["online"][0];
    EXPECT_EQ(brakka["node"].number, 2);
    EXPECT_EQ(brakka["record"].number, 0);
    EXPECT_EQ(brakka["name"].text, "Brakka");
    EXPECT_EQ(brakka["title"].text, "Rank2");
    EXPECT_EQ(brakka["where"].text, "Town Proper");
    EXPECT_EQ(brakka["idle_minutes"].number, 0);
    EXPECT_EQ(status["ranking"].items.size(), 4u);

    // Ten minutes without a key, as his presence file tells; then a key, after the 20
    // seconds within which his node marks the file only once, makes him active again.
    struct timespec ten_minutes_ago[2];
    clock_gettime(CLOCK_REALTIME, &ten_minutes_ago[0]);
    ten_minutes_ago[0].tv_sec -= 10 * 60 + 30;
    ten_minutes_ago[1] = ten_minutes_ago[0];
    ASSERT_EQ(utimensat(AT_FDCWD, town.dir.file("0.MUL").c_str(), ten_minutes_ago, 0), 0);
    auto idle = [&] {
        harness::Ran now = RunStatus("--json '" + town.dir.path() + "'");
        return json::Parse(now.out)["online"][0]["idle_minutes"].number;
    };
    EXPECT_GE(idle(), 10);
    door->advance_clock(21);
    STEP(*door, "[Q]uit to BBS.", "Y");
    STEP(*door, "your current stat's", " ");
    EXPECT_EQ(idle(), 0);

    QUIT(*door);
    run = RunStatus("--json '" + town.dir.path() + "'");
    ASSERT_EQ(run.code, 0) << run.errors;
    EXPECT_EQ(json::Parse(run.out)["online"].items.size(), 0u) << run.out;
}
