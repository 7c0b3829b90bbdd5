#pragma once
// What tests and diagnostics may look at inside the memory manager. Engine code does not use it.

#include "Runtime/ObjectModel/Memory/MemoryLabels.h"

class BaseAllocator;

namespace MemoryManagerTestAccess
{
// The allocator that serves every request before setup and after the main thread's clean-up.
BaseAllocator* GetFallbackAllocator();
bool IsSetUp();
bool IsActive();
// Allocations minus frees made with owns-blocks labels while the manager was not active.
int GetEarlyTemporaryCount();
int GetRegisteredAllocatorCount();
BaseAllocator* GetRegisteredAllocator(int index);
BaseAllocator* GetThreadTempAllocator();
// Points a fixed label at another allocator and returns the one it had; for injecting failures
// and recording requests in tests. Restore the old allocator before the test ends.
BaseAllocator* ExchangeLabelAllocator(MemLabelIdentifier label, BaseAllocator* allocator);
} // namespace MemoryManagerTestAccess
