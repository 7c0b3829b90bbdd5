/*
 * Checks the lookups of EnlightenSceneMapping over one small hand-built scene. The fixture fills
 * the renderer, system, atlas and terrain arrays before each test, then builds the renderer
 * lookup. Queries start from an instance ID or an input hash and follow stored indices from one
 * array to another, so the expected values depend on the order in which SetUp appends. Later tests
 * corrupt those indices in place and expect an absent answer: null, zero, false or an invalid
 * hash. The last test needs no scene search: it feeds one record and a fake placement to the
 * static scale and offset calculation.
 */
#include "Runtime/GraphicsResources/Renderers/EnlightenSceneMapping.h"

#include <gtest/gtest.h>

namespace
{
Hash128 GIHash(uint64_t value)
{
    return Hash128(value, 0);
}

EnlightenRendererInformation GIRecord(int32_t instanceID, int32_t systemId, uint64_t instanceHash)
{
    EnlightenRendererInformation record;
    record.renderer = PPtr<Renderer>(instanceID);
    record.dynamicLightmapSTInSystem = Vector4f(0.5f, 0.25f, 0.1f, 0.2f);
    record.systemId = systemId;
    record.instanceHash = GIHash(instanceHash);
    return record;
}

// rendererIndex is a position in the renderer array, not an instance ID, and atlasIndex is a
// position in the atlas array.
EnlightenSystemInformation GISystem(uint32_t rendererIndex, uint32_t rendererSize, int32_t atlasIndex,
                                    uint64_t inputHash, uint64_t radiosityHash)
{
    EnlightenSystemInformation system{};
    system.rendererIndex = rendererIndex;
    system.rendererSize = rendererSize;
    system.atlasIndex = atlasIndex;
    system.inputSystemHash = GIHash(inputHash);
    system.radiositySystemHash = GIHash(radiosityHash);
    return system;
}

class FakeLightmapPlacement : public IRealtimeLightmapPlacement
{
public:
    bool IsValid() const override { return m_Valid; }
    void GetPlacement(float& a, float& b, float& c, float& d) const override
    {
        // The first two values equal the scale that GIRecord stores, so dividing by them gives
        // exactly 1 in the scale and offset test.
        a = 0.5f;
        b = 0.25f;
        c = 1.0f;
        d = 2.0f;
    }
    bool m_Valid = true;
};

// Two plain renderers in systems 0 and 1 (renderer 20 listed twice), then a terrain (instance 90)
// split 4 x 2 over systems 2..9, each chunk with its own input hash 100 + j.
class EnlightenSceneMappingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        auto& renderers = m_Mapping.GetRenderers();
        // Tests address these records by position: 0 and 2 are renderer 20, 1 is renderer 10 and 3
        // is the terrain.
        renderers.push_back(GIRecord(20, 0, 1));
        renderers.push_back(GIRecord(10, 1, 2));
        renderers.push_back(GIRecord(20, 1, 3)); // the second listing of renderer 20
        renderers.push_back(GIRecord(90, 2, 4)); // the terrain's first record
        auto& systems = m_Mapping.GetSystems();
        // System 0 covers record 0 and system 1 covers records 1 and 2.
        systems.push_back(GISystem(0, 1, 0, 50, 60));
        systems.push_back(GISystem(1, 2, 1, 51, 61));
        // Every chunk system names record 3, but only the first counts it. That first system is
        // what links the terrain to instance 90.
        for (uint32_t j = 0; j < 8; ++j)
            systems.push_back(GISystem(3, j == 0 ? 1 : 0, 0, 100 + j, 200 + j));
        auto& atlases = m_Mapping.GetSystemAtlases();
        atlases.push_back(EnlightenSystemAtlasInformation{256, GIHash(70), 0});
        atlases.push_back(EnlightenSystemAtlasInformation{512, GIHash(71), 1});
        // First system 2, then 4 columns and 2 rows: 2 + 4 x 2 = 10, exactly the number of
        // systems, so a larger grid runs past the end.
        m_Mapping.GetTerrainChunks().push_back(EnlightenTerrainChunksInformation{2, 4, 2});
        // Comes after the records are in place, because searches by instance ID go through this
        // lookup.
        m_Mapping.BuildRendererLookup();
    }

    EnlightenSceneMapping m_Mapping;
};
} // namespace

TEST_F(EnlightenSceneMappingTest, RendererLookupFindsTheFirstRecordOfARendererListedTwice)
{
    const EnlightenRendererInformation* first = m_Mapping.GetRendererInformation(20);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, &m_Mapping.GetRenderers()[0]);
    EXPECT_EQ(m_Mapping.GetInstanceHash(20), GIHash(1));
    // Instance 20 leads to record 0, its systemId 0 and that system's input hash 50. The second
    // listing would have led to system 1 and hash 51.
    EXPECT_EQ(m_Mapping.GetInputSystemHash(20), GIHash(50));
    EXPECT_EQ(m_Mapping.GetInputSystemHash(10), GIHash(51));

    EXPECT_EQ(m_Mapping.GetRendererInformation(11), nullptr);
    EXPECT_FALSE(m_Mapping.GetInstanceHash(11).IsValid());
    EXPECT_FALSE(m_Mapping.GetInputSystemHash(0).IsValid());
}

TEST_F(EnlightenSceneMappingTest, SystemQueriesAnswerAbsentOutsideTheSystems)
{
    EXPECT_EQ(m_Mapping.GetSystemFirstRenderer(1), &m_Mapping.GetRenderers()[1]);
    EXPECT_EQ(m_Mapping.GetSystemRendererCount(1), 2);
    const int count = int(m_Mapping.GetSystems().size());
    // The two indices just outside the valid range 0 to 9.
    for (int index : {-1, count})
    {
        EXPECT_EQ(m_Mapping.GetSystemFirstRenderer(index), nullptr) << index;
        EXPECT_EQ(m_Mapping.GetSystemRendererCount(index), 0) << index;
    }
}

TEST_F(EnlightenSceneMappingTest, HashSearchesFindSystemsAtlasesAndRadiositySystems)
{
    EXPECT_EQ(m_Mapping.FindSystemIndexByHash(GIHash(51)), 1);
    EXPECT_EQ(m_Mapping.FindSystemIndexByHash(GIHash(999)), -1);
    EXPECT_EQ(m_Mapping.FindSystemInfoByHash(GIHash(999)), nullptr);
    // Hash 51 is system 1, whose atlasIndex 1 selects the atlas of size 512.
    const EnlightenSystemAtlasInformation* atlas = m_Mapping.FindSystemAtlasByHash(GIHash(51));
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->atlasSize, 512);
    EXPECT_EQ(m_Mapping.GetSystemAtlas(nullptr), nullptr);
    EXPECT_TRUE(m_Mapping.HasRadiositySystem(GIHash(61)));
    // 51 is an input hash, and the radiosity search doesn't match those.
    EXPECT_FALSE(m_Mapping.HasRadiositySystem(GIHash(51)));

    dynamic_array<Hash128> hashes(kMemGI);
    m_Mapping.GetRadiositySystemHashes(hashes);
    // One hash per system, in system order: entry 9 is the chunk with j = 7, hence 207.
    ASSERT_EQ(hashes.size(), m_Mapping.GetSystems().size());
    EXPECT_EQ(hashes[0], GIHash(60));
    EXPECT_EQ(hashes[9], GIHash(207));
}

TEST_F(EnlightenSceneMappingTest, TerrainChunksGiveTheirGridAndTheChunkPlacement)
{
    int first = -1, chunksX = 0, chunksY = 0;
    ASSERT_TRUE(m_Mapping.FindTerrainChunks(90, first, chunksX, chunksY));
    EXPECT_EQ(first, 2);
    EXPECT_EQ(chunksX, 4);
    EXPECT_EQ(chunksY, 2);
    EXPECT_FALSE(m_Mapping.FindTerrainChunks(20, first, chunksX, chunksY));

    chunksX = chunksY = 0;
    ASSERT_TRUE(m_Mapping.FindTerrainChunkCountsByHash(GIHash(100), chunksX, chunksY));
    // Folds both counts into one number: 4 x 10 + 2.
    EXPECT_EQ(chunksX * 10 + chunksY, 42);
    // A terrain is found by the hash of its first system only; 101 belongs to its second chunk.
    EXPECT_FALSE(m_Mapping.FindTerrainChunkCountsByHash(GIHash(101), chunksX, chunksY));

    // The fifth system (j = 4) is column 0 of row 1.
    Vector4f st(0, 0, 0, 0);
    ASSERT_TRUE(m_Mapping.GetTerrainChunkUVScaleOffset(st, 90, GIHash(104)));
    // The scale is 1 / 4 by 1 / 2 and the offset is column / 4, row / 2. For j = 4 that gives 0
    // and 0.5; for j = 7, column 3 gives 0.75.
    EXPECT_FLOAT_EQ(st.x, 0.25f);
    EXPECT_FLOAT_EQ(st.y, 0.5f);
    EXPECT_FLOAT_EQ(st.z, 0.0f);
    EXPECT_FLOAT_EQ(st.w, 0.5f);
    ASSERT_TRUE(m_Mapping.GetTerrainChunkUVScaleOffset(st, 90, GIHash(107)));
    EXPECT_FLOAT_EQ(st.z, 0.75f);
    // Hash 50 exists but lies outside the terrain's systems, and renderer 20 has no terrain.
    EXPECT_FALSE(m_Mapping.GetTerrainChunkUVScaleOffset(st, 90, GIHash(50)));
    EXPECT_FALSE(m_Mapping.GetTerrainChunkUVScaleOffset(st, 20, GIHash(104)));

    EXPECT_EQ(m_Mapping.GetTerrainOrRendererInstanceHash(90), GIHash(4));
    EXPECT_EQ(m_Mapping.GetTerrainOrRendererInstanceHash(10), GIHash(2));

    // The object identifier is the same answer, and 16 zero bytes for an unknown object.
    Hash128 id;
    EnlightenSceneMapping::GetObjectIdentifier(id, m_Mapping, 90);
    EXPECT_EQ(id, GIHash(4));
    EnlightenSceneMapping::GetObjectIdentifier(id, m_Mapping, 12345);
    EXPECT_EQ(id, Hash128());
}

// Stored indices come from files: each one pointing outside its array answers as absent.
TEST_F(EnlightenSceneMappingTest, StoredIndicesOutsideTheirArraysAnswerAsAbsent)
{
    auto& systems = m_Mapping.GetSystems();
    systems[1].rendererIndex = 1000;
    EXPECT_EQ(m_Mapping.GetSystemFirstRenderer(1), nullptr);

    systems[1].atlasIndex = 7;
    EXPECT_EQ(m_Mapping.GetSystemAtlas(&systems[1]), nullptr);
    systems[1].atlasIndex = -3;
    EXPECT_EQ(m_Mapping.FindSystemAtlasByHash(GIHash(51)), nullptr);

    // systemId is not the lookup key, so the lookup needs no rebuild after this change.
    m_Mapping.GetRenderers()[1].systemId = 44;
    EXPECT_FALSE(m_Mapping.GetInputSystemHash(10).IsValid());
    m_Mapping.GetRenderers()[1].systemId = -1;
    EXPECT_FALSE(m_Mapping.GetInputSystemHash(10).IsValid());

    struct TerrainCase
    {
        int32_t firstSystemId;
        int32_t chunksX;
        int32_t chunksY;
    };
    // With ten systems, 2 + 4 x 3 = 14 is too many. 0x10000 x 0x10000 is 2^32, which becomes 0 in
    // 32 bits, and -4 x -2 is a harmless looking 8, so neither the product nor the sum alone can
    // decide.
    const TerrainCase cases[] = {
        {2, 4, 3},            // two systems past the end
        {-1, 4, 2},           // before the start
        {2, 0x10000, 0x10000}, // a count that overflows 32 bits
        {2, -4, -2},          // a negative grid
        {50, 1, 1},           // first system outside
    };
    for (const TerrainCase& terrain : cases)
    {
        m_Mapping.GetTerrainChunks()[0] = EnlightenTerrainChunksInformation{terrain.firstSystemId, terrain.chunksX, terrain.chunksY};
        int first = 0, x = 0, y = 0;
        Vector4f st(0, 0, 0, 0);
        EXPECT_FALSE(m_Mapping.FindTerrainChunks(90, first, x, y)) << terrain.firstSystemId << " " << terrain.chunksX;
        EXPECT_FALSE(m_Mapping.FindTerrainChunkCountsByHash(GIHash(100), x, y)) << terrain.firstSystemId;
        EXPECT_FALSE(m_Mapping.GetTerrainChunkUVScaleOffset(st, 90, GIHash(104))) << terrain.firstSystemId;
    }

    // A terrain whose first system names a record past the end is no terrain at all.
    m_Mapping.GetTerrainChunks()[0] = EnlightenTerrainChunksInformation{2, 4, 2};
    // Four records exist, so index 4 is the first one outside.
    systems[2].rendererIndex = 4;
    int first = 0, x = 0, y = 0;
    EXPECT_FALSE(m_Mapping.FindTerrainChunks(90, first, x, y));
    EXPECT_EQ(m_Mapping.GetTerrainOrRendererInstanceHash(90), GIHash(4)); // its own record still answers
    // Drops the terrain's own record. The lookup was built for four records and has to be rebuilt
    // before the next search.
    m_Mapping.GetRenderers().resize_uninitialized(3);
    m_Mapping.BuildRendererLookup();
    EXPECT_FALSE(m_Mapping.GetTerrainOrRendererInstanceHash(90).IsValid());
}

TEST_F(EnlightenSceneMappingTest, RealtimeLightmapScaleOffsetIsPlacedOnlyInAValidTexture)
{
    const EnlightenRendererInformation& record = m_Mapping.GetRenderers()[0];
    Vector4f st(0, 0, 0, 0);
    EnlightenSceneMapping::ComputeRealtimeLightmapST(st, nullptr, record);
    EXPECT_FLOAT_EQ(st.x, 0.5f);
    EXPECT_FLOAT_EQ(st.y, 0.25f);
    EXPECT_FLOAT_EQ(st.z, 0.1f);
    EXPECT_FLOAT_EQ(st.w, 0.2f);

    FakeLightmapPlacement texture;
    texture.m_Valid = false;
    // An invalid placement acts like a null one: the record's values come back unchanged.
    EnlightenSceneMapping::ComputeRealtimeLightmapST(st, &texture, record);
    EXPECT_FLOAT_EQ(st.x, 0.5f);

    texture.m_Valid = true;
    EnlightenSceneMapping::ComputeRealtimeLightmapST(st, &texture, record);
    EXPECT_FLOAT_EQ(st.x, 1.0f);            // 0.5 / 0.5
    EXPECT_FLOAT_EQ(st.y, 1.0f);            // 0.25 / 0.25
    // The offset loses the new scale times the placement's offset: 0.1 - 1 x 1 = -0.9 here, and
    // 0.2 - 1 x 2 = -1.8 for w.
    EXPECT_FLOAT_EQ(st.z, 0.1f - 0.5f * 1.0f / 0.5f);
    EXPECT_FLOAT_EQ(st.w, 0.2f - 0.25f * 2.0f / 0.25f);
}
