/*
 * Joins batches of loaded objects to the running world and starts the engine's graphics side once.
 * Each post-load route registers its batch and then awakes it between two callback lists; the
 * routes for main data and additional objects also collect the global managers and run the shared
 * refresh. Replacing a level destroys the old scene objects and level managers before the new
 * batch is joined. Other systems are reached through one shared table of hooks, in which a null
 * entry is skipped.
 */
#include "Runtime/PlayerAndLoading/Player/LevelIntegration.h"

#include "Runtime/ObjectModel/AfterLoadQueue.h"
#include "Runtime/ObjectModel/DelayedCallManager.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GlobalCallbacks.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/Memory/MemoryLabels.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/TimeUnits.h"
#include "Runtime/PlayerAndLoading/BuiltinResourceManager.h"
#include "Runtime/PlayerAndLoading/EngineInitialization.h"

#include <vector>

namespace
{
constexpr int kRuntimePlatformIPhonePlayer = 8;
constexpr int kDelayedCallModeAfterLoad = 16;
const char* const kEngineVersion = "5.0.2f1 (0b02744d4013)";

bool s_EngineVersionLogInitialized = false;
int s_MemoryLabelTable[kMemLabelCount];

void RunHook(void (*hook)())
{
    if (hook != nullptr)
        hook();
}

float ElapsedMilliseconds(uint64_t startTicks)
{
    // The ticks are subtracted as integers, before any rounding to floating point. A difference of
    // 2,500,000 time units gives 2.5 ms.
    return float(double(TicksToTimeUnits(GetAbsoluteTimeTicks() - startTicks)) * 1e-9) * 1000.0f;
}

GameObject* AsGameObject(Object* object)
{
    return object != nullptr && object->IsDerivedFromClassID(GameObject::kClassID) ? static_cast<GameObject*>(object)
                                                                                   : nullptr;
}
} // namespace

LevelIntegrationHooks& GetLevelIntegrationHooks()
{
    // Built at the first call, so the installers of hooks need no set order among themselves.
    static LevelIntegrationHooks hooks;
    return hooks;
}

const char* GetEngineVersionString()
{
    return kEngineVersion;
}

bool PlayerInitEngineVersionLog()
{
    if (s_EngineVersionLogInitialized)
        return true;
    LevelIntegrationHooks& hooks = GetLevelIntegrationHooks();
    PrintConsole("Initialize engine version: %s\n", kEngineVersion);
    RunHook(hooks.createJobScheduler);
    RunHook(hooks.createShaderStaticTables);
    // The classes' initialisation and the message tables belong to the start without graphics,
    // which the player always runs first: built twice, every handler would be registered twice.
    InitializeBuiltinResources();
    RunHook(hooks.loadBuiltinErrorShader);
    // Without a graphics settings manager in the table the warm-up is left out, and the start
    // still counts as done.
    if (HasManagerAtIndex(kManagerIndexGraphicsSettings))
        RunHook(hooks.warmupPreloadedShaderVariants);
    // Set before the callbacks run, so one that calls back into this function returns at once
    // instead of starting everything again.
    s_EngineVersionLogInitialized = true;
    GlobalCallbacks::Get().didInitializeGraphics.Invoke();
    return true;
}

bool IsEngineVersionLogInitialized()
{
    return s_EngineVersionLogInitialized;
}

void ResetEngineVersionLogForTests()
{
    s_EngineVersionLogInitialized = false;
}

void AwakeLoadedObjects(const std::string& path, AfterLoadQueue& loadedObjects, int mode)
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    // This list still sees the objects before their after-load pass; the second list gets the same
    // queue and mode once that pass is over.
    callbacks.didCollectSceneManagers.Invoke(path.c_str(), loadedObjects, mode);
    loadedObjects.AfterLoadAllSorted();
    callbacks.didProcessSceneBatch.Invoke(path.c_str(), loadedObjects, mode);
}

void IntegrateLightmapSettings(AfterLoadQueue& loadedObjects)
{
    // The lightmaps mode of this build is fixed: the loaded level's mode is not compared.
    if (LevelIntegrationHooks& hooks = GetLevelIntegrationHooks(); hooks.integrateLightmapSettings != nullptr)
        hooks.integrateLightmapSettings(loadedObjects);
}

uint16_t OffsetLoadedLightmapIndex(uint16_t index, int currentLightmapCount)
{
    // With 3 lightmaps present, a loaded index of 0 becomes 3 and 2 becomes 5, while 0xFFFE stays
    // as it is.
    if (index >= 0xFFFE)
        return index;
    return uint16_t(index + currentLightmapCount);
}

// Unlike the other two routes this one collects no global managers and runs no refresh.
void PostLoadLevel(const std::string& path, AfterLoadQueue& loadedObjects, int mode)
{
    loadedObjects.RegisterObjects();
    AwakeLoadedObjects(path, loadedObjects, mode);
    IntegrateLightmapSettings(loadedObjects);
}

void RefreshAfterLoad(bool skipFirstSteps)
{
    LevelIntegrationHooks& hooks = GetLevelIntegrationHooks();
    if (!skipFirstSteps)
    {
        GlobalCallbacks::Get().willFinishSceneLoad.Invoke();
        RunHook(hooks.collectTemporaryRenderBuffers);
    }
    RunHook(hooks.invalidateGraphicsState);
    // Messages logged once are logged again after a load.
    ClearLogStringOnceSet();
    RunHook(hooks.updateAllRenderers);
    // The physics manager and the delayed-call manager may both be absent; the refresh then goes
    // on with the next step.
    if (Object* physics = ManagerPtrByIndex(kManagerIndexPhysicsManager))
        physics->AfterLoad(0);
    // Delayed calls run after the renderers and physics were refreshed, and the quality settings
    // are applied after whatever those calls change.
    if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
        delayed->Update(kDelayedCallModeAfterLoad);
    RunHook(hooks.applyQualitySettings);
}

void PostLoadMainData(AfterLoadQueue& loadedObjects)
{
    loadedObjects.RegisterObjects();
    // The manager table has to be filled before the refresh, which looks up the physics manager by
    // its index.
    CollectGlobalManagers(&loadedObjects);
    AwakeLoadedObjects("mainData", loadedObjects, 2);
    RefreshAfterLoad(true);
    LevelIntegrationHooks& hooks = GetLevelIntegrationHooks();
    // The GI system installs the hook only while its manager exists.
    if (hooks.notifyGIMainDataLoaded != nullptr)
        hooks.notifyGIMainDataLoaded("mainData");
}

void PostLoadAdditional(const std::string& path, AfterLoadQueue& loadedObjects)
{
    loadedObjects.RegisterObjects();
    CollectGlobalManagers(&loadedObjects);
    // The batch is awake before the refresh starts, so the callbacks that announce the end of the
    // scene load find its objects ready.
    AwakeLoadedObjects(path, loadedObjects, 0);
    RefreshAfterLoad(false);
}

// Works in three passes: root game objects, what is left of the scene objects, then the level
// managers. The passes hold instance IDs instead of pointers, because destroying one object can
// take others on the list with it.
void UnloadCurrentLevel()
{
    const uint64_t start = GetAbsoluteTimeTicks();
    std::vector<int32_t> sceneObjects;
    CollectSceneGameObjects(sceneObjects);

    // Roots first: each takes its hierarchy, so children are not destroyed one by one.
    for (int32_t id : sceneObjects)
    {
        // Looked up afresh for each ID: an object that went with an earlier root gives null here
        // and is passed over.
        GameObject* gameObject = AsGameObject(FindObjectInMemory(id));
        if (gameObject == nullptr)
            continue;
        Transform* transform = gameObject->QueryComponent<Transform>();
        if (transform != nullptr && transform->GetParent() == nullptr)
            DestroyObjectChecked(gameObject, false);
    }
    // Takes what the roots did not, such as a game object without a transform, which the first
    // pass skips.
    if (!sceneObjects.empty())
    {
        for (int32_t id : sceneObjects)
            if (Object* object = FindObjectInMemory(id))
                DestroyObjectChecked(object, false);
    }
    sceneObjects.clear();
    sceneObjects.shrink_to_fit();

    // The managers are gathered and destroyed last, so they still exist while the scene objects
    // go.
    dynamic_array<int32_t> levelManagers(kMemDynamicArray);
    CollectLevelManagerIDs(levelManagers, false);
    for (int32_t id : levelManagers)
        if (Object* object = FindObjectInMemory(id))
            DestroyObjectChecked(object, false);

    // Runs before the time is printed, so the work of these callbacks counts in the unload time.
    GlobalCallbacks::Get().didUnloadScene.Invoke();
    PrintConsole("UnloadTime: %f ms\n", double(ElapsedMilliseconds(start)));
}

void PlayerIntegrateLoadedLevel(const std::string& path, AfterLoadQueue& loadedObjects)
{
    UnloadCurrentLevel();
    PostLoadAdditional(path, loadedObjects);
}

int GetRuntimePlatform()
{
    return kRuntimePlatformIPhonePlayer;
}

bool IsPlatformValue3To5(int platform)
{
    // Both ends are included: 3 and 5 pass, 2 and 6 do not, and neither does the player's own
    // value 8.
    return platform >= 3 && platform <= 5;
}

void InitializeMemoryLabelTable()
{
    // Until this has run the static table holds only zeros, so each label would read as 0.
    for (int i = 0; i < kMemLabelCount; ++i)
        s_MemoryLabelTable[i] = i;
}

const int* GetMemoryLabelTable()
{
    return s_MemoryLabelTable;
}
