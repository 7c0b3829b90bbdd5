/*
 * Hands out instance IDs for stored objects and translates them back, keeping two maps that mirror
 * each other: an entry is added to and removed from both together. A preallocated range bypasses
 * the maps by computing IDs arithmetically for one file, so such IDs leave no entry behind.
 * Lookups therefore test the range first and the maps second. Per-file operations rely on the
 * identifier ordering, which puts a file's mappings side by side.
 */
#include "Runtime/PlayerAndLoading/Remapper.h"

#include "Runtime/ObjectModel/Internal/InstanceIDMap.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/MemoryPool.h"

#include <cassert>
#include <cstdlib>

void* RemapperPoolAllocate(MemoryPool* pool, size_t size)
{
    assert(pool != nullptr);
    void* block = pool->Allocate(size);
    // A standard container cannot take a null node; out of memory here is the end of the process.
    if (block == nullptr)
        std::abort();
    return block;
}

void RemapperPoolDeallocate(MemoryPool* pool, void* block)
{
    pool->Deallocate(block);
}

// The allocator has no default constructor, so each map must be given its comparator explicitly to
// reach the allocator argument.
Remapper::Remapper()
    : m_Pool(ORVEX_NEW(MemoryPool, kMemSerialization, true, "Remapper pool", kNodeBlockSize, kPoolBubbleSize,
                       kMemSerialization)),
      m_IdentifierToInstanceID(
          std::less<GlobalSerializedIdentifier>(),
          RemapperPoolAllocator<std::pair<const GlobalSerializedIdentifier, int32_t>>(m_Pool)),
      m_InstanceIDToIdentifier(
          std::less<int32_t>(),
          RemapperPoolAllocator<std::pair<const int32_t, GlobalSerializedIdentifier>>(m_Pool))
{
}

Remapper::~Remapper()
{
    // The maps give their nodes back before the pool goes.
    m_IdentifierToInstanceID.clear();
    m_InstanceIDToIdentifier.clear();
    // The maps' own destructors run after this body; already emptied, they have no nodes left to
    // return to the deleted pool.
    ORVEX_DELETE(m_Pool, kMemSerialization);
    m_Pool = nullptr;
}

int32_t Remapper::GetOrCreateInstanceID(const GlobalSerializedIdentifier& identifier)
{
    if (identifier.serializedFileIndex == -1)
        return 0;
    // Only a path ID the range covers is computed: any other (negative, past the range, or with
    // high bits) would wrap onto another object's ID and gets a mapping of its own.
    if (m_RangeFileIndex != -1 && m_RangeFileIndex == identifier.serializedFileIndex &&
        identifier.pathID >= 0 && identifier.pathID <= (int64_t(m_RangeLast) - int64_t(m_RangeFirst)) / 2)
    {
        // Without this lookup, an object mapped before the range was set would get a second ID.
        if (m_RangeKeepsMapped)
        {
            const auto mapped = m_IdentifierToInstanceID.find(identifier);
            if (mapped != m_IdentifierToInstanceID.end())
                return mapped->second;
        }
        // With a range of 1000 to 1008, path IDs 0 to 4 are covered: path 3 gives 1006, while path
        // 5 falls through to the table.
        return int32_t(int64_t(m_RangeFirst) + 2 * identifier.pathID);
    }

    // A single insert both searches and reserves the entry; the 0 is a placeholder, overwritten
    // below only when the entry is new.
    auto inserted = m_IdentifierToInstanceID.insert({identifier, 0});
    if (!inserted.second)
        return inserted.first->second;
    m_HighestInstanceID += 2;
    inserted.first->second = m_HighestInstanceID;
    m_InstanceIDToIdentifier[m_HighestInstanceID] = identifier;
    return m_HighestInstanceID;
}

bool Remapper::InstanceIDToIdentifier(int32_t instanceID, GlobalSerializedIdentifier& outIdentifier) const
{
    if (m_RangeFileIndex != -1 && instanceID >= m_RangeFirst && instanceID <= m_RangeLast)
    {
        // Reverses the computed form: with a range starting at 1000, ID 1006 gives path ID 3.
        // Whether the file holds such an object is not checked.
        outIdentifier.serializedFileIndex = m_RangeFileIndex;
        outIdentifier.pathID = (int64_t(instanceID) - int64_t(m_RangeFirst)) / 2;
        return true;
    }
    auto found = m_InstanceIDToIdentifier.find(instanceID);
    if (found == m_InstanceIDToIdentifier.end())
    {
        outIdentifier = GlobalSerializedIdentifier();
        return false;
    }
    outIdentifier = found->second;
    return true;
}

void Remapper::Remove(int32_t instanceID)
{
    auto found = m_InstanceIDToIdentifier.find(instanceID);
    if (found == m_InstanceIDToIdentifier.end())
        return;
    // The identifier is read out of the reverse entry, so that entry has to be erased last.
    m_IdentifierToInstanceID.erase(found->second);
    m_InstanceIDToIdentifier.erase(found);
}

void Remapper::RemoveFileIndex(int32_t fileIndex, std::vector<int32_t>& outInstanceIDs)
{
    GlobalSerializedIdentifier lowest;
    lowest.serializedFileIndex = fileIndex;
    // The smallest signed path ID makes lower_bound land on the file's first mapping, negative
    // path IDs included.
    lowest.pathID = INT64_MIN;
    auto begin = m_IdentifierToInstanceID.lower_bound(lowest);
    auto end = begin;
    while (end != m_IdentifierToInstanceID.end() && end->first.serializedFileIndex <= fileIndex)
    {
        if (end->first.serializedFileIndex != fileIndex)
            ErrorString("i->first.serializedFileIndex != serializedFileIndex");
        m_InstanceIDToIdentifier.erase(end->second);
        outInstanceIDs.push_back(end->second);
        ++end;
    }
    // Erased in one go after the walk, so the iterators stay valid while the loop still reads from
    // them.
    m_IdentifierToInstanceID.erase(begin, end);
}

void Remapper::CollectLoadedInstanceIDs(int32_t fileIndex, std::set<int32_t>& outInstanceIDs) const
{
    GlobalSerializedIdentifier lowest;
    lowest.serializedFileIndex = fileIndex;
    lowest.pathID = INT64_MIN;
    InstanceIDMap* registry = GetInstanceIDMap();
    if (registry == nullptr)
        return;
    // Held over the whole walk, so the registry is searched under the object map's lock; no return
    // may be added before the unlock.
    LockObjectMap();
    for (auto it = m_IdentifierToInstanceID.lower_bound(lowest);
         it != m_IdentifierToInstanceID.end() && it->first.serializedFileIndex == fileIndex; ++it)
    {
        auto live = registry->find(it->second);
        if (live != registry->end() && live->second != nullptr)
            outInstanceIDs.insert(it->second);
    }
    UnlockObjectMap();
}

bool Remapper::HasMappingsInFile(int32_t fileIndex) const
{
    // IDs computed from the range make no entry and do not count here.
    const auto found = m_IdentifierToInstanceID.lower_bound({fileIndex, INT64_MIN});
    return found != m_IdentifierToInstanceID.end() && found->first.serializedFileIndex == fileIndex;
}

// Replaces any earlier range. Existing mappings and the highest-ID counter stay as they are, and a
// file index of -1 leaves the range switched off.
void Remapper::SetPreallocatedRange(int32_t first, int32_t last, int32_t fileIndex, bool keepMapped)
{
    m_RangeFirst = first;
    m_RangeLast = last;
    m_RangeFileIndex = fileIndex;
    m_RangeKeepsMapped = keepMapped;
}

void Remapper::ClearPreallocatedRange()
{
    m_RangeFirst = 0;
    m_RangeLast = 0;
    // This is the value that disables the range; its computed IDs then resolve only if the table
    // has an entry for them.
    m_RangeFileIndex = -1;
    m_RangeKeepsMapped = false;
}
