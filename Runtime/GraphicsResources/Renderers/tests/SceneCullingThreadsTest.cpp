// Scene culling on the job workers against a naive loop over the same random scenes, and the
// job split: jobs per list, no job for an empty list, a failed occlusion query culling the static
// list by its planes in one job.
#include "Runtime/GraphicsDevice/DeviceMatrices.h"
#include "Runtime/GraphicsResources/Renderers/CullResults.h"
#include "Runtime/GraphicsResources/Renderers/SceneCulling.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/UmbraModuleInterface.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"
#include "Runtime/PlatformServices/Math/CullingUtility.h"
#include "Runtime/PlatformServices/Math/Matrix4x4.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <vector>

namespace
{
// Stands in for a renderer: culling only tests the pointer against null.
BaseRenderer* const kSomeRenderer = reinterpret_cast<BaseRenderer*>(uintptr_t(0x1000));

// nodes[i] and bounds[i] describe the same object. The culling parameters keep raw pointers into
// both vectors, so they must not be resized once a list is made.
struct RandomList
{
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
};

// One callback call per culling job, counted per list (by its node array); it drops every index
// divisible by 7.
struct CallbackCounts
{
    const SceneNode* lists[kVisibleListCount] = {};
    // Atomic because several jobs, of one list or of different ones, may call the callback at the
    // same time.
    std::atomic<int> calls[kVisibleListCount] = {};
};

void DropSevenths(const SceneNode* nodes, const AABB*, IndexList& visible, void* userData)
{
    CallbackCounts& counts = *static_cast<CallbackCounts*>(userData);
    for (int i = 0; i < kVisibleListCount; ++i)
        if (counts.lists[i] == nodes)
            counts.calls[i].fetch_add(1, std::memory_order_relaxed);
    // Compacts the list in place and keeps its order. The write position never passes the read
    // position, so nothing is overwritten before it is read: {6, 7, 8, 14} becomes {6, 8} with
    // size 2. The test is on the index within the whole list, as in Naive, so a job must not pass
    // indices relative to its own range.
    int32_t kept = 0;
    for (int32_t k = 0; k < visible.size; ++k)
        if (visible.indices[k] % 7 != 0)
            visible.indices[kept++] = visible.indices[k];
    visible.size = kept;
}

// The rules written out once more, node by node.
bool NaiveVisible(const SceneNode& node, const AABB& box, const SceneCullingParameters& p)
{
    // The layer is checked first because shifting a 32-bit value by 32 or more is undefined.
    // MakeList does produce such nodes, with layer 40.
    if (node.layer >= 32 || (p.cullingMask & (1u << node.layer)) == 0 || node.renderer == nullptr ||
        node.pendingRemoval)
        return false;
    // A zero mask means the node depends on no LOD. Otherwise it must share a bit with the current
    // mask of its group: node mask 0x2 passes against 0x6 and is hidden against 0x4.
    if (node.lodMask != 0 &&
        (p.lodDataArrays[node.lodIndexTable].masks[node.lodGroupIndex] & node.lodMask) == 0)
        return false;
    for (int i = 0; i < p.cullingPlaneCount; ++i)
    {
        const Plane& pl = p.cullingPlanes[i];
        // The reach is how far the box extends along the plane's normal, so a box is culled only
        // if it lies wholly behind the plane. With normal (1, 0, 0), d = 0 and centre x = -2, an
        // extent of 1 gives -1 and is culled, while an extent of 3 gives 1 and stays.
        const float reach = std::fabs(pl.normal.x) * box.m_Extent.x +
                            std::fabs(pl.normal.y) * box.m_Extent.y + std::fabs(pl.normal.z) * box.m_Extent.z;
        if (Dot(pl.normal, box.m_Center) + pl.d + reach < 0.0f)
            return false;
    }
    const float d = p.layerFarCullDistances[node.layer];
    // The spherical limit measures to the box centre and ignores its extent. A distance of 0 means
    // no limit for that layer.
    if (p.layerCull == kLayerCullSpherical && d != 0.0f && SqrMagnitude(box.m_Center - p.position) > d * d)
        return false;
    if (p.layerCull == kLayerCullPlanar)
    {
        // The planar limit reuses the direction of plane 5 with the layer's distance in place of
        // the plane's own d. Unlike the spherical rule, it makes no exception for 0.
        const Vector3f& n = p.cullingPlanes[5].normal;
        const float reach = std::fabs(n.x) * box.m_Extent.x + std::fabs(n.y) * box.m_Extent.y +
                            std::fabs(n.z) * box.m_Extent.z;
        if (Dot(n, box.m_Center) + d + reach < 0.0f)
            return false;
    }
    return true;
}

class SceneCullingFixture
{
public:
    explicit SceneCullingFixture(uint32_t seed) : m_Random(seed)
    {
        Matrix4x4f projection, view;
        projection.SetPerspective(60.0f, 1.5f, 0.5f, 80.0f);
        view.SetIdentity();
        MultiplyMatrices4x4(&projection, &view, &m_Parameters.worldToClipMatrix);
        // The order matters: the planes come from the finished matrix, and the packed form is
        // built from the planes and their count. The naive loop reads the plain planes, so both
        // forms must describe the same frustum.
        ExtractProjectionPlanes(m_Parameters.worldToClipMatrix, m_Parameters.cullingPlanes);
        m_Parameters.cullingPlaneCount = 6;
        m_Parameters.packedPlaneCount = PrepareSIMDPlanes(
            m_Parameters.cullingPlanes, m_Parameters.cullingPlaneCount, m_Parameters.packedPlanes);
        // The clear bits are layers 1, 3, 8 to 11 and 28 to 30, so the random scenes hold nodes on
        // both enabled and disabled layers.
        m_Parameters.cullingMask = 0x8FFFF0F5u; // layer 31 among them
        m_Parameters.position = Vector3f(0.0f, 0.0f, 0.0f);
        // Every third layer, starting at 0, gets the distance 0, so both branches of the spherical
        // rule are exercised.
        for (int layer = 0; layer < kLayerCount; ++layer)
            m_Parameters.layerFarCullDistances[layer] = layer % 3 == 0 ? 0.0f : Uniform(5.0f, 60.0f);
        m_LodMasks = {0x0, 0x1, 0x2, 0x3, 0x4, 0x6};
        // The parameters point at m_LodArray, which points into m_LodMasks. A copied fixture would
        // still refer to the original, so it is used where it was built.
        m_LodArray = {m_LodMasks.data(), nullptr, m_LodMasks.size()};
        m_Parameters.lodDataArrays = &m_LodArray;
        m_Parameters.lodDataArrayCount = 1;
    }

    void MakeList(int index, int count)
    {
        RandomList& list = m_Lists[index];
        list.nodes.resize(size_t(count));
        list.bounds.resize(size_t(count));
        for (int i = 0; i < count; ++i)
        {
            SceneNode& node = list.nodes[size_t(i)];
            const int pick = int(m_Random() % 40);
            // Picks 0 to 31 are the layer itself, 32 to 35 add weight to layer 31, the top bit of
            // the mask, and 36 to 39 give layer 40, which lies outside the mask and must be
            // rejected.
            node.layer = pick < 32 ? uint32_t(pick) : (pick < 36 ? 31u : 40u);
            node.renderer = m_Random() % 10 == 0 ? nullptr : kSomeRenderer;
            node.pendingRemoval = m_Random() % 12 == 0 ? 1 : 0;
            // About a third of the nodes depend on a LOD, with mask 1, 2 or 4. The rest have 0 and
            // skip the LOD test.
            node.lodMask = m_Random() % 3 == 0 ? uint32_t(1u << (m_Random() % 3)) : 0u;
            node.lodGroupIndex = uint16_t(m_Random() % m_LodMasks.size());
            list.bounds[size_t(i)] =
                AABB(Vector3f(Uniform(-30.0f, 30.0f), Uniform(-20.0f, 20.0f), Uniform(-70.0f, 5.0f)),
                     Vector3f(Uniform(0.0f, 3.0f), Uniform(0.0f, 3.0f), Uniform(0.0f, 3.0f)));
        }
        m_Parameters.renderers[index] = {list.bounds.data(), list.nodes.data(), count};
        // Taken after the resize, since the callback recognizes a list by the address of its node
        // array.
        m_Counts.lists[index] = list.nodes.data();
    }

    // Gives the expected indices in ascending order. The comparison is exact, so the culling must
    // also join the results of its jobs in list order. With custom set, index 0 is dropped as
    // well, because 0 % 7 is 0.
    std::vector<int32_t> Naive(int index, bool custom) const
    {
        std::vector<int32_t> out;
        const RandomList& list = m_Lists[index];
        for (size_t i = 0; i < list.nodes.size(); ++i)
            if (NaiveVisible(list.nodes[i], list.bounds[i], m_Parameters) && (!custom || i % 7 != 0))
                out.push_back(int32_t(i));
        return out;
    }

    static std::vector<int32_t> Listed(const IndexList& list)
    {
        return std::vector<int32_t>(list.indices, list.indices + (list.size > 0 ? list.size : 0));
    }

    void Cull(CullResults& results)
    {
        // Each visible list gets room for its whole renderer list, the case where nothing is
        // culled. This must happen before the jobs start, since they write into it.
        for (int i = 0; i < kVisibleListCount; ++i)
            CreateIndexList(results.visibleLists[i], m_Parameters.renderers[i].size);
        JobFence occlusionFence;
        ::CullScene(occlusionFence, results.sceneCullingFence, m_Parameters, results);
        // Both fences are synced before returning: the caller reads the results at once, and
        // occlusionFence is a local.
        results.sceneCullingFence.Sync();
        occlusionFence.Sync();
    }

    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(m_Random); }

    std::mt19937 m_Random;
    SceneCullingParameters m_Parameters;
    RandomList m_Lists[kVisibleListCount];
    std::vector<uint8_t> m_LodMasks;
    LODDataArray m_LodArray;
    CallbackCounts m_Counts;
};

struct PropertyCase
{
    int workers;
    int32_t layerCull;
    bool custom;
};

class SceneCullingPropertyTest : public ::testing::TestWithParam<PropertyCase>
{
protected:
    // The scheduler is made anew for each case because the number of workers is part of what is
    // tested.
    void SetUp() override { CreateJobScheduler(GetParam().workers); }
    void TearDown() override { DestroyJobScheduler(); }
};

TEST_P(SceneCullingPropertyTest, EqualsTheNaiveLoopOnRandomScenes)
{
    const PropertyCase& c = GetParam();
    for (uint32_t seed = 1; seed <= 6; ++seed)
    {
        // The seeds are fixed, so a failure can be repeated, and cases with different worker
        // counts get different scenes.
        SceneCullingFixture fixture(seed * 7919u + uint32_t(c.workers));
        fixture.m_Parameters.layerCull = c.layerCull;
        if (c.custom)
        {
            fixture.m_Parameters.customCullingCallback = &DropSevenths;
            fixture.m_Parameters.customCullingUserData = &fixture.m_Counts;
        }
        // Seed 1 gives 97 and 1333 for the first two lists, seed 6 gives 582 and 2998. The other
        // three are a tiny list, an empty one and one of 257 nodes, a single node more than 256.
        const int sizes[kVisibleListCount] = {int(seed * 97 % 600), 1000 + int(seed) * 333, 3, 0, 257};
        for (int i = 0; i < kVisibleListCount; ++i)
            fixture.MakeList(i, sizes[i]);
        CullResults results;
        fixture.Cull(results);
        for (int i = 0; i < kVisibleListCount; ++i)
            EXPECT_EQ(SceneCullingFixture::Listed(results.visibleLists[i]), fixture.Naive(i, c.custom))
                << "seed " << seed << " list " << i;
        // The scenes are neither all seen nor all culled.
        const size_t seen = fixture.Naive(kDynamicRenderers, c.custom).size();
        EXPECT_GT(seen, 20u);
        EXPECT_LT(seen, size_t(sizes[kDynamicRenderers]) / 2);
    }
}

INSTANTIATE_TEST_SUITE_P(WorkersAndModes, SceneCullingPropertyTest,
                         ::testing::Values(PropertyCase{0, kLayerCullPlanar, false},
                                           PropertyCase{1, kLayerCullSpherical, true},
                                           PropertyCase{3, kLayerCullPlanar, true},
                                           PropertyCase{8, kLayerCullSpherical, false},
                                           PropertyCase{3, kLayerCullNone, true}),
                         [](const ::testing::TestParamInfo<PropertyCase>& info)
                         {
                             // Test names must be unique and made of letters, digits and
                             // underscores. Three workers appear twice, so the mode is needed in
                             // the name to tell the cases apart.
                             return std::to_string(info.param.workers) + "Workers" + "Mode" +
                                    std::to_string(info.param.layerCull) +
                                    (info.param.custom ? "Custom" : "");
                         });

// An occlusion module whose static queries always fail; it counts the buffers it hands out.
class FailingUmbra final : public IUmbra
{
public:
    OcclusionData* LoadOcclusionData(const uint8_t*, size_t) override { return nullptr; }
    void UnloadOcclusionData(OcclusionData*) override {}
    size_t GetOcclusionDataSize(const OcclusionData*) override { return 0; }
    int GetStaticObjectCount(const OcclusionData*) override { return 0; }
    int GetObjectIndex(const OcclusionData*, int) override { return -1; }
    OcclusionQueryWorkspace* CreateQueryWorkspace() override { return nullptr; }
    void DestroyQueryWorkspace(OcclusionQueryWorkspace*) override {}
    const OcclusionVisibility* GetVisibility(OcclusionVisibilityBuffer* buffer) override
    {
        // The handle is only cast, so it is non-null whenever the buffer is. Nothing in this class
        // reads through it.
        return reinterpret_cast<const OcclusionVisibility*>(buffer);
    }
    OcclusionVisibilityBuffer* CreateVisibilityBuffer(const OcclusionData*, int32_t*,
                                                      MemLabelIdentifier) override
    {
        created.fetch_add(1);
        // Every buffer is the address of the same int. The handles are opaque here, and only the
        // counts of creations and destructions matter.
        return reinterpret_cast<OcclusionVisibilityBuffer*>(&m_Buffer);
    }
    void DestroyVisibilityBuffer(OcclusionVisibilityBuffer* buffer, bool, MemLabelIdentifier) override
    {
        // Null is not counted, so the destroyed total can be compared directly with the created
        // one.
        if (buffer != nullptr)
            destroyed.fetch_add(1);
    }
    void SetPortalState(const OcclusionData*, OcclusionGateState*, int, bool) override {}
    OcclusionGateState* CreateGateState() override { return nullptr; }
    void CullLights(OcclusionLightCullingRange&) override {}
    int CullStaticShadowCasters(const OcclusionShadowCasterJob&, int, int) override { return 0; }
    void MergeVisibility(CullResults&, const OcclusionData*, OcclusionVisibilityBuffer* const*, int) override
    {
        merged.fetch_add(1);
    }
    bool QueryStaticVisibility(OcclusionVisibilityBuffer*, const SceneCullingParameters&, const void*, int,
                               int) override
    {
        queries.fetch_add(1);
        // True is the failing answer here: after it, the test below expects occlusion culling to
        // be switched off.
        return true;
    }
    void QueryShadowCasters(OcclusionShadowCasterQuery*, const Vector3f&, const SceneCullingParameters&,
                            const MinMaxAABB*, const int32_t*, int) override
    {
    }
    void CullDynamicBoxes(const AABB*, const OcclusionVisibility*, IndexList&) override
    {
        boxTests.fetch_add(1);
    }

    // Atomic because the queries may run on several workers at once.
    std::atomic<int> created{0}, destroyed{0}, merged{0}, queries{0}, boxTests{0};

private:
    int m_Buffer = 0;
};

class SceneCullingSplitTest : public ::testing::Test
{
protected:
    // The expected job counts in these tests depend on there being three workers.
    void SetUp() override { CreateJobScheduler(3); }
    void TearDown() override { DestroyJobScheduler(); }
};

TEST_F(SceneCullingSplitTest, AThousandNodesOnThreeWorkersMakeFourJobsAndAnEmptyListNone)
{
    SceneCullingFixture fixture(5);
    fixture.m_Parameters.layerCull = kLayerCullPlanar;
    fixture.m_Parameters.customCullingCallback = &DropSevenths;
    fixture.m_Parameters.customCullingUserData = &fixture.m_Counts;
    fixture.MakeList(kDynamicRenderers, 1000);
    fixture.MakeList(kSceneIntermediate, 0);
    CullResults results;
    // Written out in place of calling Cull, which would create the lists and start the jobs in one
    // go and leave no moment to set the size below.
    for (int i = 0; i < kVisibleListCount; ++i)
        CreateIndexList(results.visibleLists[i], fixture.m_Parameters.renderers[i].size);
    // An empty list's visible list keeps whatever it held.
    results.visibleLists[kSceneIntermediate].size = 42;
    JobFence occlusionFence;
    CullScene(occlusionFence, results.sceneCullingFence, fixture.m_Parameters, results);
    results.sceneCullingFence.Sync();
    // With three workers the terms are 8, 3 + 1 = 4 and 16, so the node count decides. Each job
    // calls the callback once, which makes the calls a count of the jobs.
    EXPECT_EQ(fixture.m_Counts.calls[kDynamicRenderers].load(), 4) << "min(2 x 3 + 2, 1000 / 256 + 1, 16)";
    EXPECT_EQ(fixture.m_Counts.calls[kSceneIntermediate].load(), 0);
    EXPECT_EQ(results.visibleLists[kSceneIntermediate].size, 42);
    // Back to a size that a list made for no nodes can hold, before the results are destroyed.
    results.visibleLists[kSceneIntermediate].size = 0;
    EXPECT_EQ(SceneCullingFixture::Listed(results.visibleLists[kDynamicRenderers]),
              fixture.Naive(kDynamicRenderers, true));
    EXPECT_EQ(CountNonEmptyRendererLists(fixture.m_Parameters.renderers), 1);
}

TEST_F(SceneCullingSplitTest, AFailingOcclusionQueryClearsUseOcclusionAndPlaneCullsTheStaticListInOneJob)
{
    FailingUmbra umbra;
    // The module is a global pointer and is about to point at a local object, so the former one is
    // kept and put back at the end. The checks here are all EXPECT, because an ASSERT would return
    // early and skip that.
    IUmbra* previous = GetUmbraModule();
    SetUmbraModule(&umbra);
    // Only the address is used, as a non-null occlusion data pointer.
    int someData = 0;
    SceneCullingFixture fixture(11);
    fixture.m_Parameters.layerCull = kLayerCullSpherical;
    fixture.m_Parameters.customCullingCallback = &DropSevenths;
    fixture.m_Parameters.customCullingUserData = &fixture.m_Counts;
    fixture.m_Parameters.occlusionData = &someData;
    fixture.MakeList(kStaticRenderers, 1000);
    fixture.MakeList(kDynamicRenderers, 600);
    {
        CullResults results;
        results.useOcclusionCulling = true;
        // Made through the module itself, so this buffer is the first of the six counted below.
        results.occlusionQueryData = umbra.CreateVisibilityBuffer(nullptr, nullptr, kMemCulling);
        fixture.Cull(results);
        EXPECT_FALSE(results.useOcclusionCulling);
        EXPECT_EQ(umbra.queries.load(), 6) << "more than two workers: six query jobs";
        EXPECT_EQ(umbra.merged.load(), 0);
        EXPECT_EQ(umbra.boxTests.load(), 0) << "the dynamic list too is culled by its planes";
        // One call means one job, although 1000 nodes on three workers would make four in the
        // ordinary split.
        EXPECT_EQ(fixture.m_Counts.calls[kStaticRenderers].load(), 1);
        EXPECT_EQ(SceneCullingFixture::Listed(results.visibleLists[kStaticRenderers]),
                  fixture.Naive(kStaticRenderers, true));
        // The dynamic list must also match the naive result, which knows nothing of occlusion, so
        // the failed query may not hide or add a node.
        EXPECT_EQ(SceneCullingFixture::Listed(results.visibleLists[kDynamicRenderers]),
                  fixture.Naive(kDynamicRenderers, true));
    }
    // The camera's own buffer goes with the results; the five temporary ones with the combine step.
    EXPECT_EQ(umbra.created.load(), 6);
    EXPECT_EQ(umbra.destroyed.load(), 6);
    SetUmbraModule(previous);
}
} // namespace
