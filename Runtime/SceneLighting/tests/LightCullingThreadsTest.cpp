// Light culling on worker threads: the local lights' split into jobs, and records equal to those
// culled without a job scheduler.
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"
#include "Runtime/SceneLighting/tests/LightCullingTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct SplitCase
{
    int workers;
    int expectedJobs;
};

class LightCullingThreadsTest : public LightCullingTestBase, public ::testing::WithParamInterface<SplitCase>
{
protected:
    void TearDown() override
    {
        // The scheduler exists only if the test got as far as creating it. Removing it lets the
        // next case start without one, as the inline baseline requires.
        if (JobSchedulerExists())
            DestroyJobScheduler();
        LightCullingTestBase::TearDown();
    }

    // 100 local lights in and around the view: visible, off-screen and culled ones of both kinds.
    void MakeLocalLights()
    {
        for (int i = 0; i < 100; ++i)
        {
            // The steps share no factor with the moduli, so the positions spread over x -20 to 20,
            // y -5 to 5 and z -10 to 109, reaching behind the camera and past its far plane at
            // 100. Light 10 sits at (9, 3, 0).
            const Vector3f position(float((i * 7) % 41) - 20.0f, float((i * 3) % 11) - 5.0f, float((i * 13) % 120) - 10.0f);
            // Gives 34 spots and 66 points; odd spots shine along +z, even ones along +x.
            if (i % 3 == 0)
                MakeSpotLight(position, 2.0f + float(i % 5), i % 2 ? Vector3f(0.0f, 0.0f, 1.0f) : Vector3f(1.0f, 0.0f, 0.0f));
            else
                MakePointLight(position, 1.0f + float(i % 4));
        }
    }
};

// Floats are compared without tolerance: the split into jobs must change neither the arithmetic
// nor the order of the records.
bool SameRecord(const ActiveLight& a, const ActiveLight& b)
{
    return a.light == b.light && a.shadowsVisible == b.shadowsVisible && a.isOnScreen == b.isOnScreen &&
           a.lightmappingKind == b.lightmappingKind && a.cullingMask == b.cullingMask &&
           a.intersectsNear == b.intersectsNear && a.intersectsFar == b.intersectsFar &&
           a.boundingBox.GetCenter() == b.boundingBox.GetCenter() &&
           a.boundingBox.GetExtent() == b.boundingBox.GetExtent() && a.screenRect.x == b.screenRect.x &&
           a.screenRect.y == b.screenRect.y && a.screenRect.width == b.screenRect.width &&
           a.screenRect.height == b.screenRect.height && a.lightIndex == b.lightIndex &&
           a.isOffscreenGroup == b.isOffscreenGroup && a.fade == b.fade && a.baseImportance == b.baseImportance;
}

TEST_P(LightCullingThreadsTest, SplitsByTheBatchRuleAndGivesTheRecordsOfAnInlineCull)
{
    const SplitCase& c = GetParam();
    MakeLocalLights();
    TestLightingCamera camera;
    ASSERT_FALSE(JobSchedulerExists());
    Cull(camera);
    // A copy is needed because each later Cull refills m_Lights.
    const std::vector<ActiveLight> inlineRecords(m_Lights.lights.begin(), m_Lights.lights.end());
    int inlineCounts[kActiveLightGroupCount];
    for (int g = 0; g < kActiveLightGroupCount; ++g)
        inlineCounts[g] = m_Lights.numLights[g];
    // Every group is present, so the comparison covers each path.
    for (int g = 1; g < kActiveLightGroupCount; ++g)
        EXPECT_GT(inlineCounts[g], 0) << g;

    CreateJobScheduler(c.workers);
    LightCullingLists lists;
    JobFence fence;
    // Cull returns no job count, so the jobs are scheduled directly, on the spheres and shadow
    // flags the inline cull left in m_Culling.
    const int jobs = ScheduleLightCullingJob(fence, JobFence(), m_Parameters, m_Culling.localSpheres.data(),
                                             m_Culling.localShadowFlags.data(), int(m_Culling.localSpheres.size()), lists);
    // The jobs work on m_Culling's arrays and the local lists, so they must finish before the next
    // Cull.
    fence.Sync();
    EXPECT_EQ(m_Culling.localSpheres.size(), 100u);
    // Three workers allow 2 x 3 + 2 = 8 jobs, but 100 lights give 100 / 16 + 1 = 7, so 7 is
    // expected. One worker allows 4.
    EXPECT_EQ(jobs, c.expectedJobs);

    // Repeating the cull gives the jobs a chance to finish in different orders.
    for (int round = 0; round < 10; ++round)
    {
        Cull(camera);
        ASSERT_EQ(m_Lights.lights.size(), inlineRecords.size());
        for (int g = 0; g < kActiveLightGroupCount; ++g)
            EXPECT_EQ(m_Lights.numLights[g], inlineCounts[g]);
        for (size_t i = 0; i < inlineRecords.size(); ++i)
            EXPECT_TRUE(SameRecord(m_Lights.lights[i], inlineRecords[i])) << i;
    }
}

// min(2 x workers + 2, 100 / 16 + 1, 16) jobs; one without workers.
INSTANTIATE_TEST_SUITE_P(Workers, LightCullingThreadsTest,
                         ::testing::Values(SplitCase{0, 1}, SplitCase{1, 4}, SplitCase{3, 7}),
                         [](const ::testing::TestParamInfo<SplitCase>& info) {
                             return std::to_string(info.param.workers) + "Workers";
                         });
} // namespace
