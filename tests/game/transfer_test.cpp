// The transfer file "DMK2.PLY": the record against bytes written out from its layout,
// forged and broken files refused with the field at fault, and an accepted warrior taken
// into the local record.
#include "game/store/transfer.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "game/store/roster.h"
#include "tests/game/roster_support.h"

namespace {

// A warrior whose every field holds a value of its own, so that a field read from or
// written to the wrong place shows. Written out from the layout of "PEOPLE.DAT".
play Traveller() {
    // Offsets follow the record with no gaps between fields. A 32-bit record number comes first,
    // then texts of 81, 21 and four of 20 bytes, then 16-bit dice and counts and 32-bit sums. That
    // is why damage sits at the odd offset 223.
    GoldenRecord g;
    g.Int32(0, 7).Text(4, "John Doe").Text(85, "Grimwald").Text(106, "Tavern");
    g.Text(126, "Far Harbour").Text(146, "Long Sword").Text(166, "Chain Mail");
    g.Int16(186, 11).Int16(188, 6);                          // fights, level
    g.Int16(190, 3).Int16(192, 8).Int16(194, 0xFFFE);        // weapon 3 dice of 8, bonus -2
    g.Int16(196, 2).Int16(198, 6).Int16(200, 4);             // armour
    g.Text(202, "Fire Ball").Text(222, "K").Int32(223, 45);  // magic, class, damage
    g.Int32(227, 123456).Int32(231, 200000);                 // experience, next level
    g.Int32(235, 3000000000u).Int32(239, 77777);             // coins, bank
    g.Int16(243, 12).Int32(245, 90).Int32(249, 140);         // artifacts, hit points
    g.Int16(253, 2).Int16(255, 9);                           // pfight, luck
    // The first flag and the first three items hold 1, which lies inside the range the transfer
    // check allows for them. Every other flag or item gets 20 + i or 30 + i, so each value is
    // distinct.
    for (int i = 0; i < FLAG_COUNT; ++i)
        g.Int16(257 + 2 * i, static_cast<uint16_t>(i == 0 ? 1 : 20 + i));
    for (int i = 0; i < EQUIP_COUNT; ++i)
        g.Int16(277 + 2 * i, static_cast<uint16_t>(i < 3 ? 1 : 30 + i));
    g.Int32(297, 500).Int16(301, 1);                  // bet, alive
    g.Int16(303, 3).Int16(305, 14).Int16(307, 2026);  // month, day, year
    play warrior;
    std::memcpy(&warrior, g.bytes.data(), sizeof warrior);
    return warrior;
}

// Traveller's papers, written out from the layout of the transfer file.
std::string TravellerPapers() {
    // This differs from the warrior's layout in four ways. The version takes the record number's
    // place at offset 0. pfight and alive are left out, so later fields sit 2 and then 4 bytes
    // earlier (luck 255 → 253, month 303 → 299). The marker fills the last 10 bytes from 305.
    GoldenRecord g;
    // Starting from 315 zero bytes leaves the unused tail of every text as NULs and makes the
    // string exactly the file's size.
    g.bytes = std::string(315, '\0');
    g.Int32(0, 0x4001EB85);  // 2.03 as a 32-bit floating point number
    g.Text(4, "John Doe").Text(85, "Grimwald").Text(106, "Tavern");
    g.Text(126, "Far Harbour").Text(146, "Long Sword").Text(166, "Chain Mail");
    g.Int16(186, 11).Int16(188, 6);
    g.Int16(190, 3).Int16(192, 8).Int16(194, 0xFFFE);
    g.Int16(196, 2).Int16(198, 6).Int16(200, 4);
    g.Text(202, "Fire Ball").Text(222, "K").Int32(223, 45);
    g.Int32(227, 123456).Int32(231, 200000);
    g.Int32(235, 3000000000u).Int32(239, 77777);
    g.Int16(243, 12).Int32(245, 90).Int32(249, 140);
    g.Int16(253, 9);  // luck; the fights against residents stay behind
    for (int i = 0; i < FLAG_COUNT; ++i)
        g.Int16(255 + 2 * i, static_cast<uint16_t>(i == 0 ? 1 : 20 + i));
    for (int i = 0; i < EQUIP_COUNT; ++i)
        g.Int16(275 + 2 * i, static_cast<uint16_t>(i < 3 ? 1 : 30 + i));
    g.Int32(295, 500);  // bet; whether he lives stays behind
    g.Int16(299, 3).Int16(301, 14).Int16(303, 2026);
    g.Text(305, TRANSFER_MARKER);
    return g.bytes;
}

// These are the object's raw bytes. A match with TravellerPapers therefore needs sizeof(transfer)
// to be 315.
std::string Bytes(const transfer& papers) {
    return std::string(reinterpret_cast<const char*>(&papers), sizeof papers);
}

// This reverses Bytes. The string must hold at least sizeof(transfer) bytes, as TravellerPapers'
// 315 do.
transfer Papers(const std::string& bytes) {
    transfer papers;
    std::memcpy(&papers, bytes.data(), sizeof papers);
    return papers;
}

// Every field of Traveller holds a distinct value, so a field copied to the wrong offset or width
// changes the bytes and fails the comparison.
TEST(TransferTest, PapersOfAWarriorMatchTheLayoutByteForByte) {
    EXPECT_EQ(Bytes(TransferFrom(Traveller())), TravellerPapers());
}

TEST(TransferTest, PapersCarryNoControlsAndNothingAfterATextsEnd) {
    play warrior = Traveller();
    // The 13 bytes are 'Far', an escape, '[2J', a NUL and 'junk'. The escape is dropped, '[2J' is
    // kept and everything after the NUL is zeroed, so the 20-byte field reads 'Far[2J' followed by
    // 14 NULs.
    std::memcpy(warrior.from, "Far\x1b[2J\0junk", 13);
    transfer papers = TransferFrom(warrior);
    EXPECT_EQ(std::string(papers.from, sizeof papers.from),
              std::string("Far[2J") + std::string(14, '\0'));
}

// Forged or broken papers: what is changed in good ones, and the field named.
struct Forgery {
    // what labels a failure, forge breaks a copy of good papers, and field is the name
    // TransferRead must report.
    const char* what;
    std::function<void(transfer&)> forge;
    const char* field;
};

// Zeroing the whole width first means no old bytes survive past the new text. That zeroing also
// supplies the terminator when the text is shorter than the width.
void SetText(char* field, size_t width, const char* text) {
    std::memset(field, 0, width);
    std::memcpy(field, text, std::strlen(text));
}

// Each entry breaks good papers in one place. Texts must be terminated and free of control
// characters. A name must keep a newcomer's length with no leading blank, the marker must match in
// letter case, and numbers must lie within the game's ranges.
const Forgery kForgeries[] = {
    {"a NaN for a version", [](transfer& p) { p.version = NAN; }, "version"},
    {"an unterminated user name", [](transfer& p) { std::memset(p.player, 'A', sizeof p.player); },
     "player"},
    {"an escape in the name",
     [](transfer& p) { SetText(p.name, sizeof p.name, "Grim\x1b[5mwald"); }, "name"},
    {"a name of one letter", [](transfer& p) { SetText(p.name, sizeof p.name, "G"); }, "name"},
    {"a name longer than a newcomer types",
     [](transfer& p) { SetText(p.name, sizeof p.name, "Grimwald the Bold"); }, "name"},
    {"a name with a blank in front",
     [](transfer& p) { SetText(p.name, sizeof p.name, " Grimwald"); }, "name"},
    {"an unterminated place", [](transfer& p) { std::memset(p.where, 'x', sizeof p.where); },
     "where"},
    {"a bell in the home board",
     [](transfer& p) { SetText(p.from, sizeof p.from, "Far\aHarbour"); }, "from"},
    {"a weapon of no name", [](transfer& p) { SetText(p.weapon, sizeof p.weapon, "S"); }, "weapon"},
    {"a DEL in the armour", [](transfer& p) { SetText(p.armour, sizeof p.armour, "Chain\x7f"); },
     "armour"},
    {"an unterminated magic", [](transfer& p) { std::memset(p.magic, 'M', sizeof p.magic); },
     "magic"},
    {"another marker's letter case", [](transfer& p) { SetText(p.crc, sizeof p.crc, "fell-pass"); },
     "crc"},
    {"a marker with no end", [](transfer& p) { std::memset(p.crc, 'F', sizeof p.crc); }, "crc"},
    {"a class of no letter", [](transfer& p) { p.effect = '\x1b'; }, "effect"},
    {"a class in lower case", [](transfer& p) { p.effect = 'k'; }, "effect"},
    {"fights below none", [](transfer& p) { p.fights = -1; }, "fights"},
    {"level 20", [](transfer& p) { p.level = 20; }, "level"},
    {"level 400", [](transfer& p) { p.level = 400; }, "level"},
    {"a negative level", [](transfer& p) { p.level = -1; }, "level"},
    {"dice of negative sides", [](transfer& p) { p.weapons = -8; }, "weapons"},
    {"negative armour dice", [](transfer& p) { p.armourd = -1; }, "armourd"},
    {"negative magic damage", [](transfer& p) { p.damage = -45; }, "damage"},
    {"experience over the ceiling", [](transfer& p) { p.experience = TOWN_CEILING + 1; },
     "experience"},
    {"four billion coins and more", [](transfer& p) { p.coins = 4294967295u; }, "coins"},
    {"a bank over the ceiling", [](transfer& p) { p.coinbank = TOWN_CEILING + 1; }, "coinbank"},
    {"negative artifacts", [](transfer& p) { p.artifact = -3; }, "artifact"},
    {"hit points over the maximum", [](transfer& p) { p.hitpoints = 141; }, "hitpoints"},
    {"hit points below none", [](transfer& p) { p.hitpoints = -1; }, "hitpoints"},
    {"a maximum of none",
     [](transfer& p) {
         // Both are zeroed so that the hit points do not exceed the maximum, which leaves a
         // maximum of zero as the only fault.
         p.hitpoints = 0;
         p.maxhitpoints = 0;
     },
     "maxhitpoints"},
    {"negative luck", [](transfer& p) { p.luck = -1; }, "luck"},
    {"the gypsy met twice", [](transfer& p) { p.flags[FLAG_GYPSY] = 2; }, "flags[0]"},
    {"a negative loan", [](transfer& p) { p.flags[FLAG_LOAN] = -500; }, "flags[7]"},
    {"a hold-up mark of 2", [](transfer& p) { p.equipment[EQUIP_HELDUP] = 2; }, "equipment[0]"},
    {"a cabin in no area", [](transfer& p) { p.equipment[EQUIP_CABIN] = 4; }, "equipment[2]"},
    {"negative skiffs", [](transfer& p) { p.equipment[EQUIP_SKIFF] = -1; }, "equipment[5]"},
    {"a negative bet", [](transfer& p) { p.bet = -1; }, "bet"},
    {"month 13", [](transfer& p) { p.month = 13; }, "month"},
    {"day 0", [](transfer& p) { p.day = 0; }, "day"},
    {"a year before the clock", [](transfer& p) { p.year = 1969; }, "year"},
    {"level and coins both wrong: the first is named",
     [](transfer& p) {
         // With two faults the verdict names level, so level is checked before coins and only the
         // first failure is reported.
         p.level = 99;
         p.coins = 4294967295u;
     },
     "level"},
};

TEST(TransferTest, ForgedPapersAreRefusedNamingTheField) {
    for (const Forgery& forgery : kForgeries) {
        // Each forgery works on a fresh copy, so faults never pile up from one entry to the next.
        transfer papers = Papers(TravellerPapers());
        forgery.forge(papers);
        transfer out;
        std::string field;
        EXPECT_EQ(TransferRead(Bytes(papers), out, field), TransferVerdict::REFUSED)
            << forgery.what;
        EXPECT_EQ(field, forgery.field) << forgery.what;
    }
}

TEST(TransferTest, AFileOfAnyOtherSizeIsRefused) {
    std::string good = TravellerPapers();
    // Sizes 0, 3, 314, 316 and 630 are all refused with 'size'. Even 3 bytes, too few to hold a
    // version, are refused as 'size'.
    for (const std::string& bytes :
         {std::string(), good.substr(0, 3), good.substr(0, 314), good + '\0', good + good}) {
        transfer out;
        std::string field;
        EXPECT_EQ(TransferRead(bytes, out, field), TransferVerdict::REFUSED) << bytes.size();
        EXPECT_EQ(field, "size") << bytes.size();
    }
}

// A version before 2.02 is told apart from a broken file, even when the older file has
// another size; 2.02 as the file stores it is accepted.
TEST(TransferTest, OlderVersionsAreToldApart) {
    // A 300-byte file of version 1.5 comes out TOO_OLD rather than refused for its size, so the
    // version is read before the size is judged. The threshold is 2.02f itself: that float lies
    // just below the double 2.02 (about 2.01999998) yet is accepted, while the next float down is
    // too old.
    struct Case {
        float version;
        size_t size;
        TransferVerdict verdict;
    } cases[] = {
        {2.01f, 315, TransferVerdict::TOO_OLD},
        {1.5f, 300, TransferVerdict::TOO_OLD},
        {std::nextafter(2.02f, 0.0f), 315, TransferVerdict::TOO_OLD},
        {2.02f, 315, TransferVerdict::ACCEPTED},
        {2.03f, 315, TransferVerdict::ACCEPTED},
        {3.5f, 315, TransferVerdict::ACCEPTED},
    };
    for (const Case& c : cases) {
        transfer papers = Papers(TravellerPapers());
        papers.version = c.version;
        transfer out;
        std::string field;
        // substr shortens only the 300-byte case and keeps all 315 bytes otherwise.
        EXPECT_EQ(TransferRead(Bytes(papers).substr(0, c.size), out, field), c.verdict)
            << c.version;
        EXPECT_EQ(field, c.verdict == TransferVerdict::TOO_OLD ? "version" : "") << c.version;
    }
}

TEST(TransferTest, GoodPapersReadAsTheyStand) {
    transfer out;
    // The field starts out non-empty to show that an accepted read clears it.
    std::string field = "stale";
    ASSERT_EQ(TransferRead(TravellerPapers(), out, field), TransferVerdict::ACCEPTED);
    EXPECT_EQ(field, "");
    // Good papers come back unchanged, byte for byte.
    EXPECT_EQ(Bytes(out), TravellerPapers());
}

// The most the game can give is accepted: the ceiling, the top level, full hit points, a
// class for every monster, the empty magic of a new warrior.
TEST(TransferTest, TheGamesOwnLimitsAreAccepted) {
    transfer papers = Papers(TravellerPapers());
    papers.coins = papers.coinbank = papers.experience = TOWN_CEILING;
    papers.level = LEVEL_COUNT - 1;
    papers.hitpoints = papers.maxhitpoints;
    papers.effect = '*';
    SetText(papers.magic, sizeof papers.magic, " ");
    // The 15-letter name passes, while 'Grimwald the Bold', at 17, is refused as too long.
    SetText(papers.name, sizeof papers.name, "Fifteen Letters");
    transfer out;
    std::string field;
    EXPECT_EQ(TransferRead(Bytes(papers), out, field), TransferVerdict::ACCEPTED) << field;
}

// A known place is kept, and any other, the empty text included, becomes 'Town Proper'. The whole
// 20-byte field is compared, so the rest of it must be NULs.
TEST(TransferTest, APlaceTheTownDoesNotKnowBecomesTheTownProper) {
    for (auto [where, read] : {std::pair{"GrayBar Inn", "GrayBar Inn"},
                               {"Elsewhere", "Town Proper"},
                               {"", "Town Proper"}}) {
        transfer papers = Papers(TravellerPapers());
        SetText(papers.where, sizeof papers.where, where);
        transfer out;
        std::string field;
        ASSERT_EQ(TransferRead(Bytes(papers), out, field), TransferVerdict::ACCEPTED);
        EXPECT_EQ(std::string(out.where, sizeof out.where),
                  read + std::string(20 - std::strlen(read), '\0'));
    }
}

// 'Long Sword' has 10 letters with its NUL at index 10, so bytes 11 to 14 hide the escape
// sequence. The papers are still accepted, and the read copy has those bytes zeroed.
TEST(TransferTest, BytesHiddenAfterATextsEndAreDropped) {
    transfer papers = Papers(TravellerPapers());
    std::memcpy(papers.weapon + 11, "\x1b[2J", 4);  // after "Long Sword" and its NUL
    transfer out;
    std::string field;
    ASSERT_EQ(TransferRead(Bytes(papers), out, field), TransferVerdict::ACCEPTED);
    EXPECT_EQ(std::string(out.weapon, sizeof out.weapon),
              std::string("Long Sword") + std::string(10, '\0'));
}

// The warrior arriving keeps his place in this board's roster, today's fights against
// residents, whether he lives and the date of his last play here; all else is the file's.
TEST(TransferTest, AnArrivingWarriorKeepsWhatIsLocal) {
    play local;
    // 'JOHN DOE' differs from the file's 'John Doe' only in letter case. After the transfer the
    // file's spelling replaces it, along with the name 'Old Name'.
    NewWarrior(local, 42, "JOHN DOE", "Old Name", "This Board");
    local.pfight = 1;
    local.alive = ALIVE_DEAD;
    local.month = 5;
    local.day = 20;
    local.year = 2026;
    play before = local;

    TransferInto(local, Papers(TravellerPapers()));

    EXPECT_EQ(+local.record, 42);
    EXPECT_EQ(+local.pfight, 1);
    EXPECT_EQ(+local.alive, +ALIVE_DEAD);
    EXPECT_EQ(+local.month, +before.month);
    EXPECT_EQ(+local.day, +before.day);
    EXPECT_EQ(+local.year, +before.year);
    // A transfer holds no pfight or alive, so this round trip checks every other field. It must
    // equal the file apart from the kept date.
    transfer expected = Papers(TravellerPapers());
    expected.month = before.month;
    expected.day = before.day;
    expected.year = before.year;
    EXPECT_EQ(Bytes(TransferFrom(local)), Bytes(expected));
}

// The player name matches without regard to letter case but must match in full, so a missing
// letter or a trailing blank fails.
TEST(TransferTest, PapersAreTheCallersWhateverTheLetterCase) {
    transfer papers = Papers(TravellerPapers());  // "John Doe"
    EXPECT_TRUE(TransferForPlayer(papers, "John Doe"));
    EXPECT_TRUE(TransferForPlayer(papers, "JOHN DOE"));
    EXPECT_TRUE(TransferForPlayer(papers, "john doe"));
    EXPECT_FALSE(TransferForPlayer(papers, "John Do"));
    EXPECT_FALSE(TransferForPlayer(papers, "John Doe "));
    EXPECT_FALSE(TransferForPlayer(papers, "Jane Doe"));
}

}  // namespace
