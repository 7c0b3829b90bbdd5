/*
 * Runs the particle frame in two halves around one shared registry. The first half drops systems
 * of inactive objects, prepares the rest, splits the ray budget and starts one job per system; it
 * waits for the colliding systems before it returns, while the others may still be running. The
 * second half waits for those, runs the post-updates, sends collision messages and unlists
 * finished systems. A flag in the registry marks a begun frame, so the waiting step can be called
 * repeatedly and does its work once. Start-up hooks both halves into the player loop.
 */
#include "Runtime/ParticleSystems/ParticlesModule.h"

#include "Runtime/GraphicsResources/Renderers/QualitySettings.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GlobalCallbacks.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/ModuleCallbackTable.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ParticleSystems/ParticleSystem.h"
#include "Runtime/PlayerAndLoading/PlayerLoopHooks.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"

#include <algorithm>
#include <cassert>
#include <vector>

namespace
{
constexpr size_t kInitialRegistryCapacity = 32;

ParticleUpdateRegistry s_ParticleUpdateRegistry;

// Without a time manager the delta is 0, which is below the minimum, so no frame is begun.
float FrameDeltaTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}

void BeginUpdateAllHook()
{
    s_ParticleUpdateRegistry.BeginUpdateAll();
}

void EndUpdateAllHook()
{
    s_ParticleUpdateRegistry.EndUpdateAll();
}

// While a loaded level is integrated, before the renderers are updated.
void BeginAndEndUpdateAll()
{
    s_ParticleUpdateRegistry.BeginUpdateAll();
    s_ParticleUpdateRegistry.EndUpdateAll();
}

// Fills the table's per-module slot; the frame work is driven by the player-loop hooks instead.
void EmptyParticlesModuleFunction() {}

// Lists of job entries: on the stack for up to kStackJobEntries systems, else temporary memory.
class JobLists
{
public:
    explicit JobLists(size_t count)
    {
        if (count > size_t(ParticleUpdateRegistry::kStackJobEntries))
        {
            // One block serves both lists. Either list may receive every system, so each half
            // holds count entries: 300 systems allocate 600, and the main list starts at entry
            // 300.
            m_Heap = static_cast<JobInfo*>(ORVEX_MALLOC_ALIGNED(kMemTempAlloc, 2 * count * sizeof(JobInfo), 16));
            m_Collision = m_Heap;
            m_Main = m_Heap + count;
        }
        else
        {
            m_Collision = m_CollisionStack;
            m_Main = m_MainStack;
        }
    }
    ~JobLists()
    {
        if (m_Heap != nullptr)
            ORVEX_FREE(kMemTempAlloc, m_Heap);
    }
    // The list pointers may aim into the object's own arrays or at a block it frees, so a copy
    // would dangle or free twice.
    JobLists(const JobLists&) = delete;
    JobLists& operator=(const JobLists&) = delete;

    JobInfo* Collision() { return m_Collision; }
    JobInfo* Main() { return m_Main; }

private:
    alignas(16) JobInfo m_CollisionStack[ParticleUpdateRegistry::kStackJobEntries];
    alignas(16) JobInfo m_MainStack[ParticleUpdateRegistry::kStackJobEntries];
    JobInfo* m_Heap = nullptr;
    JobInfo* m_Collision = nullptr;
    JobInfo* m_Main = nullptr;
};
} // namespace

ParticleUpdateRegistry& GetParticleUpdateRegistry()
{
    return s_ParticleUpdateRegistry;
}

ParticleUpdateRegistry::ParticleUpdateRegistry() : m_Systems(kMemDynamicArray) {}

void ParticleUpdateRegistry::Reserve()
{
    m_Systems.reserve(kInitialRegistryCapacity);
}

void ParticleUpdateRegistry::Release()
{
    assert(!m_Updating || m_MainGroup.IsEmpty());
    m_Systems = dynamic_array<ParticleSystem*>(kMemDynamicArray);
}

void ParticleUpdateRegistry::Register(ParticleSystem& system)
{
    // A system stores its own position in the list, negative while unlisted, which makes this test
    // and the removal constant-time.
    if (system.GetRegistryIndex() >= 0)
        return;
    system.SetRegistryIndex(int32_t(m_Systems.size()));
    m_Systems.push_back(&system);
}

void ParticleUpdateRegistry::Unregister(ParticleSystem& system)
{
    const int32_t index = system.GetRegistryIndex();
    if (index < 0)
        return;
    assert(size_t(index) < m_Systems.size() && m_Systems[size_t(index)] == &system);
    ParticleSystem* last = m_Systems.back();
    m_Systems[size_t(index)] = last;
    last->SetRegistryIndex(index);
    m_Systems.pop_back();
    // Must come after the last system's index is set: when the removed system is itself the last
    // one, both writes hit the same object and -1 has to win. Removing B from A, B, C, D leaves A,
    // D, C with D at index 1.
    system.SetRegistryIndex(-1);
}

// A job carries just one pointer, so the time step and ray allowance are stored on the system
// before scheduling and read back here.
void ParticleUpdateRegistry::UpdateJob(void* data, uint32_t)
{
    ParticleSystem& system = *static_cast<ParticleSystem*>(data);
    system.Update(system.GetStore(), system.GetJobDeltaTime(), false, false, system.GetRaycastAllowance());
}

void ParticleUpdateRegistry::BeginUpdateAll()
{
    const float dt = FrameDeltaTime();
    if (dt < ParticleSystem::kMinFrameDelta)
        return;
    for (size_t i = 0; i < m_Systems.size();)
    {
        ParticleSystem& system = *m_Systems[i];
        GameObject* gameObject = system.GetGameObjectPtr();
        if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        {
            Unregister(system); // another system now holds position i
            continue;
        }
        system.GetRuntime().frameUpdate = true;
        system.Prepare(dt, false);
        ++i;
    }
    m_Updating = true;
    // Comes after the loop above so that unlisted systems take no share, and before scheduling
    // because the jobs read the allowance.
    DistributeRaycastBudget();
    const size_t n = m_Systems.size();
    JobLists lists(n);
    int collisionCount = 0;
    int mainCount = 0;
    for (size_t i = 0; i < n; ++i)
    {
        ParticleSystem& system = *m_Systems[i];
        system.SetJobDeltaTime(dt);
        const JobInfo job{&ParticleUpdateRegistry::UpdateJob, &system};
        if (system.GetCollisionModule().enabled)
            lists.Collision()[collisionCount++] = job;
        else
            lists.Main()[mainCount++] = job;
    }
    // The updating flag stays set even with an empty list; the next SyncAndPostUpdate clears it.
    if (n == 0)
        return;
    // Without a scheduler (as the physics dispatcher does) the jobs run here, in list order.
    if (!JobSchedulerExists())
    {
        for (int i = 0; i < collisionCount; ++i)
            lists.Collision()[i].function(lists.Collision()[i].data, uint32_t(i));
        for (int i = 0; i < mainCount; ++i)
            lists.Main()[i].function(lists.Main()[i].data, uint32_t(i));
        return;
    }
    JobScheduler& scheduler = GetJobScheduler();
    scheduler.ScheduleJobList(m_CollisionGroup, lists.Collision(), collisionCount, JobFence(), kJobScheduleImmediate);
    scheduler.ScheduleJobList(m_MainGroup, lists.Main(), mainCount);
    // Colliding systems are finished when this function returns. The main group keeps running
    // until SyncAndPostUpdate waits for it, so particle data must not be touched before that call.
    m_CollisionGroup.Sync();
}

void ParticleUpdateRegistry::DistributeRaycastBudget()
{
    // The systems of quality 1 and 2 that query this frame, in list order.
    std::vector<ParticleSystem*> shared;
    for (ParticleSystem* system : m_Systems)
    {
        if (!system->BeginRaycastFrame())
            continue;
        if (system->GetCollisionQuality() == 0)
            system->SetRaycastAllowance(int32_t(std::min<size_t>(system->GetParticleCount(), size_t(INT32_MAX))));
        else
            shared.push_back(system);
    }
    if (!shared.empty())
    {
        const QualitySettings* quality = GetQualitySettingsPtr();
        int64_t budget = quality != nullptr ? quality->GetCurrent().particleRaycastBudget
                                            : QualitySetting().particleRaycastBudget;
        // Integer division leaves a remainder, and small systems leave part of their share; the
        // second pass hands both out. With a budget of 100 and counts 10, 50 and 80, the share is
        // 33 and the first pass gives 10, 33 and 33, leaving 24. The second adds 0, 17 and 7,
        // ending at 10, 50 and 40. A negative budget gives everyone 0.
        const int64_t share = std::max<int64_t>(budget / int64_t(shared.size()), 0);
        const auto count = [](const ParticleSystem& system) {
            return std::min<int64_t>(int64_t(system.GetParticleCount()), INT32_MAX);
        };
        for (ParticleSystem* system : shared)
        {
            const int64_t a = std::min(count(*system), share);
            system->SetRaycastAllowance(int32_t(a));
            budget = std::max<int64_t>(budget - a, 0);
        }
        for (ParticleSystem* system : shared)
        {
            const int64_t e = std::max<int64_t>(std::min(count(*system) - system->GetRaycastAllowance(), budget), 0);
            budget -= e;
            system->SetRaycastAllowance(int32_t(system->GetRaycastAllowance() + e));
        }
    }
    // Runs for every listed system, including those that cast no rays this frame, and only after
    // all of them were asked above.
    for (ParticleSystem* system : m_Systems)
        system->AdvanceCollisionCountdown();
}

void ParticleUpdateRegistry::SyncAndPostUpdate()
{
    if (!m_Updating)
        return;
    // Waits before the delta test, so even when the post-updates are postponed no main job is
    // still running on return. The flag then stays set and a later call completes the frame.
    m_MainGroup.Sync();
    if (FrameDeltaTime() < ParticleSystem::kMinFrameDelta)
        return;
    // Cleared first: a post-update that reaches back here (through Clear or Stop) finds it done.
    m_Updating = false;
    for (size_t i = 0; i < m_Systems.size(); ++i)
        m_Systems[i]->PostUpdate();
}

void ParticleUpdateRegistry::EndUpdateAll()
{
    SyncAndPostUpdate();
    // A message handler may change the list: by index, its length read again at each step.
    for (size_t i = 0; i < m_Systems.size(); ++i)
    {
        ParticleSystem& system = *m_Systems[i];
        GameObject* gameObject = system.GetGameObjectPtr();
        if (gameObject == nullptr || !gameObject->IsActiveInHierarchy() || !system.GetCollisionModule().collisionMessages)
            continue;
        ParticleBuffer& store = system.GetStore();
        // Flips between the two event lists, 0 to 1 and 1 to 0, and empties the one that becomes
        // current; the other keeps the events gathered before the flip.
        store.currentCollisionEvents = (store.currentCollisionEvents + 1) & 1;
        store.collisionEvents[store.currentCollisionEvents].resize_uninitialized(0);
        CollisionModule::SendCollisionMessages(*gameObject, store);
    }
    // A separate pass after the messages, so handlers have run before a system is judged finished.
    // Systems that are not playing stay listed. The index stands still after a removal because the
    // last system moves into the gap.
    for (size_t i = 0; i < m_Systems.size();)
    {
        ParticleSystem& system = *m_Systems[i];
        ParticleSystemRuntime& runtime = system.GetRuntime();
        if (system.GetParticleCount() == 0 && runtime.playing && runtime.stopEmitting)
        {
            runtime.playing = false;
            Unregister(system);
            continue;
        }
        ++i;
    }
}

void ParticlesModule::SyncAndPostUpdate()
{
    s_ParticleUpdateRegistry.SyncAndPostUpdate();
}

void InitializeParticlesModule()
{
    SetParticlesModule(ORVEX_NEW(ParticlesModule, kMemParticles));
    s_ParticleUpdateRegistry.Reserve();
    PlayerLoopHooks.ParticlesPreLateUpdate = &BeginUpdateAllHook;
    PlayerLoopHooks.ParticlesPreRenderers = &EndUpdateAllHook;
    // Level loading gets both halves in one call, so the jobs begun there are also finished there.
    GlobalCallbacks::Get().willFinishSceneLoad.Register(&BeginAndEndUpdateAll);
}

void CleanupParticlesModule()
{
    auto* module = static_cast<ParticlesModule*>(GetParticlesModule());
    // The global pointer is cleared before the delete, so nobody can fetch a destroyed module
    // through it.
    SetParticlesModule(nullptr);
    if (module != nullptr)
        ORVEX_DELETE(module, kMemParticles);
    GlobalCallbacks::Get().willFinishSceneLoad.Unregister(&BeginAndEndUpdateAll);
    s_ParticleUpdateRegistry.Release();
}

// Only enters the functions in the table; the module object is created when the table's initialize
// step runs.
void RegisterParticlesModule()
{
    ModuleCallbackTable& table = GetGlobalCallbackTable();
    table.initialize.Register(&InitializeParticlesModule);
    table.perModule.Register(&EmptyParticlesModuleFunction);
    table.cleanup.Register(&CleanupParticlesModule);
}

namespace
{
// Initializing this constant makes the registration call during static initialization. The
// registry is defined earlier in the same file and is therefore constructed first.
const bool s_ParticlesModuleProvided = ProvideStaticModuleRegistration("ParticleSystem", &RegisterParticlesModule);
} // namespace
