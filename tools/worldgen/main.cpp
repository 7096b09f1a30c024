// worldgen SOURCES OUTPUT: reads the world's text sources from SOURCES/world and the
// screens from SOURCES/screens, and writes the game's list and display files into OUTPUT.
// Exit codes: 0 written, 1 a source is missing or malformed (every problem is listed as
// "file:line: message"), 2 wrong arguments, 3 an output file cannot be written.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/usage.h"
#include "tools/worldgen/worldgen.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: worldgen SOURCES OUTPUT\n"
    "  reads SOURCES/world/*.txt and SOURCES/screens/*, writes the\n"
    "  game's list and display files into OUTPUT\n";

// One file of the game directory, ready to be written.
struct Output {
    std::string name;
    std::string bytes;
};

template <typename Record>
std::string RecordBytes(const std::vector<Record>& records) {
    return std::string(reinterpret_cast<const char*>(records.data()),
                       records.size() * sizeof(Record));
}

// A list file built from a table source; a source that cannot be read is reported once
// and builds nothing.
template <typename Builder>
void FromTable(const fs::path& dir, const char* source, size_t fields, const char* name,
               Builder build, std::vector<Output>& out, Problems& problems) {
    std::vector<SourceLine> lines;
    if (ReadTable((dir / source).string(), fields, lines, problems)) {
        out.push_back({name, build(lines, problems)});
    }
}

template <typename Builder>
void FromEntries(const fs::path& dir, const char* source, const char* name, Builder build,
                 std::vector<Output>& out, Problems& problems) {
    std::vector<SourceLine> lines;
    if (ReadEntries((dir / source).string(), lines, problems)) {
        out.push_back({name, build(lines, problems)});
    }
}

template <typename Record>
auto Binary(std::vector<Record> (*build)(const std::vector<SourceLine>&, Problems&)) {
    return [build](const std::vector<SourceLine>& lines, Problems& problems) {
        return RecordBytes(build(lines, problems));
    };
}

void BuildLists(const fs::path& dir, std::vector<Output>& out, Problems& problems) {
    FromTable(dir, "monsters.txt", 10, "ENEMY.LST", Binary(BuildEnemies), out, problems);
    FromTable(dir, "weapons.txt", 5, "WEAPON.LST", Binary(BuildWeapons), out, problems);
    FromTable(dir, "armour.txt", 5, "ARMOUR.LST", Binary(BuildArmours), out, problems);
    FromTable(dir, "magic.txt", 5, "MAGIC.LST", Binary(BuildMagic), out, problems);
    FromTable(dir, "houses.txt", 9, "HOUSE.LST", Binary(BuildHouses), out, problems);
    FromTable(dir, "levels.txt", 2, "LEVEL.LST", BuildLevels, out, problems);
    FromTable(dir, "school.txt", 3, "SCHOOL.LST", BuildSchool, out, problems);
    FromTable(dir, "outfit.txt", 3, "OUTFIT.LST", BuildOutfit, out, problems);
    FromEntries(dir, "hints.txt", "HINTS.LST", BuildHints, out, problems);
    FromEntries(dir, "finds.txt", "FIND.LST", BuildFinds, out, problems);
}

// Every file of the screens folder becomes the display or menu file of the same name.
void BuildScreens(const fs::path& dir, std::vector<Output>& out, Problems& problems) {
    std::error_code error;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir, error)) {
        std::string name = entry.path().filename().string();
        // Hidden files and editors' backups are no screens.
        bool stray = name[0] == '.' || name.back() == '~';
        if (entry.is_regular_file() && !stray) files.push_back(entry.path());
    }
    if (error) {
        problems.In(dir.string(), "cannot be read");
        return;
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream source;
        source << in.rdbuf();
        std::string name = file.filename().string();
        if (!in)
            problems.In(name, "cannot be read");
        else
            out.push_back({name, RenderScreen(name, source.str(), problems)});
    }
}

bool WriteAll(const fs::path& dir, const std::vector<Output>& out) {
    std::error_code error;
    fs::create_directories(dir, error);
    for (const Output& file : out) {
        fs::path path = dir / file.name;
        std::ofstream stream(path, std::ios::binary | std::ios::trunc);
        stream.write(file.bytes.data(), static_cast<std::streamsize>(file.bytes.size()));
        if (!stream.flush()) {
            std::fprintf(stderr, "worldgen: cannot write %s\n", path.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    usage::AnswerHelp(argc, argv, kUsage);
    if (argc != 3 || usage::IsSwitch(argv[1]) || usage::IsSwitch(argv[2])) usage::Refuse(kUsage);
    fs::path sources = argv[1];
    Problems problems;
    std::vector<Output> out;
    BuildLists(sources / "world", out, problems);
    BuildScreens(sources / "screens", out, problems);
    if (problems.Any()) {
        for (const std::string& message : problems.messages) {
            std::fprintf(stderr, "worldgen: %s\n", message.c_str());
        }
        std::fprintf(stderr, "worldgen: nothing written\n");
        return 1;
    }
    return WriteAll(argv[2], out) ? 0 : 3;
}
