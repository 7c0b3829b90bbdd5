#pragma once
// The allocation hooks every navigation object allocates through. Null until the navigation
// manager installs them; allocating with none installed is a broken contract (an assertion).
// Set and cleared only while no navigation object exists.

#include <cstddef>

struct NavMeshAllocHooks
{
    void* (*allocate)(size_t size) = nullptr;
    void (*free)(void* memory) = nullptr;
    // The crowd's temporary buffers.
    void* (*tempAllocate)(size_t size) = nullptr;
    void (*tempFree)(void* memory) = nullptr;
    // Keeps the contents and may move the block; null means failure and leaves the block as it was.
    void* (*reallocate)(void* memory, size_t size) = nullptr;
};

void SetNavMeshAllocHooks(const NavMeshAllocHooks& hooks);
// All five to null.
void ClearNavMeshAllocHooks();
const NavMeshAllocHooks& GetNavMeshAllocHooks();

// Blocks start 16-aligned (tile data is used in place). Null on failure.
void* navAlloc(size_t size);
void navFree(void* memory);
void* navTempAlloc(size_t size);
void navTempFree(void* memory);
void* navRealloc(void* memory, size_t size);
