/*
 * Tears the engine down through two tables of function pointers, the steps around the object
 * destruction and the hooks inside it. PlayerShutdownEngine runs the steps in order, with
 * PlayerCleanupManagers right after rendering is finished. That one destroys objects in passes;
 * each pass gathers instance IDs first and then looks them up one by one. Null entries in either
 * table are skipped, so other systems must fill theirs before the quit.
 */
#include "Runtime/PlayerAndLoading/Player/PlayerShutdown.h"

#include "Runtime/ObjectModel/ClassIDs.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/MessageHandler.h"
#include "Runtime/ObjectModel/ModuleCallbackTable.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/PersistentManagerInterface.h"
#include "Runtime/ShadersAndMaterials/Shader.h"

#include <vector>

namespace
{
// Game objects with this bit are passed over by the two scene passes and destroyed later, under
// the object-map lock.
constexpr uint32_t kPersistentObjectFlag = 1u << 20;
// Hide flag 4 in the flags word: objects that outlive level changes.
constexpr uint32_t kDontSaveObjectFlag = 0x10000;

void CleanupModules()
{
    ModuleCallbackTable& table = GetGlobalCallbackTable();
    RunModuleInitCallbacks(table);
    table.cleanup.Invoke();
}

PlayerShutdownSteps DefaultSteps()
{
    // The empty braces null every step, so the ones not set below are skipped by Run.
    PlayerShutdownSteps steps{};
    steps.destroyMessageTable = &CleanupMessageHandlers;
    steps.cleanupClasses = &CleanupAllClasses;
    steps.cleanupModules = &CleanupModules;
    // The shared error form, then the shader language's tables, the keyword registry and the
    // interned names.
    steps.freeShaderStaticData = &Shader::Shutdown;
    steps.stopBatchDeleteThread = &StopBatchDeleteThread;
    return steps;
}

PlayerShutdownSteps s_Steps = DefaultSteps();

void Run(void (*step)())
{
    if (step != nullptr)
        step();
}

// Returns IDs and not pointers, since a pointer further down the list would dangle once an earlier
// destruction took its object too.
std::vector<int32_t> CollectIDs(bool (*select)(const Object&))
{
    std::vector<Object*> objects;
    FindObjectsOfType(0, &objects, true);
    std::vector<int32_t> ids;
    for (Object* object : objects)
        if (select(*object))
            ids.push_back(object->GetInstanceID());
    return ids;
}

bool IsSceneGameObject(const Object& object)
{
    return object.IsDerivedFromClassID(GameObject::kClassID) && (object.GetObjectFlags() & kPersistentObjectFlag) == 0;
}

// A destruction may take others with it (a game object its components): every pass looks each ID
// up again.
void DestroyCheckedEach(const std::vector<int32_t>& ids)
{
    for (int32_t id : ids)
        if (Object* object = FindObjectInMemory(id))
            DestroyObjectChecked(object, false);
}

// Call only with the object map locked, as PlayerCleanupManagers does; DestroyCheckedEach serves
// the passes before the lock.
void DestroyUnlockedEach(const std::vector<int32_t>& ids)
{
    for (int32_t id : ids)
        if (Object* object = ObjectFromInstanceIDLocked(id, true))
            DestroyObjectUnlocked(object);
}
} // namespace

PlayerShutdownSteps& GetPlayerShutdownSteps()
{
    return s_Steps;
}

void ResetPlayerShutdownSteps()
{
    // Drops steps installed from outside as well, such as finishRendering.
    s_Steps = DefaultSteps();
}

PlayerCleanupHooks& GetPlayerCleanupHooks()
{
    static PlayerCleanupHooks hooks{};
    return hooks;
}

void PlayerCleanupManagers()
{
    PlayerCleanupHooks& hooks = GetPlayerCleanupHooks();
    Run(hooks.stopGIRuntimeManagers);

    // Example by flags word: a game object with 0x10000 is spared here and taken by the next pass;
    // one with 0x100000 is spared by both and goes in the first pass under the lock; one with
    // 0x110000 waits for the second pass there.
    DestroyCheckedEach(CollectIDs([](const Object& object) {
        return IsSceneGameObject(object) && (object.GetObjectFlags() & kDontSaveObjectFlag) == 0;
    }));
    DestroyCheckedEach(CollectIDs(&IsSceneGameObject));

    // Held to the end of the function, so the five hooks below run under it too.
    LockObjectMap();
    Run(hooks.cleanupTextRendering);
    Run(hooks.flushTemporaryBufferPool);
    Run(hooks.clearShaderGlobalState);
    // Game managers are kept out of this pass and the next, so they are still there while the
    // other objects are destroyed.
    DestroyUnlockedEach(CollectIDs([](const Object& object) {
        return (object.GetObjectFlags() & kDontSaveObjectFlag) == 0 && !object.IsDerivedFromClassID(kGameManagerClassID);
    }));
    DestroyUnlockedEach(
        CollectIDs([](const Object& object) { return !object.IsDerivedFromClassID(kGameManagerClassID); }));
    PersistentManagerInterface* persistent = GetPersistentManagerPtr();
    for (int index = kManagerCount - 1; index >= 1; --index)
    {
        Object* manager = ManagerPtrByIndex(index);
        if (manager == nullptr)
            continue;
        // The ID is read and released from the persistent manager while the object still exists.
        if (persistent != nullptr)
            persistent->MakeObjectUnpersistent(manager->GetInstanceID(), 0);
        DestroyObjectUnlocked(manager);
        // Without this the slot would go on handing out a destroyed manager.
        SetManagerPtrByIndex(index, nullptr);
    }
    // Takes whatever remains, including a game manager that sat in no slot.
    DestroyUnlockedEach(CollectIDs([](const Object&) { return true; }));
    // Manager 0 went with the rest: its slot must not point at freed memory.
    SetManagerPtrByIndex(0, nullptr);
    Run(hooks.invalidateMaterialPropertySheets);
    Run(hooks.joinScreenshotWriter);
    UnlockObjectMap();
}

void PlayerShutdownEngine()
{
    PlayerShutdownSteps& steps = s_Steps;
    Run(steps.finishRendering);
    PlayerCleanupManagers();
    Run(steps.destroyMessageTable);
    Run(steps.cleanupClasses);
    Run(steps.cleanupModules);
    Run(steps.releaseLightingGpuObjects);
    Run(steps.freeShaderStaticData);
    Run(steps.freeGraphicsResourceMap);
    Run(steps.destroyGUIEventManager);
    // Comes after PlayerCleanupManagers, whose destructions are all done by now.
    Run(steps.stopBatchDeleteThread);
    Run(steps.destroyJobScheduler);
    Run(steps.resetObjectRegistry);
    Run(steps.deleteGraphicsResourcesGlobal);
    Run(steps.deleteLoggingGlobal);
}
