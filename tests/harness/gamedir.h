// A game directory for one test: a fresh temporary directory, removed at the end unless
// FELLGARD_KEEP_TMP is set in the environment (then its path is printed, to look at).
#pragma once
#include <cstddef>
#include <cstdlib>
#include <string>
#include <string_view>

namespace harness {

// The door configuration file: BBS type, drop-file directory, BBS name, sysop name and
// the locked port speed (0: not locked), one a line.
struct DoorConfig {
    std::string type = "GAP";
    std::string drop_dir;  // empty: the game directory itself
    std::string bbs = "Harness BBS";
    std::string sysop = "Harness Sysop";
    long locked_speed = 0;
};

// The caller as a BBS describes him in DOOR.SYS.
struct Caller {
    std::string name = "Test Caller";
    std::string alias = "Tester";
    std::string city = "Fellgard";
    std::string phone = "555-0100";
    int port = 1;  // COM port; 0 is a local game
    long speed = 38400;
    int node = 1;
    int security = 10;
    int minutes = 60;
    bool ansi = true;
};

class GameDir {
   public:
    GameDir();
    ~GameDir();
    GameDir(const GameDir&) = delete;
    GameDir& operator=(const GameDir&) = delete;

    const std::string& path() const { return path_; }
    // The full path of `name` inside the directory.
    std::string file(std::string_view name) const;

    // Writes `bytes` exactly, creating folders on the way.
    void write(std::string_view name, std::string_view bytes) const;
    void write(std::string_view name, const void* data, size_t size) const;
    // Writes text as a DOS editor saves it: every "\n" becomes "\r\n".
    void write_dos(std::string_view name, std::string_view text) const;
    // The file's bytes; a missing file is a test failure and reads as empty.
    std::string read(std::string_view name) const;
    // The file as the game reads text: carriage returns dropped, a Ctrl-Z ends it.
    std::string read_text(std::string_view name) const;
    bool exists(std::string_view name) const;
    void remove(std::string_view name) const;

    // Marks the town's daily upkeep as run `days_ago` days back ("MAINT.DAT"). A new
    // directory is a town whose upkeep ran today, so a caller meets none unless the test
    // asks for it (by an older date or by removing the file).
    void write_upkeep_done(int days_ago = 0) const;
    // Writes the configuration file `name` ("DOOR.CFG") and returns its name.
    std::string write_config(const DoorConfig& config = {},
                             std::string_view name = "DOOR.CFG") const;
    // Writes a DOOR.SYS of 36 lines for `caller` into the drop directory `drop_dir`
    // (empty: the game directory).
    void write_door_sys(const Caller& caller = {}, std::string_view drop_dir = {}) const;

   private:
    std::string path_;
};

#ifdef FELLGARD_BUILD_DIR
// Makes `dir` a town fresh from the initializer on the default world, its upkeep marked
// as run today (dmkinit leaves it to the first caller). False when the initializer failed.
// The world's sample transfer scripts are left out, so a caller's play ends without the
// download offer; a test of travel between boards writes the scripts it wants.
inline bool MakeDefaultTown(const GameDir& dir) {
    std::string setup = "cp " FELLGARD_BUILD_DIR "/world/* '" + dir.path() + "' && cd '" +
                        dir.path() +
                        "' && rm -f EXPORT*.BAT IMPORT*.BAT && " FELLGARD_BUILD_DIR
                        "/tools/dmkinit/dmkinit >/dev/null";
    if (system(setup.c_str()) != 0) return false;
    dir.write_upkeep_done();
    return true;
}
#endif

}  // namespace harness
