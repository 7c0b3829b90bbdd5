// dtNavMesh's run-time off-mesh connections and their links to the tiles they end on.

#include "Runtime/NavigationMesh/Core/Internal/NavMeshInternal.h"
#include "Runtime/NavigationMesh/Core/NavMesh.h"
#include "Runtime/NavigationMesh/Core/NavMeshGeometry.h"

#include <cmath>

using namespace navmesh;

// Resolves a reference to its slot, or null when the type, index, salt or active flag does not
// fit. The pointer lasts only until the connection pool grows.
OffMeshConnection* dtNavMesh::offMeshByRef(NavPolyRef ref)
{
    if (NavDecodePolyIdType(ref) != kNavPolyTypeOffMeshConnection)
        return nullptr;
    const uint32_t index = NavDecodePolyIdPoly(ref);
    if (index >= uint32_t(m_MaxOffMesh))
        return nullptr;
    OffMeshConnection* con = &m_OffMesh[index];
    // The salt alone is not enough: a free slot already carries the salt of its next use, so a
    // reference with that value would match a slot that holds no connection.
    if (con->salt != NavDecodePolyIdSalt(ref) || !con->active)
        return nullptr;
    return con;
}

const OffMeshConnection* dtNavMesh::getOffMeshConnectionByRef(NavPolyRef ref) const
{
    return const_cast<dtNavMesh*>(this)->offMeshByRef(ref);
}

// The stamp tells readers that connections changed. It is compared for difference, not order: the
// addition is unsigned so that it wraps without signed overflow, and 0 is skipped, so -1 is
// followed by 1.
void dtNavMesh::bumpChangeStamp()
{
    m_ChangeStamp = int32_t(uint32_t(m_ChangeStamp) + 1u);
    if (m_ChangeStamp == 0)
        m_ChangeStamp = 1;
}

NavPolyRef dtNavMesh::addOffMeshConnection(const OffMeshConnectionParams& params)
{
    // The area indexes the filter's 32 costs.
    if (m_TileCount == 0 || params.area >= kNavMaxAreas)
        return 0;
    const int index = allocOffMeshSlot();
    if (index == -1)
        return 0;
    // Taken after the slot is allocated, since the allocation may move the pool. The salt is saved
    // across the reset because it belongs to the slot and keeps references from earlier uses
    // stale.
    OffMeshConnection& con = m_OffMesh[index];
    const uint32_t salt = con.salt;
    con = OffMeshConnection();
    con.salt = salt;
    con.active = 1;
    con.next = m_FirstOffMesh;
    m_FirstOffMesh = index;
    navVcopy(con.endPoints[0].pos, params.startPos);
    navVcopy(con.endPoints[1].pos, params.endPos);
    con.radius = params.radius;
    con.costModifier = params.costModifier;
    con.flags = params.flags;
    con.polyFlags = params.polyFlags;
    con.area = params.area;
    con.linkDirection = params.linkDirection;
    con.userId = params.userId;
    con.firstLink = -1;
    // The cell comes from the position as passed in, and is set even when no tile is loaded there.
    // Tile loading and removal later find the endpoint by this cell.
    for (OffMeshEndPoint& end : con.endPoints)
        calcTileLoc(end.pos, &end.tileX, &end.tileY);
    // An endpoint that finds no polygon is no failure: the connection still gets its reference and
    // the endpoint stays unconnected until a later attempt.
    connectOffMeshConnection(index);
    bumpChangeStamp();
    return NavEncodePolyId(salt, 0, kNavPolyTypeOffMeshConnection, uint32_t(index));
}

// Snaps each endpoint that is still open to the nearest polygon and links the two. Connected
// endpoints are skipped, so calling it again adds no second link.
void dtNavMesh::connectOffMeshConnection(int index)
{
    const NavPolyRef conRef =
        NavEncodePolyId(m_OffMesh[index].salt, 0, kNavPolyTypeOffMeshConnection, uint32_t(index));
    const float radius = m_Params.walkableRadius;
    const float climb = m_Params.walkableClimb;
    const float extents[3] = {radius, climb, radius};
    for (int e = 0; e < 2; ++e)
    {
        OffMeshEndPoint& end = m_OffMesh[index].endPoints[e];
        if (end.connected)
            continue;
        float nearest[3];
        const NavPolyRef ref = findNearestPoly(end.pos, extents, nearest);
        if (ref == 0)
            continue;
        // The query searches a box, but the endpoint must lie within a circle. With radius 0.5, a
        // point 0.4 away in both x and z is inside the box, yet 0.32 exceeds 0.25 and it is
        // refused.
        if (navVdist2DSqr(end.pos, nearest) > radius * radius || std::fabs(end.pos[1] - nearest[1]) > climb)
            continue;
        const dtMeshTile* tile = nullptr;
        const NavPoly* poly = nullptr;
        if (NavStatusFailed(getTileAndPolyByRef(ref, &tile, &poly)))
            continue;
        navVcopy(end.mapped, nearest);
        pushLink(m_OffMesh[index].firstLink, ref, uint8_t(e), kNavLinkInternal, 0, 0);
        // The connection links to the polygon at both ends, but the polygon links back only at the
        // start, or at both ends when bidirectional. A one-way connection can thus be left at
        // endpoint 1 but not entered there.
        if (e == 0 || (m_OffMesh[index].flags & kNavOffMeshBidirectional))
            pushLink(m_Tiles[NavDecodePolyIdTile(ref)].firstLinks[NavDecodePolyIdPoly(ref)], conRef, uint8_t(e),
                     kNavLinkInternal, 0, 0);
        end.connected = 1;
    }
}

void dtNavMesh::connectOffMeshConnectionsAt(int x, int y)
{
    // Connecting changes links and endpoints but not the active list, so the walk can go on from
    // the same slot.
    for (int32_t i = m_FirstOffMesh; i != -1; i = m_OffMesh[i].next)
    {
        const OffMeshConnection& con = m_OffMesh[i];
        bool wanted = false;
        for (const OffMeshEndPoint& end : con.endPoints)
            wanted = wanted || (!end.connected && end.tileX == x && end.tileY == y);
        if (wanted)
            connectOffMeshConnection(i);
    }
}

// Cuts the endpoints lying in this cell off their polygons, in both directions, and marks them
// open. The connections themselves stay active and keep their references.
void dtNavMesh::unconnectOffMeshConnectionsAt(int x, int y)
{
    for (int32_t i = m_FirstOffMesh; i != -1; i = m_OffMesh[i].next)
    {
        const NavPolyRef conRef = NavEncodePolyId(m_OffMesh[i].salt, 0, kNavPolyTypeOffMeshConnection, uint32_t(i));
        for (int e = 0; e < 2; ++e)
        {
            OffMeshEndPoint& end = m_OffMesh[i].endPoints[e];
            if (!end.connected || end.tileX != x || end.tileY != y)
                continue;
            bool removed = true;
            // Removing a link invalidates the chain being walked, so the scan restarts from the
            // head after each removal and ends when a full pass finds no link of this endpoint.
            while (removed)
            {
                removed = false;
                for (int32_t j = m_OffMesh[i].firstLink; j != -1; j = m_Links[j].next)
                    if (m_Links[j].edge == e)
                    {
                        // Copied out first, because the link that holds it is gone after the first
                        // call and the second still needs it.
                        const NavPolyRef target = m_Links[j].ref;
                        unconnectLink(conRef, target);
                        unconnectLink(target, conRef);
                        removed = true;
                        break;
                    }
            }
            // Also when its link could not be allocated: the endpoint reconnects with the next tile.
            end.connected = 0;
        }
    }
}

NavStatus dtNavMesh::removeOffMeshConnection(NavPolyRef ref)
{
    OffMeshConnection* con = offMeshByRef(ref);
    if (con == nullptr)
        return kNavFailure | kNavInvalidParam;
    const int32_t index = int32_t(NavDecodePolyIdPoly(ref));
    // The chain is detached from the connection and freed here link by link. The polygon's link
    // back is removed first, while the connection's own link still names the polygon, and the next
    // index is read before the link returns to the pool.
    int32_t j = con->firstLink;
    con->firstLink = -1;
    while (j != -1)
    {
        const int32_t next = m_Links[j].next;
        unconnectLink(m_Links[j].ref, ref);
        freeLink(j);
        j = next;
    }
    // Walks the addresses of the next fields, so removing the head needs no special case. It must
    // run before the slot is reset, as next then joins the free list.
    for (int32_t* at = &m_FirstOffMesh; *at != -1; at = &m_OffMesh[*at].next)
        if (*at == index)
        {
            *at = m_OffMesh[index].next;
            break;
        }
    OffMeshConnection& slot = m_OffMesh[index];
    // Advancing the salt makes references already handed out fail the lookup once the slot is
    // reused.
    const uint32_t salt = NextSalt(slot.salt);
    slot = OffMeshConnection();
    slot.salt = salt;
    slot.next = m_NextFreeOffMesh;
    m_NextFreeOffMesh = index;
    bumpChangeStamp();
    return kNavSuccess;
}

// Gives the endpoints in travel order for someone coming from prevRef. The link to that polygon
// tells which end is entered: edge 0 gives start to end, edge 1 the reverse. Positions are those
// passed in, not the snapped ones. It fails when prevRef is not linked, and the outputs are then
// left untouched.
NavStatus dtNavMesh::getOffMeshConnectionPolyEndPoints(NavPolyRef prevRef, NavPolyRef polyRef, float* startPos,
                                                       float* endPos) const
{
    const OffMeshConnection* con = getOffMeshConnectionByRef(polyRef);
    if (con == nullptr)
        return kNavFailure | kNavInvalidParam;
    for (const NavLink* link = getLink(con->firstLink); link != nullptr; link = getLink(link->next))
    {
        if (link->ref != prevRef)
            continue;
        if (link->edge == 0)
        {
            navVcopy(startPos, con->endPoints[0].pos);
            navVcopy(endPos, con->endPoints[1].pos);
            return kNavSuccess;
        }
        if (link->edge == 1)
        {
            navVcopy(startPos, con->endPoints[1].pos);
            navVcopy(endPos, con->endPoints[0].pos);
            return kNavSuccess;
        }
        return kNavFailure;
    }
    return kNavFailure;
}

NavStatus dtNavMesh::setOffMeshConnectionCostModifier(NavPolyRef ref, float cost)
{
    OffMeshConnection* con = offMeshByRef(ref);
    if (con == nullptr)
        return kNavFailure | kNavInvalidParam;
    // NaN fails the comparison too and is stored as -1.
    con->costModifier = cost >= 0.0f ? cost : -1.0f;
    bumpChangeStamp();
    return kNavSuccess;
}

NavStatus dtNavMesh::setOffMeshConnectionFlags(NavPolyRef ref, uint32_t polyFlags)
{
    OffMeshConnection* con = offMeshByRef(ref);
    if (con == nullptr)
        return kNavFailure | kNavInvalidParam;
    con->polyFlags = polyFlags;
    bumpChangeStamp();
    return kNavSuccess;
}

NavStatus dtNavMesh::getOffMeshConnectionUserId(NavPolyRef ref, uint32_t* userId) const
{
    const OffMeshConnection* con = getOffMeshConnectionByRef(ref);
    if (con == nullptr)
        return kNavFailure | kNavInvalidParam;
    *userId = con->userId;
    return kNavSuccess;
}
