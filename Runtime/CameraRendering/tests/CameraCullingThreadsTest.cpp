// Camera culling on worker threads: the per-source jobs and the gathering job give the same
// visible nodes, in the same order, as a plain walk of the scene.

#include "Runtime/CameraRendering/tests/CameraCullingTestSupport.h"

#include "Platform/OcclusionKit/OckWriter.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/Renderers/QualitySettings.h"
#include "Runtime/GraphicsResources/Renderers/SceneSettings.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"
#include "Runtime/PlatformServices/Math/CullingUtility.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/SceneLighting/Light.h"
#include "Runtime/SceneLighting/ShadowSettings.h"
#include "Runtime/SceneLighting/UmbraModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Runs Camera::Cull on a job scheduler built with the test's parameter and compares the result
// with answers that do not depend on jobs. The first fixture creates the scheduler and then the
// scene objects, and every test reaches cameras and renderers through that helper. Its test walks
// the renderer scene by hand with the camera's own culling parameters and expects the same nodes
// at the same indices. The second fixture adds quality settings, occlusion data and a directional
// light on top, then reads the light's caster lists once their fence is done. It replaces
// process-wide state, so its TearDown must put that back before the base fixture removes the
// objects and the scheduler.
class CameraCullingThreadsTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        CreateJobScheduler(GetParam());
        m_Objects = new CullingObjects();
    }
    // Reverse of SetUp: the scene objects go while the scheduler still exists.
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
    // The grid below reaches from z = -10 to z = 70, so this far plane leaves renderers out beyond
    // it as well as behind the camera.
    camera.SetFar(60.0f);
    camera.SetCullingMask(~(1u << 2));
    // Nine x values times 21 z values give 189 renderers. One at x = 0, z = 14 has (0 + 14) % 7 ==
    // 0, so it goes on layer 2, which the camera's mask leaves out.
    std::vector<TestCullRenderer*> renderers;
    // A grid through and around the frustum, a layer the mask drops among them.
    for (int x = -12; x <= 12; x += 3)
        for (int z = -10; z <= 70; z += 4)
            renderers.push_back(&m_Objects->MakeRenderer(Vector3f(float(x), float(x % 5), float(z)),
                                                         (x + z) % 7 == 0 ? 2 : 0));

    // What the scene's order gives without jobs: frustum and mask.
    SceneCullingParameters expectedParameters;
    CalculateCullingParameters(camera, expectedParameters);
    RendererScene& scene = GetRendererScene();
    std::vector<BaseRenderer*> expected;
    // Nodes are visited by scene index, so the expected list also fixes the order that culling
    // must keep.
    for (int i = 0; i < scene.GetNodeCount(); ++i)
    {
        const SceneNode& node = scene.GetNode(i);
        // Slots without a renderer are passed over. For layer 2 the bit is 4, which the mask ~4
        // clears, so the node is dropped before its bounds are tested.
        if (node.renderer == nullptr || ((1u << node.layer) & expectedParameters.cullingMask) == 0)
            continue;
        if (IntersectAABBPlaneCount(scene.GetBounds(i), expectedParameters.cullingPlanes, 6))
            expected.push_back(node.renderer);
    }
    // These two bounds keep the comparison meaningful: with nothing visible, or with everything
    // visible, it could pass without culling having been exercised.
    ASSERT_GT(expected.size(), 10u);
    ASSERT_LT(expected.size(), renderers.size());

    // Worker timing can differ between runs, so the same cull is repeated with fresh results; any
    // dependence on which job finishes first would show as a changed size or order.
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

// The camera's own culling in a scene with occlusion data: two rooms along the view with a wall
// between them (no portal), a static and a dynamic renderer in each, under a shadowed sun. The
// casters whose shadow stays in the room behind the wall are dropped from the sun's lists.
class CameraOcclusionCastersThreadsTest : public CameraCullingThreadsTest
{
protected:
    void SetUp() override
    {
        CameraCullingThreadsTest::SetUp();
        // Copied before the first change, because the capabilities are one shared object that
        // later tests read too.
        m_SavedCaps = GetGraphicsCaps();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.npotRenderTextureSupport = 2;
        caps.hasShadowCompareSampling = true;
        caps.hasRenderToTexture = true;
        caps.hasRenderToCubemap = true;
        m_PreviousQuality = ManagerPtrByIndex(kManagerIndexQualitySettings);
        m_Quality = static_cast<QualitySettings*>(
            Object::Produce(QualitySettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Quality->Reset();
        // All levels get the same values, so the outcome does not depend on which one is current.
        // A distance of 50 takes in the farthest renderer, at z = 30.
        for (QualitySetting& level : m_Quality->GetLevels())
        {
            level.shadows = 1;
            level.shadowDistance = 50.0f;
            level.shadowProjection = 0;
        }
        SetManagerPtrByIndex(kManagerIndexQualitySettings, m_Quality);
        // Must be asked before the create call; afterwards it could not be told whether the module
        // was there already, and TearDown would not know whether to destroy it.
        m_MadeUmbra = GetUmbraModule() == nullptr;
        CreateUmbraModule();

        // Static: near, far; dynamic: near, far.
        m_Renderers = {&m_Objects->MakeRenderer(Vector3f(0.0f, 0.0f, 6.0f)),
                       &m_Objects->MakeRenderer(Vector3f(0.0f, 0.0f, 25.0f)),
                       &m_Objects->MakeRenderer(Vector3f(1.0f, 0.0f, 8.0f)),
                       &m_Objects->MakeRenderer(Vector3f(0.0f, 0.0f, 30.0f))};
        m_Settings = static_cast<SceneSettings*>(
            ProduceObject(SceneSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrByIndex(kManagerIndexSceneSettings, m_Settings);
        // Position in this array is the link to the occlusion data: entries 0 and 1 must be the
        // renderers whose boxes are written below with object.index 0 and 1.
        m_Settings->GetPVSObjectsArray().push_back(PPtr<Renderer>(m_Renderers[0]->GetInstanceID()));
        m_Settings->GetPVSObjectsArray().push_back(PPtr<Renderer>(m_Renderers[1]->GetInstanceID()));
        OckSource source;
        // The cells meet at z = 12. The camera at the origin and the renderers at z = 6 and 8 are
        // in the first, those at z = 25 and 30 in the second.
        source.cells.resize(2);
        source.cells[0].box = OckBox{{-10, -10, -5}, {10, 10, 12}};
        source.cells[1].box = OckBox{{-10, -10, 12}, {10, 10, 40}};
        for (int i = 0; i < 2; ++i)
        {
            OckObjectSource object;
            object.index = i;
            const AABB& box = m_Renderers[size_t(i)]->GetTransformInfo().worldAABB;
            const Vector3f lo = box.GetMin(), hi = box.GetMax();
            object.box = OckBox{{lo.x, lo.y, lo.z}, {hi.x, hi.y, hi.z}};
            source.objects.push_back(object);
        }
        std::vector<uint8_t> blob;
        std::string error;
        // A failed ASSERT leaves SetUp here, yet googletest still calls TearDown; that is why the
        // members start as null and are checked there.
        ASSERT_TRUE(OckWriteData(source, blob, error)) << error;
        m_Settings->SetOcclusionData(blob.data(), blob.size());
        m_Settings->AfterLoad(0);
        GetRendererScene().RecomputeStaticMappingIfNeeded();
        ASSERT_EQ(GetRendererScene().GetStaticObjectCount(), 2);

        m_SunObject = CreateGameObject("Sun", 1, 0, "Transform", nullptr);
        std::string lightError;
        m_Sun = static_cast<Light*>(
            AddComponentChecked(*m_SunObject, Light::kClassID, nullptr, nullptr, &lightError));
        ASSERT_NE(m_Sun, nullptr) << lightError;
        m_Sun->SetType(kLightDirectional);
        ShadowSettings shadows = m_Sun->GetShadows();
        shadows.m_Type = 1;
        m_Sun->SetShadows(shadows);
    }

    void TearDown() override
    {
        if (m_SunObject != nullptr)
            DestroyObjectChecked(m_SunObject, false);
        if (m_Settings != nullptr)
        {
            DestroyObjectChecked(m_Settings, true);
            // Run again once the settings are gone, so that the scene's static mapping no longer
            // follows their object list.
            GetRendererScene().RecomputeStaticMappingIfNeeded();
        }
        if (m_MadeUmbra)
            DestroyUmbraModule();
        // The earlier manager goes back into the slot before the test's own is destroyed, so the
        // slot does not point at a dead object.
        SetManagerPtrByIndex(kManagerIndexQualitySettings, m_PreviousQuality);
        if (m_Quality != nullptr)
            DestroySingleObject(m_Quality);
        GetGraphicsCaps() = m_SavedCaps;
        CameraCullingThreadsTest::TearDown();
    }

    // The renderers of the sun's list, by list index.
    std::vector<BaseRenderer*> Casters(const ShadowCullingEntry& entry, int list) const
    {
        std::vector<BaseRenderer*> out;
        // The visible list holds indices into the node array of the same list number, not
        // renderers, so each entry is looked up there.
        const IndexList& casters = entry.visibleLists[list];
        for (int32_t k = 0; k < casters.size; ++k)
            out.push_back(entry.cullingParameters.renderers[list].nodes[casters.indices[k]].renderer);
        return out;
    }

    GraphicsCaps m_SavedCaps;
    Object* m_PreviousQuality = nullptr;
    QualitySettings* m_Quality = nullptr;
    bool m_MadeUmbra = false;
    std::vector<TestCullRenderer*> m_Renderers;
    SceneSettings* m_Settings = nullptr;
    GameObject* m_SunObject = nullptr;
    Light* m_Sun = nullptr;
};

TEST_P(CameraOcclusionCastersThreadsTest, TheSunsCastersBehindTheWallAreDroppedWhenTheirShadowStaysThere)
{
    Camera& camera = m_Objects->MakeCamera();
    camera.SetFar(100.0f);
    BaseRenderer* const nearStatic = m_Renderers[0];
    BaseRenderer* const farStatic = m_Renderers[1];
    BaseRenderer* const nearDynamic = m_Renderers[2];
    BaseRenderer* const farDynamic = m_Renderers[3];
    struct Case
    {
        const char* name;
        bool occlusion;
        // The sun turned about y: 0 travels along the view, 180 towards the camera.
        float yaw;
        std::vector<BaseRenderer*> statics;
        std::vector<BaseRenderer*> dynamics;
    };
    // With yaw 0 the shadows of the renderers at z = 25 and 30 run further from the camera and
    // stay in the second cell. With yaw 180 they run back past z = 12, so both must stay casters.
    // Without occlusion culling the wall counts for nothing.
    const Case cases[] = {
        {"away from the camera", true, 0.0f, {nearStatic}, {nearDynamic}},
        {"towards the camera", true, 180.0f, {nearStatic, farStatic}, {nearDynamic, farDynamic}},
        {"without occlusion culling", false, 0.0f, {nearStatic, farStatic}, {nearDynamic, farDynamic}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        camera.SetUseOcclusionCulling(c.occlusion);
        m_SunObject->QueryComponent<Transform>()->SetLocalRotation(
            AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), c.yaw * 3.14159265f / 180.0f));
        CullResults results;
        camera.Cull(results);
        ASSERT_TRUE(results.isValid);
        EXPECT_EQ(results.useOcclusionCulling, c.occlusion);
        ASSERT_EQ(results.shadowCullingEntries.size(), 1u);
        ShadowCullingEntry& entry = results.shadowCullingEntries[0];
        // The caster lists may still be in the making when Cull returns; reading them before this
        // wait could race with the jobs.
        entry.cullingFence.Sync();
        EXPECT_EQ(Casters(entry, kStaticRenderers), c.statics);
        std::vector<BaseRenderer*> dynamics = Casters(entry, kDynamicRenderers);
        std::vector<BaseRenderer*> expected = c.dynamics;
        // Dynamic casters are compared as a set, so both sides are sorted by address; the static
        // ones above must also match in order.
        std::sort(dynamics.begin(), dynamics.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(dynamics, expected);
    }
}

// A derived parameterised fixture needs its own instantiation; the one above covers only tests
// declared on the base fixture.
INSTANTIATE_TEST_SUITE_P(Workers, CameraOcclusionCastersThreadsTest, ::testing::Values(0, 2));
} // namespace
