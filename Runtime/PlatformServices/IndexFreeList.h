#pragma once
// Reusable 24-bit indices with an 8-bit generation: a handle is (generation << 24) | index, and a
// handle goes stale the moment its index is released. Index 0 is reserved, so the first index
// handed out is 1; the most recently released index is handed out first. No locking.

#include "Runtime/ObjectModel/Memory/MemoryLabels.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"

#include <cstdint>

class IndexFreeList
{
public:
    static constexpr uint32_t kIndexMask = 0x00FFFFFFu;
    static constexpr uint32_t kGenerationShift = 24;

    explicit IndexFreeList(MemLabelIdentifier label);
    ~IndexFreeList();
    IndexFreeList(const IndexFreeList&) = delete;
    IndexFreeList& operator=(const IndexFreeList&) = delete;

    uint32_t AllocateHandle();
    // The index of a new handle.
    uint32_t Acquire() { return AllocateHandle() & kIndexMask; }
    // Releasing an index that is not in use corrupts the list: check IsValidHandle first.
    void Release(uint32_t index);
    void ReleaseMasked(uint32_t handle) { Release(handle & kIndexMask); }
    // True while the handle's index is in use with this generation.
    bool IsValidHandle(uint32_t handle) const;
    // Releases every index in use, in ascending order, keeping the generations.
    void Rebuild();

    // Indices ever handed out, plus the reserved one.
    size_t GetSize() const { return m_Entries.size(); }

private:
    // Per index: generation in the top 8 bits; in use, the index itself below, else the next free.
    dynamic_array<uint32_t> m_Entries;
    int32_t m_NextFree;
};
