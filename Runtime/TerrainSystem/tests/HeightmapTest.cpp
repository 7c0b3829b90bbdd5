// The heightmap's answers, its height field and its collider list.
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/TerrainSystem/tests/TerrainTestSupport.h"

#include <cmath>

using namespace TerrainTest;

namespace
{
// A neighbour renderer for the border lookups.
class FakeNeighbor : public ITerrainNeighbor
{
public:
    explicit FakeNeighbor(const Heightmap* map) : m_Map(map) {}
    const TerrainNeighbors& GetNeighbors() const override { return m_Neighbors; }
    const Heightmap* GetNeighborHeightmap() const override { return m_Map; }
    TerrainNeighbors m_Neighbors;

private:
    const Heightmap* m_Map;
};

class HeightmapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearLog();
        Events().clear();
        FillFlatHeightmap(map(), 1, 0, Vector3f(1.0f, 600.0f, 1.0f));
        // A ramp of raw samples: x * 100 + z, so every sample is told apart.
        for (int x = 0; x < 33; ++x)
            for (int z = 0; z < 33; ++z)
                map().GetHeights()[size_t(x) * 33 + size_t(z)] = int16_t(x * 100 + z);
    }
    Heightmap& map() { return m_Data->GetHeightmap(); }
    float Sample(int x, int z) { return float(x * 100 + z) * 600.0f / 32766.0f; }
    TerrainHolder m_Data;
};
} // namespace

TEST_F(HeightmapTest, SamplesInterpolationAndThePatchPyramid)
{
    // Clamping and the 32766 divisor.
    EXPECT_FLOAT_EQ(map().GetHeight(-5, 3), map().GetHeight(0, 3));
    EXPECT_FLOAT_EQ(map().GetHeight(33 + 7, 0), map().GetHeight(32, 0));
    EXPECT_FLOAT_EQ(map().GetHeight(2, 3), Sample(2, 3));
    map().GetHeights()[0] = 32766;
    EXPECT_FLOAT_EQ(map().GetHeight(0, 0), 600.0f);
    map().GetHeights()[0] = 0;
    EXPECT_FLOAT_EQ(map().GetHeight(0, 0), 0.0f);

    // tx = tz takes the second triangle: h00 + tx (h11 - h01) + tz (h01 - h00).
    const float u = 2.5f / 32.0f;
    const float v = 3.5f / 32.0f;
    const float h00 = Sample(2, 3), h01 = Sample(2, 4), h11 = Sample(3, 4);
    EXPECT_NEAR(map().GetInterpolatedHeight(u, v), h00 + 0.5f * (h11 - h01) + 0.5f * (h01 - h00), 1e-3f);
    // tx > tz: the first triangle.
    const float h10 = Sample(3, 3);
    EXPECT_NEAR(map().GetInterpolatedHeight(2.75f / 32.0f, 3.25f / 32.0f),
                h00 + 0.75f * (h10 - h00) + 0.25f * (h11 - h10), 1e-3f);

    const Vector3f size = map().GetSize();
    EXPECT_EQ(size, Vector3f(32.0f, 600.0f, 32.0f));

    Heightmap big(nullptr);
    FillFlatHeightmap(big, 5, 0, Vector3f(1, 1, 1));
    EXPECT_EQ(big.GetPatchIndex(0, 0, 0), 0);
    EXPECT_EQ(big.GetPatchIndex(3, 2, 0), 3 + 2 * 32);
    EXPECT_EQ(big.GetPatchIndex(0, 0, 1), 1024);
    EXPECT_EQ(big.GetPatchIndex(0, 0, 5), 1364);
    EXPECT_EQ(big.GetTotalPatchCount(), 1365);
}

TEST_F(HeightmapTest, NormalsAndBounds)
{
    Heightmap flat(nullptr);
    FillFlatHeightmap(flat, 1, 1000, Vector3f(2.0f, 50.0f, 3.0f));
    for (const auto& [x, z] : {std::pair{0, 0}, {5, 7}, {32, 32}})
        EXPECT_EQ(flat.CalculateNormalSobel(x, z), Vector3f(0.0f, 1.0f, 0.0f));
    const Vector3f sloped = map().GetInterpolatedNormal(0.31f, 0.77f);
    EXPECT_NEAR(std::sqrt(sloped.x * sloped.x + sloped.y * sloped.y + sloped.z * sloped.z), 1.0f, 1e-5f);
    EXPECT_LT(sloped.x, 0.0f); // rising along x

    // Equal lowest and highest heights: a vertical extent of 0.0001.
    const AABB bounds = flat.GetPatchBounds(1, 0, 0);
    EXPECT_FLOAT_EQ(bounds.m_Extent.y, 0.0001f);
    EXPECT_FLOAT_EQ(bounds.m_Center.x, 48.0f);
    EXPECT_FLOAT_EQ(bounds.m_Center.z, 24.0f);
    EXPECT_FLOAT_EQ(bounds.m_Extent.x, 16.0f);
    EXPECT_FLOAT_EQ(bounds.m_Center.y, 1000.0f / 32766.0f * 50.0f);
    const AABB whole = flat.GetBounds();
    EXPECT_FLOAT_EQ(whole.m_Extent.x, 32.0f);
    EXPECT_FLOAT_EQ(whole.m_Extent.z, 48.0f);
}

TEST_F(HeightmapTest, BorderSamplesReadTheNeighbours)
{
    Heightmap left(nullptr);
    FillFlatHeightmap(left, 1, 0, Vector3f(1, 600, 1));
    for (int z = 0; z < 33; ++z)
        left.GetHeights()[size_t(31) * 33 + size_t(z)] = int16_t(5000 + z);
    FakeNeighbor leftRenderer(&left);
    FakeNeighbor missingData(nullptr);

    TerrainNeighbors withLeft;
    withLeft.left = &leftRenderer;
    // x = -1 reads the left terrain's column W - 2.
    EXPECT_FLOAT_EQ(map().GetHeightWithNeighbors(-1, 4, withLeft), float(5004) * 600.0f / 32766.0f);
    TerrainNeighbors none;
    EXPECT_FLOAT_EQ(map().GetHeightWithNeighbors(-1, 4, none), map().GetHeight(0, 4));
    TerrainNeighbors broken;
    broken.left = &missingData;
    EXPECT_FLOAT_EQ(map().GetHeightWithNeighbors(-1, 4, broken), map().GetHeight(0, 4));
    // The corner walks on from the left terrain to its own bottom neighbour.
    Heightmap corner(nullptr);
    FillFlatHeightmap(corner, 1, 777, Vector3f(1, 600, 1));
    FakeNeighbor cornerRenderer(&corner);
    leftRenderer.m_Neighbors.bottom = &cornerRenderer;
    EXPECT_FLOAT_EQ(map().GetHeightWithNeighbors(-1, -1, withLeft), 777.0f * 600.0f / 32766.0f);

    // Patch vertices: vertex i * 17 + j at column i, row j.
    std::vector<Vector3f> positions(289), normals(289);
    std::vector<float> uvs(289 * 2);
    map().FillPatchVertices(positions.data(), sizeof(Vector3f), normals.data(), sizeof(Vector3f), uvs.data(),
                            2 * sizeof(float), 1, 0, 0, none);
    EXPECT_EQ(positions[2 * 17 + 5], Vector3f(18.0f, Sample(18, 5), 5.0f));
    EXPECT_FLOAT_EQ(uvs[(2 * 17 + 5) * 2], 18.0f / 32.0f);
    EXPECT_FLOAT_EQ(uvs[(2 * 17 + 5) * 2 + 1], 5.0f / 32.0f);
}

TEST_F(HeightmapTest, HeightFieldDescriptionAndColliderRebuilds)
{
    // No module: nothing made.
    EXPECT_EQ(map().GetPhysicsHeightField(), nullptr);

    map().SetThickness(2.5f);
    map().GetHeights()[1] = -2;
    RecordingPhysicsModule module;
    RecordingColliderLink a("a"), b("b");
    map().AddCollider(a);
    map().AddCollider(b);
    map().AfterLoad();
    ASSERT_EQ(module.made.size(), 1u);
    const PhysicsHeightFieldDesc& desc = module.made[0]->desc;
    EXPECT_EQ(desc.rows, 33u);
    EXPECT_EQ(desc.columns, 33u);
    EXPECT_EQ(desc.format, 1);
    EXPECT_EQ(desc.sampleStride, 4u);
    EXPECT_FLOAT_EQ(desc.thickness, -2.5f);
    EXPECT_FLOAT_EQ(desc.convexEdgeThreshold, 4.0f);
    EXPECT_EQ(desc.flags, 0u);
    // x outer, z inner; the uint16 pattern with bit 23 set.
    EXPECT_EQ(module.made[0]->samples[1], uint32_t(0xFFFEu) | (1u << 23));
    EXPECT_EQ(module.made[0]->samples[33 * 2 + 3], uint32_t(203) | (1u << 23));
    EXPECT_EQ(a.rebuilds, 1);
    EXPECT_EQ(b.rebuilds, 1);
    EXPECT_TRUE(a.sawHeightField);
    EXPECT_TRUE(b.sawHeightField);
    ASSERT_GE(Events().size(), 3u);
    EXPECT_EQ(Events()[0], "height field");

    // A link that re-links itself while it rebuilds is not met again.
    a.relinkWhileRebuilding = true;
    b.relinkWhileRebuilding = true;
    map().AfterLoad();
    EXPECT_EQ(a.rebuilds, 2);
    EXPECT_EQ(b.rebuilds, 2);

    // The heightmap goes first: both links read as unlinked, and stay alive.
    {
        RecordingColliderLink c("c");
        auto* owned = new Heightmap(nullptr);
        FillFlatHeightmap(*owned, 1, 0, Vector3f(1, 1, 1));
        owned->AddCollider(a);
        owned->AddCollider(c);
        EXPECT_FALSE(b.IsLinked() && b.GetHeightmap() == owned);
        delete owned;
        EXPECT_FALSE(a.IsLinked());
        EXPECT_FALSE(c.IsLinked());
    }
    b.Unlink();
    EXPECT_EQ(map().GetFirstCollider(), nullptr);
}
