// doortest: a door program for door-layer scenarios. It starts the door as the game
// does (TDInitialize with the command line), then runs the script named by the
// environment variable FELLGARD_DOORTEST_SCRIPT, one command a line:
//
//   puts TEXT       TDPuts of TEXT with the escapes \n \r \e \t \b \a \f \\ \xHH
//   color F B       TDSetColor(F, B)          clrscr      TDClrScr()
//   goto X Y        TDGotoXY(X, Y)            beep        TDBeepRemote()
//   getch           prints "[key N]\n"        gets N      TDGets with size N,
//                                                         prints "[line TEXT]\n"
//   keypressed      prints "[keypressed N]\n" display P   TDDisplayFile(P)
//   breakable P     TDDisplayBreakableFile(P) detect      RIPscrip then ANSI detection,
//                                                         prints "[ansi N rip N]\n"
//   timeleft        prints "[timeleft N]\n"   timeon      prints "[timeon N]\n"
//   delay MS        TDDelay(MS)               ansi N      sets TDAnsiColor to N
//   status          TDStatusLine()            chat        TDChat()
//   hangup          TDHangUp()                info        prints the caller globals
//   exit CODE       TDExit(CODE)              # ...       a comment
//
// `doortest --fresh-state` prints the door's state as a fresh program has it (before
// start-up) and ends; a test compares the state after TDResetState with it.
//
// At the end of the script it returns 0 from main. An exit handler of its own, registered
// after TDInitialize as the game registers its own, writes the file "EXITED" in the
// current directory, so that a test sees the exit handlers ran. A script that cannot be
// read or holds an unknown command ends the program with exit code 2 (message on stderr).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "door/startup.h"
#include "door/sysop.h"
#include "door/terminal.h"
#include "platform/clock.h"
#include "tests/harness/doorstate.h"

namespace {

void MarkExited() {
    if (FILE* f = fopen("EXITED", "w")) {
        fputs("EXITED\n", f);
        fclose(f);
    }
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Turns the escapes of a script line into the bytes they stand for.
std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        char c = text[++i];
        switch (c) {
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 'e':
                out += '\x1b';
                break;
            case 't':
                out += '\t';
                break;
            case 'b':
                out += '\b';
                break;
            case 'a':
                out += '\a';
                break;
            case 'f':
                out += '\f';
                break;
            case 'x':
                if (i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
                    HexDigit(text[i + 2]) >= 0) {
                    out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
                    i += 2;
                } else {
                    out += "\\x";
                }
                break;
            default:
                out += c;
                break;
        }
    }
    return out;
}

[[noreturn]] void ScriptError(const char* what, const std::string& detail) {
    fprintf(stderr, "doortest: %s: %s\n", what, detail.c_str());
    TDExit(2);
}

std::vector<std::string> LoadScript() {
    std::vector<std::string> lines;
    const char* path = getenv("FELLGARD_DOORTEST_SCRIPT");
    if (!path || !*path) return lines;
    std::ifstream in(path, std::ios::binary);
    if (!in) ScriptError("cannot read the script", path);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

void PrintCallerGlobals() {
    TDPrintf("[user %s]\n[first %s]\n[alias %s]\n", TDUserName, TDUserFirstName, TDAlias);
    TDPrintf("[city %s]\n[phone %s]\n", TDCityState, TDPhoneNumber);
    TDPrintf("[bbs %s]\n[sysop %s]\n", TDBBSName, TDSysopName);
    TDPrintf("[node %d]\n[port %d]\n[baud %ld]\n[locked %ld]\n", TDNode, TDSerialPort,
             static_cast<long>(TDBaudRate), static_cast<long>(TDLockedBaudRate));
    TDPrintf("[minutes %d]\n[security %d]\n[ansi %d]\n[errorfree %d]\n", TDMinutesLeft,
             TDSecurityLevel, TDAnsiColor, TDErrorCorrecting);
}

void ReadLine(const std::string& argument) {
    int size = atoi(argument.c_str());
    if (size < 1 || size > 1024) ScriptError("gets wants a size from 1 to 1024", argument);
    std::vector<char> buffer(static_cast<size_t>(size) + 1, 0);
    TDGets(buffer.data(), size);
    TDPuts("[line ");
    TDPuts(buffer.data());
    TDPuts("]\n");
}

void RunCommand(const std::string& line) {
    if (line.empty() || line[0] == '#') return;
    size_t space = line.find(' ');
    std::string command = line.substr(0, space);
    std::string argument = space == std::string::npos ? "" : line.substr(space + 1);
    int a = 0, b = 0;
    if (command == "puts") {
        TDPuts(Unescape(argument).c_str());
    } else if (command == "color" && sscanf(argument.c_str(), "%d %d", &a, &b) == 2) {
        TDSetColor(a, b);
    } else if (command == "clrscr") {
        TDClrScr();
    } else if (command == "goto" && sscanf(argument.c_str(), "%d %d", &a, &b) == 2) {
        TDGotoXY(a, b);
    } else if (command == "beep") {
        TDBeepRemote();
    } else if (command == "getch") {
        TDPrintf("[key %d]\n", TDGetch());
    } else if (command == "gets") {
        ReadLine(argument);
    } else if (command == "keypressed") {
        TDPrintf("[keypressed %d]\n", TDKeyPressed());
    } else if (command == "display") {
        TDDisplayFile(argument.c_str());
    } else if (command == "breakable") {
        TDDisplayBreakableFile(argument.c_str());
    } else if (command == "detect") {
        int rip = TDDetectRIPScrip();
        int ansi = TDDetectANSI();
        TDPrintf("[ansi %d rip %d]\n", ansi, rip);
    } else if (command == "timeleft") {
        TDPrintf("[timeleft %d]\n", TDTimeLeft());
    } else if (command == "timeon") {
        TDPrintf("[timeon %d]\n", TDTimeOn());
    } else if (command == "delay") {
        TDDelay(atoi(argument.c_str()));
    } else if (command == "ansi") {
        TDAnsiColor = static_cast<int16_t>(atoi(argument.c_str()));
    } else if (command == "status") {
        TDStatusLine();
    } else if (command == "chat") {
        TDChat();
    } else if (command == "hangup") {
        TDHangUp();
    } else if (command == "info") {
        PrintCallerGlobals();
    } else if (command == "exit") {
        TDExit(atoi(argument.c_str()));
    } else {
        ScriptError("unknown command", line);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && strcmp(argv[1], "--fresh-state") == 0) {
        fputs(harness::DoorStateText().c_str(), stdout);
        return 0;
    }
    TDInitialize(argc, argv);
    TDAtExit(MarkExited);
    for (const std::string& line : LoadScript()) RunCommand(line);
    return 0;
}
