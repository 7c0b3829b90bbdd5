// Per-object light culling split over workers gives the records of one thread.
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"
#include "Runtime/SceneLighting/Light.h"
#include "Runtime/SceneLighting/PerObjectLights.h"
#include "Runtime/SceneLighting/tests/ObjectLightsTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Culls one fixed scene of 14 lights and 300 boxes with zero, one and three workers, and compares
// each later run with the first. The lights are recorded once and shared by the runs, while nodes,
// output arrays and scheduler are new for each. A difference in order, count or importance
// therefore comes from how the work was split.
class PerObjectLightsThreadsTest : public ObjectLightsTestBase
{
};

// One run's output copied into standard vectors, which outlive the run's own arrays and compare
// with a plain EXPECT_EQ.
struct CulledLights
{
    std::vector<uint32_t> offsets;
    std::vector<int32_t> indices;
    std::vector<float> importances;
    // The lightData value of each node, in node order.
    std::vector<uint32_t> offscreen;
};
} // namespace

TEST_F(PerObjectLightsThreadsTest, EveryWorkerCountGivesTheSameLists)
{
    // The fixture made a scheduler only when none existed; these runs bring their own.
    const bool hadScheduler = JobSchedulerExists();
    if (hadScheduler)
        DestroyJobScheduler();

    AddRecord(*MakeLight(kLightDirectional), kActiveLightGroupDirectional);
    for (int i = 0; i < 12; ++i)
    {
        Light* light = MakePlacedLight(i % 2 ? kLightPoint : kLightSpot, Vector3f(float(i * 7 % 40), 1.0f, float(i * 3)),
                                       6.0f + float(i % 4));
        AddRecord(*light, i % 2 ? kActiveLightGroupOnScreenPoint : kActiveLightGroupOnScreenSpot);
    }
    // Records must be in group order: re-sort spots before points.
    std::stable_sort(m_Lights.lights.begin() + 1, m_Lights.lights.end(),
                     [](const ActiveLight& a, const ActiveLight& b) { return a.lightType < b.lightType; });
    // Added after the sort so that it keeps the last place, behind the on-screen points.
    Light* off = MakePlacedLight(kLightPoint, Vector3f(10.0f, 0.0f, 10.0f), 8.0f);
    AddRecord(*off, kActiveLightGroupOffScreenPoint);

    std::vector<VisibleNode> templateNodes;
    for (int i = 0; i < 300; ++i)
        templateNodes.push_back(MakeNode(Vector3f(float(i % 20) * 2.0f, 0.0f, float(i / 20) * 2.0f),
                                         Vector3f(0.7f, 0.7f, 0.7f)));

    std::vector<CulledLights> runs;
    for (int workers : {0, 1, 3})
    {
        CreateJobScheduler(workers);
        // Culling writes lightData into the nodes, so each run starts from an untouched copy.
        std::vector<VisibleNode> nodes = templateNodes;
        dynamic_array<PerObjectLightEntry> entries(kMemCulling);
        dynamic_array<uint32_t> offsets(kMemCulling);
        JobFence fence;
        CullPerObjectLights(fence, 1, nodes.data(), nodes.size(), m_Lights, entries, offsets);
        // The wait must precede both the scheduler's destruction and the reads below.
        fence.Sync();
        DestroyJobScheduler();
        CulledLights run;
        run.offsets.assign(offsets.begin(), offsets.end());
        for (const PerObjectLightEntry& e : entries)
        {
            run.indices.push_back(e.lightIndex);
            run.importances.push_back(e.importance);
        }
        for (const VisibleNode& node : nodes)
            run.offscreen.push_back(node.lightData);
        runs.push_back(run);
    }
    ASSERT_EQ(runs[0].offsets.size(), 301u);
    // The sun alone gives 300 entries, one per box; more than that proves the spot and point
    // lights took part.
    EXPECT_GT(runs[0].indices.size(), 300u);
    for (size_t r = 1; r < runs.size(); ++r)
    {
        EXPECT_EQ(runs[r].offsets, runs[0].offsets) << r;
        EXPECT_EQ(runs[r].indices, runs[0].indices) << r;
        // Importances are compared exactly, with no tolerance.
        EXPECT_EQ(runs[r].importances, runs[0].importances) << r;
        EXPECT_EQ(runs[r].offscreen, runs[0].offscreen) << r;
    }
    if (hadScheduler)
        CreateJobScheduler(0);
}
