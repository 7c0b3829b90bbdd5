#pragma once
// The calls the run's scripts receive from the game manager, written down in order
// ("cStartCounter.StartCounter false true") so the run's tests can see what it asked of them.
// Main thread only; tests clear it. The per-frame queries are not written down.

#include <string>
#include <vector>

std::vector<std::string>& RunCallLog();
// Appends when logging is on (the default; benchmarks turn it off).
void RunCallLogAdd(const char* call);
void RunCallLogAdd(std::string call);
void RunCallLogEnable(bool enable);
// Whether calls are written down (callers skip building the text when not).
bool RunCallLogEnabled();
