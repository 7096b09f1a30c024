// The door's state as text, one value a line: what a test compares to see that the door
// in its own process stands as a fresh program's does.
#pragma once
#include <string>

namespace harness {

std::string DoorStateText();

}  // namespace harness
