#pragma once

// The booted game's heap in bytes once the collector and the finalizers' posted releases have run,
// less the allocators' own bookkeeping: what two measurements of a soak or a quiet hub compare.

#include "Classes/tests/InProcessBootTestSupport.h"
#include "Platform/ManagedRuntime/ManagedThread.h"
#include "Runtime/ObjectModel/Memory/BaseAllocator.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <malloc.h>

#include <set>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVEX_HEAP_BYTES_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(ORVEX_HEAP_BYTES_ASAN)
#define ORVEX_HEAP_BYTES_ASAN 1
#endif
#ifdef ORVEX_HEAP_BYTES_ASAN
#include <sanitizer/allocator_interface.h>
#endif

inline long long InProcessBootHeapBytes()
{
    Managed::GarbageCollect();
    Managed::WaitForPendingFinalizers();
    // the finalizers post their releases to the main thread, which runs them in a frame
    for (int i = 0; i < 2; ++i)
        StepInProcessBootFrame();
    std::set<const BaseAllocator*> allocators;
    long long bookkeeping = 0;
    for (int label = 0; label < kMemLabelCount; ++label)
        if (const BaseAllocator* allocator = AllocatorForLabel(MemLabelIdentifier(label));
            allocator != nullptr && allocators.insert(allocator).second)
            bookkeeping += static_cast<long long>(allocator->GetOverheadBytes());
#ifdef ORVEX_HEAP_BYTES_ASAN
    const long long heap = static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
    const long long heap = static_cast<long long>(mallinfo2().uordblks);
#endif
    return heap - bookkeeping;
}
