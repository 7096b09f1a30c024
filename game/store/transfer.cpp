#include "game/store/transfer.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "game/store/places.h"
#include "game/store/roster.h"
#include "game/store/share.h"
#include "platform/files.h"

namespace {

// A text field of the papers and the name it is refused under.
struct TextField {
    const char* name;
    char* text;
    size_t width;
};

std::vector<TextField> TextFields(transfer& papers) {
    return {
        {"player", papers.player, sizeof papers.player},
        {"name", papers.name, sizeof papers.name},
        {"where", papers.where, sizeof papers.where},
        {"from", papers.from, sizeof papers.from},
        {"weapon", papers.weapon, sizeof papers.weapon},
        {"armour", papers.armour, sizeof papers.armour},
        {"magic", papers.magic, sizeof papers.magic},
        {"crc", papers.crc, sizeof papers.crc},
    };
}

// A field's text as it stands, never reading past its width.
std::string FieldText(const char* field, size_t width) {
    return std::string(field, strnlen(field, width));
}

// Copies a text field into another of the same width.
template <size_t Width>
void CopyField(char (&to)[Width], const char (&from)[Width]) {
    CopyText(to, Width, FieldText(from, Width).c_str());
}

// Copies the fields a warrior carries from one board to another, which `play` and
// `transfer` name alike, in either direction.
template <typename To, typename From>
void CopyCarried(To& to, const From& from) {
    CopyField(to.player, from.player);
    CopyField(to.name, from.name);
    CopyField(to.where, from.where);
    CopyField(to.from, from.from);
    CopyField(to.weapon, from.weapon);
    CopyField(to.armour, from.armour);
    to.fights = from.fights;
    to.level = from.level;
    to.weapond = from.weapond;
    to.weapons = from.weapons;
    to.weaponb = from.weaponb;
    to.armourd = from.armourd;
    to.armours = from.armours;
    to.armourb = from.armourb;
    CopyField(to.magic, from.magic);
    to.effect = from.effect;
    to.damage = from.damage;
    to.experience = from.experience;
    to.nextlevel = from.nextlevel;
    to.coins = from.coins;
    to.coinbank = from.coinbank;
    to.artifact = from.artifact;
    to.hitpoints = from.hitpoints;
    to.maxhitpoints = from.maxhitpoints;
    to.luck = from.luck;
    static_assert(sizeof to.flags == sizeof from.flags);
    static_assert(sizeof to.equipment == sizeof from.equipment);
    std::memcpy(to.flags, from.flags, sizeof to.flags);
    std::memcpy(to.equipment, from.equipment, sizeof to.equipment);
    to.bet = from.bet;
}

// True when the field's text ends inside its width and holds no control character.
bool WholeText(const char* field, size_t width) {
    size_t length = strnlen(field, width);
    if (length == width) return false;
    for (size_t i = 0; i < length; i++) {
        unsigned char c = static_cast<unsigned char>(field[i]);
        if (c < 32 || c == 127) return false;
    }
    return true;
}

// A number of the papers and the values the game can give it.
struct NumberRule {
    std::string name;
    int64_t value;
    int64_t lowest;
    int64_t highest;
};

constexpr int64_t kCount16 = std::numeric_limits<int16_t>::max();
constexpr int64_t kAmount32 = std::numeric_limits<int32_t>::max();

// What the game itself writes into each element of `flags` and `equipment`: counts never
// fall below 0, the marks are 0 or 1, the cabin is one of CABIN_*. The reserved elements
// and the house moves (compared only with what the house file holds) are not checked.
struct ElementRule {
    int index;
    int64_t lowest;
    int64_t highest;
};

constexpr ElementRule kFlagRules[] = {
    {FLAG_GYPSY, 0, 1},        {FLAG_MAGIC_USES, 0, kCount16}, {FLAG_BOUNTY, 0, kCount16},
    {FLAG_MOVES, 0, kCount16}, {FLAG_DAYS, 0, kCount16},       {FLAG_CASINO, 0, kCount16},
    {FLAG_LOAN, 0, kCount16},  {FLAG_RENT, 0, kCount16},
};

constexpr ElementRule kEquipmentRules[] = {
    {EQUIP_HELDUP, 0, 1},
    {EQUIP_TENTS, 0, kCount16},
    {EQUIP_CABIN, CABIN_NONE, CABIN_DESERT},
    {EQUIP_PARKA, 0, kCount16},
    {EQUIP_WATERSKIN, 0, kCount16},
    {EQUIP_SKIFF, 0, kCount16},
    {EQUIP_LOCKPICKS, 0, kCount16},
    {EQUIP_COMPASS, 0, kCount16},
    {EQUIP_ENEMYCALLER, 0, kCount16},
};

// The numbers in the record's order. The weapon's and armour's bonus may be any 16-bit
// value (a list may give a malus, blessings raise it), and the experience the next level
// asks is whatever the school's list says, so neither is checked.
std::vector<NumberRule> NumberRules(const transfer& p) {
    const int64_t ceiling = TOWN_CEILING;
    std::vector<NumberRule> rules = {
        {"fights", p.fights, 0, kCount16},
        {"level", p.level, 0, LEVEL_COUNT - 1},
        {"weapond", p.weapond, 0, kCount16},
        {"weapons", p.weapons, 0, kCount16},
        {"armourd", p.armourd, 0, kCount16},
        {"armours", p.armours, 0, kCount16},
        {"damage", p.damage, 0, kAmount32},
        {"experience", p.experience, 0, ceiling},
        {"coins", p.coins, 0, ceiling},
        {"coinbank", p.coinbank, 0, ceiling},
        {"artifact", p.artifact, 0, kCount16},
        {"hitpoints", p.hitpoints, 0, std::max<int64_t>(p.maxhitpoints, 0)},
        {"maxhitpoints", p.maxhitpoints, 1, kAmount32},
        {"luck", p.luck, 0, kCount16},
    };
    for (const ElementRule& rule : kFlagRules)
        rules.push_back({"flags[" + std::to_string(rule.index) + "]", p.flags[rule.index],
                         rule.lowest, rule.highest});
    for (const ElementRule& rule : kEquipmentRules)
        rules.push_back({"equipment[" + std::to_string(rule.index) + "]", p.equipment[rule.index],
                         rule.lowest, rule.highest});
    rules.push_back({"bet", p.bet, 0, kAmount32});
    rules.push_back({"month", p.month, 1, 12});
    rules.push_back({"day", p.day, 1, 31});
    rules.push_back({"year", p.year, 1970, kCount16});
    return rules;
}

// The magic item's class: a letter, '*' for every class, ' ' for an empty item of the
// magic list, or '0', which a new warrior carries.
bool KnownEffect(char effect) {
    return (effect >= 'A' && effect <= 'Z') || effect == '*' || effect == ' ' || effect == '0';
}

// A name a newcomer could have chosen: 2 to NAME_LONGEST characters, no blank at either end.
bool ChoosableName(const char* name) {
    size_t length = std::strlen(name);
    return length >= 2 && length <= NAME_LONGEST && name[0] != ' ' && name[length - 1] != ' ';
}

// The first text field of the papers at fault, or "" when none is.
std::string BrokenText(transfer& papers) {
    for (const TextField& field : TextFields(papers))
        if (!WholeText(field.text, field.width)) return field.name;
    if (!ChoosableName(papers.name)) return "name";
    // A shop's slot whose name is shorter than 2 characters is empty: no item is called so.
    if (std::strlen(papers.weapon) < 2) return "weapon";
    if (std::strlen(papers.armour) < 2) return "armour";
    return "";
}

// The first number of the papers at fault, or "" when none is.
std::string BrokenNumber(const transfer& papers) {
    for (const NumberRule& rule : NumberRules(papers))
        if (rule.value < rule.lowest || rule.value > rule.highest) return rule.name;
    return "";
}

// Zeroes what lies after each text's end, so nothing hidden there reaches the roster.
void ZeroAfterTexts(transfer& papers) {
    for (const TextField& field : TextFields(papers)) {
        size_t length = std::strlen(field.text);
        std::memset(field.text + length, 0, field.width - length);
    }
}

}  // namespace

transfer TransferFrom(const play& warrior) {
    transfer papers{};
    papers.version = TRANSFER_VERSION;
    CopyCarried(papers, warrior);
    papers.month = warrior.month;
    papers.day = warrior.day;
    papers.year = warrior.year;
    std::memcpy(papers.crc, TRANSFER_MARKER, sizeof papers.crc);
    return papers;
}

TransferVerdict TransferRead(const std::string& bytes, transfer& out, std::string& refused_field) {
    refused_field.clear();
    // The version comes first: an older format may well have another size, and its caller
    // is better told that than that his file is broken.
    float version = 0;
    bool has_version = bytes.size() >= sizeof version;
    if (has_version) std::memcpy(&version, bytes.data(), sizeof version);
    if (has_version && std::isfinite(version) && version < TRANSFER_OLDEST) {
        refused_field = "version";
        return TransferVerdict::TOO_OLD;
    }
    if (bytes.size() != sizeof(transfer)) {
        refused_field = "size";
        return TransferVerdict::REFUSED;
    }
    if (!std::isfinite(version)) {
        refused_field = "version";
        return TransferVerdict::REFUSED;
    }
    std::memcpy(&out, bytes.data(), sizeof out);
    refused_field = BrokenText(out);
    if (refused_field.empty() && std::memcmp(out.crc, TRANSFER_MARKER, sizeof out.crc) != 0)
        refused_field = "crc";
    if (refused_field.empty() && !KnownEffect(out.effect)) refused_field = "effect";
    if (refused_field.empty()) refused_field = BrokenNumber(out);
    if (!refused_field.empty()) return TransferVerdict::REFUSED;

    ZeroAfterTexts(out);
    if (PlaceOf(out.where, sizeof out.where) == Place::UNKNOWN)
        CopyText(out.where, sizeof out.where, PlaceText(Place::TOWN));
    return TransferVerdict::ACCEPTED;
}

bool TransferForPlayer(const transfer& papers, const char* player) {
    return strncasecmp(papers.player, player, sizeof papers.player) == 0;
}

void TransferInto(play& warrior, const transfer& papers) {
    CopyCarried(warrior, papers);
}

std::string TransferFolder(int node) {
    return "NODE" + std::to_string(node);
}

bool TransferMakeFolder(const std::string& folder) {
    if (mkdir(folder.c_str(), 0777) == 0 || errno == EEXIST) return true;
    return false;
}

std::string TransferPath(const std::string& folder) {
    return FindFileNoCase(folder, TRANSFER_FILE);
}

namespace {

// The transfer file's own name in `folder`.
std::string ExactPath(const std::string& folder) {
    return folder.empty() ? TRANSFER_FILE : folder + "/" + TRANSFER_FILE;
}

}  // namespace

bool TransferRemove(const std::string& folder) {
    bool gone = ShareRemove(TransferPath(folder));
    return ShareRemove(ExactPath(folder)) && gone;
}

// The file is cut to nothing only once held, so an old one (left by a node that was
// killed) is replaced whole and a reader holding it meanwhile reads it whole; one of the
// same name in other letters goes first, so that nobody takes it for this one.
void TransferWrite(const std::string& folder, const transfer& papers) {
    std::string path = ExactPath(folder);
    std::string found = TransferPath(folder);
    if (found != path) ShareRemove(found);
    SharedFile file = ShareOpen(path, OPEN_CREATE, SHARE_EXCLUSIVE);
    ShareMustWriteAt(file, 0, &papers, sizeof papers);
}

bool TransferTake(const std::string& folder, std::string& bytes) {
    bytes.clear();
    SharedFile file = ShareTryOpen(TransferPath(folder), OPEN_READ, SHARE_EXCLUSIVE);
    if (!file) return false;
    char buffer[sizeof(transfer) + 1];
    ssize_t got = ShareReadAt(file, 0, buffer, sizeof buffer);
    int error = errno;
    ShareRemoveHeld(file);  // a file that cannot be read is no use either
    if (got < 0) return errno = error, false;
    bytes.assign(buffer, static_cast<size_t>(got));
    return true;
}
