// The chat's files among the nodes: who is in the chat (a dead node's marker is not, and
// goes), the lines spoken to the others with nothing of the sender's control characters,
// and a chat file taken by its owner while another node is still writing it.
#include "game/store/chatfiles.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "game/store/share.h"
#include "tests/game/roster_support.h"

namespace {

bool Exists(const char* name) {
    return access(name, F_OK) == 0;
}

// Opens `name` with a lock of its own kind, as another node's hold: the file's own
// process-wide bookkeeping does not know it, so the chat's opens wait for it as for a
// node elsewhere. -1 on failure.
int HoldElsewhere(const char* name, short type) {
    int fd = open(name, O_RDWR | O_CREAT, 0644);
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    if (fd >= 0 && fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

class ChatFilesTest : public ::testing::Test {
   protected:
    TempGameDir dir;
    void TearDown() override { ChatLeave(1); }
};

}  // namespace

TEST_F(ChatFilesTest, OnlyHeldMarkersAreInTheChatAndDeadOnesGo) {
    ChatEnter(1);
    int other = HoldElsewhere("4.ICH", F_RDLCK);  // a live node's warrior 4
    ASSERT_GE(other, 0);
    WriteBytes("9.ICH", std::string(1, '\0'));  // left by a node that died
    WriteBytes("12.MUL", "not a marker");

    EXPECT_EQ(ChatMembers(), (std::vector<int32_t>{1, 4}));
    EXPECT_FALSE(Exists("9.ICH")) << "the dead node's marker is cleaned";

    WriteBytes("9.ICH", std::string(1, '\0'));
    ChatSpeak(1, "Ada", "", "hello all");
    EXPECT_EQ(ReadBytes("4.CHT"), ChatLine("Ada", "hello all"));
    EXPECT_FALSE(Exists("9.CHT")) << "nobody writes to a dead node's warrior";
    EXPECT_FALSE(Exists("1.CHT")) << "the speaker hears nothing of his own line";
    close(other);

    ChatLeave(1);
    EXPECT_FALSE(Exists("1.ICH"));
    EXPECT_TRUE(ChatMembers().empty());
}

TEST_F(ChatFilesTest, TheSendersControlCharactersNeverReachTheOthers) {
    ChatEnter(1);
    int other = HoldElsewhere("2.ICH", F_RDLCK);
    ASSERT_GE(other, 0);
    struct Case {
        const char* colours;
        const char* typed;
        const char* sent;
    } cases[] = {
        {"", "hi\x1b[2Jthere", "hi[2Jthere"},
        {"", "bell\a back\b\b tab\t del\x7f end\r\n", "bell back tab del end"},
        {"", "caf\x82 ok", "caf\x82 ok"},  // the code page's letters stay
        {"\x1b[1m\x1b[34m", "Has entered chat.", "\x1b[1m\x1b[34mHas entered chat."},
    };
    for (const Case& c : cases) {
        unlink("2.CHT");
        ChatSpeak(1, "Ada\x1b[2J", c.colours, c.typed);
        EXPECT_EQ(ReadBytes("2.CHT"), ChatLine("Ada[2J", c.sent)) << c.typed;
    }
    close(other);
}

// The owner takes his chat file while a speaker elsewhere is in the middle of appending:
// he waits for the speaker, then takes both lines, so the one being written is not lost.
TEST_F(ChatFilesTest, ALineAppendedDuringTheReadIsNotLost) {
    const std::string first = ChatLine("Bo", "first");
    const std::string second = ChatLine("Bo", "second");
    static int writer = -1;
    static const std::string* late = nullptr;
    writer = HoldElsewhere("1.CHT", F_WRLCK);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(write(writer, first.data(), first.size()), static_cast<ssize_t>(first.size()));
    late = &second;
    ShareHooks saved = share_hooks;
    // The reader's first pause for the held file: the speaker ends his append and lets go.
    share_hooks.sleep = [](int) {
        if (writer < 0) return;
        EXPECT_EQ(write(writer, late->data(), late->size()), static_cast<ssize_t>(late->size()));
        close(writer);
        writer = -1;
    };
    std::string text;
    bool taken = TakeChatLines(1, text);
    share_hooks = saved;
    EXPECT_TRUE(taken);
    EXPECT_EQ(text, first + second);
    EXPECT_FALSE(Exists("1.CHT"));
    std::string again;
    EXPECT_FALSE(TakeChatLines(1, again));
}
