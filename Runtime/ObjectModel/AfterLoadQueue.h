#pragma once
// The after-load queue: objects of one batch (a load, an object copy, an activation pass) get their
// AfterLoad in nine buckets by kind, so that managers come before assets, physics bodies before
// colliders, game objects and components before animators, and script behaviours last.

#include "Runtime/ObjectModel/Memory/MemoryLabels.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class Object;

class AfterLoadQueue
{
public:
    static constexpr int kBucketCount = 9;

    struct Record
    {
        Object* object;
        int32_t instanceID;
        int32_t classID;
    };

    explicit AfterLoadQueue(MemLabelIdentifier label);
    ~AfterLoadQueue();
    AfterLoadQueue(const AfterLoadQueue&) = delete;
    AfterLoadQueue& operator=(const AfterLoadQueue&) = delete;

    // The bucket of a class: 0 managers, 1 assets, 2 bodies, 3 2D colliders, 4 canvases,
    // 5 game objects and components, 6 animators, 7 terrain data, 8 script behaviours.
    static int BucketOf(int classID);

    // Room for n records in buckets 1 to 8.
    void Reserve(size_t n);
    // Files the object under its cached class ID.
    void Add(Object& object);
    // Under the object-map lock: caches each object's class ID and enters it in the instance-ID map.
    void RegisterObjects();

    // Buckets in order, each sorted by instance ID, AfterLoad (3) on the live objects.
    void AfterLoadAllSorted();
    // One bucket, sorted by instance ID, AfterLoad (mode).
    void AfterLoadBucket(int bucket, int mode);
    // Buckets in order, unsorted except bucket 8 (by script execution order, then higher instance ID
    // first); with checkConsistency each bucket's CheckConsistency calls come before its AfterLoads.
    void AfterLoadAll(int mode, bool checkConsistency);

    void ClearBucket(int bucket);
    void Clear();

    size_t GetBucketSize(int bucket) const { return m_Buckets[bucket].size(); }
    const Record& GetRecord(int bucket, size_t index) const { return m_Buckets[bucket][index]; }
    size_t GetTotalSize() const;

private:
    void CallBucket(int bucket, int mode, bool checkConsistency);

    dynamic_array<Record> m_Buckets[kBucketCount];
};

// The execution order of a live script behaviour's script; 0 for anything else.
int ScriptExecutionOrderOf(int32_t instanceID);
