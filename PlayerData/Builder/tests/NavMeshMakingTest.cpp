// The builder's NavMeshData source: tiles of quad grids with holes and areas, height meshes with
// their bounds and BV nodes, links, in either byte order; malformed makes are refused.

#include "PlayerData/Builder/DataBuilder.h"
#include "PlayerData/Builder/tests/BuiltFileTestSupport.h"
#include "Runtime/NavigationMesh/Core/NavMeshTileFormat.h"
#include "Runtime/NavigationMesh/HeightMeshQuery.h"
#include "Runtime/NavigationMesh/NavMeshData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
std::string NavMeshSource(const std::string& make)
{
    return R"({ "file": "level", "objects": [ { "class": "NavMeshData", "name": "Baked", "pathID": 3, "make": )" + make +
           " } ] }";
}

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
        auto* data = dynamic_cast<NavMeshData*>(built.At(3));
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->GetNavMeshParams().tileSize, 10.0f);
        EXPECT_EQ(data->GetNavMeshParams().cellSize, 0.2f);
        EXPECT_EQ(data->GetNavMeshParams().walkableClimb, 0.4f);
        ASSERT_EQ(data->GetNavMeshTiles().size(), 2u);
        // Every blob arrives in platform order.
        NavTileHeader header;
        std::memcpy(&header, data->GetNavMeshTiles()[0].m_MeshData.data(), sizeof(header));
        EXPECT_EQ(header.magic, kNavMeshMagic);
        EXPECT_EQ(header.polyCount, 15);
        std::memcpy(&header, data->GetNavMeshTiles()[1].m_MeshData.data(), sizeof(header));
        EXPECT_EQ(header.x, 1);
        EXPECT_EQ(header.polyCount, 4);
        EXPECT_EQ(header.bmin[1], 0.5f);
        ASSERT_EQ(data->GetHeightMeshes().size(), 1u);
        const HeightMeshData& mesh = data->GetHeightMeshes()[0];
        EXPECT_TRUE(HeightMeshQuery::IsValidHeightMesh(mesh));
        EXPECT_EQ(mesh.m_Nodes.size(), 3u);
        EXPECT_EQ(mesh.m_Nodes[0].i, -3);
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
        EXPECT_NE(error.find("Baked"), std::string::npos) << error;
    }
}
} // namespace
