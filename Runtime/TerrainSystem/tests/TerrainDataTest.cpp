// The asset's stored layout in every backend, its load check, its users and what it tells them.
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/TerrainSystem/tests/TerrainTestSupport.h"

#include <cstring>

using namespace TerrainTest;

namespace
{
// Checks that terrain data survives being written and read back, and that damaged data is refused
// without being drawn. Tests fill a source asset, turn it into bytes with WriteTerrain, load those
// bytes into a second holder and compare the two, or look for the field's name in the log. The
// native, byte-swapped and type-tree-driven reads share one pair of fill and expect helpers, so a
// value changed in one helper must change in the other. Other tests follow the asset's user list
// and the order of its messages through the shared event list. SetUp empties the log and that
// list, because the tests count entries in them.
class TerrainDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearLog();
        Events().clear();
    }

    // One of each record, with values that differ from the defaults.
    static void FillEveryRecord(TerrainData& data)
    {
        // With 1 as the second argument the map comes out 33 samples wide with one level, which
        // ExpectEveryRecord relies on.
        FillFlatHeightmap(data.GetHeightmap(), 1, 1234, Vector3f(2.0f, 30.0f, 4.0f));
        data.GetHeightmap().SetThickness(3.0f);
        SplatPrototype splat;
        splat.tileSize = Vector2f(7.0f, 9.0f);
        splat.smoothness = 0.25f;
        data.GetSplatDatabase().GetSplatPrototypes().push_back(splat);
        data.GetSplatDatabase().SetAlphamapResolution(64);
        DetailDatabase& details = data.GetDetailDatabase();
        // One patch with 2 samples per side takes 2 * 2 = 4 counts per layer, so the four numbers
        // below exactly fill its single layer.
        details.SetPatchLayout(1, 2);
        DetailPatch patch;
        // Layer 0 points at the one detail prototype pushed below; the tree instance's index 0
        // pairs with the one tree prototype in the same way.
        patch.layerIndices = {0};
        patch.numberOfObjects = {1, 2, 3, 4};
        details.GetPatches().push_back(patch);
        DetailPrototype proto;
        proto.minWidth = 0.5f;
        proto.renderMode = kDetailBillboard;
        details.GetDetailPrototypes().push_back(proto);
        TreeInstance tree;
        tree.position = Vector3f(0.5f, 0.0f, 0.25f);
        tree.index = 0;
        tree.color = ColorRGBA32(1, 2, 3, 4);
        data.GetTreeDatabase().GetInstances().push_back(tree);
        TreePrototype treeProto;
        treeProto.bendFactor = 0.75f;
        data.GetTreeDatabase().GetTreePrototypes().push_back(treeProto);
    }

    static void ExpectEveryRecord(TerrainData& data)
    {
        const Heightmap& map = data.GetHeightmap();
        EXPECT_EQ(map.GetWidth(), 33);
        EXPECT_EQ(map.GetLevels(), 1);
        EXPECT_FLOAT_EQ(map.GetThickness(), 3.0f);
        EXPECT_EQ(map.GetScale(), Vector3f(2.0f, 30.0f, 4.0f));
        // The map is flat, so any index would do; 100 merely lies well inside the 33 * 33 = 1089
        // samples.
        EXPECT_EQ(map.GetHeights()[100], 1234);
        EXPECT_TRUE(data.IsLayoutValid());
        // The size checks are fatal because the next line indexes element 0. A fatal failure here
        // leaves only this helper, and the calling test goes on.
        ASSERT_EQ(data.GetSplatDatabase().GetSplatPrototypes().size(), 1u);
        EXPECT_EQ(data.GetSplatDatabase().GetSplatPrototypes()[0].tileSize, Vector2f(7.0f, 9.0f));
        EXPECT_EQ(data.GetSplatDatabase().GetAlphamapResolution(), 64);
        ASSERT_EQ(data.GetDetailDatabase().GetPatches().size(), 1u);
        EXPECT_EQ(data.GetDetailDatabase().GetPatches()[0].numberOfObjects, (std::vector<uint8_t>{1, 2, 3, 4}));
        EXPECT_EQ(data.GetDetailDatabase().GetPatchSamples(), 2);
        ASSERT_EQ(data.GetDetailDatabase().GetDetailPrototypes().size(), 1u);
        EXPECT_FLOAT_EQ(data.GetDetailDatabase().GetDetailPrototypes()[0].minWidth, 0.5f);
        ASSERT_EQ(data.GetTreeDatabase().GetInstances().size(), 1u);
        EXPECT_EQ(data.GetTreeDatabase().GetInstances()[0].color, ColorRGBA32(1, 2, 3, 4));
        ASSERT_EQ(data.GetTreeDatabase().GetTreePrototypes().size(), 1u);
        EXPECT_FLOAT_EQ(data.GetTreeDatabase().GetTreePrototypes()[0].bendFactor, 0.75f);
    }
};

// Returns the index of the first node with this name, or -1 when there is none. Nodes are scanned
// in tree order, so comparing two results compares the places of two fields.
int FindNode(const TypeTree& tree, const char* name)
{
    for (size_t i = 0; i < tree.NodeCount(); ++i)
        if (std::string(tree.GetString(tree.NodeAt(i).m_NameStrOffset)) == name)
            return int(i);
    return -1;
}
} // namespace

TEST_F(TerrainDataTest, RoundTripsInTheNativeAndSwappedStreamsAndTheSafeRead)
{
    TerrainHolder source;
    FillEveryRecord(*source);
    for (bool swapped : {false, true})
    {
        SCOPED_TRACE(swapped ? "swapped" : "native");
        const std::vector<uint8_t> bytes = WriteTerrain(*source, swapped);
        TerrainHolder copy;
        // The returned size must equal the number of bytes written, so a reader that skips or
        // overruns a field fails even if the values happen to match.
        EXPECT_EQ(ReadTerrain(*copy, bytes, swapped), bytes.size());
        ExpectEveryRecord(*copy);
    }
    TypeTree tree;
    // The safe read is steered by this tree, which has to describe the same layout as the native
    // bytes passed with it.
    MakeTypeTree(*source, tree);
    TerrainHolder safe;
    SafeReadTerrain(*safe, WriteTerrain(*source, false), tree);
    ExpectEveryRecord(*safe);
    // The log was last cleared in SetUp, so this covers all three loads.
    EXPECT_EQ(CountLog("broken"), 0u);
}

TEST_F(TerrainDataTest, TheTypeTreeNamesAndOrdersTheFields)
{
    TerrainHolder data;
    TypeTree tree;
    MakeTypeTree(*data, tree);
    EXPECT_GE(FindNode(tree, "WavingGrassTint"), 0);
    EXPECT_LT(FindNode(tree, "m_Thickness"), FindNode(tree, "m_Levels"));
    EXPECT_LT(FindNode(tree, "m_SplatDatabase"), FindNode(tree, "m_DetailDatabase"));
    EXPECT_LT(FindNode(tree, "m_DetailDatabase"), FindNode(tree, "m_Heightmap"));
    EXPECT_LT(FindNode(tree, "m_TreeInstances"), FindNode(tree, "m_TreePrototypes"));
    EXPECT_LT(FindNode(tree, "m_TreePrototypes"), FindNode(tree, "m_PreloadTextureAtlasData"));
    const int prototype = FindNode(tree, "usePrototypeMesh");
    ASSERT_GE(prototype, 0);
}

TEST_F(TerrainDataTest, A513HeightmapPadsItsSamplesBeforeTheErrors)
{
    TerrainHolder data;
    // 5 levels give 32 patches per side, and at 16 steps each that makes 32 * 16 + 1 = 513 samples
    // per side.
    FillFlatHeightmap(data->GetHeightmap(), 5, 7, Vector3f(1, 1, 1));
    data->GetHeightmap().GetPrecomputedError()[0] = 123.5f;
    // The stream must be the native one, since the count and the errors are compared and copied
    // below as host-order values.
    const std::vector<uint8_t> bytes = WriteTerrain(*data, false);
    // Find the sample count 263169, then 263169 samples, 2 padding bytes and the error count.
    const int32_t count = 263169;
    size_t at = 0;
    for (; at + 4 <= bytes.size(); ++at)
        if (std::memcmp(bytes.data() + at, &count, 4) == 0)
            break;
    ASSERT_LT(at, bytes.size());
    // Skips the 4-byte count, 263169 * 2 = 526338 sample bytes and 2 bytes of padding. 526338
    // leaves a remainder of 2 when divided by 4, hence the padding.
    const size_t errors = at + 4 + size_t(count) * 2 + 2;
    int32_t errorCount = 0;
    std::memcpy(&errorCount, bytes.data() + errors, 4);
    // One error per patch over all levels: 1024 + 256 + 64 + 16 + 4 + 1 = 1365.
    EXPECT_EQ(errorCount, 1365);
    float first = 0.0f;
    std::memcpy(&first, bytes.data() + errors + 4, 4);
    EXPECT_EQ(first, 123.5f);
}

TEST_F(TerrainDataTest, ABrokenHeightmapIsRefusedAndDrawsNothing)
{
    // Each case spoils one thing: elements cut from the end of the samples or of the errors, or a
    // level count that does not suit 33 samples. The last member is the field name the log must
    // mention.
    struct Case
    {
        const char* name;
        int heightsShort;
        int errorsShort;
        int levels;
        const char* field;
    };
    const Case cases[] = {
        {"samples", 1, 0, 1, "m_Heights"},
        {"errors", 0, 1, 1, "m_PrecomputedError"},
        {"levels", 0, 0, 13, "m_Levels"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that the single expected message belongs to this load.
        ClearLog();
        TerrainHolder source;
        FillFlatHeightmap(source->GetHeightmap(), 1, 100, Vector3f(1, 1, 1));
        Heightmap& map = source->GetHeightmap();
        map.GetHeights().resize(map.GetHeights().size() - size_t(c.heightsShort));
        map.GetPrecomputedError().resize(map.GetPrecomputedError().size() - size_t(c.errorsShort));
        if (c.levels != 1)
            map.SetResolution(33, 33, c.levels);
        const std::vector<uint8_t> bytes = WriteTerrain(*source, false);
        TerrainHolder loaded;
        // Even a refused heightmap is read to its end; the refusal shows in the layout check and
        // not in the number of bytes consumed.
        EXPECT_EQ(ReadTerrain(*loaded, bytes, false), bytes.size());
        EXPECT_FALSE(loaded->IsLayoutValid());
        EXPECT_EQ(CountLog(c.field), 1u);
        const Heightmap& broken = loaded->GetHeightmap();
        EXPECT_EQ(broken.GetTotalPatchCount(), 0);
        EXPECT_EQ(broken.GetPatchError(0, 0, 1), 0.0f);
        EXPECT_EQ(broken.GetHeight(3, 3), 0.0f);
        // 289 is 17 * 17, the vertices of one patch. They start at -1 so that a write by
        // FillPatchVertices would show in the last one.
        std::vector<Vector3f> positions(289, Vector3f(-1, -1, -1));
        broken.FillPatchVertices(positions.data(), sizeof(Vector3f), nullptr, 0, nullptr, 0, 0, 0, 0,
                                 TerrainNeighbors());
        EXPECT_EQ(positions[288], Vector3f(-1, -1, -1));
        RecordingPhysicsModule module;
        EXPECT_EQ(loaded->GetHeightmap().GetPhysicsHeightField(), nullptr);
    }
}

TEST_F(TerrainDataTest, ADetailPatchShortOfCountsIsRefused)
{
    TerrainHolder source;
    FillFlatHeightmap(source->GetHeightmap(), 1, 0, Vector3f(1, 1, 1));
    DetailDatabase& details = source->GetDetailDatabase();
    // 4 samples per side make 16 counts per layer, so two layers need 32 and the patch below is
    // one short.
    details.SetPatchLayout(1, 4);
    DetailPatch patch;
    patch.layerIndices = {0, 0};
    patch.numberOfObjects.assign(31, 1); // two slots need 32
    details.GetPatches().push_back(patch);
    // Gives both layer slots a prototype 0 to refer to, which leaves the missing count as the only
    // fault in the record.
    details.GetDetailPrototypes().emplace_back();
    const std::vector<uint8_t> bytes = WriteTerrain(*source, false);
    TerrainHolder loaded;
    ReadTerrain(*loaded, bytes, false);
    EXPECT_FALSE(loaded->IsLayoutValid());
    EXPECT_EQ(CountLog("numberOfObjects"), 1u);
    // A refused patch yields no mesh and reports itself empty, although its stored counts are all
    // 1.
    EXPECT_EQ(loaded->GetDetailDatabase().BuildPatchMesh(0, 0, Vector3f(32, 1, 32), kDetailMeshGrass, 1.0f), nullptr);
    EXPECT_TRUE(loaded->GetDetailDatabase().IsPatchEmpty(0, 0));
}

TEST_F(TerrainDataTest, UsersStaySortedAndHearTheAssetBeforeTheHeightmapLoads)
{
    TerrainHolder data;
    FillFlatHeightmap(data->GetHeightmap(), 1, 0, Vector3f(1, 1, 1));
    std::vector<GameObject*> objects;
    for (int i = 0; i < 3; ++i)
        objects.push_back(CreateGameObjectWithComponents("User", "Transform", "TerrainUserProbe", nullptr));
    // Added largest, smallest, middle (30, 10, 20), the smallest twice.
    std::sort(objects.begin(), objects.end(),
              [](GameObject* a, GameObject* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    // The list grows as {2}, {0, 2}, {0, 1, 2}, and the second add of object 0 changes nothing.
    for (GameObject* object : {objects[2], objects[0], objects[1], objects[0]})
        data->AddUser(*object);
    ASSERT_EQ(data->GetUsers().size(), 3u);
    EXPECT_EQ(data->GetUsers()[0], objects[0]->GetInstanceID());
    EXPECT_EQ(data->GetUsers()[1], objects[1]->GetInstanceID());
    EXPECT_EQ(data->GetUsers()[2], objects[2]->GetInstanceID());
    EXPECT_TRUE(data->HasUser(*objects[1]));

    RecordingPhysicsModule module;
    RecordingColliderLink link("collider");
    data->GetHeightmap().AddCollider(link);
    // Drops whatever the setup recorded, so the counts and positions below concern AfterLoad
    // alone.
    Events().clear();
    data->AfterLoad(0);
    // Every user hears 8 (the trees' refresh, then the asset's own) before the height field.
    const auto firstField = std::find(Events().begin(), Events().end(), "height field");
    ASSERT_NE(firstField, Events().end());
    const std::string first = "message " + std::to_string(objects[0]->GetInstanceID()) + " 8";
    const auto firstMessage = std::find(Events().begin(), Events().end(), first);
    ASSERT_NE(firstMessage, Events().end());
    EXPECT_LT(firstMessage, firstField);
    // Three users times two messages each gives 6, all of them ahead of the first height field
    // event.
    EXPECT_EQ(std::count_if(Events().begin(), firstField,
                            [](const std::string& e) { return e.rfind("message ", 0) == 0; }),
              6);
    EXPECT_EQ(Events().back(), "rebuild collider 0");

    // Removing a user twice is allowed: the second call finds nothing and the size stays 2.
    data->RemoveUser(*objects[1]);
    data->RemoveUser(*objects[1]);
    EXPECT_EQ(data->GetUsers().size(), 2u);
    EXPECT_FALSE(data->HasUser(*objects[1]));
    Events().clear();
    // Only the two remaining users are told, in ascending instance ID order. The exact comparison
    // also rules out any other event.
    data->PrepareForDestroy();
    EXPECT_EQ(Events(), (std::vector<std::string>{"message " + std::to_string(objects[0]->GetInstanceID()) + " 256",
                                                  "message " + std::to_string(objects[2]->GetInstanceID()) + " 256"}));
    for (GameObject* object : objects)
        DestroyGameObjectHierarchy(*object);
}

TEST_F(TerrainDataTest, AVersionOneDetailPrototypeUsesItsPrototypeMesh)
{
    GameObject* prefab = CreateGameObjectWithComponents("Grass Prefab", "Transform", nullptr);
    TerrainHolder source;
    FillFlatHeightmap(source->GetHeightmap(), 1, 0, Vector3f(1, 1, 1));
    DetailPrototype with;
    with.prototype = PPtr<GameObject>(prefab->GetInstanceID());
    // Stored as 0, so a 1 after loading can only come from the handling of version 1 data.
    with.usePrototypeMesh = 0;
    DetailPrototype without;
    source->GetDetailDatabase().GetDetailPrototypes() = {with, without};
    const std::vector<uint8_t> bytes = WriteTerrain(*source, false);
    TypeTree tree;
    MakeTypeTree(*source, tree);
    // Both passes load the same bytes; only the version marked in the tree differs, and the second
    // pass overwrites the first one's mark.
    for (int version : {1, 2})
    {
        SCOPED_TRACE(version);
        for (size_t i = 0; i < tree.NodeCount(); ++i)
            if (std::string(tree.GetString(tree.NodeAt(i).m_TypeStrOffset)) == "DetailPrototype")
                tree.NodeAt(i).m_Version = SInt16(version);
        TerrainHolder loaded;
        SafeReadTerrain(*loaded, bytes, tree);
        const auto& protos = loaded->GetDetailDatabase().GetDetailPrototypes();
        ASSERT_EQ(protos.size(), 2u);
        EXPECT_EQ(protos[0].prototype.GetInstanceID(), prefab->GetInstanceID());
        // Version 1 turns the flag on for a prototype that has a prefab, while version 2 keeps the
        // stored 0. The prototype without a prefab stays at 0 in both.
        EXPECT_EQ(protos[0].usePrototypeMesh, version == 1 ? 1 : 0);
        EXPECT_EQ(protos[1].usePrototypeMesh, 0);
    }
    DestroyGameObjectHierarchy(*prefab);
}
