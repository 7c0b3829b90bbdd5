#pragma once
// The step tests' fixture: colliders and bodies in a started kit (the collider fixture) with a
// time manager on a clock the test moves, and frames run as the player loop runs them: the clock
// advances, fixed steps run (the first one restoring simulated poses), then the interpolation
// pass.

#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/Physics3DGlue/CapsuleCollider.h"
#include "Runtime/Physics3DGlue/tests/ColliderTestSupport.h"
#include "Runtime/Physics3DGlue/WheelCollider.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"

#include <cstring>
#include <vector>

// For tests that make a scheduler of their own per run (CreateJobScheduler(workers)): takes the
// one it finds away and puts it back afterwards.
class SchedulerPerRun
{
public:
    void TakeAway()
    {
        m_HadScheduler = JobSchedulerExists();
        if (m_HadScheduler)
            DestroyJobScheduler();
    }
    void PutBack()
    {
        if (!m_HadScheduler && JobSchedulerExists())
            DestroyJobScheduler();
        if (m_HadScheduler && !JobSchedulerExists())
            CreateJobScheduler();
    }

private:
    bool m_HadScheduler = false;
};

inline bool SameFloatBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

class PhysicsStepFixture : public ColliderFixture
{
protected:
    void SetUp() override
    {
        ColliderFixture::SetUp();
        StepClockNow() = 1000.0;
        TimeManager::SetRealTimeFunction(&StepClock);
        m_Time = static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Time->Reset();
        SetManagerPtrByIndex(kManagerIndexTimeManager, m_Time);
    }

    void TearDown() override
    {
        SetManagerPtrByIndex(kManagerIndexTimeManager, nullptr);
        DestroySingleObject(m_Time);
        m_Time = nullptr;
        TimeManager::SetRealTimeFunction(nullptr);
        ColliderFixture::TearDown();
    }

    static double& StepClockNow()
    {
        static double now = 0.0;
        return now;
    }
    static double StepClock() { return StepClockNow(); }

    PhysicsManager& Manager() { return *m_ColliderManager; }

    // One frame: the clock moves by seconds; answers the number of fixed steps run.
    int RunFrame(double seconds)
    {
        StepClockNow() += seconds;
        m_Time->Update();
        int steps = 0;
        while (m_Time->StepFixedTime())
        {
            if (steps++ == 0)
                Manager().RestoreSimulatedPoses();
            Manager().Simulate();
        }
        Manager().InterpolatePoses();
        return steps;
    }

    // The first frame after a reset only samples the clock and the second advances by a nominal
    // frame; from then on frames follow the clock.
    void SettleClock()
    {
        RunFrame(0.0);
        RunFrame(0.0);
    }

    // An active 100 kg cart: a 1 x 0.4 x 2 box on four wheels of radius 0.3 at its corners.
    Rigidbody& MakeFourWheelCart(const Vector3f& position)
    {
        GameObject& cart = MakeGameObject("Cart");
        Rigidbody& body = AddTo<Rigidbody>(cart);
        body.SetMass(100.0f);
        AddTo<BoxCollider>(cart).SetSize(Vector3f(1.0f, 0.4f, 2.0f));
        cart.GetTransform().SetPosition(position);
        for (int i = 0; i < 4; ++i)
        {
            GameObject& child = MakeGameObject("Wheel");
            AddTo<WheelCollider>(child).SetRadius(0.3f);
            child.GetTransform().SetLocalPosition(Vector3f((i & 1) ? 0.5f : -0.5f, 0.0f, (i & 2) ? 1.0f : -1.0f));
            Attach(child, cart);
            ActivateObject(child);
        }
        ActivateObject(cart);
        return body;
    }

    // After settling the clock, the body's pose after each of `steps` fixed frames (position and
    // rotation, seven floats a step).
    std::vector<float> RecordFixedSteps(Rigidbody& body, int steps)
    {
        SettleClock();
        std::vector<float> poses;
        for (int step = 0; step < steps; ++step)
        {
            EXPECT_EQ(RunFrame(double(TimeManager::kDefaultFixedTimestep)), 1) << step;
            const PxTransform pose = body.GetActor()->getGlobalPose();
            poses.insert(poses.end(), {pose.p.x, pose.p.y, pose.p.z, pose.q.x, pose.q.y, pose.q.z, pose.q.w});
        }
        return poses;
    }

    // An active body with a unit box on a root game object at the position.
    Rigidbody& MakeBoxBody(const char* name, const Vector3f& position)
    {
        GameObject& gameObject = MakeGameObject(name);
        gameObject.GetTransform().SetPosition(position);
        AddTo<BoxCollider>(gameObject);
        Rigidbody& body = AddTo<Rigidbody>(gameObject);
        ActivateObject(gameObject);
        return body;
    }

    // An active static box collider.
    BoxCollider& MakeStaticBox(const char* name, const Vector3f& position, const Vector3f& size, bool trigger = false)
    {
        GameObject& gameObject = MakeGameObject(name);
        gameObject.GetTransform().SetPosition(position);
        BoxCollider& box = AddTo<BoxCollider>(gameObject);
        box.SetSize(size);
        box.SetIsTrigger(trigger);
        ActivateObject(gameObject);
        return box;
    }

    static Vector3f ActorPosition(const Rigidbody& body)
    {
        const PxVec3 p = body.GetActor()->getGlobalPose().p;
        return Vector3f(p.x, p.y, p.z);
    }
    static Quaternionf ActorRotation(const Rigidbody& body)
    {
        const PxQuat q = body.GetActor()->getGlobalPose().q;
        return Quaternionf(q.x, q.y, q.z, q.w);
    }

    TimeManager* m_Time = nullptr;
};
