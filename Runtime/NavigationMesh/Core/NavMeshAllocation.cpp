/*
 * Forwards navigation allocations to one set of function pointers shared by the whole process,
 * which has to be installed before the first allocation. Requests pass straight through, so size
 * limits, alignment and failure are decided by the installed hooks.
 */
#include "Runtime/NavigationMesh/Core/NavMeshAllocation.h"

#include <cassert>

namespace
{
NavMeshAllocHooks s_NavMeshAllocHooks;
}

void SetNavMeshAllocHooks(const NavMeshAllocHooks& hooks)
{
    // The struct is copied, so the caller's own need not outlive this call.
    s_NavMeshAllocHooks = hooks;
}

void ClearNavMeshAllocHooks()
{
    s_NavMeshAllocHooks = NavMeshAllocHooks();
}

const NavMeshAllocHooks& GetNavMeshAllocHooks()
{
    return s_NavMeshAllocHooks;
}

void* navAlloc(size_t size)
{
    assert(s_NavMeshAllocHooks.allocate != nullptr && "navigation allocation hooks are not installed");
    return s_NavMeshAllocHooks.allocate(size);
}

void navFree(void* memory)
{
    // Null returns ahead of the assertion, so releasing an empty pointer works even with no hooks
    // installed.
    if (memory == nullptr)
        return;
    assert(s_NavMeshAllocHooks.free != nullptr && "navigation allocation hooks are not installed");
    s_NavMeshAllocHooks.free(memory);
}

void* navTempAlloc(size_t size)
{
    assert(s_NavMeshAllocHooks.tempAllocate != nullptr && "navigation allocation hooks are not installed");
    return s_NavMeshAllocHooks.tempAllocate(size);
}

void navTempFree(void* memory)
{
    if (memory == nullptr)
        return;
    // Temporary blocks have their own hook pair, so they must come back here and not through
    // navFree.
    assert(s_NavMeshAllocHooks.tempFree != nullptr && "navigation allocation hooks are not installed");
    s_NavMeshAllocHooks.tempFree(memory);
}

void* navRealloc(void* memory, size_t size)
{
    assert(s_NavMeshAllocHooks.reallocate != nullptr && "navigation allocation hooks are not installed");
    return s_NavMeshAllocHooks.reallocate(memory, size);
}
