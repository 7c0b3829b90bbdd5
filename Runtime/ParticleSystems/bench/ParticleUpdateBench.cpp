// One frame of 200 systems of 1,000 particles each: through the per-frame driver (prepare, one job
// per system on 4 workers, post-update) against the same 200 updates one after another on the main
// thread. The ratio of the two is the driver's gain. And a culled system's catch-up over 10 s:
// rebuilt once from its emission batches against stepped particle by particle.
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/ParticleSystems/ParticleSystem.h"
#include "Runtime/ParticleSystems/ParticlesModule.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int kBenchSystems = 200;
constexpr int kBenchParticles = 1000;
constexpr int kBenchWorkers = 4;
constexpr double kBenchFrame = 1.0 / 60.0;

// Simulated time, moved only by BenchWorld::Frame. Frames are therefore 1/60 s long to the time
// manager however long they really take.
double s_BenchClock = 0.0;
double BenchClock()
{
    return s_BenchClock;
}

// The scene shared by the two frame benchmarks: the engine services they need and 200 playing
// systems, already full when the constructor returns.
struct BenchWorld
{
    std::vector<ParticleSystem*> systems;
    TimeManager* time = nullptr;

    // The order matters: allocators and class registration come before any object is produced, and
    // the time manager is in place before the particle module starts and the first frame runs.
    BenchWorld()
    {
        InitializeMainThreadAllocators();
        ObjectRegistryStaticInitialize();
        RegisterBuildClasses();
        RegisterAllClassesAndMessages();
        CreateJobScheduler(kBenchWorkers);
        // Installed before the time manager is reset and updated, so it never mixes real time with
        // the simulated clock.
        TimeManager::SetRealTimeFunction(&BenchClock);
        time = static_cast<TimeManager*>(
            Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        time->Reset();
        SetManagerPtrByIndex(kManagerIndexTimeManager, time);
        time->Update();
        time->Update();
        InitializeParticlesModule();
        for (int i = 0; i < kBenchSystems; ++i)
        {
            auto* gameObject = static_cast<GameObject*>(
                ProduceObject(GameObject::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
            gameObject->Reset();
            // Each system gets a game object with a transform, added ahead of the particle system.
            Object* transform = ProduceObject(Transform::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
            transform->Reset();
            gameObject->AddComponentEntry(*static_cast<Component*>(transform));
            auto* system = static_cast<ParticleSystem*>(
                ProduceObject(ParticleSystem::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
            system->Reset();
            gameObject->AddComponentEntry(*system);
            // Seeds 1 to 200 give every system its own random sequence.
            system->GetSettings().randomSeed = uint32_t(i + 1);
            // Starting is left to the explicit Play below, after activation.
            system->GetSettings().playOnAwake = false;
            InitialModule& initial = system->GetInitialModule();
            initial.maxNumParticles = kBenchParticles;
            initial.gravityModifier = 1.0f;
            initial.startLifetime.scalar = 5.0f;
            // The fields are written directly, so the module is told to check itself afterwards,
            // as the emission module is below.
            initial.CheckConsistency();
            // At 4,000 a second the limit of 1,000 is reached in 0.25 s, or 15 frames, so the 30
            // warm-up frames are enough. With lifetimes of 5 s nothing has died by then.
            system->GetEmissionModule().rate.scalar = 4000.0f;
            system->GetEmissionModule().CheckConsistency();
            system->GetShapeModule().type = kShapeSphereVolume;
            gameObject->Activate();
            system->Play();
            systems.push_back(system);
        }
        // Fill every system to its maximum.
        for (int frame = 0; frame < 30; ++frame)
            Frame();
    }

    void Frame()
    {
        // The clock moves before the time manager reads it, and the jobs begun next are joined by
        // SyncAndPostUpdate before the frame ends, so no job is still running when the following
        // frame changes the time.
        s_BenchClock += kBenchFrame;
        time->Update();
        GetParticleUpdateRegistry().BeginUpdateAll();
        GetParticleUpdateRegistry().SyncAndPostUpdate();
    }
};

BenchWorld& World()
{
    // Built on first use and then kept, so systems go on ageing from one benchmark to the next.
    static BenchWorld world;
    return world;
}

void BM_ParticleFrameThroughJobs(benchmark::State& state)
{
    // Fetched before the loop, so the first call's long setup is not timed.
    BenchWorld& world = World();
    for (auto _ : state)
        world.Frame();
    state.counters["particles"] = double(world.systems[0]->GetParticleCount());
}
BENCHMARK(BM_ParticleFrameThroughJobs)->Unit(benchmark::kMillisecond);

void BM_ParticleFrameOnTheMainThread(benchmark::State& state)
{
    BenchWorld& world = World();
    // The step is handed straight to Update, so here the clock and the time manager stand still.
    const float dt = float(kBenchFrame);
    for (auto _ : state)
        for (ParticleSystem* system : world.systems)
            system->Update(system->GetStore(), dt, false, false, 0);
    state.counters["particles"] = double(world.systems[0]->GetParticleCount());
}
BENCHMARK(BM_ParticleFrameOnTheMainThread)->Unit(benchmark::kMillisecond);

// A local-space system of 200 particles a second living 5 s, with gravity: what the closed form
// can rebuild.
ParticleSystem& CatchUpSystem()
{
    static ParticleSystem* system = [] {
        // Makes sure the classes and managers exist, since this system may be asked for before
        // either frame benchmark has run.
        World();
        auto* gameObject = static_cast<GameObject*>(
            ProduceObject(GameObject::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        gameObject->Reset();
        Object* transform = ProduceObject(Transform::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
        transform->Reset();
        gameObject->AddComponentEntry(*static_cast<Component*>(transform));
        auto* made = static_cast<ParticleSystem*>(
            ProduceObject(ParticleSystem::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        made->Reset();
        gameObject->AddComponentEntry(*made);
        made->GetSettings().randomSeed = 9;
        made->GetSettings().playOnAwake = false;
        made->GetSettings().moveWithTransform = true;
        InitialModule& initial = made->GetInitialModule();
        initial.gravityModifier = 1.0f;
        initial.startLifetime.scalar = 5.0f;
        initial.CheckConsistency();
        // 200 a second for 5 s leaves about 1,000 alive; in a catch-up of 10 s about 2,000 are
        // born and the first half have died again.
        made->GetEmissionModule().rate.scalar = 200.0f;
        made->GetEmissionModule().CheckConsistency();
        gameObject->Activate();
        return made;
    }();
    return *system;
}

// Both variants take the same steps on the same system; only the procedural flag given to Update
// differs.
void CatchUp(benchmark::State& state, bool procedural)
{
    ParticleSystem& system = CatchUpSystem();
    for (auto _ : state)
    {
        // What a restarting simulate of 10 s does, with the mode chosen here.
        system.Clear(false);
        system.Play(false);
        float u = 0.0f;
        // Fills u with the time to simulate from; Prepare and Update both take that value, so this
        // has to run first.
        system.ComputeSimulationStart(10.0f, u);
        system.Prepare(u, true);
        system.Update(system.GetStore(), u, true, procedural, 0);
        benchmark::DoNotOptimize(system.GetParticleCount());
    }
    state.counters["particles"] = double(system.GetParticleCount());
    // The system outlives this call, so it is not left playing for whichever benchmark follows.
    system.Stop();
}

void BM_CulledCatchUpClosedForm(benchmark::State& state)
{
    CatchUp(state, true);
}
BENCHMARK(BM_CulledCatchUpClosedForm)->Unit(benchmark::kMillisecond);

void BM_CulledCatchUpStepped(benchmark::State& state)
{
    CatchUp(state, false);
}
BENCHMARK(BM_CulledCatchUpStepped)->Unit(benchmark::kMillisecond);
} // namespace
