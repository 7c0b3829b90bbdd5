// Detail prototypes, the consistency step and the patch meshes.
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/TerrainSystem/tests/TerrainTestSupport.h"

#include <cmath>
#include <set>

using namespace TerrainTest;

namespace
{
constexpr uint8_t kDitherTable[8][8] = {
    {1, 49, 13, 61, 4, 52, 16, 64},  {33, 17, 45, 29, 36, 20, 48, 32}, {9, 57, 5, 53, 12, 60, 8, 56},
    {41, 25, 37, 21, 44, 28, 40, 24}, {3, 51, 15, 63, 2, 50, 14, 62},  {35, 19, 47, 31, 34, 18, 46, 30},
    {11, 59, 7, 55, 10, 58, 6, 54},  {43, 27, 39, 23, 42, 26, 38, 22},
};

struct MeshContents
{
    std::vector<Vector3f> vertices;
    std::vector<Vector2f> uv1;
    std::vector<uint32_t> triangles;
};

// Copies the mesh into plain vectors so that a test can compare two meshes by value. The buffers
// are sized to the vertex count first, because the getters write through raw pointers; uv1 is read
// as two floats per vertex.
MeshContents Read(Mesh& mesh)
{
    MeshContents out;
    out.vertices.resize(mesh.GetVertexCount());
    mesh.GetVerticesFloat3(out.vertices.data());
    out.uv1.resize(mesh.GetVertexCount());
    mesh.GetUVs(1, reinterpret_cast<float*>(out.uv1.data()), 2);
    mesh.GetTriangles(out.triangles);
    return out;
}

class DetailDatabaseTest : public ::testing::Test
{
protected:
    // Builds a 2 x 2 grid of patches with one grass object in every sample. The prototypes and
    // patches must be in place before SetupPrototypes runs.
    void SetUp() override
    {
        ClearLog();
        // 33 samples one unit apart, all at the raw height 3000. With a vertical scale of 10 the
        // ground lies at 3000 / 32766 * 10, about 0.916.
        FillFlatHeightmap(m_Data->GetHeightmap(), 1, 3000, Vector3f(1, 10, 1));
        m_Texture = MakeSolidTexture(8, 8, 20, 200, 20, 255);
        DetailPrototype grass;
        grass.prototypeTexture = PPtr<Texture2D>(m_Texture->GetInstanceID());
        grass.renderMode = kDetailMeshGrass;
        // Equal minimum and maximum leave no room for random scaling, so the tests can expect
        // quads exactly 1 wide and 2 high.
        grass.minWidth = grass.maxWidth = 1.0f;
        grass.minHeight = grass.maxHeight = 2.0f;
        details().GetDetailPrototypes().push_back(grass);
        details().SetPatchLayout(2, 8);
        for (int i = 0; i < 4; ++i)
        {
            DetailPatch patch;
            patch.layerIndices = {0};
            // One count per sample, 8 * 8 = 64, for the single layer. A patch with more layers
            // holds one such block after another, in the order of layerIndices.
            patch.numberOfObjects.assign(64, 1);
            details().GetPatches().push_back(patch);
        }
        details().SetupPrototypes();
    }
    void TearDown() override { DestroyObject(m_Texture); }
    DetailDatabase& details() { return m_Data->GetDetailDatabase(); }
    // The caller owns the returned mesh and destroys it. The result is null when the patch has
    // nothing to draw for the mode and density.
    Mesh* Build(int x, int y, int mode, float density)
    {
        return details().BuildPatchMesh(x, y, m_Data->GetHeightmap().GetSize(), mode, density);
    }
    TerrainHolder m_Data;
    Texture2D* m_Texture = nullptr;
};
} // namespace

TEST_F(DetailDatabaseTest, TheSamePatchBuildsTheSameMesh)
{
    Mesh* first = Build(1, 0, kDetailMeshGrass, 1.0f);
    Mesh* second = Build(1, 0, kDetailMeshGrass, 1.0f);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const MeshContents a = Read(*first);
    const MeshContents b = Read(*second);
    // One object in each of 64 samples, each a quad of four vertices and two triangles: 256
    // vertices and 384 indices.
    EXPECT_EQ(a.vertices.size(), 64u * 4u);
    EXPECT_EQ(a.triangles.size(), 64u * 6u);
    EXPECT_EQ(a.vertices, b.vertices);
    EXPECT_EQ(a.triangles, b.triangles);
    EXPECT_EQ(first->GetHideFlags(), 61);
    // Another patch places its objects elsewhere.
    Mesh* other = Build(0, 1, kDetailMeshGrass, 1.0f);
    EXPECT_NE(Read(*other).vertices, a.vertices);
    DestroyObject(first);
    DestroyObject(second);
    DestroyObject(other);
}

TEST_F(DetailDatabaseTest, DensityIsResolvedByTheDither)
{
    EXPECT_EQ(Build(0, 0, kDetailMeshGrass, 0.0f), nullptr);
    // Another render mode has nothing in this patch.
    EXPECT_EQ(Build(0, 0, kDetailBillboard, 1.0f), nullptr);

    // At density 0.5 half of the 64 samples keep their object. The table holds 1 to 64 once each,
    // so exactly 32 cells lie above 32, and those are the ones expected to survive.
    Mesh* half = Build(0, 0, kDetailMeshGrass, 0.5f);
    ASSERT_NE(half, nullptr);
    const MeshContents contents = Read(*half);
    ASSERT_EQ(contents.vertices.size(), 32u * 4u);
    std::set<std::pair<int, int>> samples;
    for (size_t v = 0; v < contents.uv1.size(); v += 4)
    {
        // uv1 is the object's place over the terrain: patch (0, 0) of 2, 8 samples a side.
        const int k = int(contents.uv1[v].x * 16.0f);
        // Two patches of 8 samples make 16 over the terrain, so a uv1 of 0.3125 is sample 5. The
        // loop steps by four to read one corner per quad.
        const int j = int(contents.uv1[v].y * 16.0f);
        samples.insert({k, j});
        EXPECT_GT(kDitherTable[k % 8][j % 8], 32) << k << ", " << j;
    }
    // The set drops duplicates, so 32 entries prove that 32 different samples were used and none
    // got two objects.
    EXPECT_EQ(samples.size(), 32u);
    DestroyObject(half);
}

TEST_F(DetailDatabaseTest, AGrassQuadTakesItsWidthAndHeight)
{
    Mesh* mesh = Build(0, 0, kDetailMeshGrass, 1.0f);
    ASSERT_NE(mesh, nullptr);
    const MeshContents contents = Read(*mesh);
    for (size_t v = 0; v + 3 < contents.vertices.size(); v += 4)
    {
        // Vertices of a quad run bottom left, top left, then the two right corners with the bottom
        // one last, so the height is v to v + 1 and the width v to v + 3.
        const Vector3f& bottomLeft = contents.vertices[v];
        const Vector3f& topLeft = contents.vertices[v + 1];
        const Vector3f& bottomRight = contents.vertices[v + 3];
        EXPECT_NEAR(topLeft.y - bottomLeft.y, 2.0f, 1e-4f);
        const float dx = bottomRight.x - bottomLeft.x;
        const float dz = bottomRight.z - bottomLeft.z;
        // A quad may be turned about the vertical axis, so its width is measured across x and z
        // together.
        EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 1.0f, 1e-4f);
        // Standing on the flat ground.
        EXPECT_NEAR(bottomLeft.y, 3000.0f / 32766.0f * 10.0f, 1e-4f);
    }
    DestroyObject(mesh);

    // Billboards keep every corner at the object's place and carry the corner in the tangent.
    details().GetDetailPrototypes()[0].renderMode = kDetailBillboard;
    // The render mode was changed without another SetupPrototypes call; the build takes the mode
    // from the prototype as it now stands.
    Mesh* billboard = Build(0, 0, kDetailBillboard, 1.0f);
    ASSERT_NE(billboard, nullptr);
    const MeshContents quads = Read(*billboard);
    EXPECT_EQ(quads.vertices[0], quads.vertices[2]);
    // With all corners at one point the vertices alone would give bounds that are too small. The
    // half-height must cover at least half of the 2-unit quad, or billboards could be culled while
    // still in view.
    EXPECT_GE(billboard->GetLocalAABB().m_Extent.y, 1.0f);
    DestroyObject(billboard);
}

TEST_F(DetailDatabaseTest, ALayerOfAMissingPrototypeIsRemovedOncePerIndex)
{
    // Prototype 0 is the only one that exists, so slots 3 and 5 are invalid. Each slot needs its
    // own 64 counts, hence 3 * 64.
    details().GetPatches()[0].layerIndices = {0, 3, 5};
    details().GetPatches()[0].numberOfObjects.assign(3 * 64, 2);
    details().GetPatches()[1].layerIndices = {3, 0};
    details().GetPatches()[1].numberOfObjects.assign(2 * 64, 1);
    // Index 64 is the first count of the second slot, the one for layer 0. The 7 marks it, so its
    // later appearance at index 0 shows that the right block was kept when the first was dropped.
    details().GetPatches()[1].numberOfObjects[64] = 7;
    details().CheckConsistency();
    // Layer 3 is missing in two patches but is reported once; with layer 5 that makes two lines in
    // all.
    EXPECT_EQ(CountLog("Detail removed: invalid detail layer 3"), 1u);
    EXPECT_EQ(CountLog("Detail removed: invalid detail layer 5"), 1u);
    EXPECT_EQ(LogLines().size(), 2u);
    EXPECT_EQ(details().GetPatches()[0].layerIndices, (std::vector<uint8_t>{0}));
    EXPECT_EQ(details().GetPatches()[0].numberOfObjects.size(), 64u);
    // The kept slot's counts move up with it.
    EXPECT_EQ(details().GetPatches()[1].layerIndices, (std::vector<uint8_t>{0}));
    EXPECT_EQ(details().GetPatches()[1].numberOfObjects[0], 7);
    EXPECT_TRUE(details().IsPatchDirty(1, 0));
}

TEST_F(DetailDatabaseTest, TheAtlasHoldsThePrototypeTextures)
{
    Texture2D* atlas = details().GetAtlasTexture();
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->GetHideFlags(), 61);
    // SetUp has already run SetupPrototypes, which leaves the prototypes clean.
    EXPECT_FALSE(details().ArePrototypesDirty());
    // The quad's uvs are remapped into the prototype's rectangle.
    const DetailPrototype& grass = details().GetDetailPrototypes()[0];
    ASSERT_EQ(grass.uvs.size(), 4u);
    // Corners 0 and 2 lie diagonally across the quad, so their order shows that the rectangle is
    // not mirrored along x.
    EXPECT_GE(grass.uvs[2].x, grass.uvs[0].x);
    EXPECT_LE(grass.uvs[2].x, 1.0f);
}

TEST(DetailRandomTest, SeedingAndSteps)
{
    DetailRandom random;
    random.Seed(0);
    EXPECT_EQ(random.x, 0u);
    EXPECT_EQ(random.y, 1u);
    EXPECT_EQ(random.z, 1812433254u);
    // w has to be read before Next is called, since the call advances the state.
    const uint32_t w = random.w;
    // t stands for the mixed word x, which is 0 after Seed(0). It therefore adds nothing, and the
    // expected result comes down to w ^ (w >> 19).
    const uint32_t t = 0u;
    EXPECT_EQ(random.Next(), w ^ (w >> 19) ^ t ^ (t >> 8));
    for (int i = 0; i < 100; ++i)
    {
        const float f = random.NextFloat();
        ASSERT_GE(f, 0.0f);
        // Both ends are allowed: NextFloat may return exactly 1, so code that scales it to an
        // index has to allow for that.
        ASSERT_LE(f, 1.0f);
    }
}
