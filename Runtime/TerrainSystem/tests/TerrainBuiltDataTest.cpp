// The builder's terrain fixture (a test level, not the game's scenes): a 129-sample terrain with two
// layers, one alphamap, one grass layer and a legacy tree, loaded as the player loads it.
#include "PlayerData/Builder/DataBuilder.h"
#include "PlayerData/Builder/tests/BuiltFileTestSupport.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/TerrainSystem/tests/TerrainTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace TerrainTest;

namespace
{
// Builds a serialized file in memory from a JSON description, loads it back and checks the terrain
// and the tree mesh that come out. The tests share one fixture text, and some swap a "make" entry
// in it for another before building. Shader sources have to exist on disk during the build, so
// they go into a temporary folder that is removed as soon as the builder returns. Loaded objects
// are then fetched by the path IDs the fixture gives them, such as 20 for the terrain and 9 for
// the mesh. The first test also walks the load steps in order: the other objects, the terrain's
// loading-thread part, then its main-thread part.
std::string Counts(int n, int value)
{
    // Counts(3, 1) gives "[1,1,1]"; n = 0 gives "[]".
    std::string text = "[";
    for (int i = 0; i < n; ++i)
        text += (i > 0 ? "," : "") + std::to_string(value);
    return text + "]";
}

// Objects refer to each other by their "name", while the tests look them up by "pathID", so both
// have to stay in step. Other tests find the "make" entries of the terrain and of the box by their
// exact text. After a change of so much as a space there, find returns npos and replace throws
// std::out_of_range.
std::string FixtureJson()
{
    // Four patches because m_PatchCount is 2 per side, and 64 counts in each because
    // m_PatchSamples is 8 per side. Changing either number below means changing these with it.
    std::string patches;
    for (int i = 0; i < 4; ++i)
        patches += std::string(i > 0 ? "," : "") +
                   "{\"bounds\": {\"m_Center\": {\"x\": 0, \"y\": 0, \"z\": 0}, \"m_Extent\": {\"x\": 0, \"y\": 0, "
                   "\"z\": 0}}, \"layerIndices\": [0], \"numberOfObjects\": " +
                   Counts(64, 1) + "}";
    // The terrain's height fields are left empty, with width and levels 0; the heights come from
    // its "make" entry. The patches text is spliced in between the two raw strings.
    return R"({
  "file": "terrainFixture",
  "objects": [
    {"name": "Green", "class": "Texture2D", "pathID": 2, "fields": {"m_Name": "Green", "m_IsReadable": true},
     "make": {"pixels": "solid", "size": [64, 64], "format": 4, "mips": true, "color": [0, 200, 0, 255]}},
    {"name": "Brown", "class": "Texture2D", "pathID": 3, "fields": {"m_Name": "Brown", "m_IsReadable": true},
     "make": {"pixels": "solid", "size": [64, 64], "format": 4, "mips": true, "color": [120, 80, 40, 255]}},
    {"name": "Alpha", "class": "Texture2D", "pathID": 4, "fields": {"m_Name": "SplatAlpha 0", "m_IsReadable": true},
     "make": {"pixels": "solid", "size": [64, 64], "format": 4, "mips": true, "color": [128, 127, 0, 0]}},
    {"name": "Grass", "class": "Texture2D", "pathID": 5, "fields": {"m_Name": "Grass", "m_IsReadable": true},
     "make": {"pixels": "solid", "size": [16, 16], "format": 4, "mips": true, "color": [60, 220, 60, 255]}},
    {"name": "Billboard Shader", "class": "Shader", "pathID": 6, "make": {"source": "TreeBillboard.shader"},
     "fields": {"m_Name": "TreeBillboard.shader"}},
    {"name": "Tree Shader", "class": "Shader", "pathID": 7, "make": {"source": "Tree.shader"},
     "fields": {"m_Name": "Tree.shader"}},
    {"name": "Tree Material", "class": "Material", "pathID": 8, "fields": {"m_Name": "Tree", "m_Shader": "Tree Shader",
      "m_SavedProperties": {"m_Floats": [{"first": {"name": "_Cutoff"}, "second": 0.5}],
                            "m_Colors": [{"first": {"name": "_Color"}, "second": {"r": 1, "g": 0.5, "b": 0.25, "a": 1}}]}}},
    {"name": "Box", "class": "Mesh", "pathID": 9, "fields": {"m_Name": "Box"}, "make": {"shape": "box", "size": [1, 4, 1]}},
    {"name": "Tree", "class": "GameObject", "pathID": 10, "fields": {"m_Name": "Tree", "m_IsActive": true,
      "m_Component": [{"first": 4, "second": "Tree Transform"}, {"first": 33, "second": "Tree Filter"},
                      {"first": 23, "second": "Tree Renderer"}]}},
    {"name": "Tree Transform", "class": "Transform", "pathID": 11, "fields": {"m_GameObject": "Tree",
      "m_LocalRotation": {"x": 0, "y": 0, "z": 0, "w": 1}, "m_LocalPosition": {"x": 0, "y": 0, "z": 0},
      "m_LocalScale": {"x": 1, "y": 1, "z": 1}, "m_Children": [], "m_Father": null}},
    {"name": "Tree Filter", "class": "MeshFilter", "pathID": 12, "fields": {"m_GameObject": "Tree", "m_Mesh": "Box"}},
    {"name": "Tree Renderer", "class": "MeshRenderer", "pathID": 13, "fields": {"m_GameObject": "Tree",
      "m_Enabled": true, "m_Materials": ["Tree Material"]}},
    {"name": "Terrain", "class": "TerrainData", "pathID": 20,
     "make": {"size": 129, "heights": "hills", "seed": 7, "height": 0.5},
     "fields": {"m_Name": "Fixture Terrain",
      "m_SplatDatabase": {"m_Splats": [
          {"texture": "Green", "normalMap": null, "tileSize": {"x": 16, "y": 16}, "tileOffset": {"x": 0, "y": 0},
           "specularMetallic": {"x": 0, "y": 0, "z": 0, "w": 0}, "smoothness": 0},
          {"texture": "Brown", "normalMap": null, "tileSize": {"x": 16, "y": 16}, "tileOffset": {"x": 0, "y": 0},
           "specularMetallic": {"x": 0, "y": 0, "z": 0, "w": 0}, "smoothness": 0}],
        "m_AlphaTextures": ["Alpha"], "m_AlphamapResolution": 64, "m_BaseMapResolution": 128, "m_ColorSpace": -1,
        "m_MaterialRequiresMetallic": true, "m_MaterialRequiresSmoothness": true},
      "m_DetailDatabase": {"m_Patches": [)" +
           patches + R"(],
        "m_DetailPrototypes": [{"prototype": null, "prototypeTexture": "Grass", "minWidth": 1, "maxWidth": 2,
          "minHeight": 1, "maxHeight": 2, "noiseSpread": 10, "bendFactor": 1,
          "healthyColor": {"r": 0.26, "g": 0.97, "b": 0.16, "a": 1}, "dryColor": {"r": 0.8, "g": 0.73, "b": 0.1, "a": 1},
          "lightmapFactor": 1, "renderMode": 2, "usePrototypeMesh": 0}],
        "m_PatchCount": 2, "m_PatchSamples": 8, "m_RandomRotations": [],
        "WavingGrassTint": {"r": 0.7, "g": 0.6, "b": 0.5, "a": 0}, "m_WavingGrassStrength": 0.5,
        "m_WavingGrassAmount": 0.5, "m_WavingGrassSpeed": 0.5,
        "m_TreeInstances": [{"position": {"x": 0.5, "y": 0, "z": 0.5}, "widthScale": 1, "heightScale": 1,
          "rotation": 0, "color": {"rgba": 4294967295}, "lightmapColor": {"rgba": 4294967295}, "index": 0}],
        "m_TreePrototypes": [{"prefab": "Tree", "bendFactor": 1}],
        "m_PreloadTextureAtlasData": ["Grass"]},
      "m_Heightmap": {"m_Heights": [], "m_PrecomputedError": [], "m_MinMaxPatchHeights": [], "m_Width": 0,
        "m_Height": 0, "m_Thickness": 1, "m_Levels": 0, "m_Scale": {"x": 1, "y": 20, "z": 1}}}}
  ]
})";
}

// The name inside this source must match the Dependency line of the tree shader, which is how the
// tree finds its billboard shader.
const char* const kBillboardShader = "Shader \"Hidden/TerrainFixture/Billboard\" { SubShader { Pass { } } }\n";
// The default cutoff of 0.3 differs from the 0.5 saved in the fixture's material, so the two can
// be told apart.
const char* const kTreeShader = "Shader \"Nature/TerrainFixtureTree\" {\nProperties {\n"
                                "  _Color (\"Main Color\", Color) = (1, 1, 1, 1)\n"
                                "  _Cutoff (\"Alpha cutoff\", Range(0, 1)) = 0.3\n}\n"
                                "SubShader { Pass { } }\n"
                                "Dependency \"BillboardShader\" = \"Hidden/TerrainFixture/Billboard\"\n}\n";
} // namespace

TEST(TerrainBuiltDataTest, TheFixtureLoadsWithEveryRecord)
{
    EnsureClasses();
    ClearLog();
    // The process ID keeps test processes running at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("orvex_terrain_fixture_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // builder reads it.
    std::ofstream(folder / "TreeBillboard.shader") << kBillboardShader;
    std::ofstream(folder / "Tree.shader") << kTreeShader;
    DataBuildOptions options;
    options.sourceFolder = folder.string();
    std::vector<UInt8> bytes;
    std::string error;
    const bool built = BuildSerializedFileFromJson(FixtureJson(), "terrainFixture.json", options, bytes, error);
    // Removed before the result is checked, because a failing ASSERT leaves the function at once
    // and would leave the folder behind.
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(built) << error;

    LoadedFile file(bytes);
    ASSERT_TRUE(file.Ok());
    // The cast gives null if the object at 20 is of another class, so the next check covers that
    // too.
    auto* terrain = dynamic_cast<TerrainData*>(file.At(20));
    ASSERT_NE(terrain, nullptr);
    // As the persistent manager does: the file's objects are assets, and load steps run in order.
    for (const auto& [path, object] : file.Objects())
        if (object != nullptr)
            Object::SetPersistentFlag(object, true);
    // The terrain is held back: its own load steps use the textures, materials and mesh, which
    // must have finished loading by then.
    for (const auto& [path, object] : file.Objects())
        if (object != nullptr && object != terrain)
            object->AfterLoad(0);
    // From here on the log belongs to the terrain alone, and the check near the end expects it to
    // be empty.
    ClearLog();

    const Heightmap& map = terrain->GetHeightmap();
    EXPECT_TRUE(terrain->IsLayoutValid());
    EXPECT_EQ(map.GetWidth(), 129);
    // 129 = 16 * 2^3 + 1, hence three levels above the finest.
    EXPECT_EQ(map.GetLevels(), 3);
    EXPECT_EQ(map.GetHeights().size(), 129u * 129u);
    EXPECT_EQ(map.GetScale(), Vector3f(1.0f, 20.0f, 1.0f));
    // 8 * 8 + 4 * 4 + 2 * 2 + 1 = 85 patches over the four levels.
    EXPECT_EQ(map.GetTotalPatchCount(), 85);
    // Level 3 is the single coarsest patch, which can't follow the hills exactly. Level 0 uses
    // every sample, so its error is 0.
    EXPECT_GT(map.GetPatchError(0, 0, 3), 0.0f);
    EXPECT_EQ(map.GetPatchError(0, 0, 0), 0.0f);
    // The vertical scale of 20 times the "height" of 0.5 gives a ceiling of 10.
    EXPECT_LE(map.GetBounds().GetMax().y, 10.0f + 1e-3f);

    // The loading thread builds the base map and the atlas; the main thread registers them.
    terrain->AfterLoadOnLoadingThread();
    SplatDatabase& splats = terrain->GetSplatDatabase();
    ASSERT_NE(splats.GetBuiltBaseMap(), nullptr);
    EXPECT_FALSE(splats.AreBaseMapsRegistered());
    // Between the two load steps the map exists but is not handed out: GetBaseMap gives null while
    // GetBuiltBaseMap already has the texture.
    EXPECT_EQ(splats.GetBaseMap(), nullptr);
    ASSERT_NE(terrain->GetDetailDatabase().GetAtlasTexture(), nullptr);
    Texture2D* builtBase = splats.GetBuiltBaseMap();
    terrain->AfterLoad(0);
    // The same pointer shows that the main-thread step registers the map it finds and doesn't
    // build a second one.
    EXPECT_EQ(splats.GetBaseMap(), builtBase);
    EXPECT_EQ(builtBase->GetHideFlags(), 61);
    // A quarter of the base map's 128.
    EXPECT_EQ(splats.GetSpecularMetallicMap()->GetDataWidth(), 32);
    // Half green, half brown.
    ColorRGBA32 pixel[1];
    // The last mip level is a single pixel, the average of the whole map, so a buffer of one is
    // enough.
    ASSERT_TRUE(builtBase->GetPixels32(builtBase->GetMipmapCount() - 1, pixel, 1));
    // The alphamap weighs green 128 and brown 127: 25600 >> 8 = 100 plus 10160 >> 8 = 39 gives
    // 139. The tolerance of 2 leaves room for rounding on the way down the mip levels.
    EXPECT_NEAR(pixel[0].g, (200 * 128 >> 8) + (80 * 127 >> 8), 2);

    const TreeDatabase& trees = terrain->GetTreeDatabase();
    ASSERT_EQ(trees.GetPrototypes().size(), 1u);
    EXPECT_EQ(trees.GetPrototypes()[0].kind, kTreeKindLegacyMesh);
    // Guards the index reads below; the tree has one material, so one entry is expected.
    ASSERT_EQ(trees.GetPrototypes()[0].inverseAlphaCutoff.size(), 1u);
    EXPECT_FLOAT_EQ(trees.GetPrototypes()[0].inverseAlphaCutoff[0], 1.0f);
    EXPECT_NE(trees.GetPrototypes()[0].billboardMaterials[0], nullptr);
    // The height of the fixture's box, whose size is 1, 4, 1.
    EXPECT_FLOAT_EQ(trees.GetPrototypes()[0].treeHeight, 4.0f);

    // Patch (1, 1) is the last of the two by two. The mesh belongs to the caller, who has to
    // destroy it.
    Mesh* grass = terrain->GetDetailDatabase().BuildPatchMesh(1, 1, map.GetSize(), kDetailMeshGrass, 1.0f);
    ASSERT_NE(grass, nullptr);
    DestroyObject(grass);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty log.
    EXPECT_TRUE(LogLines().empty()) << LogLines().front();
    terrain->PrepareForDestroy();
}

namespace
{
// The fixture with its terrain's "make" replaced by the given text; built, or the builder's error.
bool BuildTreeFixture(const std::string& make, std::vector<UInt8>& bytes, std::string& error)
{
    std::string json = FixtureJson();
    // Has to equal the fixture's text character for character, or the replace below throws.
    const std::string original = R"("make": {"size": 129, "heights": "hills", "seed": 7, "height": 0.5})";
    json.replace(json.find(original), original.size(), "\"make\": " + make);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("orvex_terrain_trees_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "TreeBillboard.shader") << kBillboardShader;
    std::ofstream(folder / "Tree.shader") << kTreeShader;
    DataBuildOptions options;
    options.sourceFolder = folder.string();
    const bool built = BuildSerializedFileFromJson(json, "terrainFixture.json", options, bytes, error);
    // Runs for a failed build as well, since the result is returned and not asserted here.
    std::filesystem::remove_all(folder);
    return built;
}
} // namespace

// The builder plants trees after the heights: per group, seeded places within the middle nine
// tenths, on the surface, white, of the group's scale; the same seed plants the same trees.
TEST(TerrainBuiltDataTest, PlantedTreesStandOnTheSurfaceAtSeededPlaces)
{
    EnsureClasses();
    // Two groups on the same prototype, with different seeds; the first gives no scale and is
    // expected to come out at 1.
    const std::string make = R"({"size": 129, "heights": "hills", "seed": 7, "height": 0.5,
        "trees": [{"prototype": 0, "count": 30, "seed": 5}, {"prototype": 0, "count": 10, "seed": 6, "scale": 2}]})";
    std::vector<UInt8> bytes, again;
    std::string error;
    ASSERT_TRUE(BuildTreeFixture(make, bytes, error)) << error;
    ASSERT_TRUE(BuildTreeFixture(make, again, error)) << error;
    // Compares the complete files, so anything in the build that varies between runs would fail
    // here, not just the trees.
    EXPECT_EQ(bytes, again);
    LoadedFile file(bytes);
    ASSERT_TRUE(file.Ok());
    auto* terrain = dynamic_cast<TerrainData*>(file.At(20));
    ASSERT_NE(terrain, nullptr);
    // Read straight from the loaded object: the planted trees are part of the file, so no load
    // step is needed first.
    const auto& trees = terrain->GetTreeDatabase().GetInstances();
    // The one tree the fields give, then the planted ones.
    ASSERT_EQ(trees.size(), 41u);
    const Heightmap& map = terrain->GetHeightmap();
    // Start at the opposite ends of the 0 to 1 range, so the first tree sets both.
    float lowest = 1.0f, highest = 0.0f;
    // Tree 0 is the fixture's own. Its y is written as 0 and not taken from the heights, so the
    // surface check would not hold for it.
    for (size_t i = 1; i < trees.size(); ++i)
    {
        const TreeInstance& tree = trees[i];
        EXPECT_GE(tree.position.x, 0.05f);
        EXPECT_LE(tree.position.x, 0.95f);
        EXPECT_GE(tree.position.z, 0.05f);
        EXPECT_LE(tree.position.z, 0.95f);
        // Positions are fractions of the terrain's size: y has to be scaled up to compare with a
        // height, while x and z go into the lookup as they are.
        EXPECT_NEAR(tree.position.y * map.GetSize().y, map.GetInterpolatedHeight(tree.position.x, tree.position.z),
                    1e-3f);
        // Trees 1 to 30 come from the first group, 31 to 40 from the second.
        EXPECT_FLOAT_EQ(tree.widthScale, i <= 30 ? 1.0f : 2.0f);
        EXPECT_FLOAT_EQ(tree.heightScale, tree.widthScale);
        EXPECT_EQ(tree.color, ColorRGBA32(255, 255, 255, 255));
        EXPECT_EQ(tree.lightmapColor, ColorRGBA32(255, 255, 255, 255));
        EXPECT_EQ(tree.index, 0);
        lowest = std::min(lowest, tree.position.x);
        highest = std::max(highest, tree.position.x);
    }
    // Spread over the terrain, not piled in one place.
    EXPECT_GT(highest - lowest, 0.5f);
    // The first tree of each group: seeds 5 and 6 must not start at the same place.
    EXPECT_NE(trees[1].position, trees[31].position);
    terrain->PrepareForDestroy();
}

TEST(TerrainBuiltDataTest, BadTreeGroupsFailTheBuild)
{
    EnsureClasses();
    // The fixture has one prototype, so 0 is the only index a group may use. Each entry breaks one
    // rule and keeps to the others, so a refusal can be put down to that rule.
    const char* const groups[] = {
        R"({"prototype": 1, "count": 3, "seed": 1})",                  // no such prototype
        R"({"prototype": -1, "count": 3, "seed": 1})",
        R"({"prototype": 0, "count": -2, "seed": 1})",
        R"({"prototype": 0, "count": 3})",                             // no seed
        R"({"prototype": 0, "count": 3, "seed": 1, "height": 2})",     // an unknown member
        R"({"prototype": 0, "count": 1.5, "seed": 1})",
        R"({"prototype": 0, "count": 3, "seed": 1, "scale": "big"})",
    };
    for (const char* group : groups)
    {
        std::vector<UInt8> bytes;
        std::string error;
        const std::string make =
            std::string(R"({"size": 129, "heights": "hills", "seed": 7, "height": 0.5, "trees": [)") + group + "]}";
        EXPECT_FALSE(BuildTreeFixture(make, bytes, error)) << group;
        // The message must name the tree group; otherwise a build that failed for some other
        // reason, such as malformed JSON, would pass as well.
        EXPECT_NE(error.find("\"trees\" group"), std::string::npos) << group << ": " << error;
    }
    std::vector<UInt8> bytes;
    std::string error;
    // Here "trees" is an object where a list belongs. Only the refusal is checked, not its
    // message.
    EXPECT_FALSE(BuildTreeFixture(R"({"size": 129, "heights": "hills", "trees": {}})", bytes, error));
}

// The builder's tree mesh: a trunk box (sub-mesh 0) under a crown box (sub-mesh 1), standing on
// y 0; a legacy prototype takes its height from it.
TEST(TerrainBuiltDataTest, TheTreeShapeIsATrunkUnderACrown)
{
    EnsureClasses();
    std::string json = FixtureJson();
    const std::string box = R"("make": {"shape": "box", "size": [1, 4, 1]})";
    // Swaps the box for a tree of another size under the same name and path ID, so the filter that
    // refers to "Box" needs no change.
    json.replace(json.find(box), box.size(), R"("make": {"shape": "tree", "size": [2, 5, 2]})");
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("orvex_terrain_tree_mesh_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "TreeBillboard.shader") << kBillboardShader;
    std::ofstream(folder / "Tree.shader") << kTreeShader;
    DataBuildOptions options;
    options.sourceFolder = folder.string();
    std::vector<UInt8> bytes;
    std::string error;
    const bool built = BuildSerializedFileFromJson(json, "terrainFixture.json", options, bytes, error);
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(built) << error;
    LoadedFile file(bytes);
    ASSERT_TRUE(file.Ok());
    auto* mesh = dynamic_cast<Mesh*>(file.At(9));
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetSubMeshCount(), 2);
    // A box has 6 faces of 2 triangles with 3 indices each, 36 in all.
    EXPECT_EQ(mesh->GetSubMeshFull(0).indexCount, 36u);
    EXPECT_EQ(mesh->GetSubMeshFull(1).indexCount, 36u);
    const AABB& bounds = mesh->GetLocalAABB();
    EXPECT_NEAR(bounds.GetMin().y, 0.0f, 1e-5f);
    EXPECT_NEAR(bounds.GetMax().y, 5.0f, 1e-5f);
    // An extent is half a size, so the width of 2 gives 1.
    EXPECT_NEAR(bounds.GetExtent().x, 1.0f, 1e-5f);
    // The trunk's own sub-mesh is a fifth of the width and reaches two fifths up.
    EXPECT_NEAR(mesh->GetSubMeshFull(0).localAABB.GetExtent().x, 0.2f, 1e-5f);
    // Two fifths of the height of 5 is 2, and the crown must start at that same height, leaving
    // neither gap nor overlap.
    EXPECT_NEAR(mesh->GetSubMeshFull(0).localAABB.GetMax().y, 2.0f, 1e-5f);
    EXPECT_NEAR(mesh->GetSubMeshFull(1).localAABB.GetMin().y, 2.0f, 1e-5f);
}
