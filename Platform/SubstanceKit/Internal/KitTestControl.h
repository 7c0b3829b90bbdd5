#pragma once
// The kit's side of its test control.

#include <cstdint>

namespace SubstanceKit::Internal
{
// Logs the call and answers the failure a test asked for, or 0.
unsigned EnterCall(const char* name);
void HoldStartIfAsked();
void RecordBudget(uint32_t budget);
void CountHandle(int delta);
} // namespace SubstanceKit::Internal
