/*
 * Carries one path request at a time through a sliced search and hands the result over by handle.
 * A request fills the single slot with its own copy of the endpoints and the filter; update then
 * begins the search, spends its iteration budget on it over one or more calls, and on success
 * copies the path into the slot's buffer. A nonzero handle with status 0 means the search has not
 * begun. Collecting, cancelling or expiring clears just the handle and status, so the path buffer
 * is reused by later requests. A record of the searched nodes is taken from the query's node pool
 * right after the search ends.
 */
#include "Runtime/NavigationMesh/Core/PathQueue.h"

#include "Runtime/NavigationMesh/Core/NavMesh.h"
#include "Runtime/NavigationMesh/Core/NavMeshAllocation.h"
#include "Runtime/NavigationMesh/Core/NavMeshGeometry.h"
#include "Runtime/NavigationMesh/Core/NavMeshQuery.h"
#include "Runtime/NavigationMesh/Core/NavNodePool.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace
{
// The placement new runs the member initialisers, so a fresh record has null arrays and nodeCount
// 0 and can go to FreeRecord at once.
PathSearchRecord* NewRecord()
{
    void* memory = navAlloc(sizeof(PathSearchRecord));
    return memory == nullptr ? nullptr : new (memory) PathSearchRecord();
}

void FreeRecord(PathSearchRecord* record)
{
    if (record == nullptr)
        return;
    navFree(record->parents);
    navFree(record->positions);
    navFree(record);
}

// Node arrays of n entries; false (none allocated) when out of memory.
bool AllocateNodeArrays(PathSearchRecord& record, int n)
{
    record.parents = static_cast<int32_t*>(navAlloc(sizeof(int32_t) * size_t(n)));
    record.positions = static_cast<float*>(navAlloc(sizeof(float) * 3 * size_t(n)));
    if (record.parents == nullptr || record.positions == nullptr)
    {
        // One of the two may have succeeded. Both pointers go back to null so that FreeRecord does
        // not release them again, and nodeCount keeps its old value.
        navFree(record.parents);
        navFree(record.positions);
        record.parents = nullptr;
        record.positions = nullptr;
        return false;
    }
    record.nodeCount = n;
    return true;
}
} // namespace

PathSearchRecordHolder* PathSearchRecordHolder::create()
{
    void* memory = navAlloc(sizeof(PathSearchRecordHolder));
    return memory == nullptr ? nullptr : new (memory) PathSearchRecordHolder();
}

void PathSearchRecordHolder::destroy(PathSearchRecordHolder* holder)
{
    if (holder == nullptr)
        return;
    // The memory came from navAlloc, so the destructor is called by hand; it frees the record
    // before the holder itself goes.
    holder->~PathSearchRecordHolder();
    navFree(holder);
}

void PathSearchRecordHolder::setTag(int32_t tag)
{
    if (m_Record != nullptr)
        m_Record->tag = tag;
}

void PathSearchRecordHolder::clear()
{
    FreeRecord(m_Record);
    m_Record = nullptr;
}

void PathSearchRecordHolder::copyFrom(const PathSearchRecordHolder& other)
{
    // Without this test a self-copy would clear the very record it is about to read.
    if (&other == this)
        return;
    clear();
    const PathSearchRecord* source = other.m_Record;
    if (source == nullptr)
        return;
    m_Record = NewRecord();
    if (m_Record == nullptr)
        return;
    m_Record->startRef = source->startRef;
    m_Record->endRef = source->endRef;
    navVcopy(m_Record->startPos, source->startPos);
    navVcopy(m_Record->endPos, source->endPos);
    // If the arrays cannot be had, the copy still carries the references and end positions, with
    // nodeCount 0.
    if (source->nodeCount > 0 && AllocateNodeArrays(*m_Record, source->nodeCount))
    {
        std::memcpy(m_Record->parents, source->parents, sizeof(int32_t) * size_t(source->nodeCount));
        std::memcpy(m_Record->positions, source->positions, sizeof(float) * 3 * size_t(source->nodeCount));
    }
}

void PathSearchRecordHolder::capture(const NavNodePool& pool, NavPolyRef startRef, NavPolyRef endRef,
                                     const float* startPos, const float* endPos)
{
    // Read before clear, which frees the record that holds it.
    const int32_t tag = m_Record != nullptr ? m_Record->tag : 0;
    clear();
    m_Record = NewRecord();
    if (m_Record == nullptr)
        return;
    m_Record->tag = tag;
    m_Record->startRef = startRef;
    m_Record->endRef = endRef;
    navVcopy(m_Record->startPos, startPos);
    navVcopy(m_Record->endPos, endPos);

    int count = 0;
    for (int b = 0; b < pool.getHashSize(); ++b)
        for (uint16_t i = pool.getFirst(b); i != NavNodePool::kNullIndex; i = pool.getNext(i))
            ++count;
    if (count == 0)
        return;
    // Where each pool node (index + 1) comes in the record.
    int32_t* order = static_cast<int32_t*>(navTempAlloc(sizeof(int32_t) * size_t(pool.getMaxNodes() + 1)));
    if (order == nullptr)
        return;
    if (!AllocateNodeArrays(*m_Record, count))
    {
        navTempFree(order);
        return;
    }
    // Entries left at -1 are nodes in no bucket, so a parent that was not recorded reads as none.
    std::fill(order, order + pool.getMaxNodes() + 1, -1);
    int k = 0;
    for (int b = 0; b < pool.getHashSize(); ++b)
        for (uint16_t i = pool.getFirst(b); i != NavNodePool::kNullIndex; i = pool.getNext(i))
        {
            navVcopy(&m_Record->positions[k * 3], pool.getNodeAtIdx(uint32_t(i) + 1)->pos);
            order[i + 1] = k++;
        }
    // This pass must walk the buckets exactly as the one before it, since k pairs each parent with
    // the position stored at the same place.
    k = 0;
    for (int b = 0; b < pool.getHashSize(); ++b)
        for (uint16_t i = pool.getFirst(b); i != NavNodePool::kNullIndex; i = pool.getNext(i))
        {
            const uint32_t parent = pool.getNodeAtIdx(uint32_t(i) + 1)->getParentIndex();
            m_Record->parents[k++] = parent == 0 || parent > uint32_t(pool.getMaxNodes()) ? -1 : order[parent];
        }
    navTempFree(order);
}

PathQueue::~PathQueue()
{
    dtFreeNavMeshQuery(m_Query);
    navFree(m_Slot.path);
}

// Drops any request in the slot along with the old query and buffer, yet lets handle numbers run
// on, so a handle from before is not soon taken for a new one. When it fails before the query is
// ready, m_Query stays null and request answers 0.
bool PathQueue::init(int maxPathSize, int maxSearchNodes, const dtNavMesh* mesh)
{
    dtFreeNavMeshQuery(m_Query);
    m_Query = nullptr;
    navFree(m_Slot.path);
    m_Slot.path = nullptr;
    m_Slot.pathCapacity = 0;
    if (maxPathSize < 1)
        return false;
    m_Mesh = mesh;
    m_Query = dtAllocNavMeshQuery();
    if (m_Query == nullptr)
        return false;
    if (NavStatusFailed(m_Query->init(mesh, maxSearchNodes)))
    {
        dtFreeNavMeshQuery(m_Query);
        m_Query = nullptr;
        return false;
    }
    m_Granule = maxPathSize;
    freeSlot();
    m_Slot.path = static_cast<NavPolyRef*>(navAlloc(sizeof(NavPolyRef) * size_t(maxPathSize)));
    if (m_Slot.path == nullptr)
        return false;
    m_Slot.pathCapacity = maxPathSize;
    return true;
}

// Leaves the path, end position, stamp and record in place; getPathResult relies on this when it
// frees first and copies afterwards.
void PathQueue::freeSlot()
{
    m_Slot.handle = 0;
    m_Slot.status = 0;
}

void PathQueue::purge()
{
    freeSlot();
    m_UpdateCount = 0;
}

uint32_t PathQueue::request(NavPolyRef startRef, NavPolyRef endRef, const float* startPos, const float* endPos,
                            const dtQueryFilter* filter, bool wantRecord)
{
    if (m_Slot.handle != 0 || m_Query == nullptr)
        return 0;
    Slot& q = m_Slot;
    q.handle = m_NextHandle++;
    // Handle 0 means no request, so after 0xffffffff the numbering goes on at 1.
    if (m_NextHandle == 0)
        m_NextHandle = 1;
    navVcopy(q.startPos, startPos);
    navVcopy(q.endPos, endPos);
    q.startRef = startRef;
    q.endRef = endRef;
    // A copy, because the search is given a pointer to it and may run over many updates.
    q.filter = filter != nullptr ? *filter : dtQueryFilter();
    q.status = 0;
    q.pathLength = 0;
    q.keepAlive = 0;
    q.wantRecord = wantRecord ? 1 : 0;
    q.stale = 0;
    // An earlier request may have expired or been cancelled with its record uncollected.
    q.record.clear();
    return q.handle;
}

void PathQueue::update(int maxIters, int* itersUsed)
{
    int remaining = maxIters;
    Slot& q = m_Slot;
    if (q.handle == 0)
        ++m_UpdateCount;
    else if (NavStatusSucceed(q.status) || NavStatusFailed(q.status))
    {
        // The update that finishes the search does not count. The next three see 0, 1 and 2, and
        // the third frees the slot.
        if (q.keepAlive++ == 2)
            freeSlot();
        ++m_UpdateCount;
    }
    else
    {
        if (q.status == 0)
        {
            q.status = m_Query->beginPathSearch(q.startRef, q.endRef, q.startPos, q.endPos, &q.filter);
            // Taken when the search begins, so a mesh change during the later slices leaves the
            // path with an outdated stamp. A request marked stale while waiting gets 0 instead.
            q.meshStamp = q.stale != 0 ? 0 : m_Mesh->getChangeStamp();
        }
        if (NavStatusInProgress(q.status))
        {
            int iters = 0;
            q.status = m_Query->updatePathSearch(remaining, &iters);
            remaining -= iters;
        }
        // Not an else: a search that ends in this slice, or as soon as it begins, is finished in
        // the same update.
        if (NavStatusSucceed(q.status))
        {
            int length = 0;
            q.status = m_Query->finishPathSearch(&length);
            if (NavStatusSucceed(q.status))
            {
                if (length > q.pathCapacity)
                {
                    // Rounds up to whole granules: length 300 with granule 256 gives 555 / 256 *
                    // 256 = 512. The sum is 64-bit so that it cannot overflow. If the buffer
                    // cannot grow, the old one and its capacity stay in use for the result below.
                    const int64_t capacity = (int64_t(length) + m_Granule - 1) / m_Granule * m_Granule;
                    void* grown = navRealloc(q.path, sizeof(NavPolyRef) * size_t(capacity));
                    if (grown != nullptr)
                    {
                        q.path = static_cast<NavPolyRef*>(grown);
                        q.pathCapacity = int32_t(capacity);
                    }
                }
                q.status = m_Query->getPathSearchResult(q.path, &q.pathLength, q.pathCapacity);
            }
            // Has to happen before the next search puts other nodes in the pool.
            if (q.wantRecord != 0 && NavStatusSucceed(q.status))
                q.record.capture(*m_Query->getNodePool(), q.startRef, q.endRef, q.startPos, q.endPos);
        }
        // An update that spends its whole budget is not counted: with maxIters 100, using 100
        // leaves the count alone, using 99 raises it.
        if (remaining > 0)
            ++m_UpdateCount;
    }
    if (itersUsed != nullptr)
        *itersUsed = maxIters - remaining;
}

NavStatus PathQueue::getRequestStatus(uint32_t handle) const
{
    if (handle == 0 || handle != m_Slot.handle)
        return kNavFailure;
    return m_Slot.status;
}

int PathQueue::getPathLength(uint32_t handle) const
{
    if (handle == 0 || handle != m_Slot.handle)
        return 0;
    return m_Slot.pathLength;
}

NavStatus PathQueue::getPathResult(uint32_t handle, NavPolyRef* path, int* length, float* endPos, int32_t* meshStamp,
                                   PathSearchRecordHolder* record, int capacity)
{
    if (handle == 0 || handle != m_Slot.handle)
        return kNavFailure;
    Slot& q = m_Slot;
    freeSlot();
    // A negative capacity copies nothing, and the length handed back is that of the copied part.
    const int n = std::max(0, std::min(int(q.pathLength), capacity));
    if (n > 0)
        std::memcpy(path, q.path, sizeof(NavPolyRef) * size_t(n));
    navVcopy(endPos, q.endPos);
    *length = n;
    *meshStamp = q.meshStamp;
    if (record != nullptr)
    {
        record->copyFrom(q.record);
        q.record.clear();
    }
    return kNavSuccess;
}

void PathQueue::cancelRequest(uint32_t handle)
{
    if (handle != 0 && handle == m_Slot.handle)
        freeSlot();
}

void PathQueue::markStale(uint32_t handle)
{
    if (handle == 0 || handle != m_Slot.handle)
        return;
    // Before the search begins, update has yet to write the stamp and would overwrite a 0 put
    // there now, hence the flag. Once it is running the stamp can be zeroed directly. A finished
    // request keeps its stamp.
    if (m_Slot.status == 0)
        m_Slot.stale = 1;
    else if (NavStatusInProgress(m_Slot.status))
        m_Slot.meshStamp = 0;
}
