#pragma once
// The persistent manager's pending objects, keyed by instance ID: the same open-addressing scheme as
// the object registry's instance-ID table (power-of-two buckets, at least 32; key -1 empty, -2
// deleted; Jenkins' 32-bit integer hash; probe steps 1, 2, 3 ... added to the last probe). It
// doubles before it would become half full and halves (never below 32 buckets) when fewer than a
// fifth of the buckets are in use. Not locked: the manager's pending lock guards it.

#include "Runtime/ObjectModel/Memory/MemoryLabels.h"

#include <cstddef>
#include <cstdint>

class Object;

struct PendingObject
{
    int32_t instanceID = -1;
    Object* object = nullptr;   // produced, not registered in the object registry
    bool completed = false;     // read, and its AfterLoadOnLoadingThread ran
    bool loadRequested = false; // a load that reads it has claimed it
};

class PendingObjectTable
{
public:
    static constexpr int32_t kEmptyKey = -1;
    static constexpr int32_t kDeletedKey = -2;
    static constexpr size_t kMinBucketCount = 32;

    explicit PendingObjectTable(MemLabelIdentifier label);
    ~PendingObjectTable();
    PendingObjectTable(const PendingObjectTable&) = delete;
    PendingObjectTable& operator=(const PendingObjectTable&) = delete;

    // The entry of an ID, or null. The pointer lasts until the next Insert, Erase or Clear.
    PendingObject* Find(int32_t instanceID);
    // A fresh entry for an ID that has none (the keys -1 and -2 are not allowed).
    PendingObject& Insert(int32_t instanceID);
    // False when the ID has no entry.
    bool Erase(int32_t instanceID);
    // Drops every entry and returns to the smallest size.
    void Clear();

    size_t Size() const { return m_Size; }
    bool Empty() const { return m_Size == 0; }
    size_t BucketCount() const { return m_BucketCount; }
    // Table order: bucket b's entry, or null when the bucket is empty or deleted.
    const PendingObject* BucketEntry(size_t bucket) const;
    PendingObject* BucketEntry(size_t bucket);

    static uint32_t HashKey(int32_t key);

private:
    size_t FindBucket(int32_t instanceID) const; // m_BucketCount when absent
    void Rehash(size_t bucketCount);

    MemLabelIdentifier m_Label;
    PendingObject* m_Buckets = nullptr;
    size_t m_BucketCount = 0;
    size_t m_Size = 0;
    size_t m_Deleted = 0;
};
