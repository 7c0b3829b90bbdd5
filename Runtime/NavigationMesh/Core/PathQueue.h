#pragma once
// PathQueue: the crowd's path requests, one at a time, searched in slices by a query of its own
// and collected by handle; a finished request nobody collects is freed after three updates.
// PathSearchRecord: a snapshot of every node a search touched, for debugging, handed back with
// the path when asked for.

#include "Runtime/NavigationMesh/Core/NavMeshTypes.h"
#include "Runtime/NavigationMesh/Core/QueryFilter.h"

#include <cstdint>

class dtNavMesh;
class dtNavMeshQuery;
class NavNodePool;

struct PathSearchRecord
{
    int32_t tag = 0; // the owner's
    NavPolyRef startRef = 0;
    NavPolyRef endRef = 0;
    float startPos[3] = {0, 0, 0};
    float endPos[3] = {0, 0, 0};
    int32_t* parents = nullptr; // index into the node arrays, -1 none
    float* positions = nullptr; // 3 per node
    int32_t nodeCount = 0;
};

// Owns at most one record.
class PathSearchRecordHolder
{
public:
    PathSearchRecordHolder() = default;
    ~PathSearchRecordHolder() { clear(); }
    PathSearchRecordHolder(const PathSearchRecordHolder&) = delete;
    PathSearchRecordHolder& operator=(const PathSearchRecordHolder&) = delete;

    // An empty holder in hook memory, and its release with its record; null when out of memory.
    static PathSearchRecordHolder* create();
    static void destroy(PathSearchRecordHolder* holder);

    const PathSearchRecord* get() const { return m_Record; }
    // Only on an existing record.
    void setTag(int32_t tag);
    // A deep copy with tag 0; empty when the other is empty.
    void copyFrom(const PathSearchRecordHolder& other);
    void clear();
    // Every node of the pool in bucket order; the old record's tag is kept.
    void capture(const NavNodePool& pool, NavPolyRef startRef, NavPolyRef endRef, const float* startPos,
                 const float* endPos);

private:
    PathSearchRecord* m_Record = nullptr;
};

class PathQueue
{
public:
    PathQueue() = default;
    ~PathQueue();
    PathQueue(const PathQueue&) = delete;
    PathQueue& operator=(const PathQueue&) = delete;

    // maxPathSize is also the granule the path buffer grows by.
    bool init(int maxPathSize, int maxSearchNodes, const dtNavMesh* mesh);
    void purge();
    // 0 while the slot is busy.
    uint32_t request(NavPolyRef startRef, NavPolyRef endRef, const float* startPos, const float* endPos,
                     const dtQueryFilter* filter, bool wantRecord);
    void update(int maxIters, int* itersUsed);
    NavStatus getRequestStatus(uint32_t handle) const;
    int getPathLength(uint32_t handle) const;
    // Frees the slot; copies at most capacity references. record may be null.
    NavStatus getPathResult(uint32_t handle, NavPolyRef* path, int* length, float* endPos, int32_t* meshStamp,
                            PathSearchRecordHolder* record, int capacity);
    // An unfinished request's path will read as stale, also when its search has not begun yet
    // (it searches with the filter it was asked with).
    void markStale(uint32_t handle);
    // Drops the request in the slot when it is this one (finished or not).
    void cancelRequest(uint32_t handle);

    int getUpdateCount() const { return m_UpdateCount; }
    // Handles go on from here (0 is skipped).
    void setNextHandle(uint32_t handle) { m_NextHandle = handle == 0 ? 1 : handle; }
    const dtNavMeshQuery* getQuery() const { return m_Query; }

private:
    struct Slot
    {
        uint32_t handle = 0;
        float startPos[3] = {0, 0, 0};
        float endPos[3] = {0, 0, 0};
        NavPolyRef startRef = 0;
        NavPolyRef endRef = 0;
        NavPolyRef* path = nullptr;
        int32_t pathLength = 0;
        int32_t pathCapacity = 0;
        NavStatus status = 0;
        int32_t keepAlive = 0;
        int32_t meshStamp = 0;
        dtQueryFilter filter;
        uint8_t wantRecord = 0;
        uint8_t stale = 0; // marked before its search began
        PathSearchRecordHolder record;
    };

    void freeSlot();

    Slot m_Slot;
    uint32_t m_NextHandle = 1;
    int32_t m_Granule = 0;
    int32_t m_UpdateCount = 0;
    dtNavMeshQuery* m_Query = nullptr;
    const dtNavMesh* m_Mesh = nullptr;
};
