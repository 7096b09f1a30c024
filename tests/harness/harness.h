// The scenario-test harness: a game directory, a door program run in it with a caller on
// the line and the sysop at the console, and their screens read through a real terminal.
#pragma once
#include "tests/harness/gamedir.h"
#include "tests/harness/screen.h"
#include "tests/harness/session.h"
#include "tests/harness/telnet_client.h"
