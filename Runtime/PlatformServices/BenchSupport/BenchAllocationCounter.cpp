/*
 * Replaces the program's global operator new and delete with malloc and free, and counts each call
 * of the forms of new defined here in one atomic that BenchAllocationCount reads.
 */
#include "Runtime/PlatformServices/BenchSupport/BenchAllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<uint64_t> s_Allocations{0};

void* Allocate(std::size_t size)
{
    // Relaxed order is enough, as the count guards no other memory. Failed requests count too.
    s_Allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure.
    if (void* block = std::malloc(size != 0 ? size : 1))
        return block;
    throw std::bad_alloc();
}
} // namespace

uint64_t BenchAllocationCount()
{
    return s_Allocations.load(std::memory_order_relaxed);
}

void* operator new(std::size_t size)
{
    return Allocate(size);
}
void* operator new[](std::size_t size)
{
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // Allocate would throw, and these forms must return null.
    s_Allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size != 0 ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    s_Allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size != 0 ? size : 1);
}
void operator delete(void* block) noexcept
{
    std::free(block);
}
void operator delete[](void* block) noexcept
{
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
    std::free(block);
}
