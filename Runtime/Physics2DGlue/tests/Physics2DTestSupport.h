#pragma once
// The 2D tests' fixture: the scene-graph fixture (every engine class registered, game objects made
// and torn down) with the 2D module created and the world started as engine start does it, fresh
// settings at manager index 16, and a time manager on a clock the test moves. Frames run as the
// player loop runs them: the clock moves, the fixed steps run, then the interpolation pass.

#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/ObjectModel/tests/Scene/SceneTestSupport.h"
#include "Runtime/Physics2DGlue/Physics2DManager.h"
#include "Runtime/Physics2DGlue/Physics2DSettings.h"
#include "Runtime/Physics2DGlue/Physics2DWorld.h"
#include "Runtime/Physics2DGlue/Rigidbody2D.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <vector>

class Physics2DFixture : public SceneTest::SceneFixture
{
protected:
    void SetUp() override
    {
        InitializeMainThreadAllocators();
        SceneFixture::SetUp();
        CreatePhysics2DModule();
        Physics2DSettings::InitializeClass();
        m_Settings = static_cast<Physics2DSettings*>(
            Object::Produce(Physics2DSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Settings->Reset();
        SetManagerPtrByIndex(kManagerIndexPhysics2DSettings, m_Settings);
        ClockNow() = 1000.0;
        TimeManager::SetRealTimeFunction(&Clock);
        m_Time = static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Time->Reset();
        SetManagerPtrByIndex(kManagerIndexTimeManager, m_Time);
    }

    void TearDown() override
    {
        for (GameObject* gameObject : m_Activated)
            gameObject->Deactivate(0);
        m_Activated.clear();
        SceneFixture::TearDown();
        SetManagerPtrByIndex(kManagerIndexTimeManager, nullptr);
        DestroySingleObject(m_Time);
        TimeManager::SetRealTimeFunction(nullptr);
        SetManagerPtrByIndex(kManagerIndexPhysics2DSettings, nullptr);
        DestroySingleObject(m_Settings);
        Physics2DSettings::CleanupClass();
        DestroyPhysics2DModule();
    }

    static double& ClockNow()
    {
        static double now = 0.0;
        return now;
    }
    static double Clock() { return ClockNow(); }

    Physics2DManager& Manager() { return *GetPhysics2DManager(); }

    // One frame: the clock moves by seconds; answers the number of fixed steps run.
    int RunFrame(double seconds)
    {
        ClockNow() += seconds;
        m_Time->Update();
        int steps = 0;
        while (m_Time->StepFixedTime())
        {
            Manager().FixedStep();
            ++steps;
        }
        Manager().InterpolateBodies();
        return steps;
    }

    // The first frame after a reset only samples the clock and the second advances by a nominal
    // frame; from then on frames follow the clock.
    void SettleClock()
    {
        RunFrame(0.0);
        RunFrame(0.0);
    }

    void Activate(GameObject& gameObject)
    {
        gameObject.Activate();
        m_Activated.push_back(&gameObject);
    }

    // A Rigidbody2D on a new game object at the position, made with the setup applied and then
    // activated (activation re-applies the settings, which wakes a body that started asleep).
    template <class Setup> Rigidbody2D& MakeBody(const char* name, const Vector3f& position, Setup setup)
    {
        GameObject& gameObject = MakeGameObject(name);
        gameObject.GetTransform().SetPosition(position);
        auto& body = static_cast<Rigidbody2D&>(AddComponent(gameObject, Rigidbody2D::kClassID));
        setup(body);
        Activate(gameObject);
        return body;
    }
    Rigidbody2D& MakeBody(const char* name, const Vector3f& position)
    {
        return MakeBody(name, position, [](Rigidbody2D&) {});
    }
    // As MakeBody, then put to sleep.
    Rigidbody2D& MakeSleepingBody(const char* name, const Vector3f& position, void (*setup)(Rigidbody2D&) = nullptr)
    {
        Rigidbody2D& body = MakeBody(name, position, [setup](Rigidbody2D& b) {
            if (setup != nullptr)
                setup(b);
        });
        body.GetBody()->SetAwake(false);
        return body;
    }

    Physics2DSettings* m_Settings = nullptr;
    TimeManager* m_Time = nullptr;
    std::vector<GameObject*> m_Activated;
};
