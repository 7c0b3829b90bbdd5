// dtNavMeshQuery's local questions: sliding over the surface, rays, neighbourhoods and walls.
// The two local searches use the tiny pool and a first-in-first-out queue of 48 nodes.

#include "Runtime/NavigationMesh/Core/NavMesh.h"
#include "Runtime/NavigationMesh/Core/NavMeshGeometry.h"
#include "Runtime/NavigationMesh/Core/NavMeshQuery.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace
{
// Answers short-range questions about the surface around one known polygon, without a full path
// search. moveAlongSurface and findLocalNeighbourhood spread outwards polygon by polygon through a
// NodeQueue, and both clear and refill the shared m_TinyNodePool, so one call wipes the nodes of
// the last. raycast keeps no nodes and steps through the edge the ray leaves by, while
// getPolyWallSegments looks at a single polygon and uses a sorted SegInterval list to find the
// closed parts of border edges. The filter passed in decides which neighbours count as open. Lists
// go into the caller's arrays, and kNavBufferTooSmall reports that one ran out of room.
constexpr int kMaxQueue = 48;
// Neighbours read per edge in moveAlongSurface. The lists share one array: edge j starts at j *
// kNeisPerEdge and its list ends early at a 0.
constexpr int kNeisPerEdge = 4;
// Limit on link intervals per border edge. The array itself is two longer, so the two end markers
// still fit when links have used up the limit.
constexpr int kMaxIntervals = 16;

bool IsLinkToConnection(NavPolyRef ref)
{
    return NavDecodePolyIdType(ref) == kNavPolyTypeOffMeshConnection;
}

// A bounded first-in-first-out queue of nodes.
struct NodeQueue
{
    // Live entries are nodes[head] to nodes[tail - 1]. pop does not check for an empty queue, so
    // callers test empty() first.
    NavNode* nodes[kMaxQueue];
    int head = 0;
    int tail = 0;

    bool empty() const { return head == tail; }
    NavNode* pop() { return nodes[head++]; }
    // The queue never holds more than kMaxQueue nodes at once.
    void push(NavNode* node)
    {
        // A push on a full queue is dropped without a sign to the caller: the node stays closed in
        // the pool but its own neighbours are not explored from it.
        if (tail - head >= kMaxQueue)
            return;
        // The array end is reached although popped slots are free at the front, so the live part
        // slides down. With head 10 and tail 48, 38 pointers move to slot 0 and the queue goes on
        // with head 0 and tail 38.
        if (tail == kMaxQueue)
        {
            std::memmove(nodes, nodes + head, sizeof(NavNode*) * size_t(tail - head));
            tail -= head;
            head = 0;
        }
        nodes[tail++] = node;
    }
};

// A stretch of one edge in link units, where 0 is the edge's first vertex and 255 its second; ref
// 0 marks a stretch with no neighbour. The fields are signed 16-bit because the end markers use -1
// and 256, which a byte cannot hold.
struct SegInterval
{
    NavPolyRef ref;
    int16_t tmin;
    int16_t tmax;
};

// Keeps the list in order along the edge by inserting before the first interval that starts at or
// after tmax. With 0..100 present, 100..255 goes behind it and -1..0 goes in front. An interval
// beyond capacity is dropped.
void InsertInterval(SegInterval* ints, int& count, int capacity, int16_t tmin, int16_t tmax, NavPolyRef ref)
{
    if (count + 1 > capacity)
        return;
    int idx = 0;
    while (idx < count && tmax > ints[idx].tmin)
        ++idx;
    std::memmove(ints + idx + 1, ints + idx, sizeof(SegInterval) * size_t(count - idx));
    ints[idx] = SegInterval{ref, tmin, tmax};
    ++count;
}
} // namespace

// Spreads breadth-first from startRef until a polygon contains endPos; failing that, the result is
// the point nearest to endPos on the edges that led nowhere new. When nothing better turns up,
// resultPos is startPos and visited stays empty, still with success.
NavStatus dtNavMeshQuery::moveAlongSurface(NavPolyRef startRef, const float* startPos, const float* endPos,
                                           const dtQueryFilter* filter, float* resultPos, NavPolyRef* visited,
                                           int* visitedCount, int capacity) const
{
    *visitedCount = 0;
    if (capacity < 1 || startRef == 0 || !m_NavMesh->isValidPolyRef(startRef))
        return kNavFailure | kNavInvalidParam;
    if (!filter->passFilter(m_NavMesh->getPolyFlags(startRef)))
        return kNavFailure;

    NavNodePool& pool = *m_TinyNodePool;
    pool.clear();
    NavNode* start = pool.getNode(startRef);
    // Assigning the whole field sets the closed state and clears the parent index together, which
    // makes the start the end of each parent chain.
    start->parentAndState = NavNode::kClosed;

    float bestPos[3];
    navVcopy(bestPos, startPos);
    float bestDistance = std::numeric_limits<float>::max();
    NavNode* bestNode = nullptr;

    float searchCenter[3];
    // The search is held to a circle around the middle of the move. For a move of 4 units the
    // radius is 2.001; the small extra keeps a move of zero length from getting a radius of 0.
    navVlerp(searchCenter, startPos, endPos, 0.5f);
    const float searchRadius = navVdist(startPos, endPos) * 0.5f + 0.001f;
    const float searchRadiusSqr = searchRadius * searchRadius;

    NodeQueue queue;
    queue.push(start);
    float verts[kNavVertsPerPoly * 3];
    NavPolyRef neis[kNavVertsPerPoly * kNeisPerEdge];
    while (!queue.empty())
    {
        NavNode* current = queue.pop();
        const int nverts = m_NavMesh->getPolyGeometry(current->id, verts, neis, kNeisPerEdge);
        if (nverts == 0)
            continue;
        // endPos is copied with its own height; it is not projected onto the polygon.
        if (pointInConvexPolygon2D(endPos, verts, nverts))
        {
            bestNode = current;
            navVcopy(bestPos, endPos);
            break;
        }
        for (int i = 0, j = nverts - 1; i < nverts; j = i++)
        {
            const float* vj = &verts[j * 3];
            const float* vi = &verts[i * 3];
            int taken = 0;
            // Several neighbours can share one edge, as happens where tiles meet, so each is tried
            // and taken counts those that were queued.
            for (int k = 0; k < kNeisPerEdge && neis[j * kNeisPerEdge + k] != 0; ++k)
            {
                const NavPolyRef neighbourRef = neis[j * kNeisPerEdge + k];
                NavNode* neighbour = pool.getNode(neighbourRef);
                if (neighbour == nullptr || neighbour->isClosed())
                    continue;
                if (!filter->passFilter(m_NavMesh->getPolyFlags(neighbourRef)))
                    continue;
                float t;
                if (distancePtSegSqr2D(searchCenter, vj, vi, t) > searchRadiusSqr)
                    continue;
                // Closing on discovery, not on pop, keeps a polygon from being queued twice. The
                // assignment wipes the field, so the parent has to be set after it.
                neighbour->parentAndState = NavNode::kClosed;
                neighbour->setParentIndex(pool.getNodeIdx(current));
                ++taken;
                queue.push(neighbour);
            }
            // Nothing new was entered through this edge, be it a bare wall, filtered, out of reach
            // or already visited beyond, so it is a place where the move may stop. The strict
            // comparison keeps the first of equally near points.
            if (taken == 0)
            {
                float t;
                const float d = distancePtSegSqr2D(endPos, vj, vi, t);
                if (d < bestDistance)
                {
                    navVlerp(bestPos, vj, vi, t);
                    bestDistance = d;
                    bestNode = current;
                }
            }
        }
    }

    NavStatus status = kNavSuccess;
    if (bestNode != nullptr)
    {
        // Parents lead from the best node back to the start. Turning the links round first lets
        // visited be written in walking order, start polygon first, and cut at the far end when it
        // is short.
        NavNode* prev = nullptr;
        for (NavNode* node = bestNode; node != nullptr;)
        {
            NavNode* next = pool.getNodeAtIdx(node->getParentIndex());
            node->setParentIndex(pool.getNodeIdx(prev));
            prev = node;
            node = next;
        }
        int n = 0;
        for (const NavNode* node = prev; node != nullptr; node = pool.getNodeAtIdx(node->getParentIndex()))
        {
            visited[n++] = node->id;
            // Raised as soon as the array is full, so a chain that fits exactly gets the flag too.
            if (n >= capacity)
            {
                status |= kNavBufferTooSmall;
                break;
            }
        }
        *visitedCount = n;
    }
    navVcopy(resultPos, bestPos);
    return status;
}

// Walks the ray through the polygons it crosses, measuring in fractions of startPos to endPos.
// lastT holds how far the ray has got and does not go backwards. path may be null, and so may
// pathCount.
NavStatus dtNavMeshQuery::raycast(NavPolyRef startRef, const float* startPos, const float* endPos,
                                  const dtQueryFilter* filter, NavRaycastHit* hit, NavPolyRef* path, int* pathCount,
                                  int capacity) const
{
    *hit = NavRaycastHit();
    if (pathCount != nullptr)
        *pathCount = 0;
    if (startRef == 0 || !m_NavMesh->isValidPolyRef(startRef))
        return kNavFailure | kNavInvalidParam;

    NavStatus status = kNavSuccess;
    NavPolyRef current = startRef;
    NavPolyRef previous = startRef;
    float lastT = 0.0f;
    float cost = 0.0f;
    int n = 0;
    float verts[kNavVertsPerPoly * 3];
    for (;;)
    {
        const int nverts = m_NavMesh->getPolyGeometry(current, verts, nullptr, 0);
        float tmin = 0.0f, tmax = 0.0f;
        int entrySeg = -1, exitSeg = -1;
        // A polygon the ray does not cross (or cannot be read) stops it where it was.
        if (nverts == 0 || !intersectSegmentPoly2D(startPos, endPos, verts, nverts, tmin, tmax, entrySeg, exitSeg))
        {
            hit->t = lastT;
            hit->lastPoly = previous;
            hit->blockingPoly = current;
            break;
        }
        if (tmax > lastT)
        {
            // Fractions are weighted by area cost here and turned into length at the end. A 10
            // unit ray with 0.4 at cost 1 and 0.6 at cost 3 sums to 2.2 and gives a pathCost of
            // 22.
            cost += (tmax - lastT) * filter->getAreaCost(m_NavMesh->getPolyArea(current));
            lastT = tmax;
        }
        if (path != nullptr)
        {
            if (n < capacity)
                path[n++] = current;
            else
                status |= kNavBufferTooSmall;
        }

        // No exit edge means the ray ends inside this polygon: the full length was travelled, and
        // blockingPoly names the final polygon.
        if (exitSeg == -1)
        {
            hit->t = 1.0f;
            hit->lastPoly = current;
            hit->blockingPoly = current;
            break;
        }

        const float* va = &verts[exitSeg * 3];
        const float* vb = &verts[((exitSeg + 1) % nverts) * 3];
        NavPolyRef nextRef = 0;
        bool found = false;
        for (const NavLink* link = m_NavMesh->getFirstLink(current); link != nullptr;
             link = m_NavMesh->getLink(link->next))
        {
            if (link->edge != exitSeg || IsLinkToConnection(link->ref))
                continue;
            // An internal link, or a border link open from 0 to 255, covers the entire edge, so no
            // position test is needed.
            if (link->side == kNavLinkInternal || (link->bmin == 0 && link->bmax == 255))
            {
                nextRef = link->ref;
                found = true;
                break;
            }
            // A partial border link: the ray must cross the open part of the edge.
            const int axis = (link->side == 0 || link->side == 4) ? 2 : ((link->side == 2 || link->side == 6) ? 0 : -1);
            if (axis < 0)
                continue;
            // The open part is compared along the one axis the border edge runs on. For an edge
            // from x 0 to x 10 with bmin 51 and bmax 102, it is 2 to 4; for an edge from 10 to 0
            // it comes out as 8 and 6, hence the swap.
            const float s = 1.0f / 255.0f;
            float lmin = va[axis] + (vb[axis] - va[axis]) * (float(link->bmin) * s);
            float lmax = va[axis] + (vb[axis] - va[axis]) * (float(link->bmax) * s);
            if (lmin > lmax)
                std::swap(lmin, lmax);
            const float at = startPos[axis] + (endPos[axis] - startPos[axis]) * tmax;
            if (at >= lmin && at <= lmax)
            {
                nextRef = link->ref;
                found = true;
                break;
            }
        }

        const bool wall = !found || nextRef == 0;
        // The wall test comes first so that the filter is not asked about reference 0.
        // blockingPoly then tells the cases apart: 0 for a bare edge, the neighbour's reference
        // when the filter refused it.
        if (wall || !filter->passFilter(m_NavMesh->getPolyFlags(nextRef)))
        {
            hit->blockingPoly = wall ? 0 : nextRef;
            // The edge direction turned by a right angle in the xz plane, x in slot 0 and z in
            // slot 1. An edge along +x with dx 4 and dz 0 gives (0, -1). An edge of no length
            // leaves the default normal.
            const float dx = vb[0] - va[0];
            const float dz = vb[2] - va[2];
            const float length = std::sqrt(dx * dx + dz * dz);
            if (length > 0.0f)
            {
                hit->hitNormal[0] = dz / length;
                hit->hitNormal[1] = -dx / length;
            }
            hit->t = lastT;
            hit->lastPoly = current;
            break;
        }
        previous = current;
        current = nextRef;
    }
    hit->pathCost = cost * navVdist(startPos, endPos);
    if (pathCount != nullptr)
        *pathCount = n;
    return status;
}

// Collects polygons whose connecting portal comes within radius of center, breadth-first, leaving
// out those that overlap earlier results in the xz plane. refs[0] is the start with parent 0;
// parents may be null.
NavStatus dtNavMeshQuery::findLocalNeighbourhood(NavPolyRef startRef, const float* center, float radius,
                                                 const dtQueryFilter* filter, NavPolyRef* refs, NavPolyRef* parents,
                                                 int* count, int capacity) const
{
    *count = 0;
    if (startRef == 0 || !m_NavMesh->isValidPolyRef(startRef))
        return kNavFailure | kNavInvalidParam;

    NavNodePool& pool = *m_TinyNodePool;
    pool.clear();
    NavNode* start = pool.getNode(startRef);
    start->parentAndState = NavNode::kClosed;

    NavStatus status = kNavSuccess;
    int n = 0;
    if (capacity >= 1)
    {
        refs[n] = startRef;
        if (parents != nullptr)
            parents[n] = 0;
        ++n;
    }
    else
        status |= kNavBufferTooSmall;

    const float radiusSqr = radius * radius;
    NodeQueue queue;
    queue.push(start);
    float verts[kNavVertsPerPoly * 3];
    float otherVerts[kNavVertsPerPoly * 3];
    while (!queue.empty())
    {
        NavNode* current = queue.pop();
        const NavPolyRef currentRef = current->id;
        for (const NavLink* link = m_NavMesh->getFirstLink(currentRef); link != nullptr;
             link = m_NavMesh->getLink(link->next))
        {
            const NavPolyRef neighbourRef = link->ref;
            if (neighbourRef == 0 || IsLinkToConnection(neighbourRef))
                continue;
            NavNode* neighbour = pool.getNode(neighbourRef);
            if (neighbour == nullptr || neighbour->isClosed())
                continue;
            if (!filter->passFilter(m_NavMesh->getPolyFlags(neighbourRef)))
                continue;
            float left[3], right[3];
            if (NavStatusFailed(getPortalPoints(currentRef, neighbourRef, left, right)))
                continue;
            float t;
            if (distancePtSegSqr2D(center, left, right, t) > radiusSqr)
                continue;

            // Closed before the overlap test, so a polygon turned down below is not tried again
            // from another side.
            neighbour->parentAndState = NavNode::kClosed;
            neighbour->setParentIndex(pool.getNodeIdx(current));

            const int nverts = m_NavMesh->getPolyGeometry(neighbourRef, verts, nullptr, 0);
            bool overlap = false;
            for (int k = 0; k < n && !overlap; ++k)
            {
                // Results linked to the current polygon are exempt from the overlap test, since
                // polygons around a shared corner or edge touch without lying over one another.
                bool linked = false;
                for (const NavLink* l = m_NavMesh->getFirstLink(currentRef); l != nullptr && !linked;
                     l = m_NavMesh->getLink(l->next))
                    linked = l->ref == refs[k];
                if (linked)
                    continue;
                const int nother = m_NavMesh->getPolyGeometry(refs[k], otherVerts, nullptr, 0);
                overlap = nother > 0 && overlapPolyPoly2D(verts, nverts, otherVerts, nother);
            }
            if (overlap)
                continue;

            // With a full array the walk still goes on, but polygons it no longer records are also
            // not compared against in later overlap tests.
            if (n < capacity)
            {
                refs[n] = neighbourRef;
                if (parents != nullptr)
                    parents[n] = currentRef;
                ++n;
            }
            else
                status |= kNavBufferTooSmall;
            queue.push(neighbour);
        }
    }
    *count = n;
    return status;
}

// Writes six floats per segment, start point then end point. Passing segmentRefs also asks for the
// open stretches, with the neighbour's reference; walls carry 0.
NavStatus dtNavMeshQuery::getPolyWallSegments(NavPolyRef ref, const dtQueryFilter* filter, float* segments,
                                              NavPolyRef* segmentRefs, int* count, int capacity) const
{
    *count = 0;
    const dtMeshTile* tile = nullptr;
    const NavPoly* poly = nullptr;
    if (NavStatusFailed(m_NavMesh->getTileAndPolyByRef(ref, &tile, &poly)) || poly == nullptr)
        return kNavFailure | kNavInvalidParam;

    NavStatus status = kNavSuccess;
    int n = 0;
    const bool storePortals = segmentRefs != nullptr;
    auto emit = [&](const float* a, const float* b, float ta, float tb, NavPolyRef segmentRef) {
        if (n >= capacity)
        {
            status |= kNavBufferTooSmall;
            return;
        }
        navVlerp(&segments[n * 6], a, b, ta);
        navVlerp(&segments[n * 6 + 3], a, b, tb);
        if (segmentRefs != nullptr)
            segmentRefs[n] = segmentRef;
        ++n;
    };

    const NavPolyRef base = m_NavMesh->getPolyRefBase(tile);
    const int nverts = poly->vertCount;
    for (int i = 0, j = nverts - 1; i < nverts; j = i++)
    {
        const float* vj = &tile->verts[poly->verts[j] * 3];
        const float* vi = &tile->verts[poly->verts[i] * 3];
        const uint16_t code = poly->neis[j];
        if ((code & kNavExtLink) != 0)
        {
            SegInterval ints[kMaxIntervals + 2];
            int nints = 0;
            for (const NavLink* link = m_NavMesh->getFirstLink(ref); link != nullptr;
                 link = m_NavMesh->getLink(link->next))
            {
                if (link->edge != j || link->ref == 0 || IsLinkToConnection(link->ref))
                    continue;
                if (!filter->passFilter(m_NavMesh->getPolyFlags(link->ref)))
                    continue;
                InsertInterval(ints, nints, kMaxIntervals, int16_t(link->bmin), int16_t(link->bmax), link->ref);
            }
            // The markers close the list at both ends, so gaps before the first link and after the
            // last are found like those between links. A single link 51..102 leaves walls 0..51
            // and 102..255, that is 0 to 0.2 and 0.4 to 1 of the edge. With no usable link the
            // whole edge is one wall.
            InsertInterval(ints, nints, kMaxIntervals + 2, -1, 0, 0);
            InsertInterval(ints, nints, kMaxIntervals + 2, 255, 256, 0);
            for (int k = 1; k < nints; ++k)
            {
                if (storePortals && ints[k].ref != 0)
                    emit(vj, vi, float(ints[k].tmin) / 255.0f, float(ints[k].tmax) / 255.0f, ints[k].ref);
                const int16_t wallMin = ints[k - 1].tmax;
                const int16_t wallMax = ints[k].tmin;
                if (wallMin != wallMax)
                    emit(vj, vi, float(wallMin) / 255.0f, float(wallMax) / 255.0f, 0);
            }
        }
        else if (code != 0)
        {
            // The code is the neighbour's index in this tile plus one, as 0 means no neighbour:
            // code 8 is polygon 7.
            const NavPolyRef neighbourRef = base | NavPolyRef(code - 1);
            if (storePortals)
                emit(vj, vi, 0.0f, 1.0f, neighbourRef);
            else if (!filter->passFilter(m_NavMesh->getPolyFlags(neighbourRef)))
                emit(vj, vi, 0.0f, 1.0f, 0);
        }
        else
            emit(vj, vi, 0.0f, 1.0f, 0);
    }
    *count = n;
    return status;
}
