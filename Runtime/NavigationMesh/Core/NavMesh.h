#pragma once
// dtNavMesh: tiles of baked polygons on a square grid, used in place; a mesh-wide pool of links
// between polygons (inside a tile, across tile borders within one surfaceId, to and from off-mesh
// connections); run-time off-mesh connections; box and nearest-polygon queries. Polygons are
// addressed by salted 64-bit references, so references to removed tiles go stale.
// Mutations run on one thread; reads may run on several at once while nothing mutates.
// Pools grow by reallocation: pointers to tiles, links and connections do not survive an operation
// that adds one; references and indices do.

#include "Runtime/NavigationMesh/Core/NavMeshTileFormat.h"
#include "Runtime/NavigationMesh/Core/NavMeshTypes.h"

#include <cstdint>

// Off-mesh connection flag bit 0.
constexpr uint8_t kNavOffMeshBidirectional = 1;
// addTile flags bit 0: the mesh frees the data when the tile is removed.
constexpr int kNavTileFreeData = 1;

struct dtMeshTile
{
    int32_t surfaceId = 0;
    uint32_t salt = 0; // 16 bits used; never 0
    const NavTileHeader* header = nullptr;
    int32_t* firstLinks = nullptr; // one per polygon, -1 none
    const NavPoly* polys = nullptr;
    const float* verts = nullptr;
    const NavDetailMesh* detailMeshes = nullptr;
    const float* detailVerts = nullptr;
    const NavDetailTri* detailTris = nullptr;
    const NavBVNode* bvTree = nullptr; // null without BV nodes
    unsigned char* data = nullptr;
    int32_t dataSize = 0;
    int32_t flags = 0;
    int32_t next = -1; // lookup chain, or free list
};

struct NavLink
{
    NavPolyRef ref = 0;
    int32_t next = -1;
    uint8_t edge = 0; // polygon edge, or connection endpoint 0/1
    uint8_t side = 0; // border side 0-7, 0xFF inside a tile or with a connection
    uint8_t bmin = 0; // open part of the edge, 0-255 from its first vertex
    uint8_t bmax = 0;
};

struct OffMeshEndPoint
{
    float pos[3] = {0, 0, 0};     // as passed in
    float mapped[3] = {0, 0, 0};  // snapped onto the polygon it connected to
    int32_t tileX = 0;
    int32_t tileY = 0;
    uint8_t connected = 0;
};

struct OffMeshConnection
{
    OffMeshEndPoint endPoints[2];
    float radius = 0.0f;
    float costModifier = -1.0f; // -1: the filter's area cost
    uint8_t flags = 0;
    uint32_t polyFlags = 0;
    uint8_t area = 0;
    uint16_t linkDirection = 0; // carried, not read
    uint32_t userId = 0;
    int32_t firstLink = -1;
    uint32_t salt = 0;
    int32_t next = -1; // active list, or free list
    uint8_t active = 0; // the slot is in the active list
};

struct OffMeshConnectionParams
{
    float startPos[3] = {0, 0, 0};
    float endPos[3] = {0, 0, 0};
    float radius = 0.0f;
    float costModifier = -1.0f;
    uint8_t flags = 0;
    uint32_t polyFlags = 0;
    uint8_t area = 0; // 0-31
    uint16_t linkDirection = 0;
    uint32_t userId = 0;
};

// Receives the polygons a box query finds, 1 to 32 at a time.
class dtQueryCallback
{
public:
    virtual void process(const dtMeshTile* tile, const NavPolyRef* refs, const NavPoly* const* polys, int count) = 0;

protected:
    ~dtQueryCallback() = default;
};

class dtNavMesh
{
public:
    static constexpr int kTileLookupSize = 1024;
    static constexpr int kMaxTilesPerCell = 32;
    static constexpr int kMaxEdgePoints = 16;

    dtNavMesh();
    ~dtNavMesh();
    dtNavMesh(const dtNavMesh&) = delete;
    dtNavMesh& operator=(const dtNavMesh&) = delete;

    NavStatus init(const NavMeshParams& params);
    const NavMeshParams& getParams() const { return m_Params; }

    // Refuses wrong magic or version, a cell already loaded under the surfaceId, a size the counts
    // do not give, and contents that would be read out of range (invalid parameter); nothing
    // changes then.
    NavStatus addTile(unsigned char* data, int dataSize, int flags, int32_t surfaceId, NavPolyRef* result);
    // Hands the data back unless the mesh owned it (then null and 0).
    NavStatus removeTile(NavPolyRef ref, unsigned char** data, int* dataSize);

    const dtMeshTile* getTileAt(int32_t surfaceId, int x, int y) const;
    int getTilesAt(int x, int y, const dtMeshTile** tiles, int maxTiles) const;
    int getNeighbourTilesAt(int x, int y, int side, const dtMeshTile** tiles, int maxTiles) const;
    NavPolyRef getTileRefAt(int32_t surfaceId, int x, int y) const;
    NavPolyRef getTileRef(const dtMeshTile* tile) const;
    NavPolyRef getPolyRefBase(const dtMeshTile* tile) const;
    const dtMeshTile* getTileByRef(NavPolyRef ref) const;
    // A live connection's reference gives success with both null.
    NavStatus getTileAndPolyByRef(NavPolyRef ref, const dtMeshTile** tile, const NavPoly** poly) const;
    // No checks: the reference must name a live polygon (null, null for a connection).
    void getTileAndPolyByRefUnsafe(NavPolyRef ref, const dtMeshTile** tile, const NavPoly** poly) const;
    bool isValidPolyRef(NavPolyRef ref) const;
    void calcTileLoc(const float* pos, int* tx, int* ty) const;

    const NavLink* getFirstLink(NavPolyRef ref) const;
    // The link at a pool index, null for -1.
    const NavLink* getLink(int32_t index) const;
    uint32_t getPolyFlags(NavPolyRef ref) const;
    uint8_t getPolyArea(NavPolyRef ref) const;
    void getPolyFlagsAndArea(NavPolyRef ref, uint32_t* flags, uint8_t* area) const;
    // Vertex count (0 for a connection or a bad reference); neighbours: neisPerEdge slots per edge.
    int getPolyGeometry(NavPolyRef ref, float* verts, NavPolyRef* neighbours, int neisPerEdge) const;

    int getMaxTiles() const { return m_MaxTiles; }
    const dtMeshTile* getTile(int index) const;
    int getTileCount() const { return m_TileCount; }
    int getLinkCapacity() const { return m_MaxLinks; }
    // Tile cell bounds of every cell that ever held a tile (never narrowed).
    void getTileBounds(int* minX, int* minY, int* maxX, int* maxY) const;

    // The edge's polyline over the polygon's detail vertices: both ends and the interior points
    // nearest the edge, at most maxPoints in all.
    int getEdgeDetailPoints(const dtMeshTile* tile, int polyIndex, int edge, float* points, int maxPoints) const;

    // Off-mesh connections. 0 when no tile is loaded, no slot can be had or the area is above 31.
    NavPolyRef addOffMeshConnection(const OffMeshConnectionParams& params);
    NavStatus removeOffMeshConnection(NavPolyRef ref);
    const OffMeshConnection* getOffMeshConnectionByRef(NavPolyRef ref) const;
    NavStatus getOffMeshConnectionPolyEndPoints(NavPolyRef prevRef, NavPolyRef polyRef, float* startPos,
                                                float* endPos) const;
    // Below 0 stores -1 (no override).
    NavStatus setOffMeshConnectionCostModifier(NavPolyRef ref, float cost);
    NavStatus setOffMeshConnectionFlags(NavPolyRef ref, uint32_t polyFlags);
    NavStatus getOffMeshConnectionUserId(NavPolyRef ref, uint32_t* userId) const;
    int32_t getChangeStamp() const { return m_ChangeStamp; }
    int getOffMeshConnectionCapacity() const { return m_MaxOffMesh; }

    // Box query over every tile's polygons (any surfaceId), handed over in batches of at most 32.
    NavStatus queryPolygons(const float* center, const float* extents, dtQueryCallback* callback) const;
    void queryPolygonsInTile(const dtMeshTile* tile, const float* qmin, const float* qmax,
                             dtQueryCallback* callback) const;
    // Nearest polygon by the detail surface, no flags tested; 0 when none.
    NavPolyRef findNearestPoly(const float* center, const float* extents, float* nearestPt) const;
    // The point of the polygon's detail triangles nearest to pos; false without triangles.
    bool closestPointOnPolyInTile(const dtMeshTile* tile, int polyIndex, const float* pos, float* closest) const;

private:
    int allocLink();
    void freeLink(int index);
    int allocTileSlot();
    int allocOffMeshSlot();
    void pushLink(int32_t& head, NavPolyRef ref, uint8_t edge, uint8_t side, uint8_t bmin, uint8_t bmax);
    int32_t* firstLinkOf(NavPolyRef ref);

    void connectIntLinks(dtMeshTile* tile);
    void connectExtLinks(dtMeshTile* tile, const dtMeshTile* target, int side);
    int findConnectingPolys(const float* points, int npoints, const dtMeshTile* tile, int side, NavPolyRef* con,
                            float* conarea, int maxcon) const;
    void unconnectLinks(dtMeshTile* tile);
    void unconnectLink(NavPolyRef from, NavPolyRef to);

    void connectOffMeshConnection(int index);
    void connectOffMeshConnectionsAt(int x, int y);
    void unconnectOffMeshConnectionsAt(int x, int y);
    OffMeshConnection* offMeshByRef(NavPolyRef ref);
    void bumpChangeStamp();

    NavMeshParams m_Params;
    int32_t m_TileLutSize = 0;
    int32_t m_TileLutMask = 0;
    int32_t* m_PosLookup = nullptr;

    int32_t m_NextFreeTile = -1;
    int32_t m_MaxTiles = 0;
    dtMeshTile* m_Tiles = nullptr;
    int32_t m_TileCount = 0;

    int32_t m_NextFreeLink = -1;
    int32_t m_MaxLinks = 0;
    NavLink* m_Links = nullptr;

    int32_t m_NextFreeOffMesh = -1;
    int32_t m_MaxOffMesh = 0;
    OffMeshConnection* m_OffMesh = nullptr;
    int32_t m_FirstOffMesh = -1;
    int32_t m_ChangeStamp = 1;

    int32_t m_MinTileX;
    int32_t m_MinTileY;
    int32_t m_MaxTileX;
    int32_t m_MaxTileY;
};

// A mesh in hook memory, and its release (tiles' link arrays and owned data with it).
dtNavMesh* dtAllocNavMesh();
void dtFreeNavMesh(dtNavMesh* mesh);
