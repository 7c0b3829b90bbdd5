// Tiles of the mesh: references and their salts, the cell grid and its bounds, and every refusal
// of addTile (the mesh unchanged after each).

#include "Runtime/NavigationMesh/Core/NavMesh.h"
#include "Runtime/NavigationMesh/Core/NavMeshAllocation.h"
#include "Runtime/NavigationMesh/Core/tests/NavTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Checks tile references, slot reuse, the cell grid and the refusals of addTile. For a refusal, a
// valid tile is spoiled at offsets computed from its own header, handed to addTile, and the mesh
// is compared with a snapshot taken before the call. The spoilers mostly keep the blob's size
// consistent with its counts, so that the check under test refuses the tile and not the size
// check. A refused tile stays with the caller even when the free flag was given.
struct TileOffsets
{
    NavTileHeader header;
    size_t verts, polys, detailMeshes, detailVerts, detailTris, bvNodes;
};

// The sections lie back to back, so each offset depends on the counts before it. For
// CandidateTile, with 9 vertices, 4 polygons and 1 detail vertex: polygons at 72 + 108 = 180,
// detail meshes at 308, detail vertices at 356, detail triangles at 368. Take the offsets before
// changing a count, or they move with it.
TileOffsets OffsetsOf(const std::vector<unsigned char>& blob)
{
    TileOffsets o;
    std::memcpy(&o.header, blob.data(), sizeof(o.header));
    o.verts = sizeof(NavTileHeader);
    o.polys = o.verts + size_t(o.header.vertCount) * 12;
    o.detailMeshes = o.polys + size_t(o.header.polyCount) * 32;
    o.detailVerts = o.detailMeshes + size_t(o.header.detailMeshCount) * 12;
    o.detailTris = o.detailVerts + size_t(o.header.detailVertCount) * 12;
    o.bvNodes = o.detailTris + size_t(o.header.detailTriCount) * 8;
    return o;
}

// The type decides how many bytes are overwritten, so callers name it explicitly instead of
// leaving it to a literal.
template <class T> void Put(std::vector<unsigned char>& blob, size_t offset, T value)
{
    std::memcpy(blob.data() + offset, &value, sizeof(T));
}

// Cell (1, 0): four squares, a detail vertex on the first, a BV tree.
std::vector<unsigned char> CandidateTile()
{
    NavMeshTileWriter writer(1, 0, 10.0f);
    NavAddGrid(writer, 1, 0, 10.0f, 2);
    NavTileWriterPolygon& first = writer.polygon(0);
    first.detailVerts = {{12.5f, 0.0f, 2.5f}};
    // A fan around the centre of the first square: 0 to 3 are its corners, 4 is the one detail
    // vertex.
    first.detailTris = {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}};
    writer.setBVTree(true, 8.0f);
    return writer.write();
}

// What a refused addTile could disturb: the tile count, the cell bounds, and the polygons with
// their links.
struct MeshSnapshot
{
    int tileCount;
    int bounds[4];
    // Each polygon's reference followed by those its links lead to. The order counts, so a list
    // relinked in another order is a difference too.
    std::vector<NavPolyRef> links;

    bool operator==(const MeshSnapshot& o) const
    {
        return tileCount == o.tileCount && std::memcmp(bounds, o.bounds, sizeof(bounds)) == 0 && links == o.links;
    }
};

MeshSnapshot Snapshot(const dtNavMesh& mesh)
{
    MeshSnapshot s;
    s.tileCount = mesh.getTileCount();
    mesh.getTileBounds(&s.bounds[0], &s.bounds[1], &s.bounds[2], &s.bounds[3]);
    // Goes by slot rather than by cell, so a tile left in a slot without being entered in the grid
    // is seen as well.
    for (int t = 0; t < mesh.getMaxTiles(); ++t)
    {
        const dtMeshTile* tile = mesh.getTile(t);
        // A slot without a header holds no tile.
        if (tile->header == nullptr)
            continue;
        for (int p = 0; p < tile->header->polyCount; ++p)
        {
            const NavPolyRef ref = mesh.getPolyRefBase(tile) | NavPolyRef(p);
            s.links.push_back(ref);
            for (const NavLink* link = mesh.getFirstLink(ref); link != nullptr; link = mesh.getLink(link->next))
                s.links.push_back(link->ref);
        }
    }
    return s;
}

TEST(NavMeshTilesTest, ReferencesEncodeAndDecode)
{
    // From the top: 16 bits of salt, 28 of tile, 4 of type and 16 of polygon, 64 in all.
    const NavPolyRef ref = NavEncodePolyId(3, 5, 0, 7);
    EXPECT_EQ(ref, (NavPolyRef(3) << 48) | (NavPolyRef(5) << 20) | 7u);
    EXPECT_EQ(NavDecodePolyIdSalt(ref), 3u);
    EXPECT_EQ(NavDecodePolyIdTile(ref), 5u);
    EXPECT_EQ(NavDecodePolyIdType(ref), 0u);
    EXPECT_EQ(NavDecodePolyIdPoly(ref), 7u);
    // Salt, tile and polygon are at their largest, so a field that spilled into its neighbour
    // would change the neighbour's value.
    const NavPolyRef wide = NavEncodePolyId(0xffff, 0x0fffffff, 1, 0xffff);
    EXPECT_EQ(NavDecodePolyIdSalt(wide), 0xffffu);
    EXPECT_EQ(NavDecodePolyIdTile(wide), 0x0fffffffu);
    EXPECT_EQ(NavDecodePolyIdType(wide), 1u);
    EXPECT_EQ(NavDecodePolyIdPoly(wide), 0xffffu);
}

TEST(NavMeshTilesTest, ConnectionReferenceResolvesToSuccessWithNulls)
{
    NavCountingAllocator allocator;
    NavMeshTestMesh fixture;
    ASSERT_NE(fixture.add(NavGridTile(0, 0, 10.0f, 2, false)), 0u);
    OffMeshConnectionParams params;
    const float a[3] = {2, 0, 2}, b[3] = {7, 0, 7};
    std::memcpy(params.startPos, a, sizeof(a));
    std::memcpy(params.endPos, b, sizeof(b));
    const NavPolyRef con = fixture.mesh().addOffMeshConnection(params);
    ASSERT_NE(con, 0u);
    // Neither null nor usable: the nulls expected below can come only from the call writing them.
    const dtMeshTile* tile = reinterpret_cast<const dtMeshTile*>(1);
    const NavPoly* poly = reinterpret_cast<const NavPoly*>(1);
    // A connection belongs to no tile. Callers must check the pointers even after a success,
    // before reading through them.
    EXPECT_EQ(fixture.mesh().getTileAndPolyByRef(con, &tile, &poly), kNavSuccess);
    EXPECT_EQ(tile, nullptr);
    EXPECT_EQ(poly, nullptr);
    EXPECT_TRUE(fixture.mesh().isValidPolyRef(con));
}

TEST(NavMeshTilesTest, ReusedSlotRejectsTheOldReferencesAndSaltNeverBecomesZero)
{
    NavCountingAllocator allocator;
    NavMeshTestMesh fixture;
    dtNavMesh& mesh = fixture.mesh();
    const std::vector<unsigned char> blob = NavGridTile(0, 0, 10.0f, 1, false);
    std::vector<unsigned char> data = blob;
    NavPolyRef first = 0;
    // Without the free flag the buffer remains the vector's. The mesh works on it in place, so it
    // must outlive the tile.
    ASSERT_EQ(mesh.addTile(data.data(), int(data.size()), 0, 0, &first), kNavSuccess);
    const NavPolyRef firstPoly = first | 0;
    EXPECT_TRUE(mesh.isValidPolyRef(firstPoly));
    NavPolyRef current = first;
    // Salts run from 1 to 65535 and skip 0, so 65536 reuses go once round and one further: a first
    // salt of 1 ends as 2, and one of 65535 ends as 1.
    for (int cycle = 0; cycle < 65536; ++cycle)
    {
        unsigned char* back = nullptr;
        int backSize = 0;
        ASSERT_EQ(mesh.removeTile(current, &back, &backSize), kNavSuccess);
        // An unowned buffer is handed back as the same pointer, ready to be added again.
        ASSERT_EQ(back, data.data());
        ASSERT_EQ(backSize, int(data.size()));
        ASSERT_EQ(mesh.addTile(data.data(), int(data.size()), 0, 0, &current), kNavSuccess);
        ASSERT_NE(NavDecodePolyIdSalt(current), 0u) << cycle;
        ASSERT_EQ(NavDecodePolyIdTile(current), NavDecodePolyIdTile(first));
        // Checked on the first reuse only: after 65535 reuses the salt repeats and the old
        // reference would match again.
        if (cycle == 0)
        {
            EXPECT_FALSE(mesh.isValidPolyRef(firstPoly));
            EXPECT_EQ(mesh.getTileByRef(first), nullptr);
            EXPECT_EQ(mesh.removeTile(first, nullptr, nullptr), kNavFailure | kNavInvalidParam);
        }
    }
    // 65535 salts in a cycle: after 65536 reuses the first salt comes round again.
    EXPECT_EQ(NavDecodePolyIdSalt(current), NavDecodePolyIdSalt(first) % 65535 + 1);
    ASSERT_EQ(mesh.removeTile(current, nullptr, nullptr), kNavSuccess);
    EXPECT_EQ(mesh.getTileCount(), 0);
}

TEST(NavMeshTilesTest, CellOfPositionClampsAndBoundsKeepRemovedCells)
{
    NavCountingAllocator allocator;
    NavMeshTestMesh fixture;
    dtNavMesh& mesh = fixture.mesh();
    int x = 0, y = 0;
    // At ten units a cell these would be cells -10^8 and 10^8. The result is clamped to 2^24
    // either way, the range in which a float holds each whole number.
    const float far[3] = {-1e9f, 0.0f, 1e9f};
    mesh.calcTileLoc(far, &x, &y);
    EXPECT_EQ(x, -16777216);
    EXPECT_EQ(y, 16777216);
    // Cells round down, not toward zero: -0.05 becomes -1, and 1.999 becomes 1.
    const float near[3] = {-0.5f, 0.0f, 19.99f};
    mesh.calcTileLoc(near, &x, &y);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, 1);

    const NavPolyRef a = fixture.add(NavGridTile(-2, 3, 10.0f, 1, false));
    const NavPolyRef b = fixture.add(NavGridTile(4, -1, 10.0f, 1, false));
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    ASSERT_EQ(mesh.removeTile(a, nullptr, nullptr), kNavSuccess);
    ASSERT_EQ(mesh.removeTile(b, nullptr, nullptr), kNavSuccess);
    // Lowest x and y, then highest x and y. They cover cells (-2, 3) and (4, -1) although both
    // tiles are gone: bounds grow with added tiles and do not shrink on removal.
    int bounds[4];
    mesh.getTileBounds(&bounds[0], &bounds[1], &bounds[2], &bounds[3]);
    EXPECT_EQ(bounds[0], -2);
    EXPECT_EQ(bounds[1], -1);
    EXPECT_EQ(bounds[2], 4);
    EXPECT_EQ(bounds[3], 3);
    EXPECT_EQ(mesh.getTileAt(0, -2, 3), nullptr);
    EXPECT_EQ(allocator.LiveBlocks(), 3); // the mesh, its lookup and its tile pool
}

struct Refusal
{
    const char* name;
    NavStatus status;
    std::function<void(std::vector<unsigned char>&)> spoil;
    // Added to the size passed to addTile, not to the blob's contents.
    int sizeChange = 0;
    // Which allocation inside addTile fails, counted from 1; zero lets all succeed.
    int failAt = 0;
    // The tiles already in the mesh use 7 as well, so by default the candidate could link to its
    // neighbour.
    int32_t surfaceId = 7;
};

class NavMeshTileRefusalTest : public testing::TestWithParam<Refusal>
{
};

TEST_P(NavMeshTileRefusalTest, RefusesWithTheStatusAndChangesNothing)
{
    const Refusal& refusal = GetParam();
    {
        NavCountingAllocator allocator;
        NavMeshTestMesh fixture;
        dtNavMesh& mesh = fixture.mesh();
        ASSERT_NE(fixture.add(NavGridTile(0, 0, 10.0f, 2, false), 7), 0u);
        // Three more tiles fill the tile pool's first four slots.
        for (int i = 0; i < 3; ++i)
        {
            // Cells 20, 22 and 24 leave gaps, so these tiles touch neither each other nor the
            // first one.
            ASSERT_NE(fixture.add(NavGridTile(20 + 2 * i, 20, 10.0f, 1, false), 7), 0u);
        }
        // This case needs its cell occupied beforehand. It is recognised by name, so renaming it
        // means changing this line too.
        if (std::string(refusal.name) == "SameCellAndSurface")
        {
            ASSERT_NE(fixture.add(CandidateTile(), 7), 0u);
        }
        const MeshSnapshot before = Snapshot(mesh);
        const int liveBefore = allocator.LiveBlocks();

        std::vector<unsigned char> blob = CandidateTile();
        refusal.spoil(blob);
        const size_t size = size_t(int64_t(blob.size()) + refusal.sizeChange);
        // One spare byte, added after the size was taken, keeps the buffer large enough for the
        // case that claims one byte more.
        blob.resize(blob.size() + 1);
        unsigned char* data = NavCopyToHookMemory(blob);
        // Set after the copy was allocated, so the count begins with addTile's own allocations.
        allocator.FailAt(refusal.failAt);
        // Not zero, so the check below proves that a refusal clears the reference.
        NavPolyRef ref = 12345;
        EXPECT_EQ(mesh.addTile(data, int(size), kNavTileFreeData, refusal.surfaceId, &ref), refusal.status);
        allocator.FailAt(0);
        EXPECT_EQ(ref, 0u);
        EXPECT_TRUE(Snapshot(mesh) == before);
        // Had the mesh freed or kept the refused data, this release or the block count after it
        // would go wrong.
        navFree(data);
        EXPECT_EQ(allocator.LiveBlocks(), liveBefore);
    }
}

// A polygon record is 32 bytes; byte 28 holds its vertex count and byte 29 its area.
void SpoilPolyByte(std::vector<unsigned char>& b, int poly, size_t byte, uint8_t value)
{
    b[OffsetsOf(b).polys + size_t(poly) * 32 + byte] = value;
}

// For the 16-bit fields: vertex indices start at byte 0 and neighbour codes at byte 12.
void SpoilPolyWord(std::vector<unsigned char>& b, int poly, size_t byte, uint16_t value)
{
    Put<uint16_t>(b, OffsetsOf(b).polys + size_t(poly) * 32 + byte, value);
}

// Several values are the first one out of range: vertex index 9 of nine vertices, or detail index
// 5 where four corners and one detail vertex end at 4. Each lambda receives a new copy of the
// candidate, so the cases do not affect one another.
const Refusal kRefusals[] = {
    {"WrongMagic", kNavFailure | kNavWrongMagic, [](std::vector<unsigned char>& b) { b[0] ^= 0x20; }},
    {"Version15", kNavFailure | kNavWrongVersion, [](std::vector<unsigned char>& b) { Put<int32_t>(b, 4, 15); }},
    {"SameCellAndSurface", kNavFailure, [](std::vector<unsigned char>&) {}},
    {"OneByteLonger", kNavFailure, [](std::vector<unsigned char>&) {}, 1},
    {"OneByteShorter", kNavFailure, [](std::vector<unsigned char>&) {}, -1},
    {"FailedLinkArray", kNavFailure | kNavOutOfMemory, [](std::vector<unsigned char>&) {}, 0, 1},
    {"FailedSlot", kNavFailure | kNavOutOfMemory, [](std::vector<unsigned char>&) {}, 0, 2},
    {"IndexPastVertices", kNavFailure | kNavInvalidParam,
     [](std::vector<unsigned char>& b) { SpoilPolyWord(b, 1, 2, uint16_t(OffsetsOf(b).header.vertCount)); }},
    {"TwoVertices", kNavFailure | kNavInvalidParam, [](std::vector<unsigned char>& b) { SpoilPolyByte(b, 2, 28, 2); }},
    {"SevenVertices", kNavFailure | kNavInvalidParam, [](std::vector<unsigned char>& b) { SpoilPolyByte(b, 2, 28, 7); }},
    {"NeighbourBeyondCount", kNavFailure | kNavInvalidParam,
     [](std::vector<unsigned char>& b) { SpoilPolyWord(b, 0, 12, 5); }},
    {"BorderSide8", kNavFailure | kNavInvalidParam,
     [](std::vector<unsigned char>& b) { SpoilPolyWord(b, 0, 12, 0x8008); }},
    {"Area32", kNavFailure | kNavInvalidParam, [](std::vector<unsigned char>& b) { SpoilPolyByte(b, 3, 29, 32); }},
    {"DetailMeshCountOff", kNavFailure | kNavInvalidParam,
     [](std::vector<unsigned char>& b) {
         const TileOffsets o = OffsetsOf(b);
         // A detail mesh and a detail vertex both take 12 bytes, so one fewer and one more leave
         // the size right and only the mismatch with the polygon count remains.
         Put<int32_t>(b, 28, o.header.detailMeshCount - 1);
         Put<int32_t>(b, 32, o.header.detailVertCount + 1);
     }},
    {"DetailVertRangePastSection", kNavFailure | kNavInvalidParam,
     [](std::vector<unsigned char>& b) { Put<uint16_t>(b, OffsetsOf(b).detailMeshes + 8, 2); }},
    {"DetailTriRangePastSection", kNavFailure | kNavInvalidParam,
     [](std::vector<unsigned char>& b) { Put<uint32_t>(b, OffsetsOf(b).detailMeshes + 3 * 12 + 4, 1000); }},
    {"DetailTriIndexPastSection", kNavFailure | kNavInvalidParam,
     [](std::vector<unsigned char>& b) { Put<uint16_t>(b, OffsetsOf(b).detailTris + 2, 5); }},
    {"BVSkipPastNodes", kNavFailure | kNavInvalidParam,
     [](std::vector<unsigned char>& b) { Put<int32_t>(b, OffsetsOf(b).bvNodes + 12, -100); }},
    {"BVLeafPastPolygons", kNavFailure | kNavInvalidParam,
     [](std::vector<unsigned char>& b) {
         const TileOffsets o = OffsetsOf(b);
         for (int i = 0; i < o.header.bvNodeCount; ++i)
         {
             int32_t index;
             std::memcpy(&index, b.data() + o.bvNodes + size_t(i) * 16 + 12, 4);
             // Leaves hold a polygon index and inner nodes a negative skip. The first leaf gets 4,
             // one past the last of the four polygons.
             if (index >= 0)
             {
                 Put<int32_t>(b, o.bvNodes + size_t(i) * 16 + 12, 4);
                 return;
             }
         }
     }},
    {"MoreThan65536Polygons", kNavFailure | kNavInvalidParam,
     [](std::vector<unsigned char>& b) {
         const TileOffsets o = OffsetsOf(b);
         // 65537 - 4 = 65533 polygons more, each with a 32-byte record and a 12-byte detail mesh.
         // The blob grows to match, so the limit set by the 16-bit polygon index is what refuses
         // it.
         const int32_t extra = 65537 - o.header.polyCount;
         Put<int32_t>(b, 20, 65537);
         Put<int32_t>(b, 28, 65537);
         b.resize(b.size() + size_t(extra) * (32 + 12));
     }},
    {"NegativeCountsMeetingTheSize", kNavFailure | kNavInvalidParam,
     [](std::vector<unsigned char>& b) {
         const TileOffsets o = OffsetsOf(b);
         // 16 vertices fewer save 16 * 12 = 192 bytes and 12 BV nodes more cost 12 * 16 = 192, so
         // the size still fits although the vertex count is 9 - 16 = -7.
         Put<int32_t>(b, 24, o.header.vertCount - 16);
         Put<int32_t>(b, 40, o.header.bvNodeCount + 12);
     }},
};

// The case names become test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, NavMeshTileRefusalTest, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<Refusal>& info) { return info.param.name; });

TEST(NavMeshTilesTest, SameCellUnderAnotherSurfaceLoadsUnlinked)
{
    NavCountingAllocator allocator;
    NavMeshTestMesh fixture;
    dtNavMesh& mesh = fixture.mesh();
    const NavPolyRef left = fixture.add(NavGridTile(0, 0, 10.0f, 1, false), 1);
    const NavPolyRef right = fixture.add(NavGridTile(1, 0, 10.0f, 1, false), 2);
    // Shares its cell with the left tile and its surface with the right one, which separates the
    // two conditions for linking.
    const NavPolyRef overlay = fixture.add(NavGridTile(0, 0, 10.0f, 1, false), 2);
    ASSERT_NE(left, 0u);
    ASSERT_NE(right, 0u);
    ASSERT_NE(overlay, 0u);
    EXPECT_EQ(mesh.getTileCount(), 3);
    const dtMeshTile* tiles[4];
    // Both surfaces of the cell are returned; the lookup does not select by surface.
    EXPECT_EQ(mesh.getTilesAt(0, 0, tiles, 4), 2);
    // The left tile (surface 1) links to nothing; the overlay (surface 2) links to the right tile.
    EXPECT_EQ(mesh.getFirstLink(left), nullptr);
    const NavLink* link = mesh.getFirstLink(overlay);
    ASSERT_NE(link, nullptr);
    // The right tile has a single polygon, so its tile reference is also the reference of the
    // polygon linked to.
    EXPECT_EQ(link->ref, right);
    // -1 ends the list, so the overlay has exactly this one link and none to the left tile below
    // it.
    EXPECT_EQ(link->next, -1);
}
} // namespace
