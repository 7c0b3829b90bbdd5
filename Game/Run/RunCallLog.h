#pragma once
// The calls the run's scripts receive from the game manager, written down in order
// ("cStartCounter.StartCounter false true") so the run's tests can see what it asked of them.
// Kept only while the call records are on (Game/Services/ServiceCallRecords.h): only tests read
// it, and a player's bars add to it every frame. Main thread only; tests clear it. The per-frame
// queries are not written down.

#include <string>
#include <vector>

std::vector<std::string>& RunCallLog();
// Appends while the records are on.
void RunCallLogAdd(const char* call);
void RunCallLogAdd(std::string call);
// Whether calls are written down (callers skip building the text when not).
bool RunCallLogEnabled();
