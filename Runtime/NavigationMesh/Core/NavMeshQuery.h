#pragma once
// dtNavMeshQuery: the questions agents, corridors and path requests ask of a dtNavMesh (nearest
// polygon, closest point and height on a polygon, portals), with its own search memory: a tiny
// node pool for local queries, the main pool and the open list. One thread at a time per query.

#include "Runtime/NavigationMesh/Core/NavMeshTypes.h"
#include "Runtime/NavigationMesh/Core/NavNodePool.h"
#include "Runtime/NavigationMesh/Core/QueryFilter.h"

class dtNavMesh;

class dtNavMeshQuery
{
public:
    dtNavMeshQuery() = default;
    ~dtNavMeshQuery();
    dtNavMeshQuery(const dtNavMeshQuery&) = delete;
    dtNavMeshQuery& operator=(const dtNavMeshQuery&) = delete;

    // maxNodes 0: local queries only (no main pool, no open list).
    NavStatus init(const dtNavMesh* mesh, int maxNodes);
    const dtNavMesh* getAttachedNavMesh() const { return m_NavMesh; }

    // Nearest polygon passing the filter, by its detail surface; success with 0 when none.
    NavStatus findNearestPoly(const float* center, const float* extents, const dtQueryFilter* filter,
                              NavPolyRef* nearestRef, float* nearestPt) const;
    NavStatus closestPointOnPoly(NavPolyRef ref, const float* pos, float* closest) const;
    NavStatus closestPointOnPolyBoundary(NavPolyRef ref, const float* pos, float* closest) const;
    NavStatus getPolyHeight(NavPolyRef ref, const float* pos, float* height) const;
    NavStatus getPortalPoints(NavPolyRef from, NavPolyRef to, float* left, float* right) const;

    // Cost per unit length of a valid reference: a connection's own modifier, else its area's cost.
    static float getCost(const dtNavMesh* mesh, const dtQueryFilter* filter, NavPolyRef ref);

    NavNodePool* getNodePool() const { return m_NodePool; }
    NavNodePool* getTinyNodePool() const { return m_TinyNodePool; }
    NavNodeQueue* getOpenList() const { return m_OpenList; }

private:
    static void freePool(NavNodePool*& pool);
    const dtNavMesh* m_NavMesh = nullptr;

    // The sliced path search's state (the search itself comes with path finding).
    struct QueryData
    {
        NavStatus status = 0;
        NavNode* lastBestNode = nullptr;
        NavNode* pathHead = nullptr;
        float lastBestNodeCost = 0.0f;
        NavPolyRef startRef = 0;
        NavPolyRef endRef = 0;
        float startPos[3] = {0, 0, 0};
        float endPos[3] = {0, 0, 0};
        const dtQueryFilter* filter = nullptr;
    };
    QueryData m_Query;

    NavNodePool* m_TinyNodePool = nullptr;
    NavNodePool* m_NodePool = nullptr;
    NavNodeQueue* m_OpenList = nullptr;
};

// A zeroed query in hook memory, and its release (pools with it).
dtNavMeshQuery* dtAllocNavMeshQuery();
void dtFreeNavMeshQuery(dtNavMeshQuery* query);
