#pragma once
// LoadOperation: an operation that reads objects on the preload thread (Perform) and hands the
// ones that need the main thread over in time slices (IntegrateStep), then finishes there
// (IntegrateMainThread). The level-load operation uses IntegrateStep as its own integration step;
// LoadResourceOperation is the one behind asynchronous resource loads.
//
// The integration queue has one producer (the preload thread, during Perform) and one consumer
// (the main thread, in IntegrateStep): it needs no lock.

#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/PlayerAndLoading/AsyncOperation.h"
#include "Runtime/PlayerAndLoading/Player/Internal/InstanceIDQueue.h"

#include <cstdint>
#include <string>

// The share of an operation's progress that its background half reports.
constexpr float kBackgroundProgressWeight = 0.9f;

// The class or one derived from it, also before the class tree is built.
bool IsClassOrDerived(int classID, int baseClassID);

class Object;

// Calls into systems that are not part of the loading pipeline; empty until those systems fill them.
struct LoadOperationHooks
{
    // The procedural-material system exists and a load begins (Perform, preload thread).
    void (*beginProceduralLoad)() = nullptr;
    // Whether the procedural-material system has no pending work of the current load; null: no
    // such system.
    bool (*proceduralLoadFinished)() = nullptr;
    // The graphics resources' pending upload queue (IntegrateMainThread).
    void (*processPendingUploads)() = nullptr;
};
LoadOperationHooks& GetLoadOperationHooks();

// Objects of these classes (and their subclasses) are integrated on the main thread after a
// background load: animation clips, textures, meshes.
bool NeedsMainThreadIntegration(int classID);
// The level load adds materials and sprites.
bool NeedsMainThreadIntegrationForLevel(int classID);

class LoadOperation : public PreloadManagerOperation
{
public:
    LoadOperation();
    ~LoadOperation() override;

    // Filled before queuing; freed by Perform.
    dynamic_array<int32_t>& GetInstanceIDs() { return m_InstanceIDs; }

    // Preload thread: loads every ID under the persistent manager's lock; progress grows to 0.9,
    // then 1.0. IDs of loaded objects that need the main thread, then every pending ID, are queued.
    // Without a persistent manager nothing is loaded: an error is logged and progress is 1.0.
    void Perform() override;
    // Main thread, once a frame: integrates queued objects while less than timeSliceMs has passed.
    // True once the queue was found empty (and procedural work, if any, is done); false while IDs
    // are queued or another thread holds the pending lock.
    bool IntegrateStep(float timeSliceMs) override;
    // Main thread, after the last step: pending uploads, then the queue's memory.
    void IntegrateMainThread() override;

    // IDs queued and not yet integrated.
    size_t GetQueuedCount() const { return m_IntegrationQueue.GetSize(); }

protected:
    // The per-object callback of the threaded load: queues an object that needs the main thread.
    static void QueueLoadedObject(Object* object, void* userData);
    // Which objects the per-object callback queues (the level load widens it).
    virtual bool NeedsIntegration(int classID) const { return NeedsMainThreadIntegration(classID); }
    // Preload thread, persistent manager locked, after the loads: the objects the callback kept and
    // every pending object go to the integration queue, once each, in the after-load order.
    void PublishIntegrationQueue();

    dynamic_array<int32_t> m_InstanceIDs;
    InstanceIDQueue m_IntegrationQueue;
    dynamic_array<int32_t> m_LoadedNeedingIntegration; // preload thread only
    float m_ThreadProgress = 0.0f;                     // the threaded load's output, preload thread only
};

// The operation of an asynchronous resource load.
class LoadResourceOperation : public LoadOperation
{
public:
    // The resources whose path equals path (all of them for an empty path) and their dependencies,
    // queued on the preload manager. Nothing matching: done at once with progress 1.0, not queued.
    // The caller owns the one reference.
    static LoadResourceOperation* Create(const std::string& path);

    // How Create hands an operation to the preload thread; the preload manager installs it.
    // Without one the operation runs at once on the calling thread (tools and tests).
    using QueueFunction = void (*)(LoadOperation& operation);
    static void SetQueueFunction(QueueFunction function);
};
