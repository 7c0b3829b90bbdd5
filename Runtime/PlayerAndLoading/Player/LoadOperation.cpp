/*
 * Reads a batch of objects on a background thread and passes them to the main thread in time
 * slices. Perform loads the IDs under the persistent manager's lock, notes through a callback
 * which objects need the main thread, and publishes a sorted queue of IDs. IntegrateStep is then
 * called repeatedly until it answers true, and IntegrateMainThread ends the work. The resource
 * variant collects a path's objects with their dependencies and either queues itself or runs these
 * same steps at once on the caller's thread.
 */
#include "Runtime/PlayerAndLoading/Player/LoadOperation.h"

#include "Runtime/ObjectModel/AfterLoadQueue.h"
#include "Runtime/ObjectModel/ClassIDs.h"
#include "Runtime/ObjectModel/Memory/MemoryHooks.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/TimeUnits.h"
#include "Runtime/PlayerAndLoading/PersistentManager.h"
#include "Runtime/PlayerAndLoading/ResourceManager.h"

#include <algorithm>
#include <cassert>
#include <vector>

namespace
{
constexpr size_t kFirstQueueBlockBytes = 4096;

LoadResourceOperation::QueueFunction s_QueueFunction = nullptr;
} // namespace

bool IsClassOrDerived(int classID, int baseClassID)
{
    return classID == baseClassID || IsDerivedFrom(classID, baseClassID);
}

LoadOperationHooks& GetLoadOperationHooks()
{
    static LoadOperationHooks hooks;
    return hooks;
}

bool NeedsMainThreadIntegration(int classID)
{
    return IsClassOrDerived(classID, kAnimationClipClassID) || IsClassOrDerived(classID, kTextureClassID) ||
           IsClassOrDerived(classID, kMeshClassID);
}

bool NeedsMainThreadIntegrationForLevel(int classID)
{
    return NeedsMainThreadIntegration(classID) || IsClassOrDerived(classID, kMaterialClassID) ||
           IsClassOrDerived(classID, kSpriteClassID);
}

LoadOperation::LoadOperation()
    : m_InstanceIDs(kMemDynamicArray), m_IntegrationQueue(kMemFile, kFirstQueueBlockBytes),
      m_LoadedNeedingIntegration(kMemDynamicArray)
{
}

LoadOperation::~LoadOperation() = default;

// Perform registers this as the load's callback and passes the operation as userData. The thread's
// private progress is copied to m_Progress here, so the visible value moves once per reported
// object.
void LoadOperation::QueueLoadedObject(Object* object, void* userData)
{
    LoadOperation* operation = static_cast<LoadOperation*>(userData);
    operation->m_Progress = operation->m_ThreadProgress;
    if (object != nullptr && operation->NeedsIntegration(object->GetClassID()))
        operation->m_LoadedNeedingIntegration.push_back(object->GetInstanceID());
}

// Merges the IDs kept by the callback with the manager's pending ones. With 7 and 5 kept, 5 and 9
// pending, and all in one bucket, the queue receives 5, 7, 9.
void LoadOperation::PublishIntegrationQueue()
{
    PersistentManager& manager = GetPersistentManager();
    dynamic_array<int32_t> pending(kMemDynamicArray);
    manager.CollectPendingInstanceIDs(pending);

    // The main thread awakes them in the after-load order (managers, assets, game objects and
    // components, behaviours; by instance ID within each), as a synchronous load would.
    struct Entry
    {
        int bucket;
        int32_t instanceID;
    };
    std::vector<Entry> entries;
    entries.reserve(pending.size() + m_LoadedNeedingIntegration.size());
    auto add = [&](int32_t instanceID) {
        // An ID that is no longer pending has nothing left to integrate and is dropped here.
        if (Object* object = manager.FindPendingObject(instanceID))
            entries.push_back({AfterLoadQueue::BucketOf(object->GetClassID()), instanceID});
    };
    for (int32_t id : m_LoadedNeedingIntegration)
        add(id);
    for (int32_t id : pending)
        add(id);
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.bucket != b.bucket ? a.bucket < b.bucket : a.instanceID < b.instanceID;
    });
    // Equal IDs resolve to the same object and so to the same bucket, which makes them neighbours
    // after the sort; std::unique removes only neighbours.
    entries.erase(std::unique(entries.begin(), entries.end(),
                              [](const Entry& a, const Entry& b) { return a.instanceID == b.instanceID; }),
                  entries.end());
    for (const Entry& entry : entries)
        m_IntegrationQueue.Push(entry.instanceID);
    m_LoadedNeedingIntegration.clear();
}

void LoadOperation::Perform()
{
    LoadOperationHooks& hooks = GetLoadOperationHooks();
    if (hooks.beginProceduralLoad != nullptr)
        hooks.beginProceduralLoad();

    // The manager went away after the load was queued (a shut-down player, a test that dropped
    // it): the load finishes empty, its objects unread, and says so.
    PersistentManager* found = GetPersistentManagerInstance();
    if (found == nullptr)
    {
        ErrorString("An asynchronous load ran without a persistent manager: nothing was loaded");
        m_InstanceIDs.clear();
        m_Progress = 1.0f;
        return;
    }
    PersistentManager& manager = *found;
    manager.Lock();
    LoadProgress progress;
    m_ThreadProgress = 0.0f;
    progress.progressOut = &m_ThreadProgress;
    progress.weight = kBackgroundProgressWeight;
    progress.total = float(m_InstanceIDs.size());
    progress.userData = this;
    progress.objectLoaded = &LoadOperation::QueueLoadedObject;
    manager.LoadObjectsThreaded(m_InstanceIDs.data(), int(m_InstanceIDs.size()), progress);
    m_Progress = m_ThreadProgress;
    // Must stay before Unlock, because the pending objects are collected and looked up under the
    // manager's lock.
    PublishIntegrationQueue();
    manager.Unlock();

    m_InstanceIDs.clear();
    m_Progress = 1.0f;
}

// The budget is tested before each object, not during one. With a slice of 4 ms and objects of 3
// ms each, integration starts at 0 and 3 ms and stops at 6 ms; a slice of 0 integrates nothing.
bool LoadOperation::IntegrateStep(float timeSliceMs)
{
    assert(CurrentThreadIsMainThread() && "loaded objects are integrated on the main thread");
    if (m_IntegrationQueue.IsEmpty())
    {
        LoadOperationHooks& hooks = GetLoadOperationHooks();
        return hooks.proceduralLoadFinished == nullptr || hooks.proceduralLoadFinished();
    }

    PersistentManager& manager = GetPersistentManager();
    // The main thread doesn't wait for the lock: if another thread holds it, the queue stays as it
    // is and the next call tries again.
    if (!manager.TryLockPending())
        return false;
    const uint64_t start = GetAbsoluteTimeTicks();
    for (;;)
    {
        const double elapsedMs = double(TicksToTimeUnits(GetAbsoluteTimeTicks() - start)) * 1e-6;
        int32_t instanceID = 0;
        // Time is tested before Pop, so an ID is not taken off the queue when there is no time
        // left to integrate it.
        if (elapsedMs >= double(timeSliceMs) || !m_IntegrationQueue.Pop(instanceID))
        {
            // An emptied queue still answers false: the next frame finds it empty and finishes.
            manager.UnlockPending();
            return false;
        }
        manager.IntegratePendingObject(instanceID); // releases the pending lock
        // The lock was given up by the call above and has to be taken again for the next object.
        // On failure there is nothing to unlock.
        if (!manager.TryLockPending())
            return false;
    }
}

void LoadOperation::IntegrateMainThread()
{
    LoadOperationHooks& hooks = GetLoadOperationHooks();
    if (hooks.processPendingUploads != nullptr)
        hooks.processPendingUploads();
    m_IntegrationQueue.Clear();
}

void LoadResourceOperation::SetQueueFunction(QueueFunction function)
{
    s_QueueFunction = function;
}

// Returns an operation in every case: already done when there is no resource manager or no match,
// queued when a queue function is installed, otherwise completed before returning.
LoadResourceOperation* LoadResourceOperation::Create(const std::string& path)
{
    LoadResourceOperation* operation = new LoadResourceOperation();
    ResourceManager* resources = GetResourceManagerPtr();
    if (resources == nullptr)
    {
        operation->SetDone();
        return operation;
    }
    const ResourceManager::Range range = path.empty() ? resources->GetAllResources() : resources->GetPathRange(path);
    if (range.first == range.second)
    {
        operation->SetDone();
        return operation;
    }
    std::vector<int32_t> ids;
    // The dependencies of all matches gather in one list, which becomes the batch that Perform
    // loads.
    for (auto it = range.first; it != range.second; ++it)
        resources->CollectDependencies(it->second.GetInstanceID(), ids);
    operation->GetInstanceIDs().assign(ids.data(), ids.data() + ids.size());

    if (s_QueueFunction != nullptr)
    {
        s_QueueFunction(*operation);
        return operation;
    }
    // No preload thread: the whole operation on the calling thread.
    operation->Perform();
    // A step that empties the queue still answers false, so a non-empty batch takes at least two
    // calls even when it fits into one 1000 ms slice.
    while (!operation->IntegrateStep(1000.0f))
    {
    }
    operation->IntegrateMainThread();
    operation->SetDone();
    return operation;
}
