// A cart rolling down a sloped floor for 300 fixed steps ends in the same pose bit for bit
// whether the kit steps with no worker or with three, and again when the run is repeated.
#include "Runtime/Physics3DGlue/tests/PhysicsStepTestSupport.h"

#include "Runtime/Physics3DGlue/WheelCollider.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"

#include <cstring>
#include <vector>

namespace
{
class WheelDeterminismThreadsTest : public PhysicsStepFixture
{
protected:
    void SetUp() override { m_Scheduler.TakeAway(); }
    void TearDown() override { m_Scheduler.PutBack(); }

    std::vector<float> Run(int workers)
    {
        CreateJobScheduler(workers);
        PhysicsStepFixture::SetUp();
        std::vector<float> state = Scene();
        PhysicsStepFixture::TearDown();
        DestroyJobScheduler();
        return state;
    }

    std::vector<float> Scene()
    {
        BoxCollider& floor = MakeStaticBox("Slope", Vector3f(0.0f, -0.5f, 0.0f), Vector3f(40.0f, 1.0f, 40.0f));
        floor.GetTransform().SetRotation(Quaternionf(0.0f, 0.0f, 0.0871557f, 0.9961947f)); // 10 degrees about z
        MakeStaticBox("Tree", Vector3f(-6.0f, 0.5f, 0.3f), Vector3f(0.5f, 2.0f, 0.5f));

        Rigidbody& body = MakeFourWheelCart(Vector3f(0.0f, 1.5f, 0.0f));
        body.SetVelocity(Vector3f(-1.0f, 0.0f, 0.2f));
        return RecordFixedSteps(body, 300);
    }

    SchedulerPerRun m_Scheduler;
};
} // namespace

TEST_F(WheelDeterminismThreadsTest, CartRunsMatchBitForBitWithAndWithoutWorkers)
{
    const std::vector<float> first = Run(0);
    const std::vector<float> threaded = Run(3);
    const std::vector<float> again = Run(0);
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(SameFloatBits(first, threaded));
    EXPECT_TRUE(SameFloatBits(first, again));
    // The cart moved down the slope.
    EXPECT_LT(first[first.size() - 7], -0.5f);
}
