#pragma once
// The particle system tests' world: the scene-graph fixture (every engine class registered, game
// objects made and destroyed), the particles module started, a job scheduler of a chosen worker
// count, a time manager on a clock the test moves, and a physics module whose gravity a test sets.
// Systems are made in code on active game objects; a frame runs the time manager and the two
// player-loop hooks, with the test's late-update work between them.

#include "Runtime/MeshRendering/tests/NullPhysicsModule.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/tests/Scene/SceneTestSupport.h"
#include "Runtime/ParticleSystems/ParticleSystem.h"
#include "Runtime/ParticleSystems/ParticlesModule.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"
#include "Runtime/PlayerAndLoading/PlayerLoopHooks.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"

#include <functional>

namespace ParticleTest
{
inline double& WorldClockNow()
{
    static double now = 0.0;
    return now;
}
inline double WorldClock()
{
    return WorldClockNow();
}

class GravityPhysics : public NullPhysicsModule
{
public:
    Vector3f GetGravity() override { return gravity; }
    Vector3f gravity = Vector3f(0.0f, -9.81f, 0.0f);
};

class ParticleWorld : public SceneTest::SceneFixture
{
protected:
    // Worker threads of the scheduler the world makes (one it finds is replaced).
    virtual int WorkerCount() const { return 0; }

    void SetUp() override { StartWorld(WorkerCount()); }
    void TearDown() override { StopWorld(); }

    // A test that needs several worlds starts and stops each itself.
    void StartWorld(int workers)
    {
        SceneFixture::SetUp();
        if (JobSchedulerExists())
            DestroyJobScheduler();
        CreateJobScheduler(workers);
        WorldClockNow() = 100.0;
        TimeManager::SetRealTimeFunction(&WorldClock);
        m_Time = static_cast<TimeManager*>(
            Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Time->Reset();
        SetManagerPtrByIndex(kManagerIndexTimeManager, m_Time);
        // The first update samples the clock, the second takes a nominal frame.
        m_Time->Update();
        m_Time->Update();
        SetPhysicsModule(&m_Physics);
        InitializeParticlesModule();
    }

    void StopWorld()
    {
        // The systems leave the list as they are destroyed, before the module goes.
        SceneFixture::TearDown();
        CleanupParticlesModule();
        PlayerLoopHooks.ParticlesPreLateUpdate = nullptr;
        PlayerLoopHooks.ParticlesPreRenderers = nullptr;
        SetPhysicsModule(nullptr);
        SetManagerPtrByIndex(kManagerIndexTimeManager, nullptr);
        if (m_Time != nullptr)
            DestroySingleObject(m_Time);
        m_Time = nullptr;
        TimeManager::SetRealTimeFunction(nullptr);
        DestroyJobScheduler();
    }

    static ParticleUpdateRegistry& Registry() { return GetParticleUpdateRegistry(); }

    // A stopped system on its own game object, emitting nothing until the test says so: the
    // emission rate is 0, the shape module is off, no play on awake, a fixed seed. The game
    // object is activated unless asked otherwise.
    ParticleSystem& MakeSystem(const char* name = "Particles", uint32_t seed = 1234, bool active = true)
    {
        GameObject& gameObject = MakeGameObject(name);
        ParticleSystem& system = static_cast<ParticleSystem&>(AddComponent(gameObject, ParticleSystem::kClassID));
        system.GetSettings().randomSeed = seed;
        system.GetSettings().playOnAwake = false;
        SetRate(system, 0.0f);
        system.GetShapeModule().enabled = false;
        if (active)
            gameObject.Activate();
        return system;
    }

    static void SetRate(ParticleSystem& system, float rate)
    {
        system.GetEmissionModule().rate.scalar = rate;
        system.GetEmissionModule().CheckConsistency();
    }
    static void SetLifetime(ParticleSystem& system, float seconds)
    {
        system.GetInitialModule().startLifetime.scalar = seconds;
        system.GetInitialModule().CheckConsistency();
    }

    // One frame of `seconds` through the hooks; lateUpdate runs while the jobs may run.
    void Frame(double seconds, const std::function<void()>& lateUpdate = nullptr)
    {
        WorldClockNow() += seconds;
        m_Time->Update();
        PlayerLoopHooks.ParticlesPreLateUpdate();
        if (lateUpdate)
            lateUpdate();
        PlayerLoopHooks.ParticlesPreRenderers();
    }

    TimeManager* m_Time = nullptr;
    GravityPhysics m_Physics;
};
} // namespace ParticleTest
