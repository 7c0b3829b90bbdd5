/*
 * Schedules the linking and computing of procedural materials on a background thread and hands the
 * finished pixel buffers to their textures in Update. Update drives the work: it wakes the thread
 * while anything is listed, and each wake-up links what is pending and computes at most one
 * request. During a computation the kit calls back into the free functions here, which reach the
 * system through GetSubstanceSystem and store each output's buffer in the current request. The
 * request owns those buffers until DestroyRequest frees them.
 */
#include "Runtime/GraphicsResources/Procedural/SubstanceSystem.h"

#include "Platform/SubstanceKit/SubstanceKit.h"
#include "Runtime/GraphicsResources/Procedural/ProceduralTexture.h"
#include "Runtime/GraphicsResources/Procedural/SubstanceArchive.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"

#include <algorithm>
#include <cstdio>
#include <pthread.h>

void InstallProceduralMaterialHooks(bool install);

namespace
{
SubstanceSystem* s_SubstanceSystem = nullptr;

// Leads from the output's index to its ID and from there to the texture through outputTextures,
// which ProcessNextRequest clears before each computation. An output with no entry there is
// ignored and its pixels are not fetched.
void OnOutputCompletedCallback(SubstanceKit::Handle* handle, unsigned outputIndex, size_t)
{
    SubstanceSystem* system = GetSubstanceSystem();
    if (system == nullptr)
        return;
    SubstanceKit::OutputDesc desc;
    if (SubstanceKit::HandleGetOutputDesc(handle, outputIndex, &desc) != 0)
        return;
    auto it = system->GetOutputTextures().find(desc.outputId);
    if (it == system->GetOutputTextures().end())
        return;
    ProceduralTexture* texture = it->second;
    if (texture->GetOutputUID() != desc.outputId)
    {
        char text[96];
        std::snprintf(text, sizeof(text), "Received Substance output %08x with no associated texture", desc.outputId);
        WarningString(text);
        return;
    }
    SubstanceRequest* current = system->GetCurrent();
    SubstanceKit::Texture record;
    const bool grabbed = SubstanceKit::HandleGetOutputs(handle, 2, desc.outputId, 1, &record) == 0;
    if (!grabbed)
    {
        ErrorStringObject("Failed to retrieve substance texture data",
                          current != nullptr && current->material != nullptr ? current->material->GetInstanceID() : 0);
        // A failed fetch still stores a record, a default-built one in place of whatever the call
        // left behind, so UploadSubstanceTexture can receive such records too.
        record = SubstanceKit::Texture();
    }
    // No request is there to own the fetched buffer, so it has to be freed here.
    if (current == nullptr)
    {
        SubstanceSystem::OnFree(record.buffer);
        return;
    }
    // If the texture already has a record in this request, that record holds the pointer to the
    // earlier buffer, which must be freed before it is overwritten.
    if (auto old = current->outputs.find(texture); old != current->outputs.end() && old->second.buffer != nullptr)
        SubstanceSystem::OnFree(old->second.buffer);
    current->outputs[texture] = record;
}

void OnRaiseMemoryBudgetCallback(SubstanceKit::Handle*)
{
    SubstanceSystem* system = GetSubstanceSystem();
    if (system == nullptr || system->GetCurrent() == nullptr)
        return;
    // Level 3 is no limit already: a further raise would wrap to the smallest budget.
    ProceduralMaterial* material = system->GetCurrent()->material;
    if (material != nullptr && material->GetComputeBudgetLevel() == 3)
        return;
    system->ApplyMemoryBudget(material, true, true);
}

void* OnMallocCallback(size_t bytes, size_t alignment)
{
    return SubstanceSystem::OnMalloc(bytes, alignment);
}

void OnFreeCallback(void* block)
{
    SubstanceSystem::OnFree(block);
}

void OnInputImageRequestCallback(SubstanceKit::Handle*, size_t, unsigned inputIndex, SubstanceKit::Texture** slot,
                                 const SubstanceKit::TextureInputDesc* desc)
{
    SubstanceSystem* system = GetSubstanceSystem();
    if (system == nullptr || system->GetCurrent() == nullptr || desc == nullptr)
        return;
    system->GetCurrent()->material->ApplyTextureInput(inputIndex, *desc, slot);
}

// Nothing is released image by image: ProcessNextRequest lets go of a handle's input images
// together, through ReleaseInputImages, after the last material of a batch.
void OnInputImageReleaseCallback(SubstanceKit::Handle*, size_t, unsigned, SubstanceKit::Texture*) {}

// The kit takes callbacks of different signatures through one pointer type. The cast switches off
// the compiler's check, so each callback's parameters must match exactly what the kit passes for
// that slot.
template <class F> SubstanceKit::GenericCallback AsGeneric(F function)
{
    return reinterpret_cast<SubstanceKit::GenericCallback>(function);
}

bool IsMainThread()
{
    return pthread_equal(pthread_self(), GetMainThreadID()) != 0;
}

// Materials can share one substanceData, so the computation of one also uses the record of the
// other. Two null pointers do not count as sharing, or materials that are not linked would all
// match one another.
bool SharesLinkedRecord(const SubstanceRequest* request, const ProceduralMaterial* material)
{
    return request != nullptr && request->material != nullptr &&
           (request->material == material ||
            (material->substanceData != nullptr && request->material->substanceData == material->substanceData));
}
} // namespace

SubstanceSystem* GetSubstanceSystem()
{
    return s_SubstanceSystem;
}

void CreateSubstanceSystem()
{
    if (s_SubstanceSystem != nullptr)
        return;
    GetProceduralInputMutex();
    // The hooks go in once the system exists, and DestroySubstanceSystem takes them out before
    // deleting it, so they are installed only while there is a system.
    s_SubstanceSystem = new SubstanceSystem();
    InstallProceduralMaterialHooks(true);
}

void DestroySubstanceSystem()
{
    if (s_SubstanceSystem == nullptr)
        return;
    InstallProceduralMaterialHooks(false);
    delete s_SubstanceSystem;
    s_SubstanceSystem = nullptr;
}

SubstanceSystem::SubstanceSystem()
{
    // Semaphore, context and callbacks must be ready before thread.Run, because the new thread
    // waits on the semaphore at once and computes as soon as it is woken.
    wakeSemaphore.Create();
    SubstanceKit::ContextInit(&context, &deviceRecord, 0x10004, 0);
    // The kit's buffers come from OnMalloc, so whoever takes one over must give it back through
    // OnFree.
    SubstanceKit::ContextSetCallback(context, SubstanceKit::kCallbackMalloc, AsGeneric(&OnMallocCallback));
    SubstanceKit::ContextSetCallback(context, SubstanceKit::kCallbackFree, AsGeneric(&OnFreeCallback));
    SubstanceKit::ContextSetCallback(context, SubstanceKit::kCallbackInputImageLock,
                                     AsGeneric(&OnInputImageRequestCallback));
    SubstanceKit::ContextSetCallback(context, SubstanceKit::kCallbackInputImageUnlock,
                                     AsGeneric(&OnInputImageReleaseCallback));
    SubstanceKit::ContextSetCallback(context, SubstanceKit::kCallbackRaiseMemoryBudget,
                                     AsGeneric(&OnRaiseMemoryBudgetCallback));
    SubstanceKit::ContextSetCallback(context, SubstanceKit::kCallbackOutputCompleted,
                                     AsGeneric(&OnOutputCompletedCallback));
    thread.SetName("OrvexSubstanceThread");
    thread.Run(&SubstanceSystem::ThreadEntry, this);
    processorUsage = 1;
    thread.SetPriority(kLowestPriority);
}

SubstanceSystem::~SubstanceSystem()
{
    // The quit flag must be set before the signal, or the thread could wake, see no flag and wait
    // again for good. The semaphore is signalled directly because Wake does nothing while
    // wakePending is 1. Once the thread has ended, the context can go and the lists are walked
    // without their locks.
    thread.SignalQuit();
    wakeSemaphore.Signal();
    thread.WaitForExit(false);
    SubstanceKit::ContextRelease(context);
    for (std::list<SubstanceRequest*>* list : {&inputChanges, &queue, &processed})
    {
        for (SubstanceRequest* request : *list)
            DestroyRequest(request, true);
        list->clear();
    }
    if (current != nullptr)
        DestroyRequest(current, true);
    current = nullptr;
    wakeSemaphore.Destroy();
}

void* SubstanceSystem::ThreadEntry(void* userData)
{
    static_cast<SubstanceSystem*>(userData)->ThreadMain();
    return nullptr;
}

// Each wake-up handles at most one request, so three queued requests need three; Update supplies
// them while work remains. The flag is tested again after the wait so that the destructor's signal
// leads out of the loop.
void SubstanceSystem::ThreadMain()
{
    while (!thread.IsQuitSignaled())
    {
        wakeSemaphore.WaitForSignal();
        if (thread.IsQuitSignaled())
            break;
        ProcessNextRequest();
        // Sets wakePending to 0 whatever it was; a failed exchange reloads expected and tries
        // again. A Wake during the pass sends no second signal, and the next Update that finds
        // work wakes the thread afresh.
        int expected = wakePending.load();
        while (!wakePending.compare_exchange_weak(expected, 0, std::memory_order_seq_cst))
        {
        }
    }
}

// Signals only on the change from 0 to 1. Without the flag, a computation lasting ten frames would
// pile up ten signals, one from each Update.
void SubstanceSystem::Wake()
{
    int expected = 0;
    if (wakePending.compare_exchange_strong(expected, 1, std::memory_order_seq_cst))
        wakeSemaphore.Signal();
}

// Deletes the request but not its material, which it only points to. Pass false for freeBuffers
// only when something else has taken the pixel buffers over.
void SubstanceSystem::DestroyRequest(SubstanceRequest* request, bool freeBuffers)
{
    if (freeBuffers)
        for (auto& [texture, record] : request->outputs)
            if (record.buffer != nullptr)
                OnFree(record.buffer);
    delete request;
}

void* SubstanceSystem::OnMalloc(size_t bytes, size_t alignment)
{
    // An alignment of 0 is raised to 1 for the allocator. When memory runs out the caller gets
    // null and an error is logged.
    void* block = MallocWithLabel(bytes, int(std::max<size_t>(alignment, 1)), kMemSubstance,
                                  kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    if (block == nullptr)
        ErrorString("Could not allocate memory in OnMalloc (SubstanceSystem)");
    return block;
}

void SubstanceSystem::OnFree(void* block)
{
    if (block != nullptr)
        FreeWithLabel(block, kMemSubstance);
}

// Links what is pending, then takes one request through its computation on the calling thread.
// Linking comes first because it queues the rebuilds of newly linked materials, so one of them can
// be computed in this same pass.
void SubstanceSystem::ProcessNextRequest()
{
    LinkPendingMaterials();
    {
        MutexAutoLock lock(queueMutex);
        if (queue.empty())
            return;
        // Taken while queueMutex is still held, so that no thread using these locks finds the
        // request gone from queue and not yet in current.
        MutexAutoLock currentLock(currentMutex);
        current = queue.front();
        queue.pop_front();
    }
    SubstanceRequest* request = current;
    ProceduralMaterial* material = request->material;
    for (const auto& [name, value] : request->inputChanges)
        material->ApplyInputValue(name, value);
    // The completion callback looks textures up here by output ID; an entry left from the previous
    // request could send this material's pixels to the wrong texture.
    outputTextures.clear();
    const bool ready = material->StartComputation(request->outputs);
    // After the material marked as the end of a linked batch, the handle goes from the working
    // budget to the one for the cache size, and the input images held for it are released.
    // Clearing the flag keeps this from repeating at every later rebuild.
    if (material->HasFlag(kProceduralLastOfBatch))
    {
        {
            MutexAutoLock lock(budgetMutex);
            ApplyMemoryBudget(material, false, false);
        }
        ReleaseInputImages(material->GetSubstanceHandle());
        material->ClearFlag(kProceduralLastOfBatch);
    }
    if (ready)
    {
        {
            MutexAutoLock lock(processedMutex);
            processed.push_back(request);
        }
        MutexAutoLock lock(currentMutex);
        current = nullptr;
    }
    else
    {
        // Nothing is uploaded when StartComputation returns false. The request is deleted and
        // current cleared under one lock, because RemoveMaterial reads current->material under it
        // and must not meet the deleted request.
        MutexAutoLock lock(currentMutex);
        DestroyRequest(request, true);
        current = nullptr;
    }
}

// Links the pending materials as one batch and queues the computations that should follow.
// linkMutex is held to the end, so RemoveMaterial waits until the batch has finished with its
// pointers. It is taken only after the first pendingLoadsMutex lock has ended, as link comes
// before pendingLoads in the nesting order.
void SubstanceSystem::LinkPendingMaterials()
{
    {
        MutexAutoLock lock(pendingLoadsMutex);
        if (pendingLoads.empty())
            return;
    }
    MutexAutoLock link(linkMutex);
    std::vector<ProceduralMaterial*> batch;
    {
        MutexAutoLock lock(pendingLoadsMutex);
        // The link works on a copy, so other threads can add materials meanwhile; those stay
        // pending for the next pass. The batch's own entries also stay listed until each is
        // handled, so HoldsMaterial and IsGenerationComplete still count them.
        batch = pendingLoads;
    }
    PackSubstances(batch);
    for (ProceduralMaterial* material : batch)
    {
        // A linked material is computed at once unless the world is playing,
        // kProceduralGenerateOnLink is unset and the loading behavior is 0 or 5. Behavior 1, for
        // example, is queued in any case, while 0 in a playing world waits for a QueueRebuild.
        if (material->HasFlag(kProceduralBroken))
        {
        }
        else if (material->HasFlag(kProceduralGenerateOnLink) || !IsWorldPlaying() ||
                 (material->GetLoadingBehavior() != 0 && material->GetLoadingBehavior() != 5))
            QueueRebuild(material);
        MutexAutoLock lock(pendingLoadsMutex);
        if (auto it = std::find(pendingLoads.begin(), pendingLoads.end(), material); it != pendingLoads.end())
            pendingLoads.erase(it);
    }
    // The batch can be empty: RemoveMaterial may have taken out the only entry between the first
    // test and the copy.
    if (!batch.empty())
        batch.back()->SetFlag(kProceduralLastOfBatch);
}

// Nothing else calls Wake, so queued work starts on the thread only after an Update. The lists are
// tested one after the other, each under its own lock; work added just after its list was tested
// is found at the next call.
void SubstanceSystem::Update(int mode)
{
    bool busy;
    {
        MutexAutoLock a(pendingLoadsMutex);
        busy = !pendingLoads.empty();
    }
    {
        MutexAutoLock a(inputChangesMutex);
        busy = busy || !inputChanges.empty();
    }
    {
        MutexAutoLock a(queueMutex);
        busy = busy || !queue.empty();
    }
    {
        MutexAutoLock a(processedMutex);
        busy = busy || !processed.empty();
    }
    {
        MutexAutoLock a(currentMutex);
        busy = busy || current != nullptr;
    }
    if (busy)
        Wake();
    {
        MutexAutoLock lock(inputChangesMutex);
        for (SubstanceRequest* request : inputChanges)
            DestroyRequest(request, true);
        inputChanges.clear();
    }
    // Animation stands still while WaitUntilIdle runs, since new input values could keep adding
    // work to the wait. Without a time manager the materials are stepped at time 0.
    if (!isWaiting.load() && mode == 0)
    {
        MutexAutoLock lock(animatedMutex);
        const TimeManager* time = GetTimeManagerPtr();
        const float now = time != nullptr ? float(time->GetCurTime()) : 0.0f;
        for (size_t i = 0; i < animatedSubstances.size(); ++i)
            animatedSubstances[i]->UpdateAnimation(now);
    }
    // Uploads at most two results per call, which bounds the work in one frame: five finished
    // requests take three calls, 2 + 2 + 1. The upload runs outside the lock, so the thread can
    // add results meanwhile.
    for (int integrated = 0; integrated < 2; ++integrated)
    {
        SubstanceRequest* request = nullptr;
        {
            MutexAutoLock lock(processedMutex);
            if (processed.empty())
                break;
            request = processed.front();
            processed.pop_front();
        }
        for (auto& [texture, record] : request->outputs)
            texture->UploadSubstanceTexture(record);
        DestroyRequest(request, true);
    }
    // Drops requests that have not begun. The one in current runs on, and its result waits in
    // processed for a later call.
    if (mode == 1)
    {
        MutexAutoLock lock(queueMutex);
        for (SubstanceRequest* request : queue)
            DestroyRequest(request, true);
        queue.clear();
    }
}

// Puts the value where the material's next computation will read it, but starts no computation. An
// existing request is reused, and a later value for the same name replaces the earlier: 0.2 and
// then 0.7 before a rebuild computes only 0.7.
void SubstanceSystem::QueueInputChange(ProceduralMaterial* material, const std::string& inputName,
                                       const SubstanceValue& value)
{
    if (material->HasFlag(kProceduralBroken))
        return;
    if (material->GetSubstanceHandle() == nullptr)
    {
        material->ApplyInputValue(inputName, value);
        return;
    }
    {
        MutexAutoLock lock(queueMutex);
        // A queued request has not started, so the change can still join it. The one in current is
        // not searched, because its changes may already have been applied.
        for (SubstanceRequest* request : queue)
            if (request->material == material)
            {
                request->inputChanges[inputName] = value;
                return;
            }
    }
    {
        MutexAutoLock lock(inputChangesMutex);
        for (SubstanceRequest* request : inputChanges)
            if (request->material == material)
            {
                request->inputChanges[inputName] = value;
                return;
            }
    }
    {
        MutexAutoLock lock(pendingLoadsMutex);
        if (std::find(pendingLoads.begin(), pendingLoads.end(), material) != pendingLoads.end())
        {
            material->ApplyInputValue(inputName, value);
            return;
        }
    }
    auto* request = new SubstanceRequest();
    request->material = material;
    request->inputChanges[inputName] = value;
    MutexAutoLock lock(inputChangesMutex);
    inputChanges.push_back(request);
}

// Keeps at most one waiting computation per material: three calls before the thread gets to it
// give one request. A material without a handle goes through QueueLink instead, and
// LinkPendingMaterials queues the rebuild.
void SubstanceSystem::QueueRebuild(ProceduralMaterial* material)
{
    if (material->HasFlag(kProceduralBroken))
        return;
    if (material->GetSubstanceHandle() != nullptr)
    {
        {
            MutexAutoLock lock(queueMutex);
            for (SubstanceRequest* request : queue)
                if (request->material == material)
                    return;
        }
        {
            MutexAutoLock lock(inputChangesMutex);
            for (auto it = inputChanges.begin(); it != inputChanges.end(); ++it)
                if ((*it)->material == material)
                {
                    // The collected changes become the rebuild's request. Both locks are held
                    // during the move, so the request is not seen missing from both lists. The
                    // iterator is invalid after the erase, hence the immediate return.
                    MutexAutoLock queueLock(queueMutex);
                    queue.push_back(*it);
                    inputChanges.erase(it);
                    return;
                }
        }
        auto* request = new SubstanceRequest();
        request->material = material;
        MutexAutoLock lock(queueMutex);
        queue.push_back(request);
        return;
    }
    // In these cases LinkPendingMaterials would link the material without computing it; the flag
    // carries the request for a rebuild over to it.
    if (IsWorldPlaying() && (material->GetLoadingBehavior() == 0 || material->GetLoadingBehavior() == 5))
        material->SetFlag(kProceduralGenerateOnLink);
    QueueLink(material);
}

void SubstanceSystem::QueueLink(ProceduralMaterial* material)
{
    if (material->HasFlag(kProceduralBroken) || material->GetSubstanceHandle() != nullptr)
        return;
    {
        MutexAutoLock lock(inputChangesMutex);
        for (auto it = inputChanges.begin(); it != inputChanges.end(); ++it)
            if ((*it)->material == material)
            {
                SubstanceRequest* request = *it;
                inputChanges.erase(it);
                // The request is destroyed below and would take its values with it, so they are
                // written into the material first.
                for (const auto& [name, value] : request->inputChanges)
                    material->ApplyInputValue(name, value);
                DestroyRequest(request, true);
                break;
            }
    }
    MutexAutoLock lock(pendingLoadsMutex);
    if (std::find(pendingLoads.begin(), pendingLoads.end(), material) == pendingLoads.end())
        pendingLoads.push_back(material);
}

void SubstanceSystem::RegisterAnimated(ProceduralMaterial* material)
{
    if (!material->HasFlag(kProceduralAnimated))
        return;
    MutexAutoLock lock(animatedMutex);
    if (std::find(animatedSubstances.begin(), animatedSubstances.end(), material) == animatedSubstances.end())
        animatedSubstances.push_back(material);
}

void SubstanceSystem::DropRequestsOf(std::list<SubstanceRequest*>& list, Mutex& mutex, const ProceduralMaterial* material)
{
    MutexAutoLock lock(mutex);
    for (auto it = list.begin(); it != list.end();)
    {
        if ((*it)->material == material)
        {
            DestroyRequest(*it, true);
            it = list.erase(it);
        }
        else
            ++it;
    }
}

// Removes the material's work in the order in which work moves: pending links feed queue, queue
// feeds current, and current feeds processed, so each place is emptied only after its source.
// Called from within this material's own computation it would never return, because current could
// not change.
void SubstanceSystem::RemoveMaterial(ProceduralMaterial* material)
{
    if (material->HasFlag(kProceduralRemoved))
        return;
    if (material->HasFlag(kProceduralAnimated))
    {
        MutexAutoLock lock(animatedMutex);
        std::erase(animatedSubstances, material);
    }
    {
        MutexAutoLock a(animatedMutex);
        // Waits for a link in progress, which may be queueing this very material; the request it
        // leaves is caught by the drop from queue below.
        MutexAutoLock b(linkMutex);
        MutexAutoLock c(pendingLoadsMutex);
        std::erase(pendingLoads, material);
    }
    DropRequestsOf(queue, queueMutex, material);
    DropRequestsOf(inputChanges, inputChangesMutex, material);
    currentMutex.Lock();
    // Waits for another material's computation too if both share one linked record. The lock is
    // let go during the sleep, or ProcessNextRequest could never clear current.
    while (SharesLinkedRecord(current, material))
    {
        currentMutex.Unlock();
        Thread::Sleep(0.001);
        currentMutex.Lock();
    }
    currentMutex.Unlock();
    DropRequestsOf(processed, processedMutex, material);
    {
        MutexAutoLock lock(budgetMutex);
        if (budgetedMaterial == material)
            budgetedMaterial = nullptr;
    }
    material->SetFlag(kProceduralRemoved);
}

// Requests hold their outputs by texture pointer, so all work of the texture's material is
// dropped, not just this output.
void SubstanceSystem::RemoveTexture(ProceduralTexture* texture)
{
    if (texture->GetSubstanceMaterial() != nullptr)
        RemoveMaterial(texture->GetSubstanceMaterial());
}

// Matches by package, and again clears processed only after current has finished. GetPackage must
// still return this archive for its materials at the time of the call, or their entries stay
// listed.
void SubstanceSystem::RemoveArchive(SubstanceArchive* archive)
{
    auto ofArchive = [archive](const ProceduralMaterial* m) { return m->GetPackage() == archive; };
    auto requestOfArchive = [archive](const SubstanceRequest* r) { return r->material->GetPackage() == archive; };
    {
        MutexAutoLock lock(animatedMutex);
        std::erase_if(animatedSubstances, ofArchive);
    }
    {
        MutexAutoLock a(animatedMutex);
        MutexAutoLock b(linkMutex);
        MutexAutoLock c(pendingLoadsMutex);
        std::erase_if(pendingLoads, ofArchive);
    }
    {
        MutexAutoLock lock(queueMutex);
        for (auto it = queue.begin(); it != queue.end();)
        {
            if (requestOfArchive(*it))
            {
                DestroyRequest(*it, true);
                it = queue.erase(it);
            }
            else
                ++it;
        }
    }
    currentMutex.Lock();
    while (current != nullptr && requestOfArchive(current))
    {
        currentMutex.Unlock();
        Thread::Sleep(0.001);
        currentMutex.Lock();
    }
    currentMutex.Unlock();
    {
        MutexAutoLock lock(processedMutex);
        for (auto it = processed.begin(); it != processed.end();)
        {
            if (requestOfArchive(*it))
            {
                DestroyRequest(*it, true);
                it = processed.erase(it);
            }
            else
                ++it;
        }
    }
    MutexAutoLock lock(budgetMutex);
    if (budgetedMaterial != nullptr && ofArchive(budgetedMaterial))
        budgetedMaterial = nullptr;
}

// Takes over the buffers in outputs, which DestroyRequest later frees, so the caller must not. A
// buffer held for the same texture is freed before it is replaced. Given current's own outputs it
// has to return at once, or it would free the buffers and keep their pointers.
void SubstanceSystem::QueueCachedOutputs(const SubstanceOutputs& outputs)
{
    if (current == nullptr || &current->outputs == &outputs)
        return;
    for (auto& [texture, record] : current->outputs)
        if (record.buffer != nullptr && outputs.count(texture) != 0)
            OnFree(record.buffer);
    for (const auto& [texture, record] : outputs)
        current->outputs[texture] = record;
}

bool SubstanceSystem::ListHoldsGeneration(std::list<SubstanceRequest*>& list, Mutex& mutex, int gen)
{
    MutexAutoLock lock(mutex);
    return std::any_of(list.begin(), list.end(),
                       [gen](const SubstanceRequest* r) { return r->material->GetGeneration() == gen; });
}

// Only the newest generation counts: after BeginLoad has raised it from 3 to 4, work of a
// generation 3 material no longer matters. The places are searched in the order work moves through
// them, so a request that moves on meanwhile is met at a later one.
bool SubstanceSystem::IsGenerationComplete()
{
    const int gen = GetGeneration();
    {
        MutexAutoLock lock(pendingLoadsMutex);
        if (std::any_of(pendingLoads.begin(), pendingLoads.end(),
                        [gen](const ProceduralMaterial* m) { return m->GetGeneration() == gen; }))
            return false;
    }
    if (ListHoldsGeneration(inputChanges, inputChangesMutex, gen) || ListHoldsGeneration(queue, queueMutex, gen))
        return false;
    {
        MutexAutoLock lock(currentMutex);
        if (current != nullptr && current->material->GetGeneration() == gen)
            return false;
    }
    return !ListHoldsGeneration(processed, processedMutex, gen);
}

int SubstanceSystem::CountQueuedRequests(ProceduralMaterial* material)
{
    MutexAutoLock lock(queueMutex);
    return int(std::count_if(queue.begin(), queue.end(), [material](const SubstanceRequest* r) { return r->material == material; }));
}

int SubstanceSystem::CountInputChangeRequests(ProceduralMaterial* material)
{
    MutexAutoLock lock(inputChangesMutex);
    return int(std::count_if(inputChanges.begin(), inputChanges.end(),
                             [material](const SubstanceRequest* r) { return r->material == material; }));
}

bool SubstanceSystem::HoldsMaterial(ProceduralMaterial* material)
{
    {
        MutexAutoLock lock(pendingLoadsMutex);
        if (std::find(pendingLoads.begin(), pendingLoads.end(), material) != pendingLoads.end())
            return true;
    }
    auto holds = [material](std::list<SubstanceRequest*>& list, Mutex& mutex) {
        MutexAutoLock lock(mutex);
        return std::any_of(list.begin(), list.end(), [material](const SubstanceRequest* r) { return r->material == material; });
    };
    if (holds(inputChanges, inputChangesMutex) || holds(queue, queueMutex) || holds(processed, processedMutex))
        return true;
    MutexAutoLock lock(currentMutex);
    return current != nullptr && current->material == material;
}

// Waits for the newest generation, not for all work. On the main thread it must call Update
// itself, which wakes the thread and empties processed. Called elsewhere, it needs the main thread
// to go on calling Update.
void SubstanceSystem::WaitUntilIdle()
{
    isWaiting.store(true);
    while (!IsGenerationComplete())
    {
        if (IsMainThread())
            Update(0);
        Thread::Sleep(0.001);
    }
    isWaiting.store(false);
}

void SubstanceSystem::ApplyMemoryBudget(ProceduralMaterial* material, bool working, bool fromCallback)
{
    if (material == nullptr)
        return;
    SubstanceKit::Handle* handle = material->GetSubstanceHandle();
    if (handle == nullptr)
        return;
    SubstanceKit::HardResources record;
    // Byte 4 + n belongs to processor n: 9 if it is in use, otherwise 1. With processorUsage 1,
    // byte 4 is 9 and bytes 5 to 35 are 1.
    for (int processor = 0; processor < 32; ++processor)
        record.bytes[4 + processor] = processor < processorUsage ? 9 : 1;
    if (fromCallback)
        material->SetComputeBudgetLevel(material->GetComputeBudgetLevel() + 1);
    uint32_t budget;
    if (working)
    {
        const int level = material->GetComputeBudgetLevel();
        // A level outside 0 to 3, such as 4, falls back to the budget of level 0.
        budget = (level >= 0 && level <= 3) ? GetSubstanceMemoryBudget(level) : GetSubstanceMemoryBudget(0);
    }
    else
        budget = GetSubstanceMemoryBudget(material->GetCacheSize());
    // Stored lowest byte first on any machine: 0x12345678 gives 78 56 34 12 in bytes 68 to 71.
    for (int i = 0; i < 4; ++i)
        record.bytes[68 + i] = uint8_t(budget >> (8 * i));
    if (SubstanceKit::HandleSetHardResources(handle, 0, &record, nullptr, 0) != 0)
        ErrorStringObject("Failed to set substance memory budget", material->GetInstanceID());
    // Within the callback the computation is already running, so it is not started again. A
    // failure here or above is logged and nothing is undone.
    if (!fromCallback && SubstanceKit::HandleStart(handle, 0) != 0)
        ErrorStringObject("Failed to update substance memory budget", material->GetInstanceID());
}

// Moves the working budget to the current material. If A held it and B starts on another handle,
// A's handle first drops to its cache budget. With a shared handle that step is skipped, as B's
// budget replaces A's anyway.
void SubstanceSystem::BeginComputation()
{
    MutexAutoLock lock(budgetMutex);
    ProceduralMaterial* material = current != nullptr ? current->material : nullptr;
    if (budgetedMaterial != nullptr && material != nullptr &&
        budgetedMaterial->GetSubstanceHandle() != material->GetSubstanceHandle())
        ApplyMemoryBudget(budgetedMaterial, false, false);
    budgetedMaterial = material;
    ApplyMemoryBudget(material, true, false);
}

void SubstanceSystem::RegisterInputImage(SubstanceKit::Handle* handle, ProceduralMaterial* material)
{
    // Materials sharing a handle collect in one set, and registering the same one twice adds
    // nothing.
    inputImageOwners[handle].insert(material->GetInstanceID());
}

void SubstanceSystem::ReleaseInputImages(SubstanceKit::Handle* handle)
{
    auto it = inputImageOwners.find(handle);
    if (it == inputImageOwners.end())
        return;
    // Kept by instance ID: a material destroyed meanwhile is not found and not touched.
    for (int32_t instanceID : it->second)
    {
        Object* live = FindObjectInMemory(instanceID);
        if (live != nullptr && live->IsDerivedFromClassID(ProceduralMaterial::kClassID))
            static_cast<ProceduralMaterial*>(live)->ReleaseInputImages();
    }
    it->second.clear();
}
