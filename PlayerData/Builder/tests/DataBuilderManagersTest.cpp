// The builder writes the build settings and the resource manager: levels, hash tables given as
// hexadecimal text, and the resource container with its dependencies read back as given. Both keep
// their tables in key order, so sources give them in that order; others are refused. The graphics
// settings are written as their own class, with the class's type tree.

#include "PlayerData/Builder/DataBuilder.h"
#include "PlayerData/Builder/tests/BuiltFileTestSupport.h"

#include "Runtime/CameraRendering/GraphicsSettings.h"
#include "Runtime/NavigationMesh/NavMeshAreas.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/ObjectSerialization.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTree.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTreeTransfer.h"
#include "Runtime/PlayerAndLoading/BuildSettings.h"
#include "Runtime/PlayerAndLoading/ResourceManager.h"
#include "Runtime/PlayerAndLoading/SerializedAssetFile.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Builds the managers' source around the given class hash table. The argument is pasted in as raw
// JSON and has to be a complete array, which lets a test put in a malformed or unsorted table
// while the rest stays valid.
std::string Source(const std::string& classHashes)
{
    // References are by name and may point at objects listed later: the container refers to "Shop"
    // and "Hero" before they appear. "Hero" is also the start of "Hero Sprite", so names must
    // match in full. The container's paths are in ascending order, and the repeated
    // "textures/hero" is intended.
    return R"({ "file": "managers", "objects": [
        { "class": "BuildSettings", "pathID": 1, "fields": {
            "levels": ["Assets/Scenes/Main.scene", "Assets/Scenes/Shop.scene"],
            "m_Version": "5.0.2f1",
            "runtimeClassHashes": )" +
           classHashes + R"(,
            "scriptHashes": [ { "first": "0100000000000000ff00000000000000",
                                "second": "00112233445566778899aabbccddeeff" } ] } },
        { "class": "ResourceManager", "pathID": 2, "fields": {
            "m_Container": [ { "first": "prefabs/shop", "second": "Shop" },
                             { "first": "textures/hero", "second": "Hero" },
                             { "first": "textures/hero", "second": "Hero Sprite" } ],
            "m_DependentAssets": [ { "m_Object": "Shop", "m_Dependencies": ["Hero", "Hero Sprite"] } ] } },
        { "name": "Hero", "class": "Texture2D", "pathID": 3 },
        { "name": "Hero Sprite", "class": "Texture2D", "pathID": 4 },
        { "name": "Shop", "class": "Texture2D", "pathID": 5 } ] })";
}

// Turns 32 hexadecimal digits into the 16 bytes of a hash. The check is an expectation, so a bad
// text marks the test as failed but the function still returns.
Hash128 FromHex(const char* text)
{
    Hash128 hash;
    EXPECT_TRUE(HexToBytes(text, 16, hash.hashData.bytes));
    return hash;
}
} // namespace

TEST(DataBuilderManagersTest, BuildSettingsAndResourcesReadBackAsGiven)
{
    EnsureDataBuilderClassesRegistered();
    // The keys ascend, 1 before 114, as the builder demands. The two hashes are each other's bytes
    // in reverse, so reading 114's bytes backwards would give the hash of class 1 and not go
    // unnoticed.
    const std::string classHashes = R"([ { "first": 1, "second": "0f0e0d0c0b0a09080706050403020100" },
                                         { "first": 114, "second": "000102030405060708090a0b0c0d0e0f" } ])";
    std::vector<UInt8> bytes;
    std::string error;
    ASSERT_TRUE(BuildSerializedFileFromJson(Source(classHashes), "managers.json", {}, bytes, error)) << error;
    LoadedFile built(bytes);
    ASSERT_TRUE(built.Ok());

    auto* settings = dynamic_cast<BuildSettings*>(built.At(1));
    ASSERT_NE(nullptr, settings);
    settings->AfterLoad(0);
    // The first level's file is "mainData", and the numbering starts with the second: the scene at
    // index 1 gets "level0".
    EXPECT_EQ((std::vector<std::string>{"mainData", "level0"}), settings->GetLevelFileNames());
    // "shop" finds "Assets/Scenes/Shop.scene" at index 1, so the lookup takes the bare scene name
    // and ignores upper and lower case.
    EXPECT_EQ(1, settings->GetLevelIndexByName("shop"));
    EXPECT_EQ(FromHex("000102030405060708090a0b0c0d0e0f"), settings->GetRuntimeClassHash(114));
    // The key has nonzero bytes at positions 0 and 8, one in each half of the hash, so both halves
    // count in the lookup.
    EXPECT_EQ(FromHex("00112233445566778899aabbccddeeff"),
              settings->GetScriptHash(FromHex("0100000000000000ff00000000000000")));

    auto* resources = dynamic_cast<ResourceManager*>(built.At(2));
    ASSERT_NE(nullptr, resources);
    // The source stores this path in lower case; the lookup has to find it with capitals too. The
    // result is a pair of iterators over the entries that share the path.
    const ResourceManager::Range hero = resources->GetPathRange("Textures/Hero");
    // Both assets stored under the one path must be kept. The assertion also protects the
    // dereferences of the first and the second entry below.
    ASSERT_EQ(2, std::distance(hero.first, hero.second));
    // Entries with equal paths keep their source order, Hero and then Hero Sprite. IDOf turns a
    // path ID of the built file into the instance ID that the loaded reference holds.
    EXPECT_EQ(built.IDOf(3), hero.first->second.GetInstanceID());
    EXPECT_EQ(built.IDOf(4), std::next(hero.first)->second.GetInstanceID());
    std::vector<int32_t> closure;
    resources->CollectDependencies(built.IDOf(5), closure);
    // The result starts with the asset itself, path ID 5, and goes on with its dependencies in the
    // order they were listed, 3 and 4.
    EXPECT_EQ((std::vector<int32_t>{built.IDOf(5), built.IDOf(3), built.IDOf(4)}), closure);
}

TEST(DataBuilderManagersTest, BadHashTextsAndUnsortedTablesAreRefused)
{
    EnsureDataBuilderClassesRegistered();
    // The first text is valid hexadecimal but gives 2 bytes instead of 16. The second has the full
    // 32 digits, but starts with two that are not hexadecimal.
    const std::string cases[] = {
        R"([ { "first": 1, "second": "0f0e" } ])",
        R"([ { "first": 1, "second": "zz0e0d0c0b0a09080706050403020100" } ])",
        // The manager keeps its tables sorted: stored out of order, they would not read back as given.
        R"([ { "first": 114, "second": "000102030405060708090a0b0c0d0e0f" },
             { "first": 1, "second": "0f0e0d0c0b0a09080706050403020100" } ])",
    };
    // Each round has its own buffer and error text, so nothing left by one case can satisfy the
    // checks of the next. Expectations are used so that the remaining cases still run after a
    // failure.
    for (const std::string& classHashes : cases)
    {
        std::vector<UInt8> bytes;
        std::string error;
        EXPECT_FALSE(BuildSerializedFileFromJson(Source(classHashes), "managers.json", {}, bytes, error))
            << classHashes;
        // A refusal has three parts: the call returns false, gives a message and leaves no bytes
        // behind.
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(bytes.empty());
    }
}

TEST(DataBuilderManagersTest, GraphicsSettingsAreWrittenWithTheirOwnTypeTree)
{
    EnsureDataBuilderClassesRegistered();
    // "Lighting" is listed twice among the always included shaders to show that the list is kept
    // as given, repeats included. One of the two deferred entries has a shader and the other null.
    const std::string source = R"({ "file": "managers", "objects": [
        { "class": "GraphicsSettings", "pathID": 6, "fields": {
            "m_Deferred": { "m_Mode": 2, "m_Shader": "Lighting" },
            "m_LegacyDeferred": { "m_Mode": 0, "m_Shader": null },
            "m_AlwaysIncludedShaders": ["Lighting", "Lighting"],
            "m_PreloadedShaders": ["Warm Up"] } },
        { "name": "Lighting", "class": "Shader", "pathID": 7 },
        { "name": "Warm Up", "class": "ShaderVariantCollection", "pathID": 8 } ] })";
    DataBuildOptions options;
    options.typeTrees = true;
    std::vector<UInt8> bytes;
    std::string error;
    ASSERT_TRUE(BuildSerializedFileFromJson(source, "managers.json", options, bytes, error)) << error;
    LoadedFile built(bytes);
    ASSERT_TRUE(built.Ok());
    // The stored layout is the class's current one, so loading must not have needed a conversion.
    EXPECT_FALSE(built.AnyConverted());

    auto* settings = dynamic_cast<GraphicsSettings*>(built.At(6));
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->GetDeferred().m_Mode, 2);
    EXPECT_EQ(settings->GetDeferred().m_Shader.GetInstanceID(), built.IDOf(7));
    EXPECT_EQ(settings->GetLegacyDeferred().m_Mode, 0);
    // A null reference in the source reads back as instance ID 0.
    EXPECT_EQ(settings->GetLegacyDeferred().m_Shader.GetInstanceID(), 0);
    ASSERT_EQ(settings->GetAlwaysIncludedShaders().size(), 2u);
    // Index 1 is the repeated entry, which must point to the same shader as the deferred setting.
    EXPECT_EQ(settings->GetAlwaysIncludedShaders()[1].GetInstanceID(), built.IDOf(7));
    ASSERT_EQ(settings->GetPreloadedShaders().size(), 1u);
    EXPECT_EQ(settings->GetPreloadedShaders()[0].GetInstanceID(), built.IDOf(8));

    const TypeTree* stored = built.File().GetStoredTypeTree(6);
    ASSERT_NE(stored, nullptr);
    TypeTree own;
    // Generates a tree from the loaded object itself, to be compared with the one stored in the
    // file. The comparison fails if the builder writes a layout that differs from what the class
    // transfers.
    GenerateTypeTree(static_cast<Object&>(*settings), own, 0);
    EXPECT_TRUE(TypeTreesEqual(stored->Root(), own.Root()));
    EXPECT_EQ(stored->Root().Node().m_Version, 3);
    // The dotted path descends from the field to a member of it, so the nested structure is stored
    // too and not just its outer field.
    EXPECT_FALSE(FindTypeTreeNodeByPath(stored->Root(), "m_Deferred.m_Mode").IsNull());
}

// "mainData"'s area table has no fields in its source: the built object holds Reset's table.
TEST(DataBuilderManagersTest, NavMeshAreasAreWrittenWithTheDefaultTable)
{
    EnsureDataBuilderClassesRegistered();
    const std::string source = R"({ "file": "managers", "objects": [ { "class": "NavMeshAreas", "pathID": 15 } ] })";
    DataBuildOptions options;
    options.typeTrees = true;
    std::vector<UInt8> bytes;
    std::string error;
    ASSERT_TRUE(BuildSerializedFileFromJson(source, "managers.json", options, bytes, error)) << error;
    LoadedFile built(bytes);
    ASSERT_TRUE(built.Ok());
    auto* areas = dynamic_cast<NavMeshAreas*>(built.At(15));
    ASSERT_NE(areas, nullptr);
    EXPECT_EQ(areas->GetArea(0).name, "Walkable");
    EXPECT_EQ(areas->GetArea(1).name, "Not Walkable");
    EXPECT_EQ(areas->GetArea(2).name, "Jump");
    // Covers the unnamed areas as well: area 2, Jump, costs 2, and the others cost 1.
    for (int i = 0; i < NavMeshAreas::kAreaCount; ++i)
        EXPECT_EQ(areas->GetAreaCost(i), i == 2 ? 2.0f : 1.0f) << i;
    // Stored trees are looked up by path ID. The "areas" field has to be in the layout although
    // the source doesn't mention it.
    const TypeTree* stored = built.File().GetStoredTypeTree(15);
    ASSERT_NE(stored, nullptr);
    EXPECT_FALSE(FindTypeTreeNodeByPath(stored->Root(), "areas").IsNull());
}
