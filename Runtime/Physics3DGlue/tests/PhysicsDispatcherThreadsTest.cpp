// The kit's steps through the engine's job scheduler: with no worker the waiting thread runs the
// step itself, with workers one of them does; either way the run ends in the same state.
#include "Runtime/Physics3DGlue/tests/PhysicsTestSupport.h"

#include "Platform/PhysicsKit/PxActor.h"
#include "Platform/PhysicsKit/PxPhysics.h"
#include "Runtime/Physics3DGlue/PhysicsKitServices.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Steps one small stack of boxes twice, under different worker counts, and compares the final
// poses bit for bit. Run replaces the process's job scheduler, starts the kit on it, builds and
// steps the scene, then copies the poses out before the kit and its actors go. The scheduler has
// to exist before the kit starts and outlive it, since the dispatcher passes the steps to it.
class PhysicsDispatcherThreadsTest : public PhysicsKitTest
{
protected:
    std::vector<float> Run(int workers)
    {
        const bool hadScheduler = JobSchedulerExists();
        if (hadScheduler)
            DestroyJobScheduler();
        CreateJobScheduler(workers);
        EXPECT_EQ(GetPhysicsDispatcher().getWorkerCount(), uint32_t(workers));
        StartKit();
        PxPhysics& physics = *GetPhysicsSDK();
        PxScene& scene = *GetPhysicsScene();
        PxRigidStatic* ground = physics.createRigidStatic(PxTransform());
        ground->createShape(PxGeometryHolder::Box(PxVec3(5, 0.5f, 5)), *GetDefaultKitMaterial());
        scene.addActor(*ground);
        std::vector<PxRigidDynamic*> bodies;
        for (int i = 0; i < 6; ++i)
        {
            // Centres are 1.1 apart and the boxes 1 high, so they start 0.1 clear of each other;
            // the lowest, at 1.5, has 0.5 to fall.
            PxRigidDynamic* body = physics.createRigidDynamic(PxTransform(PxVec3(0.3f * float(i), 1.5f + 1.1f * float(i), 0)));
            body->createShape(PxGeometryHolder::Box(PxVec3(0.5f, 0.5f, 0.5f)), *GetDefaultKitMaterial());
            PxRigidBodyExt::setMassAndUpdateInertia(*body, 1.0f);
            scene.addActor(*body);
            bodies.push_back(body);
        }
        for (int step = 0; step < 60; ++step)
        {
            scene.simulate(0.02f);
            // Passing true waits for the step to end, so the next simulate starts on a finished
            // scene.
            EXPECT_TRUE(scene.fetchResults(true));
        }
        std::vector<float> poses;
        for (PxRigidDynamic* body : bodies)
        {
            const PxTransform pose = body->getGlobalPose();
            poses.insert(poses.end(), {pose.p.x, pose.p.y, pose.p.z, pose.q.x, pose.q.y, pose.q.z, pose.q.w});
        }
        StopKit();
        DestroyJobScheduler();
        if (hadScheduler)
            CreateJobScheduler();
        return poses;
    }
};

TEST_F(PhysicsDispatcherThreadsTest, StepsRunOnTheSchedulerWithAndWithoutWorkers)
{
    const std::vector<float> none = Run(0);
    const std::vector<float> three = Run(3);
    ASSERT_EQ(none.size(), three.size());
    // The comparison is of bytes, with no tolerance; even 0 against -0 would differ.
    EXPECT_EQ(std::memcmp(none.data(), three.data(), none.size() * sizeof(float)), 0);
    // The stack settled: the lowest box rests on the ground.
    EXPECT_NEAR(none[1], 1.0f, 0.05f);
}
} // namespace
