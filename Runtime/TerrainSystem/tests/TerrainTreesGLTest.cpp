// The terrain's trees on the OpenGL ES devices (Mesa), through a camera's whole render of the data
// builder's terrain level: 40 legacy trees (a green box crown on a brown trunk, the legacy tree
// shader) and 40 LOD-group trees (a green crown near, a blue one farther, a yellow billboard
// last) at seeded places. A near legacy tree is a mesh, a far one a billboard from the imposter
// texture; without render textures the far one is not drawn; each LOD tree shows the level the
// camera's LOD selection picks for its distance. Pixel probes only; the frames are kept beside
// the test program for a look.
#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/Renderers/LODGroup.h"
#include "Runtime/GraphicsResources/Renderers/LODGroupManager.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/TerrainSystem/Terrain.h"
#include "Runtime/TerrainSystem/TreeDatabase.h"
#include "Runtime/TerrainSystem/ImposterRenderTexture.h"
#include "Runtime/TerrainSystem/TreeInstanceTree.h"
#include "Runtime/TerrainSystem/TreeRenderer.h"
#include "Runtime/TerrainSystem/tests/TerrainLevelGLFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace TerrainTest;

namespace
{
constexpr int kTreesGLWidth = 512;
constexpr int kTreesGLHeight = 384;
// The level's tree mesh: 3 wide, 6 tall, the crown the upper three fifths.
constexpr float kTreeHeight = 6.0f;
constexpr float kTreeHalfWidth = 1.5f;
const Vector3f kCrownCentre(0.0f, 4.2f, 0.0f);
// A billboard quad rises 6 from the pivot along the camera's up: its crown lies in the upper part.
constexpr float kQuadCrown = 3.75f;

class TerrainTreesGLTest : public TerrainLevelGLFixture
{
protected:
    TerrainTreesGLTest() : TerrainLevelGLFixture(kTreesGLWidth, kTreesGLHeight, "TerrainTreesGLTest", true, __FILE__)
    {
    }

    Vector3f CameraUp() const { return m_Camera->GetGameObject().GetTransform().TransformDirection(Vector3f(0, 1, 0)); }

    const TreeDatabase& Trees() const { return m_TerrainData->GetTreeDatabase(); }

    Vector3f Pivot(size_t tree) const
    {
        const TreeInstance& instance = Trees().GetInstances()[tree];
        return TreeInstanceWorldPosition(instance.position, m_Terrain->GetPosition(),
                                         m_TerrainData->GetHeightmap().GetSize());
    }

    // The squared distance the tree renderer measures, in the horizontal plane.
    float HorizontalDistance(size_t tree) const
    {
        const Vector3f d = Pivot(tree) - m_Camera->GetPosition();
        return std::sqrt(d.x * d.x + d.z * d.z);
    }

    // Where the tree's box lands in the frame's pixels, on screen or not; false when a corner lies
    // behind the camera.
    bool ScreenBox(size_t tree, int& x0, int& y0, int& x1, int& y1) const
    {
        x0 = y0 = 1 << 20;
        x1 = y1 = -(1 << 20);
        const Vector3f pivot = Pivot(tree);
        for (int corner = 0; corner < 8; ++corner)
        {
            const Vector3f point = pivot + Vector3f((corner & 1) != 0 ? kTreeHalfWidth : -kTreeHalfWidth,
                                                    (corner & 2) != 0 ? kTreeHeight : 0.0f,
                                                    (corner & 4) != 0 ? kTreeHalfWidth : -kTreeHalfWidth);
            Vector3f clip;
            if (!m_Camera->GetWorldToClipMatrix().PerspectiveMultiplyPoint3(point, clip))
                return false;
            const int x = int(std::floor((clip.x + 1.0f) * 0.5f * kTreesGLWidth));
            const int y = int(std::floor((clip.y + 1.0f) * 0.5f * kTreesGLHeight));
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
        }
        return true;
    }

    // A tree of the prototype within the distances whose probe point (the offset from its pivot)
    // is on screen and lies in the screen box of no nearer tree; -1 when there is none.
    int FindProbeTree(int prototype, float nearest, float farthest, const Vector3f& offset, int& px, int& py) const
    {
        const auto& instances = Trees().GetInstances();
        const Vector3f eye = m_Camera->GetPosition();
        for (size_t i = 0; i < instances.size(); ++i)
        {
            const float distance = HorizontalDistance(i);
            if (instances[i].index != prototype || distance < nearest || distance > farthest)
                continue;
            if (!Project(Pivot(i) + offset, px, py) || px < 3 || py < 3 ||
                px > kTreesGLWidth - 4 || py > kTreesGLHeight - 4)
                continue;
            bool covered = false;
            for (size_t other = 0; other < instances.size() && !covered; ++other)
            {
                int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
                // only a nearer tree can hide it
                covered = other != i && Magnitude(Pivot(other) - eye) < Magnitude(Pivot(i) - eye) &&
                          ScreenBox(other, x0, y0, x1, y1) && px >= x0 - 2 && px <= x1 + 2 && py >= y0 - 2 &&
                          py <= y1 + 2;
            }
            if (!covered)
                return int(i);
        }
        return -1;
    }

    // The LOD level the camera's selection picks for an LOD tree: the first whose screen height
    // the group's relative height reaches; -1 when it is within a tenth of a boundary.
    int ExpectedLODLevel(size_t tree) const
    {
        const TreeDatabase::Prototype& prototype = Trees().GetPrototypes()[size_t(Trees().GetInstances()[tree].index)];
        const LODGroup::LODArray& lods = prototype.lodGroup->GetLODs();
        const float distance = Magnitude(Pivot(tree) - m_Camera->GetPosition());
        const float halfAngle = m_Camera->GetFov() * 0.5f * 0.017453292f;
        const float relative = prototype.lodGroup->GetSize() / (2.0f * distance * std::tan(halfAngle)) *
                               GetLODGroupManager().m_LODBias;
        for (size_t level = 0; level < lods.size(); ++level)
        {
            const float limit = lods[level].screenRelativeHeight;
            if (std::fabs(relative - limit) < 0.1f * limit)
                return -1;
            if (relative >= limit)
                return int(level);
        }
        return -1;
    }

    TreeRenderer* CameraTreeRenderer() const
    {
        for (TerrainRendererSet& set : m_Terrain->GetRendererSets())
            if (set.treeRenderer != nullptr)
                return set.treeRenderer.get();
        return nullptr;
    }

    // The frame without the trees: the terrain's colour behind them.
    std::vector<uint8_t> RenderWithoutTrees()
    {
        std::vector<uint8_t> withTrees = m_Frame;
        m_Terrain->m_DrawTreesAndFoliage = false;
        RenderFrame();
        std::vector<uint8_t> terrainOnly = m_Frame;
        m_Terrain->m_DrawTreesAndFoliage = true;
        m_Frame = withTrees;
        return terrainOnly;
    }

    TerrainPixel PixelOf(const std::vector<uint8_t>& frame, int x, int y) const
    {
        const uint8_t* p = &frame[(size_t(y) * kTreesGLWidth + size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }
};

bool IsGreen(const TerrainPixel& p)
{
    return p[1] > p[0] + 40 && p[1] > p[2] + 40;
}

// Near legacy trees are meshes: the crown's green, brighter than the terrain's behind it; far ones
// are billboards from the imposter, green too.
TEST_P(TerrainTreesGLTest, NearLegacyTreesAreMeshesAndFarOnesBillboardsFromTheImposter)
{
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Trees().GetInstances().size(), 80u);
    ASSERT_EQ(Trees().GetPrototypes().size(), 2u);
    EXPECT_EQ(Trees().GetPrototypes()[0].kind, kTreeKindLegacyMesh);
    EXPECT_EQ(Trees().GetPrototypes()[1].kind, kTreeKindLODGroup);
    EXPECT_EQ(TerrainTest::CountLog("Unable to find shaders used for the terrain engine"), 0u);
    EXPECT_EQ(TerrainTest::CountLog("Nature/Soft Occlusion"), 0u);
    // The legacy tree shader names its billboard shader: the prototype's billboard materials use it.
    const TreeDatabase::Prototype& legacy = Trees().GetPrototypes()[0];
    ASSERT_EQ(legacy.billboardMaterials.size(), 2u);
    ASSERT_TRUE(legacy.billboardMaterials[1] != nullptr && legacy.billboardMaterials[1]->GetShader() != nullptr);
    EXPECT_EQ(legacy.billboardMaterials[1]->GetShader()->GetParsedName(), std::string("Diffuse"));
    RenderFrame();
    const std::string kept = KeepFrame();
    TreeRenderer* trees = CameraTreeRenderer();
    ASSERT_NE(trees, nullptr);
    ASSERT_NE(trees->GetImposter(), nullptr);
    ASSERT_TRUE(trees->GetImposter()->IsValid()) << "Mesa renders to textures";
    const float billboard = m_Terrain->m_TreeBillboardDistance;

    int nx = 0, ny = 0, fx = 0, fy = 0;
    const int nearTree = FindProbeTree(0, 0.0f, billboard - 10.0f, kCrownCentre, nx, ny);
    const int farTree = FindProbeTree(0, billboard + m_Terrain->m_TreeCrossFadeLength + 10.0f, 1000.0f,
                                      CameraUp() * kQuadCrown, fx, fy);
    ASSERT_GE(nearTree, 0) << "no near legacy tree to probe; " << kept;
    ASSERT_GE(farTree, 0) << "no far legacy tree to probe; " << kept;
    // The near one is drawn as a mesh, the far one as a billboard.
    const auto& meshes = trees->GetMeshList();
    EXPECT_NE(std::find(meshes.begin(), meshes.end(), uint32_t(nearTree)), meshes.end());
    EXPECT_EQ(std::find(meshes.begin(), meshes.end(), uint32_t(farTree)), meshes.end());

    const std::vector<uint8_t> terrainOnly = RenderWithoutTrees();
    const TerrainPixel nearPixel = PixelAt(nx, ny);
    const TerrainPixel nearTerrain = PixelOf(terrainOnly, nx, ny);
    const TerrainPixel farPixel = PixelAt(fx, fy);
    const TerrainPixel farTerrain = PixelOf(terrainOnly, fx, fy);
    EXPECT_TRUE(IsGreen(nearPixel)) << "near crown " << Text(nearPixel) << " at (" << nx << ", " << ny << "); " << kept;
    EXPECT_GT(nearPixel[1], nearTerrain[1] + 20) << "near crown " << Text(nearPixel) << " over the terrain's "
                                                 << Text(nearTerrain) << "; " << kept;
    EXPECT_TRUE(IsGreen(farPixel)) << "far billboard " << Text(farPixel) << " at (" << fx << ", " << fy << "); " << kept;
    EXPECT_GT(farPixel[1], farTerrain[1] + 20) << "far billboard " << Text(farPixel) << " over the terrain's "
                                               << Text(farTerrain) << "; " << kept;
}

// Without render textures there are no billboards: the far tree's place shows the terrain, the
// near one is still a mesh.
TEST_P(TerrainTreesGLTest, WithoutRenderTexturesFarTreesAreNotDrawn)
{
    ASSERT_FALSE(HasFatalFailure());
    GetGraphicsCaps().hasRenderToTexture = false;
    RenderFrame();
    const std::string kept = KeepFrame();
    TreeRenderer* trees = CameraTreeRenderer();
    ASSERT_NE(trees, nullptr);
    EXPECT_FALSE(trees->GetImposter()->IsValid());
    EXPECT_TRUE(trees->GetUsedCells().empty());
    const float billboard = m_Terrain->m_TreeBillboardDistance;
    int nx = 0, ny = 0, fx = 0, fy = 0;
    const int nearTree = FindProbeTree(0, 0.0f, billboard - 10.0f, kCrownCentre, nx, ny);
    const int farTree = FindProbeTree(0, billboard + 10.0f, 1000.0f, CameraUp() * kQuadCrown, fx, fy);
    ASSERT_GE(nearTree, 0) << kept;
    ASSERT_GE(farTree, 0) << kept;

    const std::vector<uint8_t> terrainOnly = RenderWithoutTrees();
    const TerrainPixel nearPixel = PixelAt(nx, ny);
    const TerrainPixel farPixel = PixelAt(fx, fy);
    const TerrainPixel farTerrain = PixelOf(terrainOnly, fx, fy);
    EXPECT_TRUE(IsGreen(nearPixel)) << "near crown " << Text(nearPixel) << "; " << kept;
    for (size_t c = 0; c < 3; ++c)
        EXPECT_NEAR(farPixel[c], farTerrain[c], 6) << "far place " << Text(farPixel) << " against the terrain's "
                                                   << Text(farTerrain) << " at (" << fx << ", " << fy << "); " << kept;
}

// LOD-group trees draw the level the camera's selection picks: the green crown near, the blue one
// farther, the yellow billboard last.
TEST_P(TerrainTreesGLTest, LODTreesDrawTheLevelCullingPicksTheBillboardLast)
{
    ASSERT_FALSE(HasFatalFailure());
    RenderFrame();
    const std::string kept = KeepFrame();
    struct Probe
    {
        int level;
        Vector3f offset;
        const char* name;
    };
    // The billboard stands upright from the pivot, 6 tall.
    const Probe probes[] = {
        {0, kCrownCentre, "near crown"}, {1, kCrownCentre, "far crown"}, {2, Vector3f(0, 3, 0), "billboard"}};
    for (const Probe& probe : probes)
    {
        int found = -1, px = 0, py = 0;
        const auto& instances = Trees().GetInstances();
        for (size_t i = 0; i < instances.size() && found < 0; ++i)
        {
            if (instances[i].index != 1 || ExpectedLODLevel(i) != probe.level)
                continue;
            const float distance = HorizontalDistance(i);
            int x = 0, y = 0;
            if (FindProbeTree(1, distance - 0.01f, distance + 0.01f, probe.offset, x, y) == int(i))
            {
                found = int(i);
                px = x;
                py = y;
            }
        }
        ASSERT_GE(found, 0) << "no LOD tree at level " << probe.level << " to probe; " << kept;
        const TerrainPixel p = PixelAt(px, py);
        if (probe.level == 0)
            EXPECT_TRUE(IsGreen(p)) << probe.name << " " << Text(p) << " at (" << px << ", " << py << "); " << kept;
        else if (probe.level == 1)
            EXPECT_TRUE(p[2] > p[0] + 40 && p[2] > p[1] + 10)
                << probe.name << " " << Text(p) << " at (" << px << ", " << py << "); " << kept;
        else
            EXPECT_TRUE(p[0] > p[2] + 60 && p[1] > p[2] + 60)
                << probe.name << " " << Text(p) << " at (" << px << ", " << py << "); " << kept;
    }
}

INSTANTIATE_TEST_SUITE_P(Apis, TerrainTreesGLTest, ::testing::Values(2, 3));
} // namespace
