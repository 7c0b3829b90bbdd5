/*
 * Sorts loaded objects into buckets by class and calls AfterLoad on them from bucket 0 upwards, so
 * that some kinds of object finish loading before others. Add files a record of pointer, instance
 * ID and class ID; RegisterObjects uses the pointers, while the after-load passes look objects up
 * again by ID. The passes leave the records in place, so running one twice repeats the calls
 * unless the queue is cleared between them.
 */
#include "Runtime/ObjectModel/AfterLoadQueue.h"

#include "Runtime/ObjectModel/ClassIDs.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/SceneScriptingHooks.h"

#include <algorithm>
#include <cassert>
#include <vector>

namespace
{

void SortByInstanceID(dynamic_array<AfterLoadQueue::Record>& bucket)
{
    std::sort(bucket.begin(), bucket.end(), [](const AfterLoadQueue::Record& a, const AfterLoadQueue::Record& b) {
        return a.instanceID < b.instanceID;
    });
}

// Lower execution order comes first, and ties go to the higher instance ID, the reverse of
// SortByInstanceID. IDs 10, 20 and 30 with orders 0, 0 and -5 end up as 30, 20, 10. Orders are
// fetched once per record up front, not on each comparison.
void SortByExecutionOrder(dynamic_array<AfterLoadQueue::Record>& bucket)
{
    struct Keyed
    {
        int order;
        AfterLoadQueue::Record record;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(bucket.size());
    for (const AfterLoadQueue::Record& record : bucket)
        keyed.push_back({ScriptExecutionOrderOf(record.instanceID), record});
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.order != b.order)
            return a.order < b.order;
        return a.record.instanceID > b.record.instanceID;
    });
    for (size_t i = 0; i < keyed.size(); ++i)
        bucket[i] = keyed[i].record;
}
} // namespace

AfterLoadQueue::AfterLoadQueue(MemLabelIdentifier label)
{
    for (dynamic_array<Record>& bucket : m_Buckets)
        bucket.set_label(label);
}

AfterLoadQueue::~AfterLoadQueue() = default;

// The number returned is the position in the calling order. The order of the tests matters:
// specific classes are checked before the general component test, which would otherwise claim
// those deriving from Component. Whatever matches nothing goes to bucket 1, after the game
// managers in 0.
int AfterLoadQueue::BucketOf(int classID)
{
    if (classID == kAnimatorClassID)
        return 6;
    if (classID == kMonoBehaviourClassID)
        return 8;
    if (classID == kTerrainDataClassID)
        return 7;
    if (classID == kRigidbody2DClassID || classID == kRigidbodyClassID)
        return 2;
    if (IsDerivedFrom(classID, kCollider2DClassID))
        return 3;
    if (classID == kGameObjectClassID)
        return 5;
    if (classID == kCanvasClassID)
        return 4;
    if (IsDerivedFrom(classID, kComponentClassID))
        return 5;
    if (IsDerivedFrom(classID, kGameManagerClassID))
        return 0;
    return 1;
}

// How the objects will split is not known here, so each bucket from 1 up gets room for n; bucket 0
// grows on demand.
void AfterLoadQueue::Reserve(size_t n)
{
    for (int bucket = 1; bucket < kBucketCount; ++bucket)
        m_Buckets[bucket].reserve(n);
}

void AfterLoadQueue::Add(Object& object)
{
    const int classID = object.GetCachedClassID();
    m_Buckets[BucketOf(classID)].push_back(Record{&object, object.GetInstanceID(), classID});
}

void AfterLoadQueue::RegisterObjects()
{
    // One lock covers all buckets. The stored pointers are used directly, so the queued objects
    // must still exist.
    LockObjectMap();
    for (dynamic_array<Record>& bucket : m_Buckets)
    {
        for (Record& record : bucket)
            Object::CacheClassIDAndRegister(record.object);
    }
    UnlockObjectMap();
}

void AfterLoadQueue::CallBucket(int bucket, int mode, bool checkConsistency)
{
    assert(IsAfterLoadAllowedOnThisThread() && "after-load work runs on the integrating thread, outside any read");
    dynamic_array<Record>& records = m_Buckets[bucket];
    // Indexing, not iterators: a call may add to the queue's other buckets, never to this array's
    // storage, but the count is re-read all the same.
    if (checkConsistency)
    {
        // The consistency pass finishes for the whole bucket before the first AfterLoad in it.
        for (size_t i = 0; i < records.size(); ++i)
        {
            if (Object* object = FindObjectInMemory(records[i].instanceID))
                object->CheckConsistency();
        }
    }
    for (size_t i = 0; i < records.size(); ++i)
    {
        // An earlier AfterLoad may have destroyed a queued object. Looking it up by ID skips it,
        // where the stored pointer would dangle.
        if (Object* object = FindObjectInMemory(records[i].instanceID))
            object->AfterLoad(mode);
    }
}

// Bucket 8 is sorted by instance ID here too, so script execution order applies in AfterLoadAll
// but not in this pass.
void AfterLoadQueue::AfterLoadAllSorted()
{
    for (int bucket = 0; bucket < kBucketCount; ++bucket)
        AfterLoadBucket(bucket, 3);
}

void AfterLoadQueue::AfterLoadBucket(int bucket, int mode)
{
    assert(bucket >= 0 && bucket < kBucketCount);
    SortByInstanceID(m_Buckets[bucket]);
    CallBucket(bucket, mode, false);
}

void AfterLoadQueue::AfterLoadAll(int mode, bool checkConsistency)
{
    for (int bucket = 0; bucket < kBucketCount; ++bucket)
    {
        // The other buckets keep the order in which objects were added.
        if (bucket == 8)
            SortByExecutionOrder(m_Buckets[bucket]);
        CallBucket(bucket, mode, checkConsistency);
    }
}

void AfterLoadQueue::ClearBucket(int bucket)
{
    assert(bucket >= 0 && bucket < kBucketCount);
    m_Buckets[bucket].clear();
}

void AfterLoadQueue::Clear()
{
    for (int bucket = 0; bucket < kBucketCount; ++bucket)
        ClearBucket(bucket);
}

size_t AfterLoadQueue::GetTotalSize() const
{
    size_t total = 0;
    for (const dynamic_array<Record>& bucket : m_Buckets)
        total += bucket.size();
    return total;
}

// An ID that finds no object, or one that is not a MonoBehaviour, gets 0, so it sorts after
// negative orders and before positive ones.
int ScriptExecutionOrderOf(int32_t instanceID)
{
    Object* object = FindObjectInMemory(instanceID);
    if (object == nullptr || !object->IsDerivedFromClassID(kMonoBehaviourClassID))
        return 0;
    return ScriptingExecutionOrderOf(*object);
}
