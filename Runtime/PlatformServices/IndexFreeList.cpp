/*
 * Hands out indices from an array in which free entries link to each other and used entries hold
 * their own handle, so validity is a single comparison.
 */
#include "Runtime/PlatformServices/IndexFreeList.h"

#include <cassert>

IndexFreeList::IndexFreeList(MemLabelIdentifier label) : m_Entries(label), m_NextFree(1)
{
    // Slot 0 never holds its own index, so handle 0 is never valid.
    m_Entries.push_back(kIndexMask);
}

IndexFreeList::~IndexFreeList()
{
    m_Entries.clear();
    m_NextFree = -1;
}

uint32_t IndexFreeList::AllocateHandle()
{
    const uint32_t index = uint32_t(m_NextFree);
    if (index == m_Entries.size())
    {
        // Past 2^24 - 1 the link would wrap to the reserved entry.
        assert(index < kIndexMask && "IndexFreeList: out of 24-bit indices");
        m_Entries.push_back((index + 1) & kIndexMask);
    }
    uint32_t& entry = m_Entries[index];
    m_NextFree = int32_t(entry & kIndexMask);
    // The generation grows on allocation, making the first handle 0x01000001, and wraps after 255.
    const uint32_t generation = ((entry >> kGenerationShift) + 1) & 0xFFu;
    entry = (generation << kGenerationShift) | index;
    return entry;
}

void IndexFreeList::Release(uint32_t index)
{
    assert(index > 0 && index < m_Entries.size());
    uint32_t& entry = m_Entries[index];
    // The link replaces the index, which makes the old handle stale.
    entry = (entry & ~kIndexMask) | (uint32_t(m_NextFree) & kIndexMask);
    m_NextFree = int32_t(index);
}

bool IndexFreeList::IsValidHandle(uint32_t handle) const
{
    const uint32_t index = handle & kIndexMask;
    return index < m_Entries.size() && m_Entries[index] == handle;
}

void IndexFreeList::Rebuild()
{
    // An entry holding its own index is in use; free ones link elsewhere.
    for (uint32_t index = 1; index < m_Entries.size(); ++index)
        if ((m_Entries[index] & kIndexMask) == index)
            Release(index);
}
