// Shadow caster culling against a scene's occlusion data, with and without job workers: two rooms
// along the view with a wall between them (no portal), the camera in the near one. A caster whose
// shadow, swept the way the light travels, never reaches the near room nor a receiver the camera
// sees is dropped; the plane-only path keeps every one of them.
#include "Platform/OcclusionKit/OckWriter.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/Renderers/CullResults.h"
#include "Runtime/GraphicsResources/Renderers/QualitySettings.h"
#include "Runtime/GraphicsResources/Renderers/SceneCulling.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/ObjectModel/UmbraModuleInterface.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/SceneLighting/Light.h"
#include "Runtime/SceneLighting/ShadowCasterCulling.h"
#include "Runtime/SceneLighting/ShadowSettings.h"
#include "Runtime/SceneLighting/UmbraModule.h"
#include "Runtime/SceneLighting/tests/LightCullingTestSupport.h"
#include "Runtime/SceneLighting/tests/ObjectLightsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace
{
OckBox KitBox(const Vector3f& centre, const Vector3f& half)
{
    return OckBox{{centre.x - half.x, centre.y - half.y, centre.z - half.z},
                  {centre.x + half.x, centre.y + half.y, centre.z + half.z}};
}

// One renderer list of the test scene: its nodes, their bounds and the renderers behind them.
struct CasterList
{
    std::vector<std::unique_ptr<ObjectLightsTestRenderer>> renderers;
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;

    void Add(const Vector3f& centre, const Vector3f& half)
    {
        renderers.push_back(std::make_unique<ObjectLightsTestRenderer>());
        renderers.back()->SetCastShadows(1);
        bounds.push_back(AABB(centre, half));
    }
    CullingNodeSource Source()
    {
        nodes.assign(renderers.size(), SceneNode());
        for (size_t i = 0; i < renderers.size(); ++i)
            nodes[i].renderer = renderers[i].get();
        return CullingNodeSource{bounds.data(), nodes.data(), int32_t(nodes.size())};
    }
};

std::vector<int32_t> Listed(const IndexList& list)
{
    return std::vector<int32_t>(list.indices, list.indices + list.size);
}

// The camera looks along +z from the origin. Near room z -5 .. 12, far room z 12 .. 40.
const Vector3f kHalf(0.5f, 0.5f, 0.5f);
// Static objects: one in each room.
const Vector3f kStatics[2] = {{0.0f, 0.0f, 6.0f}, {0.0f, 0.0f, 25.0f}};

struct CasterCase
{
    const char* name;
    // The way the light travels.
    Vector3f direction;
    bool occlusion;
    std::vector<int32_t> statics;
    std::vector<int32_t> dynamics;
    std::vector<int32_t> intermediates;
};

const CasterCase kCasterCases[] = {
    // Deeper into the far room: its casters' shadows stay there (the receiver across the wall stands
    // in the near room itself).
    {"AwayFromTheCamera", {0.0f, 0.0f, 1.0f}, true, {0}, {0}, {1, 2}},
    // Towards the camera: every shadow crosses the near room.
    {"TowardsTheCamera", {0.0f, 0.0f, -1.0f}, true, {0, 1}, {0, 1, 2}, {0, 1, 2}},
    // Sideways: only the far-room caster beside the receiver that reaches through the wall stays.
    {"Sideways", {1.0f, 0.0f, 0.0f}, true, {0}, {0, 2}, {1, 2}},
    // Without occlusion the caster planes alone decide: everything lies in the view.
    {"PlanesOnly", {0.0f, 0.0f, 1.0f}, false, {0, 1}, {0, 1, 2}, {0, 1, 2}},
};

// Workers: -1 runs without a job scheduler.
struct ThreadsCase
{
    int workers;
    CasterCase caster;
};

void PrintTo(const ThreadsCase& c, std::ostream* os)
{
    *os << c.caster.name << " with " << c.workers << " workers";
}

std::vector<ThreadsCase> AllCases()
{
    std::vector<ThreadsCase> cases;
    for (int workers : {-1, 0, 3})
        for (const CasterCase& c : kCasterCases)
            cases.push_back(ThreadsCase{workers, c});
    return cases;
}

class OcclusionShadowCastersThreadsTest : public LightCullingTestBase,
                                          public ::testing::WithParamInterface<ThreadsCase>
{
protected:
    void SetUp() override
    {
        LightCullingTestBase::SetUp();
        m_SavedCaps = GetGraphicsCaps();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.npotRenderTextureSupport = 2;
        caps.hasShadowCompareSampling = true;
        caps.hasRenderToTexture = true;
        caps.hasRenderToCubemap = true;
        InstallQuality(0, 50.0f);
        for (QualitySetting& level : m_Quality->GetLevels())
            level.shadows = 1;
        CreateUmbraModule();
        m_Umbra = GetUmbraModule();
        ASSERT_NE(m_Umbra, nullptr);
        const std::vector<uint8_t> blob = TwoRoomBlob();
        m_Occlusion = m_Umbra->LoadOcclusionData(blob.data(), blob.size());
        ASSERT_NE(m_Occlusion, nullptr);
        ASSERT_EQ(m_Umbra->GetStaticObjectCount(m_Occlusion), 2);

        for (const Vector3f& centre : kStatics)
            m_Lists[kStaticRenderers].Add(centre, kHalf);
        // Near room; far room; far room, in view beside the wall.
        m_Lists[kDynamicRenderers].Add(Vector3f(1.0f, 0.0f, 8.0f), kHalf);
        m_Lists[kDynamicRenderers].Add(Vector3f(0.0f, 0.0f, 30.0f), kHalf);
        m_Lists[kDynamicRenderers].Add(Vector3f(-6.0f, 0.0f, 13.0f), kHalf);
        // Far room; near room; a receiver the camera sees that reaches through the wall.
        m_Lists[kSceneIntermediate].Add(Vector3f(0.0f, 0.0f, 28.0f), kHalf);
        m_Lists[kSceneIntermediate].Add(Vector3f(-1.0f, 0.0f, 4.0f), kHalf);
        m_Lists[kSceneIntermediate].Add(Vector3f(0.0f, 0.0f, 12.0f), Vector3f(2.0f, 1.0f, 2.0f));

        m_Sun = MakeDirectionalLight(1.0f);
        ShadowSettings shadows = m_Sun->GetShadows();
        shadows.m_Type = 1;
        m_Sun->SetShadows(shadows);

        if (GetParam().workers >= 0)
            CreateJobScheduler(GetParam().workers);
    }

    void TearDown() override
    {
        if (JobSchedulerExists())
            DestroyJobScheduler();
        if (m_Umbra != nullptr)
            m_Umbra->UnloadOcclusionData(m_Occlusion);
        DestroyUmbraModule();
        GetGraphicsCaps() = m_SavedCaps;
        LightCullingTestBase::TearDown();
    }

    static std::vector<uint8_t> TwoRoomBlob()
    {
        OckSource source;
        source.cells.resize(2);
        source.cells[0].box = OckBox{{-10, -10, -5}, {10, 10, 12}};
        source.cells[1].box = OckBox{{-10, -10, 12}, {10, 10, 40}};
        for (int i = 0; i < 2; ++i)
        {
            OckObjectSource object;
            object.index = i;
            object.box = KitBox(kStatics[i], kHalf);
            source.objects.push_back(object);
        }
        std::vector<uint8_t> blob;
        std::string error;
        EXPECT_TRUE(OckWriteData(source, blob, error)) << error;
        return blob;
    }

    // The light travelling along `direction` (its +z axis turned onto it).
    void AimSun(const Vector3f& direction)
    {
        Transform* transform = m_Sun->GetGameObjectPtr()->QueryComponent<Transform>();
        const Vector3f z(0.0f, 0.0f, 1.0f);
        const Vector3f axis = Cross(z, direction);
        if (Magnitude(axis) > 1e-6f)
            transform->SetLocalRotation(AxisAngleToQuaternion(Normalize(axis), std::acos(Dot(z, direction))));
        else if (Dot(z, direction) < 0.0f)
            transform->SetLocalRotation(AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 3.14159265f));
    }

    // The camera's culling as the camera does it (its visible lists through the occlusion data when
    // asked), then the sun's casters.
    void CullCasters(CullResults& results, bool occlusion)
    {
        TestLightingCamera camera;
        camera.shadowDistance = 50.0f;
        Cull(camera);
        SceneCullingParameters& parameters = results.sceneCullParameters;
        parameters = m_Parameters;
        parameters.worldToClipMatrix = camera.GetWorldToClipMatrix();
        parameters.position = camera.position;
        parameters.cullingMask = ~0u;
        parameters.needsLighting = true;
        for (int list = 0; list < 3; ++list)
            parameters.renderers[list] = m_Lists[list].Source();
        for (int list = 0; list < kVisibleListCount; ++list)
            CreateIndexList(results.visibleLists[list], parameters.renderers[list].size);
        parameters.sceneVisibilityLists = results.visibleLists;
        if (occlusion)
        {
            parameters.occlusionData = m_Occlusion;
            results.occlusionQueryData = m_Umbra->CreateVisibilityBuffer(m_Occlusion, nullptr, kMemCulling);
            results.useOcclusionCulling = true;
        }
        m_Data.sceneCullParameters = &parameters;
        JobFence occlusionFence;
        JobFence listFence;
        CullScene(occlusionFence, listFence, parameters, results);
        listFence.Sync();
        occlusionFence.Sync();
        ASSERT_EQ(results.useOcclusionCulling, occlusion);

        results.activeLights = &m_Lights;
        results.shadowCullData = &m_Data;
        const int count = PrepareShadowCullingEntries(results);
        ASSERT_EQ(count, 1);
        ScheduleShadowCasterCullingWithOcclusion(count, parameters, results);
        results.shadowCullingEntries[0].cullingFence.Sync();
    }

    GraphicsCaps m_SavedCaps;
    IUmbra* m_Umbra = nullptr;
    OcclusionData* m_Occlusion = nullptr;
    CasterList m_Lists[3];
    Light* m_Sun = nullptr;
};

TEST_P(OcclusionShadowCastersThreadsTest, CastersWhoseShadowMissesTheVisibleVolumeAreDropped)
{
    const CasterCase& c = GetParam().caster;
    AimSun(c.direction);
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        CullResults results;
        CullCasters(results, c.occlusion);
        if (c.occlusion)
        {
            // The camera sees the near room's static object and, of the rest, what the wall leaves.
            EXPECT_EQ(Listed(results.visibleLists[kStaticRenderers]), (std::vector<int32_t>{0}));
            EXPECT_EQ(Listed(results.visibleLists[kDynamicRenderers]), (std::vector<int32_t>{0}));
            EXPECT_EQ(Listed(results.visibleLists[kSceneIntermediate]), (std::vector<int32_t>{1, 2}));
        }
        ASSERT_EQ(results.shadowCullingEntries.size(), 1u);
        const ShadowCullingEntry& entry = results.shadowCullingEntries[0];
        EXPECT_EQ(entry.occlusionQueryData != nullptr, c.occlusion) << "the light's query handle";
        EXPECT_EQ(Listed(entry.visibleLists[kStaticRenderers]), c.statics);
        EXPECT_EQ(Listed(entry.visibleLists[kDynamicRenderers]), c.dynamics);
        EXPECT_EQ(Listed(entry.visibleLists[kSceneIntermediate]), c.intermediates);
        m_Data.sceneCullParameters = nullptr;
    }
    EXPECT_TRUE(LoggedErrors().empty());
}

INSTANTIATE_TEST_SUITE_P(Lights, OcclusionShadowCastersThreadsTest, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<ThreadsCase>& info)
                         {
                             const int workers = info.param.workers;
                             return std::string(info.param.caster.name) +
                                    (workers < 0 ? "WithoutScheduler"
                                                 : "With" + std::to_string(workers) + "Workers");
                         });
} // namespace
