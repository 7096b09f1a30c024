// The Visitor Center of the residential district, where warriors on different nodes meet:
// who is in town, the residents' list and pages to a warrior on line.
#pragma once

#include <string>
#include <vector>

// The Visitor Center, entered from the residential district.
void visitors();
// Asks whom to page and, when he is on line, takes the message and leaves it for him.
void page();
// A page as it waits in the recipient's file: the header naming `sender`, the message
// lines (control characters left out), the closing line.
std::string PageText(const std::string& sender, const std::vector<std::string>& lines);
