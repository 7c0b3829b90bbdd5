#pragma once
// dtNavMeshQuery: the questions agents, corridors and path requests ask of a dtNavMesh (nearest
// polygon, closest point and height on a polygon, portals), with its own search memory: a tiny
// node pool for local queries, the main pool and the open list. One thread at a time per query.

#include "Runtime/NavigationMesh/Core/NavMeshTypes.h"
#include "Runtime/NavigationMesh/Core/NavNodePool.h"
#include "Runtime/NavigationMesh/Core/QueryFilter.h"

#include <cstdint>

class dtNavMesh;

// Straight-path point flags.
constexpr uint8_t kNavStraightPathStart = 1;
constexpr uint8_t kNavStraightPathEnd = 2;
constexpr uint8_t kNavStraightPathOffMeshConnection = 4; // the point starts the connection it names

struct NavRaycastHit
{
    float t = 0.0f; // fraction travelled before the hit; 1 when the ray reached its end
    float hitNormal[2] = {0, 0}; // xz unit normal of the stopping edge; 0, 0 at the end
    float pathCost = 0.0f;
    NavPolyRef lastPoly = 0;
    NavPolyRef blockingPoly = 0; // the filtered polygon beyond the edge, 0 for a wall
};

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

    // Sliced path search in the main pool, one at a time: begin, update until no longer in
    // progress, finish (or finish towards an existing path) for the length, then take the result.
    // The filter must live until the search is finished.
    NavStatus beginPathSearch(NavPolyRef startRef, NavPolyRef endRef, const float* startPos, const float* endPos,
                              const dtQueryFilter* filter);
    NavStatus updatePathSearch(int maxIter, int* doneIters);
    NavStatus finishPathSearch(int* pathLength);
    NavStatus finishPartialPathSearch(const NavPolyRef* existing, int existingLength, int* pathLength);
    // Capacity below 1: failure with invalid parameter, nothing written, the search kept.
    NavStatus getPathSearchResult(NavPolyRef* path, int* pathLength, int capacity);
    // Corner points of a polygon path (funnel); flags and refs may be null. Capacity at least 1.
    NavStatus buildStraightPath(const float* startPos, const float* endPos, const NavPolyRef* path, int pathLength,
                                float* points, uint8_t* flags, NavPolyRef* refs, int* count, int capacity) const;

    // Local questions in the tiny pool, leaving a sliced search alone.
    // Slides from start towards end over the surface; the result's y is not on the surface.
    NavStatus moveAlongSurface(NavPolyRef startRef, const float* startPos, const float* endPos,
                               const dtQueryFilter* filter, float* resultPos, NavPolyRef* visited, int* visitedCount,
                               int capacity) const;
    // Walks the ray over polygon links; path and pathCount may be null.
    NavStatus raycast(NavPolyRef startRef, const float* startPos, const float* endPos, const dtQueryFilter* filter,
                      NavRaycastHit* hit, NavPolyRef* path, int* pathCount, int capacity) const;
    // Polygons around center that do not overlap each other unless linked; parents may be null.
    NavStatus findLocalNeighbourhood(NavPolyRef startRef, const float* center, float radius,
                                     const dtQueryFilter* filter, NavPolyRef* refs, NavPolyRef* parents, int* count,
                                     int capacity) const;
    // Wall segments (6 floats each); with segmentRefs also the portals, each with its neighbour.
    NavStatus getPolyWallSegments(NavPolyRef ref, const dtQueryFilter* filter, float* segments,
                                  NavPolyRef* segmentRefs, int* count, int capacity) const;

    NavNodePool* getNodePool() const { return m_NodePool; }
    NavNodePool* getTinyNodePool() const { return m_TinyNodePool; }
    NavNodeQueue* getOpenList() const { return m_OpenList; }

private:
    static void freePool(NavNodePool*& pool);
    const dtNavMesh* m_NavMesh = nullptr;

    // The sliced path search's state.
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
    // Per main-pool node, the search's heuristic once the node has state (it depends only on the
    // polygon and the end), so revisits need not measure it again.
    float* m_NodeHeuristic = nullptr;
};

// A zeroed query in hook memory, and its release (pools with it).
dtNavMeshQuery* dtAllocNavMeshQuery();
void dtFreeNavMeshQuery(dtNavMeshQuery* query);
