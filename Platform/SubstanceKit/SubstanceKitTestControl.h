#pragma once
// The kit's test control: a log of the calls made, failures of chosen calls, and starts held until
// a test releases them. Thread-safe; everything is off until a test turns it on.

#include <cstdint>
#include <string>
#include <vector>

namespace SubstanceKit
{
struct Handle;

namespace TestControl
{
// Clears the log, the failures, the hold and the budget log.
void Reset();
void SetRecording(bool record);
// The call names logged since the last take ("LinkerHandleLink", "HandleStart", ...).
std::vector<std::string> TakeCallLog();
int CountCalls(const std::vector<std::string>& log, const char* name);
// The nth next call (1: the next one) of that name answers code.
void FailCall(const char* name, int nth, unsigned code);
// While set, every start waits until released.
void SetHoldStarts(bool hold);
// Waits until a start is waiting; false once the hold is off.
bool WaitForHeldStart();
void ReleaseHeldStart();
// The budgets set through the hard-resource call, in order.
std::vector<uint32_t> TakeBudgetLog();
int LiveHandleCount();
} // namespace TestControl
} // namespace SubstanceKit
