/*
 * Keeps the list of polygons an agent follows from m_Pos to m_Target and edits it in place instead
 * of planning again. The first entry is the polygon the agent stands on: movePosition rewrites the
 * front as the agent moves, and the two optimize methods replace it with shorter ways found by a
 * ray or a brief search. init has to succeed first, since other methods use m_Path and m_Mesh
 * without checking them. The corridor counts as current while m_MeshStamp equals the mesh's stamp;
 * setCorridor leaves that stamp alone, so another call such as setStale or reset has to renew it.
 */
#include "Runtime/NavigationMesh/Core/PathCorridor.h"

#include "Runtime/NavigationMesh/Core/NavMesh.h"
#include "Runtime/NavigationMesh/Core/NavMeshAllocation.h"
#include "Runtime/NavigationMesh/Core/NavMeshGeometry.h"
#include "Runtime/NavigationMesh/Core/NavMeshQuery.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr int kMaxVisibilityPolys = 32;
constexpr int kMaxTopologyIterations = 8;
constexpr int kMaxTopologyResult = 8;
constexpr int kMaxMoveVisited = 16;

// The furthest polygon of the path that visited holds: path index and the smallest visited index.
bool FurthestCommon(const NavPolyRef* path, int length, const NavPolyRef* visited, int count, int& pathIndex,
                    int& visitedIndex)
{
    for (int i = length - 1; i >= 0; --i)
    {
        bool found = false;
        // There is no break on a match: the loop runs downward so that the smallest index is
        // written last.
        for (int j = count - 1; j >= 0; --j)
            if (path[i] == visited[j])
            {
                pathIndex = i;
                visitedIndex = j;
                found = true;
            }
        if (found)
            return true;
    }
    return false;
}
} // namespace

int PathCorridorMergeStartMoved(NavPolyRef* path, int length, int capacity, const NavPolyRef* visited, int count)
{
    int furthestPath = -1, furthestVisited = -1;
    if (!FurthestCommon(path, length, visited, count, furthestPath, furthestVisited))
        return length;
    // visited runs from the old start to the new polygon, so it is copied in reverse. Path A B C D
    // with visited A B E meets at B: req = 2 and orig = 2 give E B C D.
    const int req = std::min(count - furthestVisited, capacity);
    const int orig = std::min(furthestPath + 1, length);
    int size = std::max(0, length - orig);
    if (req + size > capacity)
        size = capacity - req;
    if (size > 0)
        std::memmove(path + req, path + orig, sizeof(NavPolyRef) * size_t(size));
    for (int i = 0; i < req; ++i)
        path[i] = visited[(count - 1) - i];
    return req + size;
}

int PathCorridorMergeShortcut(NavPolyRef* path, int length, int capacity, const NavPolyRef* visited, int count)
{
    int furthestPath = -1, furthestVisited = -1;
    if (!FurthestCommon(path, length, visited, count, furthestPath, furthestVisited) || furthestVisited <= 0)
        return length;
    // Here visited already runs toward the target, and the shared polygon stays in the tail: A B C
    // D E with visited A X D gives req = 2, orig = 3 and the path A X D E. Sharing only the start
    // shortens nothing, hence the early return.
    const int req = std::min(furthestVisited, capacity);
    const int orig = furthestPath;
    int size = std::max(0, length - orig);
    if (req + size > capacity)
        size = capacity - req;
    if (size > 0)
        std::memmove(path + req, path + orig, sizeof(NavPolyRef) * size_t(size));
    for (int i = 0; i < req; ++i)
        path[i] = visited[i];
    return req + size;
}

PathCorridor::~PathCorridor()
{
    navFree(m_Path);
}

void PathCorridor::release()
{
    navFree(m_Path);
    m_Path = nullptr;
    m_PathCount = 0;
    m_Capacity = 0;
    m_State = 0;
}

bool PathCorridor::init(const dtNavMesh* mesh, int capacity)
{
    if (capacity < 1)
        return false;
    NavPolyRef* path = static_cast<NavPolyRef*>(navAlloc(sizeof(NavPolyRef) * size_t(capacity)));
    if (path == nullptr)
        return false;
    // The old block goes only once the new one exists, so a failed init leaves the corridor as it
    // was.
    navFree(m_Path);
    m_Path = path;
    m_Mesh = mesh;
    m_Granule = capacity;
    m_Capacity = capacity;
    m_PathCount = 0;
    m_State = kValid;
    m_MeshStamp = mesh->getChangeStamp();
    return true;
}

bool PathCorridor::grow(int length)
{
    // Rounds up to whole granules: 300 with a granule of 256 gives 512. Counting in 64 bits keeps
    // the sum from overflowing before the size check.
    const int64_t capacity = (int64_t(length) + m_Granule - 1) / m_Granule * m_Granule;
    if (capacity > 0x7fffffff / int64_t(sizeof(NavPolyRef)))
        return false;
    void* grown = navRealloc(m_Path, sizeof(NavPolyRef) * size_t(capacity));
    if (grown == nullptr)
        return false;
    m_Path = static_cast<NavPolyRef*>(grown);
    m_Capacity = int32_t(capacity);
    return true;
}

void PathCorridor::reset(NavPolyRef ref, const float* pos)
{
    m_Path[0] = ref;
    m_PathCount = 1;
    if (ref != 0)
    {
        navVcopy(m_Pos, pos);
        navVcopy(m_Target, pos);
        m_State = kValid;
    }
    else
        m_State = 0;
    m_MeshStamp = m_Mesh->getChangeStamp();
}

void PathCorridor::invalidatePath()
{
    m_Path[0] = 0;
    m_PathCount = 1;
    m_State = 0;
    m_MeshStamp = m_Mesh->getChangeStamp();
}

void PathCorridor::snapToTarget()
{
    navVcopy(m_Pos, m_Target);
    // Taken before m_PathCount drops to 1, while the whole path still counts.
    m_Path[0] = getLastPoly();
    m_PathCount = 1;
}

void PathCorridor::setCorridor(const float* target, const dtNavMeshQuery* query, const NavPolyRef* path, int length,
                               bool partial)
{
    // If growing fails, the path is cut at its far end. path must not point into m_Path, whose
    // block can move here and which memcpy must not overlap.
    if (length > m_Capacity && !grow(length))
        length = m_Capacity;
    length = std::max(length, 0);
    navVcopy(m_Target, target);
    if (length > 0)
        std::memcpy(m_Path, path, sizeof(NavPolyRef) * size_t(length));
    m_PathCount = length;
    m_State = uint8_t((length != 0 ? kValid : 0) | (partial ? kPartial : 0));
    float h = 0.0f;
    if (length > 0 && NavStatusSucceed(query->getPolyHeight(m_Path[length - 1], m_Target, &h)))
        m_Target[1] = h;
}

NavStatus PathCorridor::findCorners(float* cornerVerts, uint8_t* cornerFlags, NavPolyRef* cornerRefs, int* count,
                                    int capacity, const dtNavMeshQuery* query) const
{
    int n = 0;
    const NavStatus status = query->buildStraightPath(m_Pos, m_Target, m_Path, m_PathCount, cornerVerts, cornerFlags,
                                                      cornerRefs, &n, capacity);
    *count = 0;
    if (n == 0)
        return kNavSuccess;

    const float minDistance = 0.01f;
    int first = 0;
    // Drops corners already reached, within 0.01 in the plane, so that the first one left gives a
    // direction to steer in. The corner of an off-mesh connection stays even then, so the caller
    // still sees it.
    while (first < n && (cornerFlags[first] & kNavStraightPathOffMeshConnection) == 0 &&
           navVdist2DSqr(&cornerVerts[first * 3], m_Pos) <= minDistance * minDistance)
        ++first;
    if (first > 0)
    {
        n -= first;
        std::memmove(cornerVerts, cornerVerts + first * 3, sizeof(float) * 3 * size_t(n));
        std::memmove(cornerFlags, cornerFlags + first, size_t(n));
        if (cornerRefs != nullptr)
            std::memmove(cornerRefs, cornerRefs + first, sizeof(NavPolyRef) * size_t(n));
    }
    // The list ends with the first off-mesh connection; later corners lie beyond it.
    for (int i = 0; i < n; ++i)
        if ((cornerFlags[i] & kNavStraightPathOffMeshConnection) != 0)
        {
            n = i + 1;
            break;
        }
    *count = n;
    return kNavSuccess | (status & kNavPartialResult);
}

void PathCorridor::optimizePathVisibility(const float* next, const dtNavMeshQuery* query, const dtQueryFilter* filter)
{
    if (m_PathCount < 1)
        return;
    NavRaycastHit hit;
    NavPolyRef visited[kMaxVisibilityPolys];
    int count = 0;
    query->raycast(m_Path[0], m_Pos, next, filter, &hit, visited, &count, kMaxVisibilityPolys);
    // count is tested first, so hit.t is read only after the ray has crossed into another polygon.
    // A ray stopped before 99 percent of the way changes nothing.
    if (count > 1 && hit.t > 0.99f)
        m_PathCount = PathCorridorMergeShortcut(m_Path, m_PathCount, m_Capacity, visited, count);
}

bool PathCorridor::optimizePathTopology(dtNavMeshQuery* query, const dtQueryFilter* filter)
{
    if (m_PathCount < 3)
        return false;
    NavPolyRef result[kMaxTopologyResult];
    int count = 0;
    // The query holds the search between these calls, so it must not serve another one meanwhile.
    // At most 8 iterations and 8 result polygons keep the cost small and the repair near the front
    // of the path.
    NavStatus status = query->beginPathSearch(m_Path[0], m_Path[m_PathCount - 1], m_Pos, m_Target, filter);
    if (!NavStatusFailed(status))
        status = query->updatePathSearch(kMaxTopologyIterations, nullptr);
    if (NavStatusSucceed(status))
    {
        int length = 0;
        status = query->finishPartialPathSearch(m_Path, m_PathCount, &length);
    }
    if (NavStatusSucceed(status))
        status = query->getPathSearchResult(result, &count, kMaxTopologyResult);
    if (NavStatusSucceed(status) && count > 0)
    {
        m_PathCount = PathCorridorMergeShortcut(m_Path, m_PathCount, m_Capacity, result, count);
        return true;
    }
    return false;
}

bool PathCorridor::moveOverOffMeshConnection(NavPolyRef connection, float* startPos, float* endPos,
                                             const dtNavMeshQuery* query)
{
    int index = 0;
    while (index < m_PathCount && m_Path[index] != connection)
        ++index;
    // Covers both a connection that is not found and one at the end, which has no polygon to land
    // on.
    if (index >= m_PathCount - 1)
        return false;
    // Read before the path is shifted, as it tells from which side the connection is entered. In A
    // B C D with connection B it is A, and C D remains.
    const NavPolyRef previous = index > 0 ? m_Path[index - 1] : 0;
    const int removed = index + 1;
    std::memmove(m_Path, m_Path + removed, sizeof(NavPolyRef) * size_t(m_PathCount - removed));
    m_PathCount -= removed;
    if (NavStatusFailed(
            query->getAttachedNavMesh()->getOffMeshConnectionPolyEndPoints(previous, connection, startPos, endPos)))
        return false;
    navVcopy(m_Pos, endPos);
    return true;
}

void PathCorridor::movePosition(const float* newPos, const dtNavMeshQuery* query, const dtQueryFilter* filter)
{
    if (newPos[0] == m_Pos[0] && newPos[2] == m_Pos[2])
        return;
    float result[3];
    NavPolyRef visited[kMaxMoveVisited];
    int count = 0;
    const NavStatus status = query->moveAlongSurface(m_PathCount > 0 ? m_Path[0] : 0, m_Pos, newPos, filter, result,
                                                     visited, &count, kMaxMoveVisited);
    if (NavStatusFailed(status))
    {
        m_State = uint8_t(m_State & ~kValid);
        return;
    }
    m_PathCount = PathCorridorMergeStartMoved(m_Path, m_PathCount, m_Capacity, visited, count);
    // This follows the merge because m_Path[0] must already be the polygon under result. h starts
    // as the old height in case the lookup sets none.
    float h = m_Pos[1];
    query->getPolyHeight(m_Path[0], result, &h);
    m_Pos[0] = result[0];
    m_Pos[1] = h;
    m_Pos[2] = result[2];
}

bool PathCorridor::setTargetOnLastPoly(NavPolyRef ref, const float* pos)
{
    // Lets a target move within its polygon without a new path; a stale path is refused because
    // its polygons may no longer match the mesh.
    if (getLastPoly() != ref || isPathStale())
        return false;
    navVcopy(m_Target, pos);
    return true;
}

bool PathCorridor::isPathStale() const
{
    // Stamp 0 marks a path declared stale by setStale, whatever the mesh's own stamp is.
    return m_MeshStamp == 0 || m_MeshStamp != m_Mesh->getChangeStamp();
}

void PathCorridor::setValid(bool valid)
{
    m_State = uint8_t(valid ? (m_State | kValid) : (m_State & ~kValid));
}

void PathCorridor::setStale(bool stale)
{
    // Passing false adopts the current stamp without examining the path, so the caller vouches for
    // it.
    m_MeshStamp = stale ? 0 : m_Mesh->getChangeStamp();
}
