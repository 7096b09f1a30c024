#include "game/store/battlefiles.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "game/store/nodefiles.h"
#include "game/store/roster.h"
#include "game/store/share.h"

namespace {

// The markers this node holds while its warrior fights: his own, and (for the attacker)
// the defender's. Never destroyed, so no exit handler finds them closed under its feet.
SharedFile& OwnMarker() {
    static SharedFile* held = new SharedFile;
    return *held;
}
SharedFile& DefenderMarker() {
    static SharedFile* held = new SharedFile;
    return *held;
}
int32_t defender_held = -1;  // whose marker DefenderMarker is

std::string Marker(int32_t record) {
    return NodeFile(record, ".OAT");
}

// The whole decimal number that `text` is, or -1.
int32_t WholeNumber(const std::string& text) {
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return -1;
    errno = 0;
    char* end = nullptr;
    long n = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || n > INT32_MAX) return -1;
    return static_cast<int32_t>(n);
}

// The opponent the marker of `record` names, -1 when it names nobody.
int32_t MarkerNames(int32_t record) {
    SharedFile file = ShareTryOpen(Marker(record), OPEN_READ, SHARE_COMPAT);
    std::string text;
    if (!file || !ShareReadText(file, text)) return -1;
    return WholeNumber(text);
}

// True when warrior `record` is attacked or fighting: his marker is held by a live node.
// A marker nobody holds is deleted on the way.
bool Engaged(int32_t record) {
    std::string name = Marker(record);
    if (!ShareExists(name)) return false;
    if (ShareHeld(name)) return true;
    return !ShareRemoveStale(name);
}

// Makes the marker of `record` naming `opponent`, held by this node.
SharedFile MakeMarker(int32_t record, int32_t opponent) {
    SharedFile file = ShareOpen(Marker(record), OPEN_CREATE, SHARE_DENYWRITE);
    std::string text = std::to_string(opponent);
    ShareMustWriteAt(file, 0, text.data(), text.size());
    return file;
}

// Empties the turn file of `record` under its hold, so that a turn being appended by a
// battle that is over is either finished first or never lands.
void ClearTurns(int32_t record) {
    std::string name = NodeFile(record, ".BTL");
    SharedFile file = ShareTryOpen(name, OPEN_UPDATE, SHARE_EXCLUSIVE);
    if (!file) {
        if (errno == ENOENT) return;
        ShareFail(name);
    }
    if (!ShareRemoveHeld(file)) ShareFail(name);
}

}  // namespace

AttackStart AttackBegin(int32_t attacker, int32_t defender, const std::string& defender_name) {
    SharedFile roster = ShareOpen(ROSTER_FILE, OPEN_UPDATE, SHARE_EXCLUSIVE);
    play target;
    if (!RosterRead(defender, target) || defender_name != target.name || !WarriorOnLine(defender))
        return AttackStart::TARGET_OFF_LINE;
    if (Engaged(attacker)) return AttackStart::ATTACKER_ENGAGED;
    if (Engaged(defender)) return AttackStart::TARGET_ENGAGED;
    ClearTurns(attacker);
    ClearTurns(defender);
    OwnMarker() = MakeMarker(attacker, defender);
    DefenderMarker() = MakeMarker(defender, attacker);
    defender_held = defender;
    return AttackStart::STARTED;
}

int32_t AttackTakeUp(int32_t defender) {
    std::string name = Marker(defender);
    if (!ShareExists(name)) return -1;
    SharedFile file;
    if (ShareHeld(name)) file = ShareTryOpen(name, OPEN_UPDATE, SHARE_DENYWRITE);
    std::string text;
    int32_t attacker = file && ShareReadText(file, text) ? WholeNumber(text) : -1;
    if (attacker < 0 || !OpponentEngaged(defender, attacker)) {
        ShareClose(file);
        ShareRemoveStale(name);
        return -1;
    }
    OwnMarker() = std::move(file);
    return attacker;
}

bool OpponentEngaged(int32_t self, int32_t opponent) {
    return WarriorOnLine(opponent) && ShareHeld(Marker(opponent)) && MarkerNames(opponent) == self;
}

// Under the roster's hold, as a battle is set up: a new attacker cannot make this
// warrior's marker and send a first turn between the marker's going and the turns'.
void BattleEnd(int32_t self) {
    SharedFile roster = ShareOpen(ROSTER_FILE, OPEN_UPDATE, SHARE_EXCLUSIVE);
    if (OwnMarker()) ShareRemoveHeld(OwnMarker());
    ShareClose(OwnMarker());
    // No turn passes the opponent's check any more; one that passed it lands first.
    ClearTurns(self);
    if (DefenderMarker()) {
        std::string name = DefenderMarker().name;
        ShareClose(DefenderMarker());
        // Still there and unheld: the attack was never taken up (or the defender's node
        // died), and the turns sent to him go with it. No other battle of his can have
        // begun meanwhile: his marker was held until now, and the roster still is.
        if (ShareExists(name) && ShareRemoveStale(name)) ClearTurns(defender_held);
    }
}

bool TurnSend(int32_t self, int32_t opponent, const std::string& moves) {
    std::string name = NodeFile(opponent, ".BTL");
    SharedFile file = ShareOpen(name, OPEN_APPEND, SHARE_EXCLUSIVE);
    if (!OpponentEngaged(self, opponent)) {
        if (ShareSize(file) == 0) ShareRemoveHeld(file);
        return false;
    }
    std::string turn = moves + TurnEndMark(self);
    if (!ShareAppend(file, turn.data(), turn.size())) ShareFail(name);
    return true;
}

bool TurnsTake(int32_t self, int32_t opponent, std::string& moves) {
    std::string name = NodeFile(self, ".BTL");
    SharedFile file = ShareTryOpen(name, OPEN_UPDATE, SHARE_EXCLUSIVE);
    if (!file) {
        if (errno == ENOENT) return false;
        ShareFail(name);
    }
    std::string bytes;
    if (!ShareReadAll(file, bytes)) ShareFail(name);
    std::string taken;
    size_t finished = TurnsFinished(bytes, opponent, taken);
    if (finished == 0) return false;
    std::string rest = bytes.substr(finished);
    bool cut = rest.empty() ? ShareRemoveHeld(file) : ShareReplace(file, rest);
    if (!cut) ShareFail(name);
    moves += taken;
    return !taken.empty();
}

size_t TurnsFinished(const std::string& bytes, int32_t writer, std::string& moves) {
    size_t finished = 0, at = 0;
    while ((at = bytes.find('E', finished)) != std::string::npos) {
        size_t line_end = bytes.find('\n', at);
        if (line_end == std::string::npos) break;
        int32_t from = WholeNumber(bytes.substr(at + 1, line_end - at - 1));
        if (from == writer && writer >= 0) moves += bytes.substr(finished, at - finished);
        finished = line_end + 1;
    }
    return finished;
}

std::string TurnEndMark(int32_t writer) {
    return "E" + std::to_string(writer) + "\n";
}
