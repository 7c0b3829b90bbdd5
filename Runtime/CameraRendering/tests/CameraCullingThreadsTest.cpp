// Camera culling on worker threads: the per-source jobs and the gathering job give the same
// visible nodes, in the same order, as a plain walk of the scene.

#include "Runtime/CameraRendering/tests/CameraCullingTestSupport.h"

#include "Runtime/PlatformServices/Jobs/JobScheduler.h"
#include "Runtime/PlatformServices/Math/CullingUtility.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
class CameraCullingThreadsTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        CreateJobScheduler(GetParam());
        m_Objects = new CullingObjects();
    }
    void TearDown() override
    {
        delete m_Objects;
        DestroyJobScheduler();
    }
    CullingObjects* m_Objects = nullptr;
};

TEST_P(CameraCullingThreadsTest, JobsAgreeWithAPlainWalkOfTheScene)
{
    Camera& camera = m_Objects->MakeCamera();
    camera.SetFar(60.0f);
    camera.SetCullingMask(~(1u << 2));
    std::vector<TestCullRenderer*> renderers;
    // A grid through and around the frustum, a layer the mask drops among them.
    for (int x = -12; x <= 12; x += 3)
        for (int z = -10; z <= 70; z += 4)
            renderers.push_back(&m_Objects->MakeRenderer(Vector3f(float(x), float(x % 5), float(z)), (x + z) % 7 == 0 ? 2 : 0));

    // What the scene's order gives without jobs: frustum and mask.
    SceneCullingParameters expectedParameters;
    CalculateCullingParameters(camera, expectedParameters);
    RendererScene& scene = GetRendererScene();
    std::vector<BaseRenderer*> expected;
    for (int i = 0; i < scene.GetNodeCount(); ++i)
    {
        const SceneNode& node = scene.GetNode(i);
        if (node.renderer == nullptr || ((1u << node.layer) & expectedParameters.cullingMask) == 0)
            continue;
        if (IntersectAABBPlaneCount(scene.GetBounds(i), expectedParameters.cullingPlanes, 6))
            expected.push_back(node.renderer);
    }
    ASSERT_GT(expected.size(), 10u);
    ASSERT_LT(expected.size(), renderers.size());

    for (int round = 0; round < 20; ++round)
    {
        CullResults results;
        camera.Cull(results);
        ASSERT_TRUE(results.isValid);
        ASSERT_EQ(results.nodes.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            ASSERT_EQ(results.nodes[i].renderer, expected[i]) << "node " << i << ", round " << round;
            ASSERT_EQ(results.nodes[i].worldAABB, expected[i]->GetTransformInfo().worldAABB);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Workers, CameraCullingThreadsTest, ::testing::Values(0, 2));
} // namespace
