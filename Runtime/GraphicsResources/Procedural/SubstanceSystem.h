#pragma once
// SubstanceSystem: the one object that links and computes procedural materials on its thread,
// "OrvexSubstanceThread", and uploads the results on the main thread in Update. Materials travel
// pendingLoads (to link) -> queue -> current -> processed; input changes of linked materials wait
// in inputChanges until a rebuild takes them along. The mutexes are recursive and nest only as
// inputChanges -> queue, animated -> link -> pendingLoads, queue -> current.

#include "Runtime/GraphicsResources/Procedural/ProceduralMaterial.h"
#include "Runtime/PlatformServices/Mutex.h"
#include "Runtime/PlatformServices/Semaphore.h"
#include "Runtime/PlatformServices/Thread.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

class ProceduralTexture;
class SubstanceArchive;
namespace SubstanceKit
{
struct Context;
struct Handle;
} // namespace SubstanceKit

struct SubstanceRequest
{
    ProceduralMaterial* material = nullptr;
    std::map<std::string, SubstanceValue> inputChanges;
    SubstanceOutputs outputs;
};

class SubstanceSystem
{
public:
    SubstanceSystem();
    // Stops the thread; requests still listed are dropped (their pixel buffers freed).
    ~SubstanceSystem();
    SubstanceSystem(const SubstanceSystem&) = delete;
    SubstanceSystem& operator=(const SubstanceSystem&) = delete;

    // Main thread, once a frame: mode 0; mode 1 while the preload manager shuts down.
    void Update(int mode);
    bool IsGenerationComplete();
    void WaitUntilIdle();
    // A load begins: later materials belong to the new generation.
    void BeginLoad() { generation.fetch_add(1, std::memory_order_acq_rel); }
    int GetGeneration() const { return generation.load(std::memory_order_acquire); }

    void QueueInputChange(ProceduralMaterial* material, const std::string& inputName, const SubstanceValue& value);
    void QueueRebuild(ProceduralMaterial* material);
    void QueueLink(ProceduralMaterial* material);
    void RegisterAnimated(ProceduralMaterial* material);
    void RemoveMaterial(ProceduralMaterial* material);
    void RemoveTexture(ProceduralTexture* texture);
    void RemoveArchive(SubstanceArchive* archive);
    // Substance thread, during a computation: the disk cache's records become the result.
    void QueueCachedOutputs(const SubstanceOutputs& outputs);
    // A wake-up the thread has not finished yet (tests wait for it to clear).
    bool IsWakePending() const { return wakePending.load() != 0; }
    // Requests of the material in the queue and in the input changes (tests).
    int CountQueuedRequests(ProceduralMaterial* material);
    int CountInputChangeRequests(ProceduralMaterial* material);
    // Whether the system holds work of the material (tests).
    bool HoldsMaterial(ProceduralMaterial* material);

    // Budget and callbacks.
    void ApplyMemoryBudget(ProceduralMaterial* material, bool working, bool fromCallback);
    void BeginComputation();
    void RegisterInputImage(SubstanceKit::Handle* handle, ProceduralMaterial* material);
    void ReleaseInputImages(SubstanceKit::Handle* handle);
    SubstanceKit::Context* GetContext() const { return context; }
    std::map<uint32_t, ProceduralTexture*>& GetOutputTextures() { return outputTextures; }
    SubstanceRequest* GetCurrent() const { return current; }
    Mutex& GetLinkMutex() { return linkMutex; }

    static void* OnMalloc(size_t bytes, size_t alignment);
    static void OnFree(void* block);

    // Thread side (tests may call them on their own thread when no thread runs).
    void ProcessNextRequest();
    void LinkPendingMaterials();

private:
    static void* ThreadEntry(void* userData);
    void ThreadMain();
    void Wake();
    void DestroyRequest(SubstanceRequest* request, bool freeBuffers);
    bool ListHoldsGeneration(std::list<SubstanceRequest*>& list, Mutex& mutex, int gen);
    // Destroys and removes, under the list's lock, every request of the material.
    void DropRequestsOf(std::list<SubstanceRequest*>& list, Mutex& mutex, const ProceduralMaterial* material);

    uint32_t deviceRecord = 0;
    SubstanceKit::Context* context = nullptr;
    std::map<uint32_t, ProceduralTexture*> outputTextures;
    std::atomic<int> generation{0};
    std::list<SubstanceRequest*> inputChanges;
    std::list<SubstanceRequest*> queue;
    std::list<SubstanceRequest*> processed;
    std::vector<ProceduralMaterial*> pendingLoads;
    Thread thread;
    Mutex queueMutex, processedMutex, currentMutex, pendingLoadsMutex, inputChangesMutex;
    SubstanceRequest* current = nullptr;
    ProceduralMaterial* budgetedMaterial = nullptr;
    Mutex budgetMutex;
    std::vector<ProceduralMaterial*> animatedSubstances;
    int processorUsage = 1;
    Mutex linkMutex;
    Mutex animatedMutex;
    std::atomic<bool> isWaiting{false};
    Semaphore wakeSemaphore;
    std::atomic<int> wakePending{0};
    std::map<SubstanceKit::Handle*, std::set<int32_t>> inputImageOwners; // material instance IDs
};

// The system, or null before its creation and after its destruction.
SubstanceSystem* GetSubstanceSystem();
// Creates and destroys the system (the package class's callbacks; tests).
void CreateSubstanceSystem();
void DestroySubstanceSystem();

// Links the materials as one batch; failures mark the materials concerned broken (0x800).
void PackSubstances(const std::vector<ProceduralMaterial*>& materials);
