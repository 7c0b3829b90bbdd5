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
    void SetUp() override
    {
        m_HadScheduler = JobSchedulerExists();
        if (m_HadScheduler)
            DestroyJobScheduler();
    }
    void TearDown() override
    {
        if (!m_HadScheduler && JobSchedulerExists())
            DestroyJobScheduler();
        if (m_HadScheduler && !JobSchedulerExists())
            CreateJobScheduler();
    }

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

        GameObject& cart = MakeGameObject("Cart");
        Rigidbody& body = AddTo<Rigidbody>(cart);
        body.SetMass(100.0f);
        AddTo<BoxCollider>(cart).SetSize(Vector3f(1.0f, 0.4f, 2.0f));
        cart.GetTransform().SetPosition(Vector3f(0.0f, 1.5f, 0.0f));
        for (int i = 0; i < 4; ++i)
        {
            GameObject& child = MakeGameObject("Wheel");
            AddTo<WheelCollider>(child).SetRadius(0.3f);
            child.GetTransform().SetLocalPosition(Vector3f((i & 1) ? 0.5f : -0.5f, 0.0f, (i & 2) ? 1.0f : -1.0f));
            Attach(child, cart);
            ActivateObject(child);
        }
        ActivateObject(cart);
        body.SetVelocity(Vector3f(-1.0f, 0.0f, 0.2f));

        SettleClock();
        std::vector<float> state;
        for (int step = 0; step < 300; ++step)
        {
            EXPECT_EQ(RunFrame(double(TimeManager::kDefaultFixedTimestep)), 1) << step;
            const PxTransform pose = body.GetActor()->getGlobalPose();
            state.insert(state.end(), {pose.p.x, pose.p.y, pose.p.z, pose.q.x, pose.q.y, pose.q.z, pose.q.w});
        }
        return state;
    }

    bool m_HadScheduler = false;
};

bool SameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}
} // namespace

TEST_F(WheelDeterminismThreadsTest, CartRunsMatchBitForBitWithAndWithoutWorkers)
{
    const std::vector<float> first = Run(0);
    const std::vector<float> threaded = Run(3);
    const std::vector<float> again = Run(0);
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(SameBits(first, threaded));
    EXPECT_TRUE(SameBits(first, again));
    // The cart moved down the slope.
    EXPECT_LT(first[first.size() - 7], -0.5f);
}
