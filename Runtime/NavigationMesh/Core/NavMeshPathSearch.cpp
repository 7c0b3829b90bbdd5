// dtNavMeshQuery's sliced A* over polygons and off-mesh connections, and the funnel that turns a
// polygon path into corner points.

#include "Runtime/NavigationMesh/Core/NavMesh.h"
#include "Runtime/NavigationMesh/Core/NavMeshGeometry.h"
#include "Runtime/NavigationMesh/Core/NavMeshQuery.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Finds a polygon path in slices and turns such a path into corner points. beginPathSearch resets
// m_Query and seeds the node pool and open list, updatePathSearch expands nodes until it is done
// or out of iterations, one of the two finish methods turns the parent chain round, and
// getPathSearchResult copies it out and clears m_Query. That order matters, because these steps
// share m_Query, m_NodePool, m_OpenList and m_NodeHeuristic. buildStraightPath stands apart: it
// needs a path and the mesh but no search state. The helpers at the top mostly spare repeated
// reference lookups for polygons in a tile already at hand.
constexpr float kHeuristicScale = 0.999f;

bool IsConnectionRef(NavPolyRef ref)
{
    return NavDecodePolyIdType(ref) == kNavPolyTypeOffMeshConnection;
}

// Equal within 1/16384.
bool PointsEqual(const float* a, const float* b)
{
    const float eps = 1.0f / 16384.0f;
    return navVdistSqr(a, b) < eps * eps;
}

// Reverses the parent chain from node; returns the node reached last (the chain's head) and the
// chain's length.
NavNode* ReverseChain(NavNodePool& pool, NavNode* node, int& length)
{
    NavNode* prev = nullptr;
    length = 0;
    while (node != nullptr)
    {
        // The old parent is read before it is overwritten. A chain b to a to start, entered at b,
        // becomes start to a to b, so from here on the parent index means the next polygon on the
        // way.
        NavNode* next = pool.getNodeAtIdx(node->getParentIndex());
        node->setParentIndex(pool.getNodeIdx(prev));
        prev = node;
        node = next;
        ++length;
    }
    return prev;
}

// getPortalPoints(from, link's target) for a polygon's link to a polygon, read off the link itself
// when it is the first link to that target (the one getPortalPoints would find). False otherwise.
bool PortalOfFirstLink(const dtNavMesh& mesh, const dtMeshTile* tile, const NavPoly* poly, const NavLink* firstLink,
                       const NavLink* link, float* left, float* right)
{
    if (poly == nullptr || IsConnectionRef(link->ref))
        return false;
    // A polygon can have several links to the same target. If an earlier one exists,
    // getPortalPoints would answer with that one, so this link's own portal would be a different
    // stretch.
    for (const NavLink* l = firstLink; l != link; l = mesh.getLink(l->next))
        if (l == nullptr || l->ref == link->ref)
            return false;
    // The edge and its successor modulo the vertex count, without dividing for edges in range.
    const int nv = poly->vertCount;
    const int edge = link->edge < nv ? link->edge : link->edge % nv;
    const int next = edge + 1 == nv ? 0 : edge + 1;
    const float* va = &tile->verts[poly->verts[edge] * 3];
    const float* vb = &tile->verts[poly->verts[next] * 3];
    if (link->side == kNavLinkInternal || (link->bmin == 0 && link->bmax == 255))
    {
        navVcopy(left, va);
        navVcopy(right, vb);
        return true;
    }
    // bmin and bmax are 255ths of the edge: 51 and 204 give a portal from 0.2 to 0.8 of the way
    // from va to vb.
    const float s = 1.0f / 255.0f;
    navVlerp(left, va, vb, std::max(link->bmin * s, 0.0f));
    navVlerp(right, va, vb, std::min(link->bmax * s, 1.0f));
    return true;
}

// A polygon reference of the same (live) tile as a known one, within its polygon count.
bool SameTileValid(const dtMeshTile* tile, NavPolyRef known, NavPolyRef ref)
{
    // The low 20 bits are left out of the comparison, and polygon type and index are tested on
    // their own. The index bound is what allows callers to use the result directly in tile->polys.
    const NavPolyRef tileBits = ~NavPolyRef(0xfffff);
    return tile != nullptr && NavDecodePolyIdType(ref) == kNavPolyTypeGround && (ref & tileBits) == (known & tileBits) &&
           NavDecodePolyIdPoly(ref) < uint32_t(tile->header->polyCount);
}

// closestPointOnPolyBoundary of a polygon whose tile is known: the same crossing rule and edge
// distances as distancePtPolyEdgesSqr (each edge from vertex j to j + 1, the nearest the first of
// the smallest), read in place and kept as it goes rather than through arrays.
void ClosestPointOnBoundary(const dtMeshTile* tile, const NavPoly& poly, const float* pos, float* closest)
{
    const int nv = poly.vertCount;
    bool inside = false;
    int nearest = 0;
    float nearestSqr = 0.0f;
    float nearestT = 0.0f;
    for (int j = 0; j < nv; ++j)
    {
        const float* vj = &tile->verts[poly.verts[j] * 3];
        const float* vi = &tile->verts[poly.verts[j + 1 == nv ? 0 : j + 1] * 3];
        // Counts edge crossings towards +x; an odd number means inside. The first condition also
        // guarantees that the two z values differ, so the division is not by zero.
        if (((vi[2] > pos[2]) != (vj[2] > pos[2])) &&
            (pos[0] < (vj[0] - vi[0]) * (pos[2] - vi[2]) / (vj[2] - vi[2]) + vi[0]))
            inside = !inside;
        float t;
        const float d = distancePtSegSqr2D(pos, vj, vi, t);
        if (j == 0 || d < nearestSqr)
        {
            nearest = j;
            nearestSqr = d;
            nearestT = t;
        }
    }
    // An inside point is returned unchanged, with its own height. Outside, the height comes from
    // interpolating along the nearest edge.
    if (inside)
    {
        navVcopy(closest, pos);
        return;
    }
    const int next = nearest + 1 == nv ? 0 : nearest + 1;
    navVlerp(closest, &tile->verts[poly.verts[nearest] * 3], &tile->verts[poly.verts[next] * 3], nearestT);
}

// getPolyFlags, read directly for a polygon of the same tile as a known one.
uint32_t FlagsNear(const dtNavMesh& mesh, const dtMeshTile* tile, NavPolyRef known, NavPolyRef ref)
{
    if (SameTileValid(tile, known, ref))
        return tile->polys[NavDecodePolyIdPoly(ref)].flags;
    return mesh.getPolyFlags(ref);
}

// The caller's output arrays with a fill count. points holds three floats per corner; flags and
// refs may be null and are then skipped.
struct StraightPathOut
{
    float* points;
    uint8_t* flags;
    NavPolyRef* refs;
    int count;
    int capacity;
};

// Appends a corner, or replaces the last one when it is the same point. Returns in progress to go
// on, else the final status (the end point written or the capacity reached).
NavStatus AppendCorner(StraightPathOut& out, const float* pos, uint8_t flag, NavPolyRef ref)
{
    // The stored point stays and takes the new flag and reference. This is how a corner that
    // coincides with the end gets relabelled as the end instead of appearing twice. It reports in
    // progress even for the end flag.
    if (out.count > 0 && PointsEqual(&out.points[(out.count - 1) * 3], pos))
    {
        if (out.flags != nullptr)
            out.flags[out.count - 1] = flag;
        if (out.refs != nullptr)
            out.refs[out.count - 1] = ref;
        return kNavInProgress;
    }
    if (out.count >= out.capacity)
        return kNavSuccess | kNavBufferTooSmall;
    navVcopy(&out.points[out.count * 3], pos);
    if (out.flags != nullptr)
        out.flags[out.count] = flag;
    if (out.refs != nullptr)
        out.refs[out.count] = ref;
    ++out.count;
    // kNavBufferTooSmall here means that the array is full, not that something was lost: an end
    // point landing in the last slot gets it as well.
    if (flag == kNavStraightPathEnd || out.count >= out.capacity)
        return kNavSuccess | (out.count >= out.capacity ? kNavBufferTooSmall : 0);
    return kNavInProgress;
}
} // namespace

// Checks the inputs and sets up a search, which updatePathSearch then carries out. The filter is
// kept by pointer, so it has to outlive the updates.
NavStatus dtNavMeshQuery::beginPathSearch(NavPolyRef startRef, NavPolyRef endRef, const float* startPos,
                                          const float* endPos, const dtQueryFilter* filter)
{
    m_Query = QueryData();
    // Failure is stored first so that each early return below leaves a state which
    // updatePathSearch and the finish methods refuse.
    m_Query.status = kNavFailure;
    m_Query.startRef = startRef;
    m_Query.endRef = endRef;
    navVcopy(m_Query.startPos, startPos);
    navVcopy(m_Query.endPos, endPos);
    m_Query.filter = filter;

    if (startRef == 0 || endRef == 0 || !m_NavMesh->isValidPolyRef(startRef) || !m_NavMesh->isValidPolyRef(endRef) ||
        m_NodePool == nullptr || m_OpenList == nullptr || m_NodeHeuristic == nullptr)
        return kNavFailure | kNavInvalidParam;
    if (!filter->passFilter(m_NavMesh->getPolyFlags(startRef)))
        return kNavFailure;
    // No nodes are made in this case; the finish methods and getPathSearchResult recognise it by
    // comparing the two references again.
    if (startRef == endRef)
    {
        m_Query.status = kNavSuccess;
        return kNavSuccess;
    }

    m_NodePool->clear();
    m_OpenList->clear();
    float closest[3];
    if (NavStatusFailed(closestPointOnPoly(startRef, endPos, closest)))
        navVcopy(closest, startPos);
    // The estimate is the straight distance from the polygon to the end, kept slightly low: 10
    // units count as 9.99.
    const float h = navVdist(endPos, closest) * kHeuristicScale;

    NavNode* start = m_NodePool->getNode(startRef);
    navVcopy(start->pos, startPos);
    start->cost = 0.0f;
    start->total = h;
    start->parentAndState = NavNode::kOpen;
    m_OpenList->push(start);
    // Reached again as a neighbour, the start is measured to its boundary like every polygon.
    if (NavStatusFailed(closestPointOnPolyBoundary(startRef, endPos, closest)))
        navVcopy(closest, startPos);
    // m_NodeHeuristic runs parallel to the node pool. Node indices start at 1, as 0 stands for no
    // node, hence the subtraction.
    m_NodeHeuristic[m_NodePool->getNodeIdx(start) - 1] = navVdist(endPos, closest) * kHeuristicScale;

    // The node with the smallest estimate so far is remembered, so that a search which does not
    // reach the end still has somewhere to lead.
    m_Query.lastBestNode = start;
    m_Query.lastBestNodeCost = h;
    m_Query.status = kNavInProgress;
    return m_Query.status;
}

// Expands up to maxIter nodes and can be called again while the status is in progress. A search
// already finished or failed just returns its status.
NavStatus dtNavMeshQuery::updatePathSearch(int maxIter, int* doneIters)
{
    int iter = 0;
    if (doneIters != nullptr)
        *doneIters = 0;
    if (!NavStatusInProgress(m_Query.status))
        return m_Query.status;
    // Tiles may have changed between two slices, so both ends are checked again before any stored
    // node is used.
    if (!m_NavMesh->isValidPolyRef(m_Query.startRef) || !m_NavMesh->isValidPolyRef(m_Query.endRef))
    {
        m_Query.status = kNavFailure;
        return kNavFailure;
    }

    const dtQueryFilter* filter = m_Query.filter;
    const NavStatus detail = m_Query.status & kNavStatusDetailMask;
    NavStatus outOfNodes = 0;
    while (iter < maxIter && !m_OpenList->empty())
    {
        NavNode* best = m_OpenList->pop();
        ++iter;
        best->setFlags(NavNode::kClosed);

        // The search ends when the end polygon is taken from the open list, not when it is first
        // reached, because until then a cheaper route can still replace its parent and cost.
        if (best->id == m_Query.endRef)
        {
            m_Query.lastBestNode = best;
            m_Query.status = kNavSuccess | detail | outOfNodes;
            if (doneIters != nullptr)
                *doneIters = iter;
            return m_Query.status;
        }

        const NavPolyRef bestRef = best->id;
        const NavNode* parent = m_NodePool->getNodeAtIdx(best->getParentIndex());
        const NavPolyRef parentRef = parent != nullptr ? parent->id : 0;
        const dtMeshTile* bestTile = nullptr;
        const NavPoly* bestPoly = nullptr;
        // The node and its parent may come from an earlier slice, so both must still resolve. A
        // parent in the same live tile passes by the short check.
        if (NavStatusFailed(m_NavMesh->getTileAndPolyByRef(bestRef, &bestTile, &bestPoly)) ||
            (parentRef != 0 && !SameTileValid(bestTile, bestRef, parentRef) && !m_NavMesh->isValidPolyRef(parentRef)))
        {
            m_Query.status = kNavFailure;
            if (doneIters != nullptr)
                *doneIters = iter;
            return kNavFailure;
        }
        // A connection has no polygon record, which leaves bestPoly null, so its cost is looked up
        // through the mesh.
        const float bestCost = bestPoly != nullptr ? filter->getAreaCost(bestPoly->area) : getCost(m_NavMesh, filter, bestRef);
        // NaN fails each of these comparisons, so the flag also rules out NaN for the shortcut
        // further down.
        const bool stepsNonNegative = bestCost >= 0.0f && bestCost <= std::numeric_limits<float>::max() &&
                                      best->cost >= -std::numeric_limits<float>::max();

        // The polygon's link list read off its tile, already resolved above.
        const NavLink* const firstLink = bestPoly != nullptr
                                             ? m_NavMesh->getLink(bestTile->firstLinks[bestPoly - bestTile->polys])
                                             : m_NavMesh->getFirstLink(bestRef);
        // The node now on top is most often the next one taken: its links are fetched while this
        // one is expanded (a hint only).
        if (!m_OpenList->empty() && bestPoly != nullptr)
        {
            const NavPolyRef nextRef = m_OpenList->top()->id;
            if (SameTileValid(bestTile, bestRef, nextRef))
                if (const NavLink* nextLink = m_NavMesh->getLink(bestTile->firstLinks[NavDecodePolyIdPoly(nextRef)]))
                    __builtin_prefetch(nextLink);
        }
        for (const NavLink* link = firstLink; link != nullptr; link = m_NavMesh->getLink(link->next))
        {
            const NavPolyRef neighbourRef = link->ref;
            // Going straight back to where this node was reached from is skipped.
            if (neighbourRef == 0 || neighbourRef == parentRef)
                continue;
            if (!filter->passFilter(FlagsNear(*m_NavMesh, bestTile, bestRef, neighbourRef)))
                continue;
            NavNode* neighbour = m_NodePool->getNode(neighbourRef);
            if (neighbour == nullptr)
            {
                // The pool is full, but neighbours that already have nodes can still be improved,
                // so the loop continues and the status carries the flag.
                outOfNodes = kNavOutOfNodes;
                continue;
            }
            const uint32_t neighbourIndex = m_NodePool->getNodeIdx(neighbour) - 1;
            // A node with neither state bit has not been given a position, cost or estimate yet.
            const bool fresh = (neighbour->parentAndState & (NavNode::kOpen | NavNode::kClosed)) == 0;
            if (fresh)
            {
                float left[3], right[3];
                if (!PortalOfFirstLink(*m_NavMesh, bestTile, bestPoly, firstLink, link, left, right) &&
                    NavStatusFailed(getPortalPoints(bestRef, neighbourRef, left, right)))
                    continue;
                float d[3], rel[3];
                navVsub(d, right, left);
                const float lengthSqr = navVdot(d, d);
                // A portal of 0.01 units or less is treated as a point, which also avoids dividing
                // by almost nothing.
                if (lengthSqr <= 0.0001f)
                    navVcopy(neighbour->pos, left);
                else
                {
                    navVsub(rel, best->pos, left);
                    // The entry point is the portal point nearest to the current position, kept 5%
                    // away from either end. For a portal from x 0 to x 10 and a position at x 12,
                    // t is 1.2, clamped to 0.95, so the entry is at x 9.5. Later visits keep this
                    // position.
                    const float t = std::clamp(navVdot(d, rel) / lengthSqr, 0.05f, 0.95f);
                    navVmad(neighbour->pos, left, d, t);
                }
            }

            const float stepSqr = navVdistSqr(neighbour->pos, best->pos);
            float heuristic = 0.0f;
            if (!fresh && neighbourRef != m_Query.endRef)
            {
                // The estimate depends on the polygon and the end, not on the route, so the stored
                // value can be used again.
                heuristic = m_NodeHeuristic[neighbourIndex];
                if (heuristic < m_Query.lastBestNodeCost)
                {
                    m_Query.lastBestNodeCost = heuristic;
                    m_Query.lastBestNode = neighbour;
                }
                // With a step cost that cannot be negative or NaN, the total is at least
                // best cost + heuristic as rounded: when that already fails to improve on the
                // node, so does the total, and its square root is not needed.
                if (stepsNonNegative && stepSqr <= std::numeric_limits<float>::max() &&
                    best->cost + heuristic >= neighbour->total)
                    continue;
            }
            // The step runs across the current polygon, so its area cost applies. For the end
            // polygon the last leg to endPos is added at that polygon's own cost and the estimate
            // stays 0. Cost 8, a step of 3 at cost 2 and a last leg of 4 at cost 1 give 18.
            float cost = best->cost + std::sqrt(stepSqr) * bestCost;
            if (neighbourRef == m_Query.endRef)
                cost += navVdist(m_Query.endPos, neighbour->pos) * getCost(m_NavMesh, filter, neighbourRef);
            else if (fresh)
            {
                float closest[3];
                if (SameTileValid(bestTile, bestRef, neighbourRef))
                    ClosestPointOnBoundary(bestTile, bestTile->polys[NavDecodePolyIdPoly(neighbourRef)],
                                           m_Query.endPos, closest);
                else if (NavStatusFailed(closestPointOnPolyBoundary(neighbourRef, m_Query.endPos, closest)))
                    continue;
                heuristic = navVdist(m_Query.endPos, closest) * kHeuristicScale;
                m_NodeHeuristic[neighbourIndex] = heuristic;
            }
            // Reaching the end polygon counts as an estimate of 0, so it replaces a best node that
            // still had distance left.
            if ((fresh || neighbourRef == m_Query.endRef) && heuristic < m_Query.lastBestNodeCost)
            {
                m_Query.lastBestNodeCost = heuristic;
                m_Query.lastBestNode = neighbour;
            }

            const float total = cost + heuristic;
            // On an equal total the route found first stays.
            if ((neighbour->isOpen() || neighbour->isClosed()) && total >= neighbour->total)
                continue;

            const bool wasOpen = neighbour->isOpen();
            // Keeps the open bit and drops the closed one, so a closed node with a cheaper route
            // is opened again. The new total must be stored before modify or push, which place the
            // node in the list by it.
            neighbour->setFlags(neighbour->parentAndState & NavNode::kOpen);
            neighbour->setParentIndex(m_NodePool->getNodeIdx(best));
            neighbour->id = neighbourRef;
            neighbour->cost = cost;
            neighbour->total = total;
            if (wasOpen)
                m_OpenList->modify(neighbour);
            else
            {
                neighbour->setFlags(NavNode::kOpen);
                m_OpenList->push(neighbour);
            }
        }
    }
    m_Query.status |= outOfNodes;
    // Running out of open nodes also counts as success. finishPathSearch then compares
    // lastBestNode with the end and marks the result as partial.
    if (m_OpenList->empty())
        m_Query.status = kNavSuccess | (m_Query.status & kNavStatusDetailMask);
    if (doneIters != nullptr)
        *doneIters = iter;
    return m_Query.status;
}

// Accepts a search still in progress and leads to the best node so far. It overwrites the parent
// links the search relies on, so the search cannot be continued or finished a second time.
NavStatus dtNavMeshQuery::finishPathSearch(int* pathLength)
{
    *pathLength = 0;
    // No search begun counts as failed.
    if (NavStatusFailed(m_Query.status) || m_Query.status == 0)
    {
        m_Query = QueryData();
        return kNavFailure;
    }
    if (m_Query.startRef == m_Query.endRef)
        *pathLength = 1;
    else
    {
        if (m_Query.lastBestNode == nullptr)
        {
            m_Query = QueryData();
            return kNavFailure;
        }
        if (m_Query.lastBestNode->id != m_Query.endRef)
            m_Query.status |= kNavPartialResult;
        m_Query.pathHead = ReverseChain(*m_NodePool, m_Query.lastBestNode, *pathLength);
    }
    return kNavSuccess | (m_Query.status & kNavStatusDetailMask);
}

// Leads to the furthest polygon of an existing path that the search has a node for, instead of the
// one nearest the end.
NavStatus dtNavMeshQuery::finishPartialPathSearch(const NavPolyRef* existing, int existingLength, int* pathLength)
{
    *pathLength = 0;
    if (existingLength <= 0)
        return kNavFailure;
    if (NavStatusFailed(m_Query.status) || m_Query.status == 0)
    {
        m_Query = QueryData();
        return kNavFailure;
    }
    if (m_Query.startRef == m_Query.endRef)
        *pathLength = 1;
    else
    {
        NavNode* node = nullptr;
        // Goes backwards through the old path: with A, B, C, D and nodes for A and B, it tries D
        // and C and settles on B. findNode only looks up. If nothing matches, m_Query is left as
        // it was.
        for (int i = existingLength - 1; i >= 0 && node == nullptr; --i)
            node = m_NodePool->findNode(existing[i]);
        if (node == nullptr)
            return kNavFailure;
        m_Query.pathHead = ReverseChain(*m_NodePool, node, *pathLength);
    }
    return kNavSuccess | (m_Query.status & kNavStatusDetailMask);
}

NavStatus dtNavMeshQuery::getPathSearchResult(NavPolyRef* path, int* pathLength, int capacity)
{
    *pathLength = 0;
    if (NavStatusFailed(m_Query.status))
    {
        m_Query = QueryData();
        return kNavFailure;
    }
    // Returns without clearing m_Query, so the call can be repeated with room for a result.
    if (capacity < 1)
        return kNavFailure | kNavInvalidParam;
    // Taken now because m_Query is cleared before the return.
    NavStatus status = m_Query.status & kNavStatusDetailMask;
    int n = 0;
    // Two zero references are equal too, but they describe no path.
    if (m_Query.startRef == m_Query.endRef && m_Query.startRef != 0)
        path[n++] = m_Query.startRef;
    else
    {
        if (m_Query.pathHead == nullptr)
            return kNavFailure;
        // After a finish method, parent indices lead from the start onwards, so the order is
        // already right. Without one, pathHead is still null and the call has failed above.
        for (const NavNode* node = m_Query.pathHead; node != nullptr;
             node = m_NodePool->getNodeAtIdx(node->getParentIndex()))
        {
            path[n++] = node->id;
            if (n >= capacity)
            {
                status |= kNavBufferTooSmall;
                break;
            }
        }
    }
    m_Query = QueryData();
    *pathLength = n;
    return kNavSuccess | status;
}

// Pulls a string through the portals of the path. From the current corner, apex, it keeps a funnel
// between a left and a right point and narrows it portal by portal; when one side crosses the
// other, the crossed side's point becomes the next corner.
NavStatus dtNavMeshQuery::buildStraightPath(const float* startPos, const float* endPos, const NavPolyRef* path,
                                            int pathLength, float* points, uint8_t* flags, NavPolyRef* refs,
                                            int* count, int capacity) const
{
    *count = 0;
    if (capacity < 1 || pathLength < 1 || path[0] == 0)
        return kNavFailure | kNavInvalidParam;

    StraightPathOut out{points, flags, refs, 0, capacity};
    NavStatus status = AppendCorner(out, startPos, kNavStraightPathStart, path[0]);
    if (status != kNavInProgress)
    {
        *count = out.count;
        return status;
    }

    if (pathLength > 1)
    {
        float apex[3], left[3], right[3];
        navVcopy(apex, startPos);
        navVcopy(left, startPos);
        navVcopy(right, startPos);
        int apexIndex = 0, leftIndex = 0, rightIndex = 0;
        bool leftIsConnection = false, rightIsConnection = false;
        // leftRef and rightRef name the polygon entered at that side's portal. 0 stands for the
        // end point, which makes a corner there the end corner.
        NavPolyRef leftRef = path[0], rightRef = path[0];

        for (int i = 0; i < pathLength; ++i)
        {
            float portalLeft[3], portalRight[3];
            bool nextIsConnection = false;
            // Portal i lies between path[i] and path[i + 1]. After the last polygon the end point
            // serves as a portal of no width, which closes the funnel on it.
            if (i + 1 < pathLength)
            {
                if (NavStatusFailed(getPortalPoints(path[i], path[i + 1], portalLeft, portalRight)))
                {
                    // The path no longer resolves here: end on the last polygon that does.
                    float closest[3];
                    if (NavStatusFailed(closestPointOnPolyBoundary(path[i], endPos, closest)))
                        return kNavFailure | kNavInvalidParam;
                    AppendCorner(out, closest, 0, path[i]);
                    *count = out.count;
                    return kNavSuccess | kNavPartialResult | (out.count >= capacity ? kNavBufferTooSmall : 0);
                }
                nextIsConnection = IsConnectionRef(path[i + 1]);
            }
            else
            {
                navVcopy(portalLeft, endPos);
                navVcopy(portalRight, endPos);
            }

            if (i == 0)
            {
                float t;
                // A start lying on the first portal gives the funnel no usable angle, so that
                // portal is skipped. A connection still needs its own corner, or the path would
                // not show where it is entered.
                if (distancePtSegSqr2D(apex, portalLeft, portalRight, t) < 0.001f * 0.001f)
                {
                    if (nextIsConnection)
                    {
                        status = AppendCorner(out, portalLeft, kNavStraightPathOffMeshConnection, path[i + 1]);
                        if (status != kNavInProgress)
                        {
                            *count = out.count;
                            return status;
                        }
                    }
                    continue;
                }
            }

            const NavPolyRef nextRef = i + 1 < pathLength ? path[i + 1] : 0;
            if (navTriArea2D(apex, right, portalRight) <= 0.0f)
            {
                // The new right point narrows the funnel. It is taken if the right side still sits
                // on the apex or if the point has not crossed the left side; otherwise the path
                // has to bend round the left point.
                if (PointsEqual(apex, right) || navTriArea2D(apex, left, portalRight) > 0.0f)
                {
                    navVcopy(right, portalRight);
                    rightRef = nextRef;
                    rightIsConnection = nextIsConnection;
                    rightIndex = i;
                }
                else
                {
                    navVcopy(apex, left);
                    const uint8_t flag = leftRef == 0 ? kNavStraightPathEnd
                                                      : (leftIsConnection ? kNavStraightPathOffMeshConnection : 0);
                    status = AppendCorner(out, apex, flag, leftRef);
                    if (status != kNavInProgress)
                    {
                        *count = out.count;
                        return status;
                    }
                    // Both sides collapse onto the new apex and the scan resumes after the portal
                    // the corner came from. If that was portal 2 while looking at portal 5, the
                    // next one examined is 3, so portals can be visited more than once.
                    navVcopy(left, apex);
                    navVcopy(right, apex);
                    apexIndex = leftIndex;
                    rightIndex = apexIndex;
                    i = apexIndex;
                    continue;
                }
            }

            // The same test mirrored, with the signs turned round. It runs after the right side
            // was updated, so it compares against the current right point.
            if (navTriArea2D(apex, left, portalLeft) >= 0.0f)
            {
                if (PointsEqual(apex, left) || navTriArea2D(apex, right, portalLeft) < 0.0f)
                {
                    navVcopy(left, portalLeft);
                    leftRef = nextRef;
                    leftIsConnection = nextIsConnection;
                    leftIndex = i;
                }
                else
                {
                    navVcopy(apex, right);
                    const uint8_t flag = rightRef == 0 ? kNavStraightPathEnd
                                                       : (rightIsConnection ? kNavStraightPathOffMeshConnection : 0);
                    status = AppendCorner(out, apex, flag, rightRef);
                    if (status != kNavInProgress)
                    {
                        *count = out.count;
                        return status;
                    }
                    navVcopy(left, apex);
                    navVcopy(right, apex);
                    apexIndex = rightIndex;
                    leftIndex = apexIndex;
                    i = apexIndex;
                    continue;
                }
            }
        }
    }

    // If the last corner already lies on the end point, it is relabelled instead of doubled. A
    // start equal to the end thus gives a single corner with the end flag, provided the capacity
    // is above 1.
    status = AppendCorner(out, endPos, kNavStraightPathEnd, 0);
    *count = out.count;
    return kNavSuccess | (out.count >= capacity ? kNavBufferTooSmall : 0) | (status & kNavPartialResult);
}
