#pragma once
// The calls the run's least forms receive, written down in order ("cStartCounter.StartCounter
// false true") so the run's tests can see what the game manager asked of them before their own
// classes land. Main thread only; tests clear it. The per-frame queries are not written down.

#include <string>
#include <vector>

std::vector<std::string>& RunCallLog();
// Appends when logging is on (the default; benchmarks turn it off).
void RunCallLogAdd(const char* call);
void RunCallLogAdd(std::string call);
void RunCallLogEnable(bool enable);
// Whether calls are written down (callers skip building the text when not).
bool RunCallLogEnabled();
