// The terminal detections at start-up: a terminal that answers at once lets the door go
// on as soon as its answer is whole, without a quiet second after it.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "tests/harness/gamedir.h"
#include "tests/harness/session.h"

namespace {

constexpr const char* kRipQuery = "\x1b[!\b \b\b \b\b \b";
constexpr const char* kAnsiQuery = "\x1b[6n\b \b\b \b\b \b\b \b";

struct Answers {
    const char* what;
    std::vector<std::string> rip;   // the pieces of the graphics answer; none: no answer
    std::vector<std::string> ansi;  // the pieces of the cursor report
    const char* scale;              // FELLGARD_DELAY_SCALE: 1000 makes a quiet second last 1000 s
    const char* detected;
};

// At a delay scale of 1000 a quiet wait would outlast the test many times over, so the door
// reaching its next step shows that a whole answer needed no quiet wait. An answer that
// stops short still ends with the quiet wait (a twentieth of a second at scale 0).
TEST(DetectionTest, AWholeAnswerNeedsNoQuietSecond) {
    const Answers cases[] = {
        {"cursor report", {}, {"\x1b[3;1R"}, "1000", "[ansi 1 rip 0]"},
        {"cursor report in two pieces", {}, {"\x1b[3;", "12R"}, "1000", "[ansi 1 rip 0]"},
        {"graphics and cursor", {"RIPSCRIP015400"}, {"\x1b[1;1R"}, "1000", "[ansi 1 rip 1]"},
        {"graphics in two pieces", {"RIPSCRIP", "015400"}, {"\x1b[1;1R"}, "1000", "[ansi 1 rip 1]"},
        {"cursor report cut short", {}, {"\x1b[3;1"}, "0", "[ansi 1 rip 0]"},
    };
    for (const Answers& c : cases) {
        SCOPED_TRACE(c.what);
        harness::GameDir dir;
        dir.write_door_sys();
        harness::Options options = harness::doortest_options(dir, "detect\ngetch\n");
        options.args = {dir.write_config()};
        options.link = harness::Link::Socket;
        options.ansi = false;  // this test's caller answers by hand
        options.skip_unanswered_queries = false;
        options.env.emplace_back("FELLGARD_DELAY_SCALE", c.scale);
        harness::Session door(dir, options);
        ASSERT_TRUE(door.wait_for_raw(kRipQuery)) << door.describe();
        if (c.rip.empty()) door.advance_clock(6);  // no graphics answer comes
        for (const std::string& piece : c.rip) door.send_raw(piece);
        ASSERT_TRUE(door.wait_for_raw(kAnsiQuery)) << door.describe();
        for (const std::string& piece : c.ansi) door.send_raw(piece);
        ASSERT_TRUE(door.wait_for(c.detected)) << door.describe();
        // The whole answer was taken as the answer: the next key is the caller's own.
        door.type("k");
        EXPECT_TRUE(door.wait_for("[key 107]")) << door.describe();
        door.send_signal(SIGTERM);  // ends the door's closing pause at once
        EXPECT_EQ(door.wait_exit(), 0);
    }
}

}  // namespace
