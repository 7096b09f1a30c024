// The hunting grounds: the Front Gate and the three areas behind it, Death Island and the
// UnderWorld, each with the keys of hunt.h.
#pragma once

// The Front Gate and its three areas, until the warrior goes back to town.
void gate();
// Death Island, entered from the town above level 10.
void dback();
// The UnderWorld, entered from the Overlord's keep (the keep adds the key that leads here).
void under();
