#pragma once
// Growable arrays of plain items in the tessellator's own allocator record. Only the tessellator's
// .cpp files include this.

#include "Runtime/PlatformServices/PolygonTessellator.h"

#include <cstring>
#include <type_traits>

// Grows block to hold at least needed items. Without a realloc hook the block moves through alloc,
// copy and free, unless requireRealloc is set (the created-vertex store: its growth needs realloc).
bool TessGrowBlock(const TessAllocator& alloc, void*& block, int& capacity, int needed, size_t itemSize,
                   bool requireRealloc = false);
void* TessAllocBlock(const TessAllocator& alloc, size_t count, size_t itemSize);

template <typename T>
struct TessBuffer
{
    static_assert(std::is_trivially_copyable_v<T>);
    T* data = nullptr;
    int size = 0;
    int capacity = 0;

    bool Reserve(const TessAllocator& alloc, int needed, bool requireRealloc = false)
    {
        if (needed <= capacity)
            return true;
        void* block = data;
        if (!TessGrowBlock(alloc, block, capacity, needed, sizeof(T), requireRealloc))
            return false;
        data = static_cast<T*>(block);
        return true;
    }
    bool Push(const TessAllocator& alloc, const T& value, bool requireRealloc = false)
    {
        if (size == capacity && !Reserve(alloc, size < 8 ? 8 : size * 2, requireRealloc))
            return false;
        data[size++] = value;
        return true;
    }
    void Release(const TessAllocator& alloc)
    {
        if (data)
            alloc.free(alloc.userData, data);
        data = nullptr;
        size = capacity = 0;
    }
};
