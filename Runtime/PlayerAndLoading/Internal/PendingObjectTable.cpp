/*
 * Keeps produced but not yet integrated objects in one flat array, found by instance ID. Lookup,
 * insertion and removal share one probe sequence, and m_Size and m_Deleted together decide when
 * Rehash rebuilds the array larger, smaller or at the same size. The table stores object pointers
 * without owning them: erasing, clearing or destroying it leaves the objects to the caller.
 */
#include "Runtime/PlayerAndLoading/Internal/PendingObjectTable.h"

#include "Runtime/ObjectModel/Internal/InstanceIDMap.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <cassert>
#include <cstdlib>
#include <new>

namespace
{
// Raw memory is turned into empty buckets by the constructor, whose default instanceID equals
// kEmptyKey. PendingObject has a trivial destructor, so the array is later freed without
// destroying its elements.
PendingObject* AllocateBuckets(MemLabelIdentifier label, size_t count)
{
    auto* buckets = static_cast<PendingObject*>(ORVEX_MALLOC(label, count * sizeof(PendingObject)));
    // The pending table cannot drop an entry it was asked to keep: out of memory ends the process.
    if (buckets == nullptr)
        std::abort();
    for (size_t i = 0; i < count; ++i)
        new (&buckets[i]) PendingObject();
    return buckets;
}
} // namespace

PendingObjectTable::PendingObjectTable(MemLabelIdentifier label) : m_Label(label)
{
    m_Buckets = AllocateBuckets(m_Label, kMinBucketCount);
    m_BucketCount = kMinBucketCount;
}

PendingObjectTable::~PendingObjectTable()
{
    ORVEX_FREE(m_Label, m_Buckets);
}

uint32_t PendingObjectTable::HashKey(int32_t key)
{
    // The object registry's hash of instance IDs.
    return uint32_t(InstanceIDHash{}(key));
}

size_t PendingObjectTable::FindBucket(int32_t instanceID) const
{
    // Without this test a search for kEmptyKey would match the first empty bucket and report it as
    // an entry.
    if (instanceID == kEmptyKey || instanceID == kDeletedKey)
        return m_BucketCount;
    const size_t mask = m_BucketCount - 1;
    // The mask replaces a modulo and works because the count is a power of two: 32 buckets give
    // mask 31.
    size_t bucket = HashKey(instanceID) & mask;
    // Never more than half full, so an empty bucket ends every probe sequence.
    for (size_t step = 1; step <= m_BucketCount; ++step)
    {
        const int32_t key = m_Buckets[bucket].instanceID;
        if (key == instanceID)
            return bucket;
        if (key == kEmptyKey)
            return m_BucketCount;
        // The growing step visits offsets 0, 1, 3, 6, 10 and so on, which reach every bucket of a
        // power-of-two table within m_BucketCount probes. A deleted marker neither matches nor
        // stops the walk, as the wanted key may lie behind it.
        bucket = (bucket + step) & mask;
    }
    return m_BucketCount;
}

PendingObject* PendingObjectTable::Find(int32_t instanceID)
{
    const size_t bucket = FindBucket(instanceID);
    return bucket != m_BucketCount ? &m_Buckets[bucket] : nullptr;
}

PendingObject& PendingObjectTable::Insert(int32_t instanceID)
{
    assert(instanceID != kEmptyKey && instanceID != kDeletedKey);
    assert(FindBucket(instanceID) == m_BucketCount);
    // With 32 buckets the sixteenth live entry makes 16 * 2 >= 32 and doubles the table first.
    // With 10 live entries and 5 markers the second test gives the same 32, and the table is
    // rebuilt at its own size.
    if ((m_Size + 1) * 2 >= m_BucketCount)
        Rehash(m_BucketCount * 2);
    else if ((m_Size + m_Deleted + 1) * 2 >= m_BucketCount)
        Rehash(m_BucketCount); // deleted markers would leave no empty bucket to end a probe

    const size_t mask = m_BucketCount - 1;
    size_t bucket = HashKey(instanceID) & mask;
    for (size_t step = 1;; ++step)
    {
        const int32_t key = m_Buckets[bucket].instanceID;
        if (key == kEmptyKey || key == kDeletedKey)
        {
            // Reusing a marker moves one bucket from deleted to live, so the sum that Insert
            // checks stays the same.
            if (key == kDeletedKey)
                --m_Deleted;
            break;
        }
        bucket = (bucket + step) & mask;
    }
    PendingObject& entry = m_Buckets[bucket];
    entry = PendingObject();
    entry.instanceID = instanceID;
    ++m_Size;
    return entry;
}

bool PendingObjectTable::Erase(int32_t instanceID)
{
    const size_t bucket = FindBucket(instanceID);
    if (bucket == m_BucketCount)
        return false;
    m_Buckets[bucket] = PendingObject();
    // A marker rather than an empty bucket, so that keys which probed past this one are still
    // found.
    m_Buckets[bucket].instanceID = kDeletedKey;
    --m_Size;
    ++m_Deleted;
    // With 25 entries left in 128 buckets, 125 < 128 halves the target to 64, where 125 is no
    // longer smaller. The result is below two fifths full, so shrinking cannot lead straight to
    // doubling.
    size_t target = m_BucketCount;
    while (target > kMinBucketCount && m_Size * 5 < target)
        target /= 2;
    if (target != m_BucketCount)
        Rehash(target);
    return true;
}

void PendingObjectTable::Clear()
{
    if (m_BucketCount != kMinBucketCount)
    {
        ORVEX_FREE(m_Label, m_Buckets);
        m_Buckets = AllocateBuckets(m_Label, kMinBucketCount);
        m_BucketCount = kMinBucketCount;
    }
    else
        for (size_t i = 0; i < m_BucketCount; ++i)
            m_Buckets[i] = PendingObject();
    m_Size = 0;
    m_Deleted = 0;
}

const PendingObject* PendingObjectTable::BucketEntry(size_t bucket) const
{
    assert(bucket < m_BucketCount);
    const int32_t key = m_Buckets[bucket].instanceID;
    return key == kEmptyKey || key == kDeletedKey ? nullptr : &m_Buckets[bucket];
}

PendingObject* PendingObjectTable::BucketEntry(size_t bucket)
{
    return const_cast<PendingObject*>(static_cast<const PendingObjectTable*>(this)->BucketEntry(bucket));
}

void PendingObjectTable::Rehash(size_t bucketCount)
{
    PendingObject* old = m_Buckets;
    const size_t oldCount = m_BucketCount;
    m_Buckets = AllocateBuckets(m_Label, bucketCount);
    m_BucketCount = bucketCount;
    m_Size = 0;
    m_Deleted = 0;
    const size_t mask = m_BucketCount - 1;
    for (size_t i = 0; i < oldCount; ++i)
    {
        const int32_t key = old[i].instanceID;
        if (key == kEmptyKey || key == kDeletedKey)
            continue;
        size_t bucket = HashKey(key) & mask;
        // The new array has no markers and the old keys are unique, so the first empty bucket is
        // the right one.
        for (size_t step = 1; m_Buckets[bucket].instanceID != kEmptyKey; ++step)
            bucket = (bucket + step) & mask;
        m_Buckets[bucket] = old[i];
        ++m_Size;
    }
    ORVEX_FREE(m_Label, old);
}
