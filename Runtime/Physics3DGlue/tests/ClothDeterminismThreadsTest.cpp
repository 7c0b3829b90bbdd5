// The flag scene (a 10 x 10 grid pinned along its back row over a sphere, with a random
// acceleration) run for 120 frames on a fixed frame time ends in the same particle positions bit
// for bit, whether the cloth scene steps on the waiting main thread (no worker) or on three.
#include "Runtime/Physics3DGlue/tests/ClothTestSupport.h"
#include "Runtime/Physics3DGlue/tests/PhysicsStepTestSupport.h"

#include "Runtime/PlatformServices/Jobs/JobScheduler.h"
#include "Runtime/PlatformServices/Math/Random.h"

#include <cstring>
#include <vector>

namespace
{
class ClothDeterminismThreadsTest : public ClothFixture
{
protected:
    void SetUp() override { m_Scheduler.TakeAway(); }
    void TearDown() override { m_Scheduler.PutBack(); }

    std::vector<uint32_t> Run(int workers)
    {
        CreateJobScheduler(workers);
        ClothFixture::SetUp();
        SeedGlobalRandom(1234);
        Mesh& mesh = MakeGrid(10);
        GameObject& ball = MakeGameObject("Ball");
        ball.GetTransform().SetPosition(Vector3f(0.5f, -0.6f, 0.5f));
        AddTo<SphereCollider>(ball).SetRadius(0.2f);
        Flag flag = MakeFlag(&mesh, PinnedBackRow(10), false);
        flag.cloth->m_SphereColliders.push_back(
            {PPtr<SphereCollider>(ball.QueryComponent<SphereCollider>()->GetInstanceID()), PPtr<SphereCollider>()});
        flag.cloth->m_RandomAcceleration = Vector3f(1.0f, 0.5f, 1.0f);
        ActivateObject(*flag.gameObject);
        flag.renderer->OnBecameVisible();
        SettleClock();
        for (int i = 0; i < 120; ++i)
            ClothFrame();
        std::vector<uint32_t> bits;
        PxClothParticleData* data = flag.cloth->GetKitCloth()->lockParticleData();
        for (uint32_t i = 0; i < flag.cloth->GetKitCloth()->getNbParticles(); ++i)
        {
            uint32_t word[3];
            std::memcpy(word, &data->particles[i].pos, sizeof(word));
            bits.insert(bits.end(), word, word + 3);
        }
        data->unlock();
        ClothFixture::TearDown();
        DestroyJobScheduler();
        return bits;
    }

    SchedulerPerRun m_Scheduler;
};

TEST_F(ClothDeterminismThreadsTest, SameParticlesWithAndWithoutWorkers)
{
    const std::vector<uint32_t> inline0 = Run(0);
    const std::vector<uint32_t> workers3 = Run(3);
    ASSERT_EQ(inline0.size(), 300u);
    EXPECT_EQ(inline0, workers3);
    // The flag moved: the front row is no longer level.
    float y = 0.0f;
    std::memcpy(&y, &inline0[99 * 3 + 1], sizeof(float));
    EXPECT_LT(y, -0.3f);
}
} // namespace
