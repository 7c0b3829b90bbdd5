// The builder's NavMeshData source: tiles of quad grids with holes and areas, height meshes with
// their bounds and BV nodes, links, in either byte order; malformed makes are refused; heights of a
// built terrain through the terrain manager.

#include "PlayerData/Builder/DataBuilder.h"
#include "PlayerData/Builder/tests/BuiltFileTestSupport.h"
#include "Runtime/NavigationMesh/Core/NavMeshTileFormat.h"
#include "Runtime/NavigationMesh/HeightMeshQuery.h"
#include "Runtime/NavigationMesh/NavMeshData.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/TerrainSystem/TerrainData.h"
#include "Runtime/TerrainSystem/TerrainManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Builds serialized files from JSON sources with a NavMeshData object, loads the bytes back and
// checks the objects that come out, or checks that the build fails. NavMeshSource puts one "make"
// into a single-object source, used by the first two tests; the heightmap test writes its own
// source because it needs a terrain beside the navigation data. Every test registers the builder's
// classes before its first build. The heightmap test also sets the global terrain manager and has
// to take it back at the end.
std::string NavMeshSource(const std::string& make)
{
    return R"({ "file": "level", "objects": [ { "class": "NavMeshData", "name": "Baked", "pathID": 3, "make": )" + make +
           " } ] }";
}

// The height mesh is a 10 by 10 floor at y = 0 plus a wall at x = 10 rising to y = 1. Its last two
// triangles cover the floor again, split along the other diagonal. The params leave out
// walkableClimb, so the test can see its default.
const char* kMake = R"({"navmesh": {
    "params": {"tileSize": 10, "cellSize": 0.2},
    "tiles": [{"x": 0, "y": 0, "grid": 4, "holes": [[1, 1]], "areas": [[0, 0, 2]]},
              {"x": 1, "y": 0, "grid": 2, "height": 0.5}],
    "heightMeshes": [{"vertices": [[0, 0, 0], [0, 0, 10], [10, 0, 10], [10, 0, 0], [10, 1, 10], [10, 1, 0]],
                      "triangles": [[0, 1, 2], [0, 2, 3], [3, 2, 4], [3, 4, 5], [0, 1, 3], [1, 2, 3]],
                      "nodes": true}],
    "links": [{"start": [9, 0, 5], "end": [15, 0.5, 5], "radius": 0.25, "area": 2, "bothWays": false, "type": 7}]}})";

TEST(NavMeshMakingTest, BuildsTilesHeightMeshesAndLinksInEitherByteOrder)
{
    EnsureDataBuilderClassesRegistered();
    // Both passes expect the same values, so a field left unswapped on the big-endian pass shows
    // up as a wrong number.
    for (const bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian ? "big-endian" : "native");
        DataBuildOptions options;
        options.bigEndian = bigEndian;
        std::vector<UInt8> bytes;
        std::string error;
        ASSERT_TRUE(BuildSerializedFileFromJson(NavMeshSource(kMake), "level.json", options, bytes, error)) << error;
        LoadedFile built(bytes);
        ASSERT_TRUE(built.Ok());
        // Path ID 3 is the one NavMeshSource writes; the cast gives null if another class was
        // built there.
        auto* data = dynamic_cast<NavMeshData*>(built.At(3));
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->GetNavMeshParams().tileSize, 10.0f);
        EXPECT_EQ(data->GetNavMeshParams().cellSize, 0.2f);
        // kMake gives no walkableClimb, so this 0.4 is the default kept beside the two given
        // params.
        EXPECT_EQ(data->GetNavMeshParams().walkableClimb, 0.4f);
        ASSERT_EQ(data->GetNavMeshTiles().size(), 2u);
        // Every blob arrives in platform order.
        NavTileHeader header;
        // Copying the header out avoids relying on the blob's storage being aligned for it.
        std::memcpy(&header, data->GetNavMeshTiles()[0].m_MeshData.data(), sizeof(header));
        EXPECT_EQ(header.magic, kNavMeshMagic);
        // A grid of 4 has 16 quads, and the hole at [1, 1] takes one away. The second tile has no
        // holes, so its grid of 2 keeps all 4.
        EXPECT_EQ(header.polyCount, 15);
        std::memcpy(&header, data->GetNavMeshTiles()[1].m_MeshData.data(), sizeof(header));
        EXPECT_EQ(header.x, 1);
        EXPECT_EQ(header.polyCount, 4);
        // The tile is flat at its "height" of 0.5, so its lower bound lies there.
        EXPECT_EQ(header.bmin[1], 0.5f);
        ASSERT_EQ(data->GetHeightMeshes().size(), 1u);
        const HeightMeshData& mesh = data->GetHeightMeshes()[0];
        EXPECT_TRUE(HeightMeshQuery::IsValidHeightMesh(mesh));
        EXPECT_EQ(mesh.m_Nodes.size(), 3u);
        // The root's index is minus the number of nodes in the whole tree.
        EXPECT_EQ(mesh.m_Nodes[0].i, -3);
        // The vertices span (0, 0, 0) to (10, 1, 10). The extent is half the size, which makes it
        // equal to the center here.
        EXPECT_EQ(mesh.m_Bounds.m_Center, Vector3f(5, 0.5f, 5));
        EXPECT_EQ(mesh.m_Bounds.m_Extent, Vector3f(5, 0.5f, 5));
        ASSERT_EQ(data->GetOffMeshLinks().size(), 1u);
        const AutoOffMeshLinkData& link = data->GetOffMeshLinks()[0];
        EXPECT_EQ(link.m_End, Vector3f(15, 0.5f, 5));
        EXPECT_EQ(link.m_Radius, 0.25f);
        EXPECT_EQ(link.m_Area, 2);
        EXPECT_EQ(link.m_LinkDirection, 0);
        EXPECT_EQ(link.m_LinkType, 7);
    }
}

TEST(NavMeshMakingTest, MalformedMakesAreRefused)
{
    EnsureDataBuilderClassesRegistered();
    // Each make breaks one rule: an unknown top member, an empty grid, a hole outside the cells 0
    // to 1, a hole that removes the only quad, a triangle naming vertex 1 when only vertex 0
    // exists, a point with two numbers, and a tile size of zero.
    const char* makes[] = {
        R"({"mesh": {}})",
        R"({"navmesh": {"tiles": [{"x": 0, "y": 0, "grid": 0}]}})",
        R"({"navmesh": {"tiles": [{"x": 0, "y": 0, "grid": 2, "holes": [[2, 0]]}]}})",
        R"({"navmesh": {"tiles": [{"x": 0, "y": 0, "grid": 1, "holes": [[0, 0]]}]}})",
        R"({"navmesh": {"heightMeshes": [{"vertices": [[0, 0, 0]], "triangles": [[0, 0, 1]]}]}})",
        R"({"navmesh": {"links": [{"start": [0, 0], "end": [1, 0, 0]}]}})",
        R"({"navmesh": {"params": {"tileSize": 0}}})",
    };
    for (const char* make : makes)
    {
        DataBuildOptions options;
        std::vector<UInt8> bytes;
        std::string error;
        EXPECT_FALSE(BuildSerializedFileFromJson(NavMeshSource(make), "level.json", options, bytes, error)) << make;
        // "Baked" is the object's name from NavMeshSource, so the error has to say which object
        // failed.
        EXPECT_NE(error.find("Baked"), std::string::npos) << error;
    }
}
} // namespace

// The builder's 129-sample hills under a navigation asset's heightmap: the height query gives the
// terrain manager's interpolated height, raised by the terrain's position.
TEST(NavMeshMakingTest, HeightmapsGiveTheTerrainManagersHeights)
{
    EnsureDataBuilderClassesRegistered();
    // The terrain's "make" fills the heightmap that the fields leave empty. The navigation data
    // names the terrain by its source name and has no height meshes, so any height the query finds
    // comes from the heightmap.
    const char* source = R"({ "file": "level", "objects": [
    {"name": "Terrain", "class": "TerrainData", "pathID": 2,
     "make": {"size": 129, "heights": "hills", "seed": 7, "height": 0.5},
     "fields": {"m_Name": "Hills", "m_Heightmap": {"m_Heights": [], "m_PrecomputedError": [], "m_MinMaxPatchHeights": [],
       "m_Width": 0, "m_Height": 0, "m_Thickness": 1, "m_Levels": 0, "m_Scale": {"x": 1, "y": 20, "z": 1}}}},
    {"class": "NavMeshData", "name": "Baked", "pathID": 3,
     "fields": {"m_Heightmaps": [{"position": {"x": -10, "y": 2, "z": -20}, "terrainData": "Terrain"}]},
     "make": {"navmesh": {"tiles": [{"x": 0, "y": 0, "grid": 2}]}}} ] })";
    std::vector<UInt8> bytes;
    std::string error;
    ASSERT_TRUE(BuildSerializedFileFromJson(source, "level.json", DataBuildOptions(), bytes, error)) << error;
    LoadedFile built(bytes);
    ASSERT_TRUE(built.Ok());
    auto* terrain = dynamic_cast<TerrainData*>(built.At(2));
    auto* data = dynamic_cast<NavMeshData*>(built.At(3));
    ASSERT_NE(terrain, nullptr);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->GetHeightmaps().size(), 1u);
    // The name "Terrain" in the source must have become a reference to the very object loaded at
    // path ID 2.
    EXPECT_EQ(data->GetHeightmaps()[0].terrainData.GetInstanceID(), terrain->GetInstanceID());

    TerrainManager manager;
    SetTerrainManager(&manager);
    HeightMeshQuery query;
    // 0.4 is the default walkableClimb; with five percent added it gives the 0.42 that the 0.3
    // drop below has to stay under.
    query.setParameters(0.4f * 1.05f, 0.17f);
    query.addSurface(1, &data->GetHeightMeshes(), &data->GetHeightmaps());
    const Vector3f corner(-10, 2, -20);
    int lifted = 0;
    // 129 samples at a spacing of 1 span 0 to 128, so 127.9 and 0.1 fall in cells at the very
    // edge. The fractions make the height depend on interpolation instead of on a single sample.
    for (const Vector3f& offset : {Vector3f(3.3f, 0, 7.9f), Vector3f(64.5f, 0, 64.5f), Vector3f(100.25f, 0, 20.75f),
                                   Vector3f(127.9f, 0, 0.1f)})
    {
        float expected = 0.0f;
        ASSERT_TRUE(manager.GetInterpolatedHeight(terrain, corner, corner + offset, expected));
        // From 0.3 above the ground (under the 0.42 the query reaches up) it comes down onto it.
        Vector3f position = corner + offset;
        position.y = expected + 0.3f;
        ASSERT_TRUE(query.correctHeight(position)) << offset.x << " " << offset.z;
        EXPECT_FLOAT_EQ(position.y, expected);
        // corner.y is the terrain's own base of 2, so a point counts only where the hills rise
        // above it. Without this check a flat terrain would pass too.
        lifted += expected > corner.y ? 1 : 0;
    }
    // The hills are not flat.
    EXPECT_GT(lifted, 0);
    // Outside the terrain nothing gives a height.
    Vector3f outside(-11, 2, -21);
    // The point is one unit outside the terrain's corner on both x and z.
    EXPECT_FALSE(query.correctHeight(outside));
    // The manager is a local object, so a pointer left set would outlive it and reach later tests.
    SetTerrainManager(nullptr);
}
