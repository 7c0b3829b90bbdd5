#pragma once
// The tile blob: a 72-byte header and six sections (vertices, polygons, detail meshes, detail
// vertices, detail triangles, BV nodes) with no padding, in the byte order of the platform that
// uses it. The mesh uses a blob in place, so a blob starts at least 4-aligned (16 in practice).

#include <cstddef>
#include <cstdint>

constexpr uint32_t kNavMeshMagic = 0x444E4156u; // 'D' 'N' 'A' 'V' from the top byte down
constexpr int32_t kNavMeshVersion = 16;

struct NavTileHeader
{
    uint32_t magic;
    int32_t version;
    int32_t x;
    int32_t y;
    int32_t reserved; // not read at run time; carved tiles carry it over
    int32_t polyCount;
    int32_t vertCount;
    int32_t detailMeshCount; // equals polyCount
    int32_t detailVertCount;
    int32_t detailTriCount;
    int32_t bvNodeCount; // 0: no BV tree
    float bmin[3];
    float bmax[3];
    float bvQuantFactor;
};

struct NavPoly
{
    uint16_t verts[6];
    // 0 boundary, 1..32767 polygon (code - 1) of the tile, 0x8000 | side a tile border edge.
    uint16_t neis[6];
    uint32_t flags;
    uint8_t vertCount;
    uint8_t area;
    uint8_t reserved[2];
};

struct NavDetailMesh
{
    uint32_t vertBase;
    uint32_t triBase;
    uint16_t vertCount;
    uint16_t triCount;
};

// Three vertex indices and the edge flags (not read at run time). An index below the polygon's
// vertex count names a polygon vertex, a larger one detail vertex (vertBase + index - vertCount).
struct NavDetailTri
{
    uint16_t v[3];
    uint16_t edgeFlags;
};

// Quantised box; index >= 0 a leaf's polygon, < 0 the negated size of the subtree.
struct NavBVNode
{
    uint16_t bmin[3];
    uint16_t bmax[3];
    int32_t i;
};

static_assert(sizeof(NavTileHeader) == 72);
static_assert(sizeof(NavPoly) == 32);
static_assert(sizeof(NavDetailMesh) == 12);
static_assert(sizeof(NavDetailTri) == 8);
static_assert(sizeof(NavBVNode) == 16);

// The size the header's counts give, in 64 bits; -1 when a count is negative.
int64_t navTileDataSize(const NavTileHeader& header);

// Converts the header's 18 words in either direction, in place. False (nothing changed) for a
// blob under 72 bytes or a magic and version pair of neither order.
bool dtNavMeshHeaderSwapEndian(unsigned char* data, size_t dataSize);
// Converts the six sections in place; the header must be in platform order, its counts
// non-negative and their size rule equal to dataSize. False changes nothing.
bool dtNavMeshDataSwapEndian(unsigned char* data, size_t dataSize);
