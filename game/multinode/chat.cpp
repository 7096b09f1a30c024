// The chat room. Entering holds the warrior's marker N.ICH; what he types goes to every
// other chatter's N.CHT, and his own N.CHT is shown and cut whenever another node writes
// it. Between keys the node sleeps in the door's wait, woken by a key, the clock, a
// hang-up or a notice that his chat file changed, under the same limits as any key-wait.
#include "game/multinode/chat.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "door/terminal.h"
#include "game/core/play.h"
#include "game/store/chatfiles.h"
#include "game/store/globals.h"
#include "game/store/nodefiles.h"
#include "game/store/roster.h"
#include "platform/files.h"
#include "platform/filewatch.h"

namespace {

// The colours of the game's own notices in the chat (entering and leaving).
const char* const kNoticeColours = "\x1b[1m\x1b[34m";

void speak(const char* colours, const char* message) {
    ChatSpeak(DMK.record, ShownField(DMK.name, sizeof DMK.name), colours, message);
}

// Shows the lines waiting for this warrior from the start of the row, over the prompt.
// True when there were any.
bool listen() {
    std::string text;
    if (!TakeChatLines(DMK.record, text)) return false;
    TDPutch('\r');
    TDDisplayText(text);
    return true;
}

void Prompt() {
    TDSetColor(3, 0);
    TDPuts("?");
    TDSetColor(11, 0);
}

void Welcome() {
    TDClrScr();
    TDSetColor(10, 0);
    TDPuts("Welcome to the Visitor Center chatting area.\n");
    TDPuts("Type /? for help, and /q to quit chatting.\n\n");
    TDSetColor(2, 0);
    TDPuts("People in chat...\n\n");
    inchat();
}

}  // namespace

void inchat() {
    int shown = 0;
    for (int32_t record : ChatMembers()) {
        play warrior;
        if (!RosterRead(record, warrior)) continue;
        TDSetColor(15, 0);
        TDPrintf("%s.\n", ShownField(warrior.name, sizeof warrior.name).c_str());
        if (++shown % 16 == 0) keywait();
    }
    keywait();
}

void chat() {
    ChatEnter(DMK.record);
    speak(kNoticeColours, "Has entered chat.");
    Welcome();
    FileWatch watch;
    FileWatchStart(watch, ".", NodeFile(DMK.record, ".CHT"));
    for (;;) {
        listen();
        Prompt();
        // The lines that arrive while the caller has not begun his own are shown at once,
        // and the prompt drawn again under them.
        TDWaitKeyWatching(watch.fd, watch.every_ms, [&watch] {
            if (FileWatchTake(watch) && listen()) Prompt();
        });
        char line[80];
        TDGets(line, sizeof line);
        if (strcasecmp(line, "/q") == 0) break;
        if (strcasecmp(line, "/?") == 0) {
            TDSetColor(7, 0);
            TDDisplayFile(FindFileNoCase("", "CHAT.DSP").c_str());
        } else if (strlen(line) > 2) {
            speak("", line);
        }
    }
    ChatLeave(DMK.record);
    speak(kNoticeColours, "Has left chat.");
}
