// Per-object light culling: which camera lights reach a renderer, their importance and order.
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/SceneLighting/Light.h"
#include "Runtime/SceneLighting/PerObjectLights.h"
#include "Runtime/SceneLighting/ShadowCullData.h"
#include "Runtime/SceneLighting/tests/ObjectLightsTestSupport.h"
#include "Runtime/ShadersAndMaterials/Material.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Feeds hand-made light records and renderer nodes to CullPerObjectLights and checks the two flat
// arrays it fills. An entry names its light by the place of its record, so the tests add lights in
// a known order and compare indices. The offsets cut the entries into one run per node: node n
// owns those from offsets[n] up to offsets[n + 1]. Culling may run as jobs, so the lists are read
// after the fence is synced. The last test leaves the lists aside and checks the box test
// CullingTestAABB directly.
class PerObjectLightsTest : public ObjectLightsTestBase
{
protected:
    // Culls and waits; answers node 0's entries.
    std::vector<PerObjectLightEntry> Cull(int renderPath, std::vector<VisibleNode>& nodes)
    {
        JobFence fence;
        CullPerObjectLights(fence, renderPath, nodes.data(), nodes.size(), m_Lights, m_Entries, m_Offsets);
        // The arrays are the jobs' output; reading them before this wait could see them half
        // written.
        fence.Sync();
        return EntriesOf(0);
    }
    std::vector<PerObjectLightEntry> EntriesOf(size_t node) const
    {
        // A run needs the node's own offset and the next one, so node 0 needs two offsets. When
        // culling wrote none, the answer is an empty list instead of a read past the end.
        if (m_Offsets.size() <= node + 1)
            return {};
        return std::vector<PerObjectLightEntry>(m_Entries.data() + m_Offsets[node], m_Entries.data() + m_Offsets[node + 1]);
    }

    dynamic_array<PerObjectLightEntry> m_Entries{kMemCulling};
    dynamic_array<uint32_t> m_Offsets{kMemCulling};
};
} // namespace

TEST_F(PerObjectLightsTest, DirectionalLightGivesItsBaseImportancePlusTheModeBias)
{
    struct Case
    {
        int renderMode;
        int shadows;
        float expected;
    };
    // The mode bias is 1000 either way: 0.5 + 1000 = 1000.5 and 0.5 - 1000 = -999.5. The
    // hard-shadow row has no bias and expects 16 times the plain 0.5.
    const Case cases[] = {
        {kLightRenderModeAuto, ShadowSettings::kShadowNone, 0.5f},
        {kLightRenderModeImportant, ShadowSettings::kShadowNone, 1000.5f},
        {kLightRenderModeNotImportant, ShadowSettings::kShadowNone, -999.5f},
        {kLightRenderModeAuto, ShadowSettings::kShadowHard, 8.0f},
    };
    for (const Case& c : cases)
    {
        // The rows share one fixture. Without the clear, the second row would cull two suns and
        // fail the one-entry check.
        m_Lights.Clear();
        Light* sun = MakeLight(kLightDirectional);
        sun->SetIntensity(0.5f);
        sun->SetRenderMode(c.renderMode);
        ShadowSettings shadows;
        shadows.m_Type = c.shadows;
        sun->SetShadows(shadows);
        AddRecord(*sun, kActiveLightGroupDirectional);
        std::vector<VisibleNode> nodes{MakeNode(Vector3f(3.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f))};
        const std::vector<PerObjectLightEntry> entries = Cull(1, nodes);
        ASSERT_EQ(entries.size(), 1u) << c.renderMode;
        EXPECT_EQ(entries[0].lightIndex, 0);
        EXPECT_FLOAT_EQ(entries[0].importance, c.expected) << c.renderMode << " " << c.shadows;
        EXPECT_EQ(m_Offsets.size(), 2u);
        // Stays 0 because no off-screen light was recorded; compare the mixed-light test below,
        // where it becomes 1.
        EXPECT_EQ(nodes[0].lightData, 0u);
    }
}

TEST_F(PerObjectLightsTest, PointLightFactorFallsWithDistanceOverRange)
{
    Light* point = MakePlacedLight(kLightPoint, Vector3f(5.0f, 0.0f, 0.0f), 10.0f);
    AddRecord(*point, kActiveLightGroupOnScreenPoint);
    std::vector<VisibleNode> nodes{MakeNode(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f))};
    const std::vector<PerObjectLightEntry> entries = Cull(1, nodes);
    ASSERT_EQ(entries.size(), 1u);
    // 7.25 is 1 + 25 * (5 / 10)^2: the light is 5 from the box's centre and its range is 10.
    EXPECT_FLOAT_EQ(entries[0].importance, 1.0f / 7.25f);
}

TEST_F(PerObjectLightsTest, ImportantLightSortsFirstAndFarLightsAreLeftOut)
{
    Light* sun = MakeLight(kLightDirectional);
    sun->SetIntensity(8.0f);
    AddRecord(*sun, kActiveLightGroupDirectional);
    // The box ends at y = 1, so the gap to the light is 2, within its range of 4. At intensity
    // 0.01 it would rank below the sun's 8; the mode bias of 1000 lifts it to the front.
    Light* important = MakePlacedLight(kLightPoint, Vector3f(0.0f, 3.0f, 0.0f), 4.0f);
    important->SetIntensity(0.01f);
    important->SetRenderMode(kLightRenderModeImportant);
    AddRecord(*important, kActiveLightGroupOnScreenPoint);
    // Its sphere ends short of the box.
    Light* far = MakePlacedLight(kLightPoint, Vector3f(20.0f, 0.0f, 0.0f), 5.0f);
    AddRecord(*far, kActiveLightGroupOnScreenPoint);
    // Off-screen, but touching: the node is marked lit by an off-screen light.
    Light* offscreen = MakePlacedLight(kLightPoint, Vector3f(-3.0f, 0.0f, 0.0f), 5.0f);
    AddRecord(*offscreen, kActiveLightGroupOffScreenPoint);

    std::vector<VisibleNode> nodes{MakeNode(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f))};
    const std::vector<PerObjectLightEntry> entries = Cull(1, nodes);
    ASSERT_EQ(entries.size(), 3u);
    // Light 2 is culled, yet the off-screen light is still 3: entries keep the record's index and
    // are not renumbered after culling.
    EXPECT_EQ(entries[0].lightIndex, 1);
    EXPECT_EQ(entries[1].lightIndex, 0);
    EXPECT_EQ(entries[2].lightIndex, 3);
    EXPECT_GT(entries[0].importance, 1000.0f);
    EXPECT_EQ(nodes[0].lightData, 1u);
}

TEST_F(PerObjectLightsTest, SpotLightReachesOnlyWhatItsConeHolds)
{
    // Looking along +z from the origin with a 30 degree cone.
    Light* spot = MakePlacedLight(kLightSpot, Vector3f(0.0f, 0.0f, 0.0f), 10.0f);
    AddRecord(*spot, kActiveLightGroupOnScreenSpot);
    std::vector<VisibleNode> nodes{MakeNode(Vector3f(0.0f, 0.0f, 5.0f), Vector3f(0.5f, 0.5f, 0.5f)),
                                   MakeNode(Vector3f(5.0f, 0.0f, 2.0f), Vector3f(0.5f, 0.5f, 0.5f)),
                                   MakeNode(Vector3f(0.0f, 0.0f, -5.0f), Vector3f(0.5f, 0.5f, 0.5f))};
    Cull(1, nodes);
    // Three nodes give four offsets. With one entry for node 0 they read 0, 1, 1, 1, so a node
    // without lights has two equal neighbours and the last offset is the entry total.
    ASSERT_EQ(m_Offsets.size(), 4u);
    EXPECT_EQ(EntriesOf(0).size(), 1u) << "in the cone";
    EXPECT_EQ(EntriesOf(1).size(), 0u) << "beside the cone, inside its box";
    EXPECT_EQ(EntriesOf(2).size(), 0u) << "behind the light";
    EXPECT_EQ(m_Offsets[3], 1u);
}

TEST_F(PerObjectLightsTest, MasksAndLightmapsLeaveLightsOut)
{
    Light* sun = MakeLight(kLightDirectional);
    AddRecord(*sun, kActiveLightGroupDirectional).lightmappingKind = kActiveLightLightmappedRealtime;
    Light* point = MakePlacedLight(kLightPoint, Vector3f(1.0f, 0.0f, 0.0f), 5.0f);
    // Clears just bit 4, so this light skips layer 4, where node 0 lives, and still reaches layer
    // 0.
    point->SetCullingMask(~(1u << 4));
    AddRecord(*point, kActiveLightGroupOnScreenPoint);

    std::vector<VisibleNode> nodes{MakeNode(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f), 4),
                                   MakeNode(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f), 0)};
    // LastRenderer is the one made by the latest MakeNode call, here node 1's; node 0 stays
    // without a lightmap.
    LastRenderer().SetLightmapIndex(0, 0);
    Cull(1, nodes);
    // Layer 4: the point light's mask lacks it; not lightmapped, so the sun reaches it.
    ASSERT_EQ(EntriesOf(0).size(), 1u);
    EXPECT_EQ(EntriesOf(0)[0].lightIndex, 0);
    // Lightmapped: no kind-1 light.
    ASSERT_EQ(EntriesOf(1).size(), 1u);
    EXPECT_EQ(EntriesOf(1)[0].lightIndex, 1);
}

TEST_F(PerObjectLightsTest, DeferredPathsSkipOpaqueObjectsTheyLightThemselves)
{
    struct Case
    {
        const char* name;
        int renderPath;
        const char* lightMode;
        int queue;
        size_t expected;
    };
    // The first row is the one that gets no lights. Each later row changes one thing in it (queue,
    // pass or render path), and that alone brings the light back.
    const Case cases[] = {
        {"opaque with a kind-4 pass", 3, "ForwardBase", 2000, 0},
        {"transparent", 3, "ForwardBase", 3000, 1},
        {"no pass of the kind", 3, "ForwardAdd", 2000, 1},
        {"forward path", 1, "ForwardBase", 2000, 1},
    };
    for (const Case& c : cases)
    {
        m_Lights.Clear();
        AddRecord(*MakeLight(kLightDirectional), kActiveLightGroupDirectional);
        Material* material = MakeOpaqueMaterial(c.lightMode, c.queue);
        std::vector<VisibleNode> nodes{MakeNode(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f))};
        LastRenderer().materials.push_back(PPtr<Material>(material->GetInstanceID()));
        EXPECT_EQ(Cull(c.renderPath, nodes).size(), c.expected) << c.name;
    }
}

TEST_F(PerObjectLightsTest, NothingHappensWithoutLightsOrRenderers)
{
    std::vector<VisibleNode> nodes{MakeNode(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f))};
    JobFence fence;
    // Called directly instead of through Cull, because the fence itself is checked: with a node
    // but no light records, no work may be left on it and the offsets stay unwritten.
    CullPerObjectLights(fence, 1, nodes.data(), nodes.size(), m_Lights, m_Entries, m_Offsets);
    EXPECT_TRUE(fence.IsEmpty());
    EXPECT_TRUE(m_Offsets.empty());
}

TEST_F(PerObjectLightsTest, CullingTestUsesTheSphereOrTheShadowFarPlane)
{
    ShadowCullData data;
    // With the normal along -z and d = 10, the signed distance is 10 - z, so points up to z = 10
    // are inside. The near box spans z 4 to 6; the far one starts at 19, where the distance is
    // already -9.
    data.shadowCullPlanes[5].normal = Vector3f(0.0f, 0.0f, -1.0f);
    data.shadowCullPlanes[5].d = 10.0f;
    const AABB near(Vector3f(0.0f, 0.0f, 5.0f), Vector3f(1.0f, 1.0f, 1.0f));
    const AABB beyond(Vector3f(0.0f, 0.0f, 20.0f), Vector3f(1.0f, 1.0f, 1.0f));
    EXPECT_TRUE(CullingTestAABB(data, near));
    EXPECT_FALSE(CullingTestAABB(data, beyond));

    // The far plane stays set, yet the box beyond it now passes: the sphere test replaces the
    // plane test.
    data.useSphereCulling = 1;
    data.shadowCullCenter = Vector3f(0.0f, 0.0f, 20.0f);
    data.shadowCullRadius = 2.0f;
    // The radius is stored twice, plain and squared; whoever changes one must change the other,
    // here 2 and 4.
    data.shadowCullSquareRadius = 4.0f;
    EXPECT_TRUE(CullingTestAABB(data, beyond));
    EXPECT_FALSE(CullingTestAABB(data, near));
    // Centre outside the sphere, box reaching into it.
    EXPECT_TRUE(CullingTestAABB(data, AABB(Vector3f(0.0f, 0.0f, 23.0f), Vector3f(1.5f, 1.5f, 1.5f))));
}
