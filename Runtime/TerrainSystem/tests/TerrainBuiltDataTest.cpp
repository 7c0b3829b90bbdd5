// The builder's terrain fixture (a test level, not the game's scenes): a 129-sample terrain with two
// layers, one alphamap, one grass layer and a legacy tree, loaded as the player loads it.
#include "PlayerData/Builder/DataBuilder.h"
#include "PlayerData/Builder/tests/BuiltFileTestSupport.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/TerrainSystem/tests/TerrainTestSupport.h"

#include <filesystem>
#include <fstream>

using namespace TerrainTest;

namespace
{
std::string Counts(int n, int value)
{
    std::string text = "[";
    for (int i = 0; i < n; ++i)
        text += (i > 0 ? "," : "") + std::to_string(value);
    return text + "]";
}

std::string FixtureJson()
{
    std::string patches;
    for (int i = 0; i < 4; ++i)
        patches += std::string(i > 0 ? "," : "") +
                   "{\"bounds\": {\"m_Center\": {\"x\": 0, \"y\": 0, \"z\": 0}, \"m_Extent\": {\"x\": 0, \"y\": 0, "
                   "\"z\": 0}}, \"layerIndices\": [0], \"numberOfObjects\": " +
                   Counts(64, 1) + "}";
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

const char* const kBillboardShader = "Shader \"Hidden/TerrainFixture/Billboard\" { SubShader { Pass { } } }\n";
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
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("orvex_terrain_fixture_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "TreeBillboard.shader") << kBillboardShader;
    std::ofstream(folder / "Tree.shader") << kTreeShader;
    DataBuildOptions options;
    options.sourceFolder = folder.string();
    std::vector<UInt8> bytes;
    std::string error;
    const bool built = BuildSerializedFileFromJson(FixtureJson(), "terrainFixture.json", options, bytes, error);
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(built) << error;

    LoadedFile file(bytes);
    ASSERT_TRUE(file.Ok());
    auto* terrain = dynamic_cast<TerrainData*>(file.At(20));
    ASSERT_NE(terrain, nullptr);
    // As the persistent manager does: the file's objects are assets, and load steps run in order.
    for (const auto& [path, object] : file.Objects())
        if (object != nullptr)
            Object::SetPersistentFlag(object, true);
    for (const auto& [path, object] : file.Objects())
        if (object != nullptr && object != terrain)
            object->AfterLoad(0);
    ClearLog();

    const Heightmap& map = terrain->GetHeightmap();
    EXPECT_TRUE(terrain->IsLayoutValid());
    EXPECT_EQ(map.GetWidth(), 129);
    EXPECT_EQ(map.GetLevels(), 3);
    EXPECT_EQ(map.GetHeights().size(), 129u * 129u);
    EXPECT_EQ(map.GetScale(), Vector3f(1.0f, 20.0f, 1.0f));
    EXPECT_EQ(map.GetTotalPatchCount(), 85);
    EXPECT_GT(map.GetPatchError(0, 0, 3), 0.0f);
    EXPECT_EQ(map.GetPatchError(0, 0, 0), 0.0f);
    EXPECT_LE(map.GetBounds().GetMax().y, 10.0f + 1e-3f);

    // The loading thread builds the base map and the atlas; the main thread registers them.
    terrain->AfterLoadOnLoadingThread();
    SplatDatabase& splats = terrain->GetSplatDatabase();
    ASSERT_NE(splats.GetBuiltBaseMap(), nullptr);
    EXPECT_FALSE(splats.AreBaseMapsRegistered());
    EXPECT_EQ(splats.GetBaseMap(), nullptr);
    ASSERT_NE(terrain->GetDetailDatabase().GetAtlasTexture(), nullptr);
    Texture2D* builtBase = splats.GetBuiltBaseMap();
    terrain->AfterLoad(0);
    EXPECT_EQ(splats.GetBaseMap(), builtBase);
    EXPECT_EQ(builtBase->GetHideFlags(), 61);
    EXPECT_EQ(splats.GetSpecularMetallicMap()->GetDataWidth(), 32);
    // Half green, half brown.
    ColorRGBA32 pixel[1];
    ASSERT_TRUE(builtBase->GetPixels32(builtBase->GetMipmapCount() - 1, pixel, 1));
    EXPECT_NEAR(pixel[0].g, (200 * 128 >> 8) + (80 * 127 >> 8), 2);

    const TreeDatabase& trees = terrain->GetTreeDatabase();
    ASSERT_EQ(trees.GetPrototypes().size(), 1u);
    EXPECT_EQ(trees.GetPrototypes()[0].kind, kTreeKindLegacyMesh);
    ASSERT_EQ(trees.GetPrototypes()[0].inverseAlphaCutoff.size(), 1u);
    EXPECT_FLOAT_EQ(trees.GetPrototypes()[0].inverseAlphaCutoff[0], 1.0f);
    EXPECT_NE(trees.GetPrototypes()[0].billboardMaterials[0], nullptr);
    EXPECT_FLOAT_EQ(trees.GetPrototypes()[0].treeHeight, 4.0f);

    Mesh* grass = terrain->GetDetailDatabase().BuildPatchMesh(1, 1, map.GetSize(), kDetailMeshGrass, 1.0f);
    ASSERT_NE(grass, nullptr);
    DestroyObject(grass);
    EXPECT_TRUE(LogLines().empty()) << LogLines().front();
    terrain->PrepareForDestroy();
}
