/*
 * Keeps navigation tiles in a hashed grid and links their polygons, so that a packed reference
 * leads to a tile, a polygon and its neighbours. init must come first, since addTile refuses to
 * work without the lookup table. addTile checks a data block, uses it in place, and links it to
 * itself, to other tiles in its cell and to the eight cells around it; removeTile undoes this in
 * reverse. Tiles, links and off-mesh connections sit in growing pools with free lists, addressed
 * by index because growth can move them. Salts in tile references make those to removed tiles
 * fail.
 */
#include "Runtime/NavigationMesh/Core/NavMesh.h"

#include "Runtime/NavigationMesh/Core/Internal/NavMeshInternal.h"
#include "Runtime/NavigationMesh/Core/NavMeshAllocation.h"
#include "Runtime/NavigationMesh/Core/NavMeshGeometry.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

using namespace navmesh;

// Differences up to 0.00001 count as equal, in absolute terms. A NaN in a compared field makes the
// result false. Only these four fields take part; others, such as cellSize, do not.
bool paramsMatch(const NavMeshParams& a, const NavMeshParams& b)
{
    const float eps = 1e-5f;
    return std::fabs(a.tileSize - b.tileSize) <= eps && std::fabs(a.walkableHeight - b.walkableHeight) <= eps &&
           std::fabs(a.walkableRadius - b.walkableRadius) <= eps &&
           std::fabs(a.walkableClimb - b.walkableClimb) <= eps;
}

namespace
{
// The size rule only makes the counts add up; these make every index the mesh and its queries
// follow land inside the blob.
bool TileContentsInRange(const unsigned char* data, const NavTileHeader& h)
{
    // Detail meshes are looked up by polygon index, so there must be exactly one for each polygon.
    if (h.polyCount > kMaxPolysPerTile || h.detailMeshCount != h.polyCount)
        return false;
    // These offsets follow the same section order as addTile. They stay inside the block only
    // because addTile has already matched the counts against dataSize.
    const unsigned char* p = data + sizeof(NavTileHeader) + size_t(h.vertCount) * 12;
    const NavPoly* polys = reinterpret_cast<const NavPoly*>(p);
    p += size_t(h.polyCount) * sizeof(NavPoly);
    const NavDetailMesh* detailMeshes = reinterpret_cast<const NavDetailMesh*>(p);
    p += size_t(h.detailMeshCount) * sizeof(NavDetailMesh) + size_t(h.detailVertCount) * 12;
    const NavDetailTri* detailTris = reinterpret_cast<const NavDetailTri*>(p);
    p += size_t(h.detailTriCount) * sizeof(NavDetailTri);
    const NavBVNode* nodes = reinterpret_cast<const NavBVNode*>(p);

    for (int32_t i = 0; i < h.polyCount; ++i)
    {
        const NavPoly& poly = polys[i];
        if (poly.vertCount < 3 || poly.vertCount > kNavVertsPerPoly || poly.area >= kNavMaxAreas)
            return false;
        for (int j = 0; j < poly.vertCount; ++j)
        {
            if (poly.verts[j] >= h.vertCount)
                return false;
            // A neighbour value has two forms. With kNavExtLink set, the low byte is a side from 0
            // to 7. Otherwise 0 means no neighbour and n means polygon n - 1, which is why a value
            // equal to polyCount is still accepted.
            const uint16_t nei = poly.neis[j];
            if (nei & kNavExtLink)
            {
                if ((nei & 0xff) > 7)
                    return false;
            }
            else if (nei != 0 && int32_t(nei) > h.polyCount)
                return false;
        }
        const NavDetailMesh& dm = detailMeshes[i];
        // The sums are made in 64 bits so that a huge base cannot wrap round to a small, seemingly
        // valid end.
        if (uint64_t(dm.vertBase) + dm.vertCount > uint64_t(h.detailVertCount) ||
            uint64_t(dm.triBase) + dm.triCount > uint64_t(h.detailTriCount))
            return false;
        for (int t = 0; t < dm.triCount; ++t)
        {
            const NavDetailTri& tri = detailTris[dm.triBase + uint32_t(t)];
            // Corner values below the polygon's vertCount pick one of its own vertices; higher
            // ones count on into its detail vertices. In a quad, 3 is the last polygon corner and
            // 6 is detail vertex vertBase + 2.
            for (int k = 0; k < 3; ++k)
                if (tri.v[k] >= poly.vertCount &&
                    uint64_t(dm.vertBase) + (tri.v[k] - poly.vertCount) >= uint64_t(h.detailVertCount))
                    return false;
        }
    }
    for (int32_t i = 0; i < h.bvNodeCount; ++i)
    {
        // A value of zero or more is a polygon index, while a negative one is a forward skip. Node
        // 2 holding -3 leads to 2 + 3 = 5, which may equal bvNodeCount, meaning the walk ends, but
        // may not pass it.
        const int64_t index = nodes[i].i;
        if (index >= 0 ? index >= h.polyCount : int64_t(i) - index > int64_t(h.bvNodeCount))
            return false;
    }
    return true;
}

// Enlarges a pool up to limit and returns false, with pool and capacity unchanged, when it is full
// or memory runs out. Success may move the array, so pointers into it go stale while indices stay
// good. Existing items are moved as raw bytes, so T must tolerate that.
template <class T> bool GrowPool(T*& items, int32_t& capacity, int32_t limit)
{
    if (capacity >= limit)
        return false;
    // Sizes run 4, 8, 16 and so on. Comparing with half the limit first avoids overflow in the
    // doubling: with a limit of 65536, a capacity of 40000 goes straight to 65536.
    const int32_t grown = capacity == 0 ? 4 : (capacity > limit / 2 ? limit : capacity * 2);
    void* memory = items == nullptr ? navAlloc(sizeof(T) * size_t(grown)) : navRealloc(items, sizeof(T) * size_t(grown));
    if (memory == nullptr)
        return false;
    items = static_cast<T*>(memory);
    for (int32_t i = capacity; i < grown; ++i)
        new (&items[i]) T();
    capacity = grown;
    return true;
}

// Maps a position along an edge from 0..1 to 0..255, rounding down, so 0.5 gives 127. Values
// outside the range are clamped, and the negated test sends NaN to 0 as well, since converting it
// to an integer would be undefined.
uint8_t PortalByte(float t)
{
    if (!(t > 0.0f))
        return 0;
    if (t > 1.0f)
        return 255;
    return uint8_t(t * 255.0f);
}

// A point of a border edge seen face on: u runs along the border and h is the height.
struct SlabPoint
{
    float u;
    float h;
};

// Projects edge points onto the border plane of a side. Sides 0 and 4 face along x, so u is z;
// sides 2 and 6 face along z, so u is x. Diagonal sides give zeros. count must be at least 1.
void CalcSlabPoints(const float* points, int count, int side, SlabPoint* out)
{
    int axis = -1;
    if (side == 0 || side == 4)
        axis = 2;
    else if (side == 2 || side == 6)
        axis = 0;
    for (int i = 0; i < count; ++i)
    {
        out[i].u = axis < 0 ? 0.0f : points[i * 3 + axis];
        out[i].h = axis < 0 ? 0.0f : points[i * 3 + 1];
    }
    // Facing edges of two tiles usually run in opposite directions. Reversing the descending one
    // gives both rising u, which the overlap test in findConnectingPolys depends on.
    if (!(out[0].u < out[count - 1].u))
        for (int i = 0, j = count - 1; i < j; ++i, --j)
        {
            const SlabPoint t = out[i];
            out[i] = out[j];
            out[j] = t;
        }
}

// Linear interpolation, which needs a.u and b.u to differ. The caller ensures this by first
// finding an overlap inside both segments.
float SlabHeightAt(const SlabPoint& a, const SlabPoint& b, float u)
{
    return a.h + (b.h - a.h) * (u - a.u) / (b.u - a.u);
}
} // namespace

// The bounds start inverted, so the first tile added replaces all four, and a minimum above the
// maximum means that no tile has been added yet.
dtNavMesh::dtNavMesh()
    : m_MinTileX(std::numeric_limits<int32_t>::max()), m_MinTileY(std::numeric_limits<int32_t>::max()),
      m_MaxTileX(std::numeric_limits<int32_t>::min()), m_MaxTileY(std::numeric_limits<int32_t>::min())
{
}

dtNavMesh::~dtNavMesh()
{
    // A null header marks a free slot, which owns nothing. The link array belongs to the mesh in
    // every used slot, but the tile data only when kNavTileFreeData was given.
    for (int32_t i = 0; i < m_MaxTiles; ++i)
    {
        dtMeshTile& tile = m_Tiles[i];
        if (tile.header == nullptr)
            continue;
        navFree(tile.firstLinks);
        if (tile.flags & kNavTileFreeData)
            navFree(tile.data);
    }
    navFree(m_Tiles);
    navFree(m_Links);
    navFree(m_OffMesh);
    navFree(m_PosLookup);
}

// The object is built in memory from navAlloc, so it must be released through dtFreeNavMesh and
// not with delete. Returns null when memory runs out.
dtNavMesh* dtAllocNavMesh()
{
    void* memory = navAlloc(sizeof(dtNavMesh));
    return memory == nullptr ? nullptr : new (memory) dtNavMesh();
}

void dtFreeNavMesh(dtNavMesh* mesh)
{
    if (mesh == nullptr)
        return;
    mesh->~dtNavMesh();
    navFree(mesh);
}

NavStatus dtNavMesh::init(const NavMeshParams& params)
{
    m_Params = params;
    // The new table is obtained before the old one is released, so a failed allocation leaves the
    // old table in place.
    int32_t* lookup = static_cast<int32_t*>(navAlloc(sizeof(int32_t) * kTileLookupSize));
    if (lookup == nullptr)
        return kNavFailure | kNavOutOfMemory;
    navFree(m_PosLookup);
    m_PosLookup = lookup;
    m_TileLutSize = kTileLookupSize;
    // TileHash reduces the hash with a bitwise and, so this mask reaches every bucket only if the
    // table size is a power of two.
    m_TileLutMask = kTileLookupSize - 1;
    // -1 ends a bucket's chain, because 0 is a valid tile slot.
    for (int i = 0; i < kTileLookupSize; ++i)
        m_PosLookup[i] = -1;
    return kNavSuccess;
}

// Pools

int dtNavMesh::allocLink()
{
    // Growth happens only when the free list is empty, so the new entries can simply become the
    // whole list.
    if (m_NextFreeLink == -1)
    {
        const int32_t old = m_MaxLinks;
        if (!GrowPool(m_Links, m_MaxLinks, kMaxLinkSlots))
            return -1;
        // Going backwards chains the new entries in rising order. Growing from 4 to 8 gives 4, 5,
        // 6, 7, -1, and slot 4 is handed out first.
        for (int32_t i = m_MaxLinks - 1, next = -1; i >= old; --i)
        {
            m_Links[i].next = next;
            next = i;
        }
        m_NextFreeLink = old;
    }
    const int index = m_NextFreeLink;
    m_NextFreeLink = m_Links[index].next;
    m_Links[index].next = -1;
    return index;
}

// Overwrites next with the free-list link, so a caller walking a list must read next before
// calling this.
void dtNavMesh::freeLink(int index)
{
    m_Links[index] = NavLink();
    m_Links[index].next = m_NextFreeLink;
    m_NextFreeLink = index;
}

// Takes a slot from the free list, growing the pool if needed, and returns -1 on failure. The slot
// keeps its salt, which removeTile has advanced if it was used before. Earlier dtMeshTile pointers
// may be stale afterwards.
int dtNavMesh::allocTileSlot()
{
    if (m_NextFreeTile == -1)
    {
        const int32_t old = m_MaxTiles;
        if (!GrowPool(m_Tiles, m_MaxTiles, kMaxTileSlots))
            return -1;
        for (int32_t i = m_MaxTiles - 1, next = -1; i >= old; --i)
        {
            // Salts start at 1 and NextSalt steps over 0, so even slot 0 with polygon 0 does not
            // produce the reference 0, which stands for none.
            m_Tiles[i].salt = 1;
            m_Tiles[i].next = next;
            next = i;
        }
        m_NextFreeTile = old;
    }
    const int index = m_NextFreeTile;
    m_NextFreeTile = m_Tiles[index].next;
    m_Tiles[index].next = -1;
    return index;
}

// Works like allocTileSlot, with its own free list and salts. Growth can move the connections, so
// pointers to them must be fetched again after a call.
int dtNavMesh::allocOffMeshSlot()
{
    if (m_NextFreeOffMesh == -1)
    {
        const int32_t old = m_MaxOffMesh;
        if (!GrowPool(m_OffMesh, m_MaxOffMesh, kMaxOffMeshSlots))
            return -1;
        for (int32_t i = m_MaxOffMesh - 1, next = -1; i >= old; --i)
        {
            m_OffMesh[i].salt = 1;
            m_OffMesh[i].next = next;
            next = i;
        }
        m_NextFreeOffMesh = old;
    }
    const int index = m_NextFreeOffMesh;
    m_NextFreeOffMesh = m_OffMesh[index].next;
    m_OffMesh[index].next = -1;
    return index;
}

// Puts a link at the front of the list that starts at head. Since allocLink can move m_Links, head
// must be a variable outside that pool, such as an entry of firstLinks.
void dtNavMesh::pushLink(int32_t& head, NavPolyRef ref, uint8_t edge, uint8_t side, uint8_t bmin, uint8_t bmax)
{
    const int index = allocLink();
    if (index == -1)
        return; // that one link is skipped
    NavLink& link = m_Links[index];
    link.ref = ref;
    link.edge = edge;
    link.side = side;
    link.bmin = bmin;
    link.bmax = bmax;
    link.next = head;
    head = index;
}

// Returns the address of the list head, so that callers can change the list, or null for a stale
// or invalid reference. Connections are handled first because getTileAndPolyByRef succeeds for
// them with a null tile.
int32_t* dtNavMesh::firstLinkOf(NavPolyRef ref)
{
    if (NavDecodePolyIdType(ref) == kNavPolyTypeOffMeshConnection)
    {
        OffMeshConnection* con = offMeshByRef(ref);
        return con == nullptr ? nullptr : &con->firstLink;
    }
    const dtMeshTile* tile = nullptr;
    const NavPoly* poly = nullptr;
    if (NavStatusFailed(getTileAndPolyByRef(ref, &tile, &poly)))
        return nullptr;
    return &m_Tiles[NavDecodePolyIdTile(ref)].firstLinks[NavDecodePolyIdPoly(ref)];
}

// Tiles

NavStatus dtNavMesh::addTile(unsigned char* data, int dataSize, int flags, int32_t surfaceId, NavPolyRef* result)
{
    // Cleared first so that every failure below reports 0. None of those failures frees data, so
    // it then stays with the caller.
    if (result != nullptr)
        *result = 0;
    if (data == nullptr || m_PosLookup == nullptr)
        return kNavFailure | kNavInvalidParam;
    if (dataSize < int(sizeof(NavTileHeader)))
        return kNavFailure;
    assert(reinterpret_cast<uintptr_t>(data) % 4 == 0 && "tile data is used in place and must be aligned");
    const NavTileHeader* header = reinterpret_cast<const NavTileHeader*>(data);
    if (header->magic != kNavMeshMagic)
        return kNavFailure | kNavWrongMagic;
    if (header->version != kNavMeshVersion)
        return kNavFailure | kNavWrongVersion;
    // One surface may have only one tile in a cell, while tiles of different surfaces can share
    // it.
    if (getTileAt(surfaceId, header->x, header->y) != nullptr)
        return kNavFailure;
    // The size rule in 64 bits, over the counts as stored; negative counts that still meet it are
    // refused as invalid like any other contents out of range.
    const int64_t signedSize = int64_t(sizeof(NavTileHeader)) + 12 * int64_t(header->vertCount) +
                               32 * int64_t(header->polyCount) + 12 * int64_t(header->detailMeshCount) +
                               12 * int64_t(header->detailVertCount) + 8 * int64_t(header->detailTriCount) +
                               16 * int64_t(header->bvNodeCount);
    // The size must match exactly. With 4 vertices, 1 polygon, 1 detail mesh, 2 detail triangles
    // and nothing else, the block is the header plus 48 + 32 + 12 + 16 = 108 bytes.
    if (signedSize != int64_t(dataSize))
        return kNavFailure;
    // The order matters: TileContentsInRange turns counts into offsets, so negative ones have to
    // be refused before it runs.
    if (navTileDataSize(*header) < 0 || !TileContentsInRange(data, *header))
        return kNavFailure | kNavInvalidParam;

    // Both allocations are made before the lookup table or any link is touched, so running out of
    // memory leaves the existing tiles and links as they were.
    int32_t* firstLinks = nullptr;
    if (header->polyCount > 0)
    {
        firstLinks = static_cast<int32_t*>(navAlloc(sizeof(int32_t) * size_t(header->polyCount)));
        if (firstLinks == nullptr)
            return kNavFailure | kNavOutOfMemory;
    }
    const int slot = allocTileSlot();
    if (slot == -1)
    {
        navFree(firstLinks);
        return kNavFailure | kNavOutOfMemory;
    }

    // The address is taken only after allocTileSlot, which may have moved the tile array.
    dtMeshTile* tile = &m_Tiles[slot];
    const uint32_t h = TileHash(header->x, header->y, m_TileLutMask);
    tile->next = m_PosLookup[h];
    m_PosLookup[h] = slot;

    // The sections lie back to back and are not copied. The tile points into data, which must
    // therefore outlive it, and removeTile or the destructor frees it only if kNavTileFreeData is
    // set.
    unsigned char* p = data + sizeof(NavTileHeader);
    tile->verts = reinterpret_cast<const float*>(p);
    p += size_t(header->vertCount) * 12;
    tile->polys = reinterpret_cast<const NavPoly*>(p);
    p += size_t(header->polyCount) * sizeof(NavPoly);
    tile->detailMeshes = reinterpret_cast<const NavDetailMesh*>(p);
    p += size_t(header->detailMeshCount) * sizeof(NavDetailMesh);
    tile->detailVerts = reinterpret_cast<const float*>(p);
    p += size_t(header->detailVertCount) * 12;
    tile->detailTris = reinterpret_cast<const NavDetailTri*>(p);
    p += size_t(header->detailTriCount) * sizeof(NavDetailTri);
    tile->bvTree = header->bvNodeCount != 0 ? reinterpret_cast<const NavBVNode*>(p) : nullptr;
    tile->header = header;
    tile->firstLinks = firstLinks;
    tile->surfaceId = surfaceId;
    tile->data = data;
    tile->dataSize = dataSize;
    tile->flags = flags;

    // The internal pass must run first: it sets every list head to -1 before the passes below add
    // to those lists.
    connectIntLinks(tile);

    const dtMeshTile* neighbours[kMaxTilesPerCell];
    int count = getTilesAt(header->x, header->y, neighbours, kMaxTilesPerCell);
    for (int i = 0; i < count; ++i)
    {
        // The new tile is already in the lookup table, so the search for its own cell finds it
        // too.
        if (neighbours[i] == tile)
            continue;
        // The search yields const pointers; going through the index gives the same tile in a form
        // that can be changed.
        dtMeshTile* other = &m_Tiles[neighbours[i] - m_Tiles];
        // Links point one way, so both directions are made. unconnectLinks later relies on this to
        // find the links that other tiles hold to this one.
        connectExtLinks(tile, other, -1);
        connectExtLinks(other, tile, -1);
    }
    for (int side = 0; side < 8; ++side)
    {
        count = getNeighbourTilesAt(header->x, header->y, side, neighbours, kMaxTilesPerCell);
        for (int i = 0; i < count; ++i)
        {
            dtMeshTile* other = &m_Tiles[neighbours[i] - m_Tiles];
            connectExtLinks(tile, other, side);
            // Seen from the neighbour, the shared border is the opposite side: if it lies on side
            // 0 of the new tile, it is on side 4 of the other.
            connectExtLinks(other, tile, OppositeSide(side));
        }
    }
    connectOffMeshConnectionsAt(header->x, header->y);

    if (result != nullptr)
        *result = getTileRef(tile);
    ++m_TileCount;
    // The bounds only grow. removeTile does not shrink them, so they cover every cell that has
    // held a tile.
    m_MinTileX = header->x < m_MinTileX ? header->x : m_MinTileX;
    m_MinTileY = header->y < m_MinTileY ? header->y : m_MinTileY;
    m_MaxTileX = header->x > m_MaxTileX ? header->x : m_MaxTileX;
    m_MaxTileY = header->y > m_MaxTileY ? header->y : m_MaxTileY;
    return kNavSuccess;
}

// Takes a tile out and makes its references invalid. A data block the mesh does not own is handed
// back through data and dataSize; one that it owns is freed and they receive null and 0. Either
// output may be null.
NavStatus dtNavMesh::removeTile(NavPolyRef ref, unsigned char** data, int* dataSize)
{
    if (ref == 0)
        return kNavFailure | kNavInvalidParam;
    const uint32_t index = NavDecodePolyIdTile(ref);
    if (index >= uint32_t(m_MaxTiles))
        return kNavFailure | kNavInvalidParam;
    dtMeshTile* tile = &m_Tiles[index];
    if (tile->salt != NavDecodePolyIdSalt(ref) || tile->header == nullptr)
        return kNavFailure | kNavInvalidParam;

    // Copied now because the header lies inside the tile data, which may be freed before the
    // function ends.
    const int x = tile->header->x;
    const int y = tile->header->y;
    const uint32_t h = TileHash(x, y, m_TileLutMask);
    // Walking by the address of each index lets the same assignment unlink the first tile of a
    // bucket or a later one.
    for (int32_t* link = &m_PosLookup[h]; *link != -1; link = &m_Tiles[*link].next)
        if (*link == int32_t(index))
        {
            *link = tile->next;
            break;
        }

    // Unlinking reads the header and builds references from the current salt, so it must come
    // before the data is freed and the slot is reset.
    unconnectLinks(tile);
    unconnectOffMeshConnectionsAt(x, y);

    if (tile->flags & kNavTileFreeData)
    {
        navFree(tile->data);
        if (data != nullptr)
            *data = nullptr;
        if (dataSize != nullptr)
            *dataSize = 0;
    }
    else
    {
        if (data != nullptr)
            *data = tile->data;
        if (dataSize != nullptr)
            *dataSize = tile->dataSize;
    }
    navFree(tile->firstLinks);
    // The advanced salt has to survive the reset of the slot, since it is what makes old
    // references to this slot fail.
    const uint32_t salt = NextSalt(tile->salt);
    *tile = dtMeshTile();
    tile->salt = salt;
    tile->next = m_NextFreeTile;
    m_NextFreeTile = int32_t(index);
    --m_TileCount;
    return kNavSuccess;
}

// Different cells can fall into one bucket, so the coordinates are compared as well as the
// surface.
const dtMeshTile* dtNavMesh::getTileAt(int32_t surfaceId, int x, int y) const
{
    if (m_PosLookup == nullptr)
        return nullptr;
    for (int32_t i = m_PosLookup[TileHash(x, y, m_TileLutMask)]; i != -1; i = m_Tiles[i].next)
    {
        const dtMeshTile& tile = m_Tiles[i];
        if (tile.header != nullptr && tile.header->x == x && tile.header->y == y && tile.surfaceId == surfaceId)
            return &tile;
    }
    return nullptr;
}

// Collects the tiles of one cell across all surfaces, stopping at maxTiles. Returns the number
// written.
int dtNavMesh::getTilesAt(int x, int y, const dtMeshTile** tiles, int maxTiles) const
{
    int n = 0;
    if (m_PosLookup == nullptr)
        return 0;
    for (int32_t i = m_PosLookup[TileHash(x, y, m_TileLutMask)]; i != -1 && n < maxTiles; i = m_Tiles[i].next)
    {
        const dtMeshTile& tile = m_Tiles[i];
        if (tile.header != nullptr && tile.header->x == x && tile.header->y == y)
            tiles[n++] = &tile;
    }
    return n;
}

int dtNavMesh::getNeighbourTilesAt(int x, int y, int side, const dtMeshTile** tiles, int maxTiles) const
{
    int dx = 0, dy = 0;
    SideOffset(side, dx, dy);
    // The addition is done unsigned because signed overflow is undefined; at the edge of the
    // integer range the coordinate wraps round.
    return getTilesAt(int(uint32_t(x) + uint32_t(dx)), int(uint32_t(y) + uint32_t(dy)), tiles, maxTiles);
}

NavPolyRef dtNavMesh::getTileRefAt(int32_t surfaceId, int x, int y) const
{
    return getTileRef(getTileAt(surfaceId, x, y));
}

// The result has polygon index 0, so a polygon's reference is made by combining this with its
// index. tile must be null or point into m_Tiles, since its slot comes from pointer subtraction.
NavPolyRef dtNavMesh::getPolyRefBase(const dtMeshTile* tile) const
{
    if (tile == nullptr)
        return 0;
    return NavEncodePolyId(tile->salt, uint32_t(tile - m_Tiles), 0, 0);
}

NavPolyRef dtNavMesh::getTileRef(const dtMeshTile* tile) const
{
    return getPolyRefBase(tile);
}

const dtMeshTile* dtNavMesh::getTileByRef(NavPolyRef ref) const
{
    if (ref == 0)
        return nullptr;
    const uint32_t index = NavDecodePolyIdTile(ref);
    if (index >= uint32_t(m_MaxTiles))
        return nullptr;
    const dtMeshTile* tile = &m_Tiles[index];
    if (tile->salt != NavDecodePolyIdSalt(ref))
        return nullptr;
    return tile;
}

// Unused slots are returned too, with a null header, so a caller looping over the slots has to
// check for that.
const dtMeshTile* dtNavMesh::getTile(int index) const
{
    if (index < 0 || index >= m_MaxTiles)
        return nullptr;
    return &m_Tiles[index];
}

// Success does not imply a polygon: a live off-mesh connection succeeds with tile and poly both
// null. On failure the outputs are left untouched.
NavStatus dtNavMesh::getTileAndPolyByRef(NavPolyRef ref, const dtMeshTile** tile, const NavPoly** poly) const
{
    if (ref == 0)
        return kNavFailure | kNavInvalidParam;
    if (NavDecodePolyIdType(ref) == kNavPolyTypeOffMeshConnection)
    {
        if (getOffMeshConnectionByRef(ref) == nullptr)
            return kNavFailure | kNavInvalidParam;
        *tile = nullptr;
        *poly = nullptr;
        return kNavSuccess;
    }
    const uint32_t index = NavDecodePolyIdTile(ref);
    if (index >= uint32_t(m_MaxTiles))
        return kNavFailure | kNavInvalidParam;
    const dtMeshTile* t = &m_Tiles[index];
    if (t->salt != NavDecodePolyIdSalt(ref) || t->header == nullptr)
        return kNavFailure | kNavInvalidParam;
    const uint32_t ip = NavDecodePolyIdPoly(ref);
    if (ip >= uint32_t(t->header->polyCount))
        return kNavFailure | kNavInvalidParam;
    *tile = t;
    *poly = &t->polys[ip];
    return kNavSuccess;
}

// Does no range or salt check, so the reference must already be known to be valid.
void dtNavMesh::getTileAndPolyByRefUnsafe(NavPolyRef ref, const dtMeshTile** tile, const NavPoly** poly) const
{
    if (NavDecodePolyIdType(ref) == kNavPolyTypeOffMeshConnection)
    {
        *tile = nullptr;
        *poly = nullptr;
        return;
    }
    *tile = &m_Tiles[NavDecodePolyIdTile(ref)];
    *poly = &(*tile)->polys[NavDecodePolyIdPoly(ref)];
}

bool dtNavMesh::isValidPolyRef(NavPolyRef ref) const
{
    const dtMeshTile* tile = nullptr;
    const NavPoly* poly = nullptr;
    return NavStatusSucceed(getTileAndPolyByRef(ref, &tile, &poly));
}

// Uses x and z of pos. Rounding is downward, so with a tile size of 10 an x of -3 falls in cell
// -1, not 0.
void dtNavMesh::calcTileLoc(const float* pos, int* tx, int* ty) const
{
    // Converting an out-of-range float to int is undefined, so the quotient is first held to plus
    // or minus 2 to the power 24.
    const float limit = 16777216.0f;
    for (int axis = 0; axis < 2; ++axis)
    {
        float q = pos[axis * 2] / m_Params.tileSize;
        if (!(q >= -limit)) // NaN too
            q = -limit;
        else if (q > limit)
            q = limit;
        const int cell = int(std::floor(q));
        *(axis == 0 ? tx : ty) = cell;
    }
}

const NavLink* dtNavMesh::getFirstLink(NavPolyRef ref) const
{
    // The cast only allows firstLinkOf to be shared; nothing is changed through the pointer.
    int32_t* head = const_cast<dtNavMesh*>(this)->firstLinkOf(ref);
    return head == nullptr ? nullptr : getLink(*head);
}

// An index of -1 gives null, which is what ends a loop that follows next.
const NavLink* dtNavMesh::getLink(int32_t index) const
{
    if (index < 0 || index >= m_MaxLinks)
        return nullptr;
    return &m_Links[index];
}

uint32_t dtNavMesh::getPolyFlags(NavPolyRef ref) const
{
    uint32_t flags = 0;
    uint8_t area = 0;
    getPolyFlagsAndArea(ref, &flags, &area);
    return flags;
}

uint8_t dtNavMesh::getPolyArea(NavPolyRef ref) const
{
    uint32_t flags = 0;
    uint8_t area = 0;
    getPolyFlagsAndArea(ref, &flags, &area);
    return area;
}

// Both outputs are 0 for an invalid reference, so they cannot be told from a polygon whose values
// really are 0.
void dtNavMesh::getPolyFlagsAndArea(NavPolyRef ref, uint32_t* flags, uint8_t* area) const
{
    *flags = 0;
    *area = 0;
    if (NavDecodePolyIdType(ref) == kNavPolyTypeOffMeshConnection)
    {
        if (const OffMeshConnection* con = getOffMeshConnectionByRef(ref))
        {
            *flags = con->polyFlags;
            *area = con->area;
        }
        return;
    }
    const dtMeshTile* tile = nullptr;
    const NavPoly* poly = nullptr;
    if (NavStatusFailed(getTileAndPolyByRef(ref, &tile, &poly)))
        return;
    *flags = poly->flags;
    *area = poly->area;
}

// Returns the vertex count, or 0 for invalid references and off-mesh connections. verts needs 3
// floats for each vertex, and neighbours needs neisPerEdge entries for each edge; either may be
// null.
int dtNavMesh::getPolyGeometry(NavPolyRef ref, float* verts, NavPolyRef* neighbours, int neisPerEdge) const
{
    if (NavDecodePolyIdType(ref) == kNavPolyTypeOffMeshConnection)
        return 0;
    const dtMeshTile* tile = nullptr;
    const NavPoly* poly = nullptr;
    if (NavStatusFailed(getTileAndPolyByRef(ref, &tile, &poly)))
        return 0;
    const int nv = poly->vertCount;
    if (verts != nullptr)
        for (int i = 0; i < nv; ++i)
            navVcopy(&verts[i * 3], &tile->verts[poly->verts[i] * 3]);
    if (neighbours != nullptr && neisPerEdge > 0)
    {
        for (int i = 0; i < nv * neisPerEdge; ++i)
            neighbours[i] = 0;
        for (const NavLink* link = getFirstLink(ref); link != nullptr; link = getLink(link->next))
        {
            if (NavDecodePolyIdType(link->ref) == kNavPolyTypeOffMeshConnection || link->edge >= nv)
                continue;
            // With 4 entries per edge, edge 2 owns entries 8 to 11. Links beyond its share are
            // dropped, and unused entries stay 0.
            NavPolyRef* slots = &neighbours[link->edge * neisPerEdge];
            for (int k = 0; k < neisPerEdge; ++k)
                if (slots[k] == 0)
                {
                    slots[k] = link->ref;
                    break;
                }
        }
    }
    return nv;
}

// The limits are cell coordinates and inclusive. They may be wider than the tiles now present, as
// removal does not narrow them.
void dtNavMesh::getTileBounds(int* minX, int* minY, int* maxX, int* maxY) const
{
    *minX = m_MinTileX;
    *minY = m_MinTileY;
    *maxX = m_MaxTileX;
    *maxY = m_MaxTileY;
}

// Links

void dtNavMesh::connectIntLinks(dtMeshTile* tile)
{
    const NavPolyRef base = getPolyRefBase(tile);
    for (int32_t i = 0; i < tile->header->polyCount; ++i)
    {
        tile->firstLinks[i] = -1;
        const NavPoly& poly = tile->polys[i];
        // pushLink adds at the front, so going backwards leaves the list in rising edge order.
        for (int j = poly.vertCount - 1; j >= 0; --j)
        {
            const uint16_t nei = poly.neis[j];
            if (nei == 0 || (nei & kNavExtLink))
                continue;
            // Stored neighbours count from 1, so a value of 5 links to polygon 4 of this tile.
            pushLink(tile->firstLinks[i], base | NavPolyRef(nei - 1), uint8_t(j), kNavLinkInternal, 0, 0);
        }
    }
}

// Adds links from tile to target only; the caller swaps the two for the other direction. A side of
// -1 accepts border edges of any side, as needed for tiles in the same cell.
void dtNavMesh::connectExtLinks(dtMeshTile* tile, const dtMeshTile* target, int side)
{
    if (tile == nullptr || target == nullptr || tile->surfaceId != target->surfaceId)
        return;
    for (int32_t i = 0; i < tile->header->polyCount; ++i)
    {
        const NavPoly& poly = tile->polys[i];
        const int nv = poly.vertCount;
        for (int j = 0; j < nv; ++j)
        {
            const uint16_t nei = poly.neis[j];
            if (!(nei & kNavExtLink))
                continue;
            const int dir = nei & 0xff;
            if (side != -1 && dir != side)
                continue;
            float points[kMaxEdgePoints * 3];
            const int npoints = getEdgeDetailPoints(tile, i, j, points, kMaxEdgePoints);
            NavPolyRef found[4];
            float ranges[4 * 2];
            // At most four polygons of the target are linked to one edge in a call.
            const int nfound = findConnectingPolys(points, npoints, target, OppositeSide(dir), found, ranges, 4);
            const float* va = &tile->verts[poly.verts[j] * 3];
            const float* vb = &tile->verts[poly.verts[(j + 1) % nv] * 3];
            for (int k = 0; k < nfound; ++k)
            {
                uint8_t bmin = 0, bmax = 0;
                int axis = -1;
                if (dir == 0 || dir == 4)
                    axis = 2;
                else if (dir == 2 || dir == 6)
                    axis = 0;
                if (axis >= 0)
                {
                    // Turns the overlap from world units into fractions of the edge. For an edge
                    // from 0 to 4 and an overlap of 2 to 4, they are 0.5 and 1, stored as 127 and
                    // 255. If the edge runs from 4 to 0 the fractions come out reversed, hence the
                    // swap.
                    float tmin = (ranges[k * 2] - va[axis]) / (vb[axis] - va[axis]);
                    float tmax = (ranges[k * 2 + 1] - va[axis]) / (vb[axis] - va[axis]);
                    if (tmin > tmax)
                    {
                        const float t = tmin;
                        tmin = tmax;
                        tmax = t;
                    }
                    bmin = PortalByte(tmin);
                    bmax = PortalByte(tmax);
                }
                pushLink(tile->firstLinks[i], found[k], uint8_t(j), uint8_t(dir), bmin, bmax);
            }
        }
    }
}

// Lists the points along an edge, from its first vertex to its second, including detail vertices
// on it, so that heights between the corners count when tiles are matched. Returns at least 2 and
// at most maxPoints, but points must have room for 2 in any case.
int dtNavMesh::getEdgeDetailPoints(const dtMeshTile* tile, int polyIndex, int edge, float* points,
                                   int maxPoints) const
{
    struct Entry
    {
        float t;
        float p[3];
    };
    constexpr int kMaxEntries = 64;
    Entry list[kMaxEntries];
    const NavPoly& poly = tile->polys[polyIndex];
    const float* va = &tile->verts[poly.verts[edge] * 3];
    const float* vb = &tile->verts[poly.verts[(edge + 1) % poly.vertCount] * 3];
    int n = 2;
    list[0].t = 0.0f;
    navVcopy(list[0].p, va);
    list[1].t = 1.0f;
    navVcopy(list[1].p, vb);
    const float len = navVdist2D(va, vb);
    // An edge without length gives 0 here, so every detail vertex gets t = 0 and is skipped,
    // leaving just the two ends.
    const float inverse = len > 0.0f ? 1.0f / len : 0.0f;

    const NavDetailMesh& dm = tile->detailMeshes[polyIndex];
    for (int k = 0; k < dm.vertCount; ++k)
    {
        const float* v = &tile->detailVerts[(dm.vertBase + uint32_t(k)) * 3];
        float segT;
        // The limit is a squared distance, so a vertex belongs to the edge when it lies within
        // 0.01 of it as seen from above.
        if (distancePtSegSqr2D(v, va, vb, segT) >= 0.0001f)
            continue;
        const float t = navVdist2D(va, v) * inverse;
        // Vertices on the corners would repeat the two ends, and once the list is full further
        // ones are ignored.
        if (t < 0.0001f || t > 0.9999f || n > kMaxEntries - 1)
            continue;
        // Inserting by t keeps the list in order along the edge, whatever order the detail
        // vertices are stored in.
        int at = 0;
        while (at < n && list[at].t < t)
            ++at;
        for (int m = n; m > at; --m)
            list[m] = list[m - 1];
        list[at].t = t;
        navVcopy(list[at].p, v);
        ++n;
    }
    if (maxPoints < 2)
        maxPoints = 2;
    // While there are too many points, the inner one nearest to the line between its two
    // neighbours is dropped, as it changes the height profile least. The ends are not candidates.
    while (n > maxPoints)
    {
        int best = 1;
        float bestDist = std::numeric_limits<float>::max();
        for (int m = 1; m < n - 1; ++m)
        {
            float segT;
            const float d = distancePtSegSqr(list[m].p, list[m - 1].p, list[m + 1].p, segT);
            if (d < bestDist)
            {
                bestDist = d;
                best = m;
            }
        }
        for (int m = best; m < n - 1; ++m)
            list[m] = list[m + 1];
        --n;
    }
    for (int m = 0; m < n; ++m)
        navVcopy(&points[m * 3], list[m].p);
    return n;
}

// Finds polygons of tile whose border edges on side meet the given edge in both position and
// height. For each it stores a reference and the shared range along the border. side is seen from
// tile, so callers pass the opposite of their own.
int dtNavMesh::findConnectingPolys(const float* points, int npoints, const dtMeshTile* tile, int side,
                                   NavPolyRef* con, float* conarea, int maxcon) const
{
    if (tile == nullptr || npoints < 2)
        return 0;
    // Diagonal sides give every slab point (0, 0): no overlap can form.
    if (side != 0 && side != 2 && side != 4 && side != 6)
        return 0;
    SlabPoint source[kMaxEdgePoints];
    CalcSlabPoints(points, npoints, side, source);
    const int axis = (side == 0 || side == 4) ? 0 : 2;
    // All points of a border edge share nearly the same coordinate across the border, so the first
    // one stands for the whole edge.
    const float c = points[axis];
    const float tol2 = m_Params.cellSize * m_Params.cellSize;
    const uint16_t wanted = uint16_t(kNavExtLink | side);
    const NavPolyRef base = getPolyRefBase(tile);
    int m = 0;
    for (int32_t i = 0; i < tile->header->polyCount; ++i)
    {
        const NavPoly& poly = tile->polys[i];
        for (int j = 0; j < poly.vertCount; ++j)
        {
            if (poly.neis[j] != wanted)
                continue;
            if (std::fabs(tile->verts[poly.verts[j] * 3 + axis] - c) > 0.01f)
                continue;
            float candidatePoints[kMaxEdgePoints * 3];
            const int ncandidate = getEdgeDetailPoints(tile, i, j, candidatePoints, kMaxEdgePoints);
            SlabPoint candidate[kMaxEdgePoints];
            CalcSlabPoints(candidatePoints, ncandidate, side, candidate);
            bool connects = false;
            for (int a = 0; a + 1 < npoints && !connects; ++a)
                for (int b = 0; b + 1 < ncandidate && !connects; ++b)
                {
                    const SlabPoint& a0 = source[a];
                    const SlabPoint& a1 = source[a + 1];
                    const SlabPoint& b0 = candidate[b];
                    const SlabPoint& b1 = candidate[b + 1];
                    // Both segments are shortened by 0.01 at each end, so edges that only touch at
                    // a corner do not connect. Segments 0 to 4 and 2 to 6 overlap from 2.01 to
                    // 3.99. Passing this test also means both are at least 0.02 long, so
                    // SlabHeightAt does not divide by zero.
                    const float lo = std::max(a0.u + 0.01f, b0.u + 0.01f);
                    const float hi = std::min(a1.u - 0.01f, b1.u - 0.01f);
                    if (lo > hi)
                        continue;
                    const float dmin = SlabHeightAt(b0, b1, lo) - SlabHeightAt(a0, a1, lo);
                    const float dmax = SlabHeightAt(b0, b1, hi) - SlabHeightAt(a0, a1, hi);
                    // Segments connect if they cross in height or come within cellSize at either
                    // end of the overlap. With a cellSize of 0.3, gaps of 0.5 at both ends fail,
                    // as 0.25 exceeds 0.09, but -0.5 and 0.5 pass because the sign changes.
                    if (dmin * dmax < 0.0f || dmax * dmax <= tol2 || dmin * dmin <= tol2)
                        connects = true;
                }
            if (!connects)
                continue;
            if (m < maxcon)
            {
                con[m] = base | NavPolyRef(i);
                // The range covers the overlap of the two whole edges, not just of the segments
                // that matched.
                conarea[m * 2] = std::max(source[0].u, candidate[0].u);
                conarea[m * 2 + 1] = std::min(source[npoints - 1].u, candidate[ncandidate - 1].u);
                ++m;
            }
            // A polygon is reported once for each source edge, even if another of its edges would
            // match too.
            break;
        }
    }
    return m;
}

// Empties the lists of all polygons in the tile and, for each link, removes the one pointing back
// from the other end. The tile's header and salt must still be intact.
void dtNavMesh::unconnectLinks(dtMeshTile* tile)
{
    const NavPolyRef base = getPolyRefBase(tile);
    for (int32_t i = 0; i < tile->header->polyCount; ++i)
    {
        // Detached first: a polygon linked to itself must not see its own list change under it.
        int32_t j = tile->firstLinks[i];
        tile->firstLinks[i] = -1;
        while (j != -1)
        {
            // Read first because freeLink reuses next for the free list.
            const int32_t next = m_Links[j].next;
            unconnectLink(m_Links[j].ref, base | NavPolyRef(i));
            freeLink(j);
            j = next;
        }
    }
}

// Removes the first link in from's list that leads to to. Nothing happens if from is no longer
// valid or has no such link.
void dtNavMesh::unconnectLink(NavPolyRef from, NavPolyRef to)
{
    int32_t* head = firstLinkOf(from);
    if (head == nullptr)
        return;
    for (int32_t* at = head; *at != -1; at = &m_Links[*at].next)
    {
        const int32_t index = *at;
        if (m_Links[index].ref != to)
            continue;
        *at = m_Links[index].next;
        // For a connection, the link's edge tells which of its two ends was attached. It has to be
        // read before freeLink clears the entry.
        if (NavDecodePolyIdType(from) == kNavPolyTypeOffMeshConnection)
            offMeshByRef(from)->endPoints[m_Links[index].edge & 1].connected = 0;
        freeLink(index);
        return;
    }
}
