// The town proper and the residential district: the menus that send a warrior to the
// locations.
#pragma once

// The town loop: runs until the warrior's play for this call is over.
void town();
// The residential district's menu.
void residential();
