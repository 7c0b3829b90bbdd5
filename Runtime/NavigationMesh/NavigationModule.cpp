/*
 * Puts the navigation classes and the module's entry into the engine's tables while static objects
 * are constructed, and moves additive levels' navigation data at run time. Control goes in stages:
 * the module entry registers a start-up function, and that function, once called, adds two hooks
 * to the scene-load callbacks. One hook stores the level's name for loads that are not additive;
 * the other hands over and then destroys an additive level's settings. Both get the name from the
 * path through the same helper, so a level has one key however it is loaded.
 */
#include "Runtime/NavigationMesh/NavigationModule.h"

#include "Runtime/NavigationMesh/NavMeshAgent.h"
#include "Runtime/NavigationMesh/NavMeshData.h"
#include "Runtime/NavigationMesh/NavMeshObstacle.h"
#include "Runtime/NavigationMesh/NavMeshSettings.h"
#include "Runtime/NavigationMesh/OffMeshLink.h"
#include "Runtime/ObjectModel/AfterLoadQueue.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/GlobalCallbacks.h"
#include "Runtime/ObjectModel/ModuleCallbackTable.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/PlatformServices/Log.h"

namespace
{
// Settings loads name their level from the load in progress, before its objects wake up.
void NoteLoadingLevel(const char* path, AfterLoadQueue&, int loadMode)
{
    // An additive load leaves the stored name alone; its data is named from the path at the
    // hand-over.
    if (loadMode != 1)
        NavMeshSettings::SetLoadingLevelName(NavigationLevelName(path));
}

void StartNavigationModule()
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    // The second hook is tried only if the first was accepted, so one refusal can leave both out.
    if (!callbacks.didCollectSceneManagers.Register(&NoteLoadingLevel) ||
        !callbacks.didProcessSceneBatch.Register(&NavigationOnLevelLoaded))
        ErrorString("Navigation: the scene-load lists are full; additive levels keep their own navigation data");
}

void EmptyNavigationFunction() {}

// The object model cannot see these classes: this module provides the class table's lines 191,
// 194, 195, 196 and 208 (126 and 238 provide theirs beside their classes).
const bool s_NavigationClassesProvided = []
{
    RegisterNavigationClasses();
    return true;
}();

const bool s_NavigationModuleProvided = ProvideStaticModuleRegistration("Navigation", &InitializeNavigationModule);
} // namespace

void RegisterNavigationClasses()
{
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(NavMeshObsolete));
    ProvideEngineClassRegistration(ClassRegistration{NavMeshAgent::kClassID, &NavMeshAgent::RegisterClass,
                                                     &NavMeshAgent::InitializeClass, nullptr, nullptr});
    ProvideEngineClassRegistration(ClassRegistration{NavMeshSettings::kClassID, &NavMeshSettings::RegisterClass,
                                                     &NavMeshSettings::InitializeClass, nullptr,
                                                     &NavMeshSettings::CleanupClass});
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(OffMeshLink));
    ProvideEngineClassRegistration(ClassRegistration{NavMeshObstacle::kClassID, &NavMeshObstacle::RegisterClass,
                                                     &NavMeshObstacle::InitializeClass, nullptr, nullptr});
}

void InitializeNavigationModule()
{
    ModuleCallbackTable& table = GetGlobalCallbackTable();
    if (!table.initialize.Register(&StartNavigationModule))
        ErrorString("Navigation: the module start-up list is full; additive levels keep their own navigation data");
    table.perModule.Register(&EmptyNavigationFunction);
    table.cleanup.Register(&EmptyNavigationFunction);
}

std::string NavigationLevelName(const char* path)
{
    std::string name = path != nullptr ? path : "";
    // Folders go before the extension so that a dot in a folder name is not taken for one:
    // "a.b/Cave.v2.scene" becomes "Cave.v2.scene", then "Cave.v2". A null path gives an empty
    // name.
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

void NavigationOnLevelLoaded(const char* path, AfterLoadQueue& loadedObjects, int loadMode)
{
    if (loadMode != 1)
        return;
    NavMeshSettings* loaded = nullptr;
    for (int bucket = 0; bucket < AfterLoadQueue::kBucketCount && loaded == nullptr; ++bucket)
        for (size_t i = 0; i < loadedObjects.GetBucketSize(bucket) && loaded == nullptr; ++i)
            loaded = dynamic_cast<NavMeshSettings*>(loadedObjects.GetRecord(bucket, i).object);
    if (loaded == nullptr)
        return;
    // The hand-over must come before the destruction below, because settings unload their data
    // when destroyed.
    if (NavMeshSettings* current = GetNavMeshSettingsPtr(); current != nullptr && current != loaded)
        current->TakeNavMeshDataFrom(NavigationLevelName(path), *loaded);
    DestroyObjectChecked(loaded, false);
}
