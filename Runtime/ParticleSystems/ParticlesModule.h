#pragma once
// The per-frame driver of particle systems. BeginUpdateAll (before the scripts' late update)
// prepares every listed system on the main thread and schedules one job per system;
// SyncAndPostUpdate waits for the jobs and runs every system's post-update in list order. It runs
// at the latest from UpdateAllRenderers (through the module interface) and from EndUpdateAll, and
// earlier from every main-thread caller that reads or changes particle data. No lock: all list
// changes are on the main thread and no job reads the list.

#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/ObjectModel/ParticlesModuleInterface.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"

#include <cstddef>

class ParticleSystem;

class ParticleUpdateRegistry
{
public:
    // Job-list entries that live on the stack; more systems allocate their lists.
    static constexpr int kStackJobEntries = 248;

    ParticleUpdateRegistry();

    // Appends the system unless it is listed.
    void Register(ParticleSystem& system);
    // The last listed system takes its place (order is not kept).
    void Unregister(ParticleSystem& system);

    void BeginUpdateAll();
    void EndUpdateAll();
    // Waits for the frame's jobs, then post-updates every listed system (not while the frame's
    // delta is below 0.0001: that is left to the next call).
    void SyncAndPostUpdate();

    size_t Count() const { return m_Systems.size(); }
    ParticleSystem* At(size_t i) const { return m_Systems[i]; }
    // Between BeginUpdateAll and the SyncAndPostUpdate that finishes it.
    bool IsUpdating() const { return m_Updating; }

    // How many particles of each listed system may cast world-collision rays this frame: all of
    // them at quality 0; the current quality level's particle ray budget shared (evenly, then
    // greedily in list order) among those at quality 1 and 2.
    void DistributeRaycastBudget();

    // The start-up list (capacity 32) and its release at exit.
    void Reserve();
    void Release();

private:
    static void UpdateJob(void* system, uint32_t index);

    dynamic_array<ParticleSystem*> m_Systems;
    JobFence m_CollisionGroup;
    JobFence m_MainGroup;
    bool m_Updating = false;
};

ParticleUpdateRegistry& GetParticleUpdateRegistry();

// The engine's particles module object.
class ParticlesModule : public IParticleSystem
{
public:
    void SyncAndPostUpdate() override;
};

// The module's three start-up functions (the static-module table's "ParticleSystem" line).
void RegisterParticlesModule();
// Creates and registers the module object, fills the two player-loop hooks and the level
// integration's combined hook.
void InitializeParticlesModule();
void CleanupParticlesModule();
