#pragma once
// The step tests' fixture: colliders and bodies in a started kit (the collider fixture) with a
// time manager on a clock the test moves, and frames run as the player loop runs them: the clock
// advances, fixed steps run (the first one restoring simulated poses), then the interpolation
// pass.

#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/Physics3DGlue/CapsuleCollider.h"
#include "Runtime/Physics3DGlue/tests/ColliderTestSupport.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"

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
