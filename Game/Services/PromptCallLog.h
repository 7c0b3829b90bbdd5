#pragma once
// What the least prompt managers (rate me, local notifications, suggested purchase) were asked,
// in the order asked across all of them: the results page's post-run order is what callers rely
// on, so one log holds it. Tests read and clear it; it is written only while service calls are
// recorded (ServiceCallRecords.h). Main thread.

#include <string>
#include <vector>

std::vector<std::string>& PromptCallLog();
// Adds `call` to the log when service calls are recorded.
void RecordPromptCall(const char* call);
