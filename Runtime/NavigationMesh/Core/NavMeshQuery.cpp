/*
 * Sets up and releases a query's search memory and answers geometric questions about a mesh it
 * only borrows. init has to come first, because the geometric lookups read the mesh pointer it
 * stores. Off-mesh connections branch off early in those lookups and are treated as a pair of
 * mapped end points. For a nearest-polygon search the mesh reports candidates by box; those
 * passing the filter go through closestPointOnPoly, which settles the position with
 * closestPointOnPolyBoundary and then takes y from getPolyHeight.
 */
#include "Runtime/NavigationMesh/Core/NavMeshQuery.h"

#include "Runtime/NavigationMesh/Core/NavMesh.h"
#include "Runtime/NavigationMesh/Core/NavMeshAllocation.h"
#include "Runtime/NavigationMesh/Core/NavMeshGeometry.h"

#include <algorithm>
#include <limits>
#include <new>

namespace
{
constexpr int kTinyPoolNodes = 64;
constexpr int kTinyPoolBuckets = 32;

// Placement new in navAlloc memory means the pool has to be released by an explicit destructor
// call and navFree, not by delete. Returns null if either the memory or the pool's own init fails,
// with nothing left allocated.
NavNodePool* CreatePool(int maxNodes, int hashSize)
{
    void* memory = navAlloc(sizeof(NavNodePool));
    if (memory == nullptr)
        return nullptr;
    NavNodePool* pool = new (memory) NavNodePool();
    if (!pool->init(maxNodes, hashSize))
    {
        pool->~NavNodePool();
        navFree(memory);
        return nullptr;
    }
    return pool;
}

// Takes the pointer by reference and clears it, so a repeated release, as from init and later the
// destructor, finds null and does nothing.
void FreeQueue(NavNodeQueue*& queue)
{
    if (queue == nullptr)
        return;
    queue->~NavNodeQueue();
    navFree(queue);
    queue = nullptr;
}

// Smallest power of two not below v, and 1 for anything up to 1. init passes a quarter of the node
// count: 100 nodes give 25, hence 32 buckets, and 3 nodes give 0, hence 1.
int NextPowerOfTwo(int v)
{
    int n = 1;
    while (n < v)
        n <<= 1;
    return n;
}

// Filtered nearest-polygon collector. It resolves candidates through the query, so the distance is
// taken to the position with its surface height, and equal distances keep the earlier candidate.
class QueryNearest final : public dtQueryCallback
{
public:
    QueryNearest(const dtNavMeshQuery& query, const dtQueryFilter& filter, const float* center)
        : m_Query(query), m_Filter(filter), m_Center(center)
    {
    }

    void process(const dtMeshTile*, const NavPolyRef* refs, const NavPoly* const* polys, int count) override
    {
        for (int i = 0; i < count; ++i)
        {
            // The flag test comes first because it is far cheaper than the closest-point work
            // below.
            if (!m_Filter.passFilter(polys[i]->flags))
                continue;
            float closest[3];
            if (NavStatusFailed(m_Query.closestPointOnPoly(refs[i], m_Center, closest)))
                continue;
            const float d = navVdistSqr(m_Center, closest);
            if (d < m_BestDistance)
            {
                m_BestDistance = d;
                m_BestRef = refs[i];
                navVcopy(m_BestPoint, closest);
            }
        }
    }

    const dtNavMeshQuery& m_Query;
    const dtQueryFilter& m_Filter;
    const float* m_Center;
    NavPolyRef m_BestRef = 0;
    float m_BestDistance = std::numeric_limits<float>::max();
    float m_BestPoint[3] = {0, 0, 0};
};

// Resolves a detail triangle corner: indices below vertCount are polygon vertices, later ones
// count on from vertBase. With 4 vertices, index 4 is the first detail vertex.
const float* DetailVertex(const dtMeshTile* tile, const NavPoly& poly, const NavDetailMesh& dm, uint16_t index)
{
    return index < poly.vertCount ? &tile->verts[poly.verts[index] * 3]
                                  : &tile->detailVerts[(dm.vertBase + (index - poly.vertCount)) * 3];
}
} // namespace

void dtNavMeshQuery::freePool(NavNodePool*& pool)
{
    if (pool == nullptr)
        return;
    pool->~NavNodePool();
    navFree(pool);
    pool = nullptr;
}

// Also copes with an init that stopped halfway, since members not reached are still null. The mesh
// is not owned and stays untouched.
dtNavMeshQuery::~dtNavMeshQuery()
{
    freePool(m_TinyNodePool);
    freePool(m_NodePool);
    FreeQueue(m_OpenList);
    navFree(m_NodeHeuristic);
}

dtNavMeshQuery* dtAllocNavMeshQuery()
{
    void* memory = navAlloc(sizeof(dtNavMeshQuery));
    return memory == nullptr ? nullptr : new (memory) dtNavMeshQuery();
}

// Pairs with dtAllocNavMeshQuery; a query from plain new must not come here, because the memory
// goes back through navFree.
void dtFreeNavMeshQuery(dtNavMeshQuery* query)
{
    if (query == nullptr)
        return;
    query->~dtNavMeshQuery();
    navFree(query);
}

// May be called again to attach another mesh or change the size: the old memory is released first.
// A node count out of range is rejected before anything changes, whereas running out of memory
// leaves a partly built query for the destructor or the next init to clean up.
NavStatus dtNavMeshQuery::init(const dtNavMesh* mesh, int maxNodes)
{
    // Node indices are 16 bits.
    if (maxNodes < 0 || maxNodes > 65535)
        return kNavFailure | kNavInvalidParam;
    m_NavMesh = mesh;
    // The search state holds pointers into the main pool, so it is reset along with the pools
    // about to be freed.
    m_Query = QueryData();
    freePool(m_TinyNodePool);
    freePool(m_NodePool);
    FreeQueue(m_OpenList);
    navFree(m_NodeHeuristic);
    // Cleared at once because the early returns below would otherwise leave a dangling pointer for
    // the destructor to free again.
    m_NodeHeuristic = nullptr;

    m_TinyNodePool = CreatePool(kTinyPoolNodes, kTinyPoolBuckets);
    if (m_TinyNodePool == nullptr)
        return kNavFailure | kNavOutOfMemory;
    if (maxNodes == 0)
        return kNavSuccess;
    m_NodePool = CreatePool(maxNodes, NextPowerOfTwo(maxNodes / 4));
    if (m_NodePool == nullptr)
        return kNavFailure | kNavOutOfMemory;
    void* memory = navAlloc(sizeof(NavNodeQueue));
    if (memory == nullptr)
        return kNavFailure | kNavOutOfMemory;
    m_OpenList = new (memory) NavNodeQueue();
    if (!m_OpenList->init(maxNodes))
    {
        FreeQueue(m_OpenList);
        return kNavFailure | kNavOutOfMemory;
    }
    // Needs the pool built above: the queue is given the address of the node at index 1 and the
    // node count.
    if (!m_OpenList->trackPositions(m_NodePool->getNodeAtIdx(1), maxNodes))
        return kNavFailure | kNavOutOfMemory;
    // One float for each main-pool node, left uninitialized here.
    m_NodeHeuristic = static_cast<float*>(navAlloc(sizeof(float) * size_t(maxNodes)));
    if (m_NodeHeuristic == nullptr)
        return kNavFailure | kNavOutOfMemory;
    return kNavSuccess;
}

// A reference that can't be resolved costs 0, which a caller can't tell apart from a real cost of
// zero, so references should be valid beforehand.
float dtNavMeshQuery::getCost(const dtNavMesh* mesh, const dtQueryFilter* filter, NavPolyRef ref)
{
    if (NavDecodePolyIdType(ref) == kNavPolyTypeOffMeshConnection)
    {
        const OffMeshConnection* con = mesh->getOffMeshConnectionByRef(ref);
        if (con == nullptr)
            return 0.0f;
        // Exactly -1 marks a connection without its own cost. A modifier of 2.5 is used as it is,
        // even if the area costs 3; with -1 the result is 3.
        return con->costModifier != -1.0f ? con->costModifier : filter->getAreaCost(con->area);
    }
    const dtMeshTile* tile = nullptr;
    const NavPoly* poly = nullptr;
    if (NavStatusFailed(mesh->getTileAndPolyByRef(ref, &tile, &poly)))
        return 0.0f;
    return filter->getAreaCost(poly->area);
}

// The filter is dereferenced and must not be null, while both outputs may be. With no match
// nearestRef is set to 0 but nearestPt is left as it was.
NavStatus dtNavMeshQuery::findNearestPoly(const float* center, const float* extents, const dtQueryFilter* filter,
                                          NavPolyRef* nearestRef, float* nearestPt) const
{
    QueryNearest query(*this, *filter, center);
    const NavStatus status = m_NavMesh->queryPolygons(center, extents, &query);
    if (nearestRef != nullptr)
        *nearestRef = query.m_BestRef;
    if (nearestPt != nullptr && query.m_BestRef != 0)
        navVcopy(nearestPt, query.m_BestPoint);
    return status;
}

// For a polygon, the boundary step fixes the position and the height step replaces only y. If the
// height step fails, closest has already been overwritten, so its content counts only on success.
NavStatus dtNavMeshQuery::closestPointOnPoly(NavPolyRef ref, const float* pos, float* closest) const
{
    if (NavDecodePolyIdType(ref) == kNavPolyTypeOffMeshConnection)
    {
        const OffMeshConnection* con = m_NavMesh->getOffMeshConnectionByRef(ref);
        if (con == nullptr)
            return kNavFailure | kNavInvalidParam;
        const float* v0 = con->endPoints[0].mapped;
        const float* v1 = con->endPoints[1].mapped;
        // A connection has no surface, so the answer is one of its ends; at equal distance the
        // second end wins.
        navVcopy(closest, navVdistSqr(pos, v0) < navVdistSqr(pos, v1) ? v0 : v1);
        return kNavSuccess;
    }
    NavStatus status = closestPointOnPolyBoundary(ref, pos, closest);
    if (NavStatusFailed(status))
        return status;
    float h = 0.0f;
    status = getPolyHeight(ref, closest, &h);
    if (NavStatusFailed(status))
        return status;
    closest[1] = h;
    return kNavSuccess;
}

NavStatus dtNavMeshQuery::closestPointOnPolyBoundary(NavPolyRef ref, const float* pos, float* closest) const
{
    // A connection's boundary is its two snapped ends, as for closestPointOnPoly.
    if (NavDecodePolyIdType(ref) == kNavPolyTypeOffMeshConnection)
    {
        const OffMeshConnection* con = m_NavMesh->getOffMeshConnectionByRef(ref);
        if (con == nullptr)
            return kNavFailure | kNavInvalidParam;
        const float* v0 = con->endPoints[0].mapped;
        const float* v1 = con->endPoints[1].mapped;
        navVcopy(closest, navVdistSqr(pos, v0) < navVdistSqr(pos, v1) ? v0 : v1);
        return kNavSuccess;
    }
    const dtMeshTile* tile = nullptr;
    const NavPoly* poly = nullptr;
    if (NavStatusFailed(m_NavMesh->getTileAndPolyByRef(ref, &tile, &poly)) || poly == nullptr)
        return kNavFailure | kNavInvalidParam;
    float verts[kNavVertsPerPoly * 3] = {};
    float edged[kNavVertsPerPoly] = {};
    float edget[kNavVertsPerPoly] = {};
    const int nv = poly->vertCount;
    for (int i = 0; i < nv; ++i)
        navVcopy(&verts[i * 3], &tile->verts[poly->verts[i] * 3]);
    // Inside the polygon the position is returned unchanged, y included, so that y need not lie on
    // the surface.
    if (distancePtPolyEdgesSqr(pos, verts, nv, edged, edget))
    {
        navVcopy(closest, pos);
        return kNavSuccess;
    }
    // Outside, the edge with the smallest distance is chosen, the lowest index on a tie, and the
    // point is found along it with that edge's parameter.
    int nearest = 0;
    for (int i = 1; i < nv; ++i)
        if (edged[i] < edged[nearest])
            nearest = i;
    // The modulo closes the outline: in a 4-sided polygon edge 3 runs from vertex 3 back to vertex
    // 0.
    navVlerp(closest, &verts[nearest * 3], &verts[((nearest + 1) % nv) * 3], edget[nearest]);
    return kNavSuccess;
}

// On a connection the height is blended by the distances to both ends: heights 1 and 3 with
// distances 1 and 3 give u = 0.25 and a height of 1.5. On a polygon it comes from the detail
// triangles.
NavStatus dtNavMeshQuery::getPolyHeight(NavPolyRef ref, const float* pos, float* height) const
{
    if (NavDecodePolyIdType(ref) == kNavPolyTypeOffMeshConnection)
    {
        const OffMeshConnection* con = m_NavMesh->getOffMeshConnectionByRef(ref);
        if (con == nullptr)
            return kNavFailure | kNavInvalidParam;
        const float* v0 = con->endPoints[0].mapped;
        const float* v1 = con->endPoints[1].mapped;
        const float d0 = navVdist(pos, v0);
        const float d1 = navVdist(pos, v1);
        // Both ends on the position: endpoint 0's height rather than 0 / 0.
        const float u = d0 + d1 > 0.0f ? d0 / (d0 + d1) : 0.0f;
        *height = v0[1] + (v1[1] - v0[1]) * u;
        return kNavSuccess;
    }
    const dtMeshTile* tile = nullptr;
    const NavPoly* poly = nullptr;
    if (NavStatusFailed(m_NavMesh->getTileAndPolyByRef(ref, &tile, &poly)))
        return kNavFailure | kNavInvalidParam;
    // Detail meshes run parallel to the polygon array, so the polygon's offset in it is the index.
    const uint32_t ip = uint32_t(poly - tile->polys);
    const NavDetailMesh& dm = tile->detailMeshes[ip];
    for (int j = 0; j < dm.triCount; ++j)
    {
        const NavDetailTri& tri = tile->detailTris[dm.triBase + uint32_t(j)];
        float h;
        // The first triangle that yields a height ends the search.
        if (closestHeightPointTriangle(pos, DetailVertex(tile, *poly, dm, tri.v[0]),
                                       DetailVertex(tile, *poly, dm, tri.v[1]), DetailVertex(tile, *poly, dm, tri.v[2]),
                                       h))
        {
            *height = h;
            return kNavSuccess;
        }
    }
    // Reached when no triangle accepted the position, for instance because it lies just beyond an
    // edge. The height is then taken from the closest triangle edge, measured in the xz plane so
    // that the position's own y has no influence.
    float bestHeight = std::numeric_limits<float>::max();
    float bestDistance = std::numeric_limits<float>::max();
    for (int j = 0; j < dm.triCount; ++j)
    {
        const NavDetailTri& tri = tile->detailTris[dm.triBase + uint32_t(j)];
        const float* v[3] = {DetailVertex(tile, *poly, dm, tri.v[0]), DetailVertex(tile, *poly, dm, tri.v[1]),
                             DetailVertex(tile, *poly, dm, tri.v[2])};
        // Corner pairs of the three edges; t from the distance test runs from the first corner of
        // a pair to the second.
        static const int kEdges[3][2] = {{2, 0}, {0, 1}, {1, 2}};
        for (const auto& edge : kEdges)
        {
            const float* a = v[edge[0]];
            const float* b = v[edge[1]];
            float t;
            const float d = distancePtSegSqr2D(pos, a, b, t);
            if (d < bestDistance)
            {
                bestDistance = d;
                bestHeight = a[1] + (b[1] - a[1]) * t;
            }
        }
    }
    *height = bestHeight;
    return kNavSuccess;
}

// The portal is found through the links of from, so the direction matters: left and right come
// from the polygon being left. The first link to the target decides.
NavStatus dtNavMeshQuery::getPortalPoints(NavPolyRef from, NavPolyRef to, float* left, float* right) const
{
    const bool fromIsConnection = NavDecodePolyIdType(from) == kNavPolyTypeOffMeshConnection;
    const bool toIsConnection = NavDecodePolyIdType(to) == kNavPolyTypeOffMeshConnection;
    if (fromIsConnection || toIsConnection)
    {
        const OffMeshConnection* con = m_NavMesh->getOffMeshConnectionByRef(fromIsConnection ? from : to);
        if (con == nullptr || !m_NavMesh->isValidPolyRef(fromIsConnection ? to : from))
            return kNavFailure | kNavInvalidParam;
        for (const NavLink* link = m_NavMesh->getFirstLink(from); link != nullptr;
             link = m_NavMesh->getLink(link->next))
            if (link->ref == to)
            {
                // A connection is entered or left at a single point, so both portal sides
                // coincide. The low bit of the link's edge picks the end.
                const float* end = con->endPoints[link->edge & 1].mapped;
                navVcopy(left, end);
                navVcopy(right, end);
                return kNavSuccess;
            }
        // Both references are valid here but not linked, so the status lacks the invalid-parameter
        // bit; two unlinked polygons do get it at the end of the method.
        return kNavFailure;
    }
    const dtMeshTile* fromTile = nullptr;
    const NavPoly* fromPoly = nullptr;
    const dtMeshTile* toTile = nullptr;
    const NavPoly* toPoly = nullptr;
    if (NavStatusFailed(m_NavMesh->getTileAndPolyByRef(from, &fromTile, &fromPoly)) ||
        NavStatusFailed(m_NavMesh->getTileAndPolyByRef(to, &toTile, &toPoly)))
        return kNavFailure | kNavInvalidParam;
    for (const NavLink* link = m_NavMesh->getFirstLink(from); link != nullptr; link = m_NavMesh->getLink(link->next))
    {
        if (link->ref != to)
            continue;
        const int nv = fromPoly->vertCount;
        const float* va = &fromTile->verts[fromPoly->verts[link->edge % nv] * 3];
        const float* vb = &fromTile->verts[fromPoly->verts[(link->edge + 1) % nv] * 3];
        navVcopy(left, va);
        navVcopy(right, vb);
        // Internal links and links covering the full 0 to 255 range use the whole edge, so the
        // vertices are returned exactly, without interpolation.
        if (link->side == kNavLinkInternal || (link->bmin == 0 && link->bmax == 255))
            return kNavSuccess;
        // bmin and bmax give the shared part of the edge in 255ths. With 51 and 204 the fractions
        // are 0.2 and 0.8, so an edge from x = 0 to x = 10 yields a portal from 2 to 8.
        const float s = 1.0f / 255.0f;
        const float tmin = std::max(link->bmin * s, 0.0f);
        const float tmax = std::min(link->bmax * s, 1.0f);
        navVlerp(left, va, vb, tmin);
        navVlerp(right, va, vb, tmax);
        return kNavSuccess;
    }
    return kNavFailure | kNavInvalidParam;
}
