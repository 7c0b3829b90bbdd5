#pragma once
// For the scriptable-object, send-message and scene-bridge tests: the recording world with the
// script manager's services really installed. Other tests of the program make and destroy script
// managers of their own (and clear the hooks as they finish), so each fixture makes sure the
// process-wide manager is global manager 5 again and has installed its hooks. No gtest here.

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/tests/RecordingScripts.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/SceneScriptingHooks.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace ScriptComponentTest
{
// A loaded script manager (engine assembly and the recording image) whose hooks are installed.
inline MonoManager& EnsureLoadedManager()
{
    {
        // The recording world's process set-up runs once; make it run before we look.
        RecordingScripts::RecordingWorld world;
    }
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr || manager->GetAssemblyCount() < 2)
    {
        Object* made = ProduceObject(MonoManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
        manager = static_cast<MonoManager*>(made);
        manager->Reset();
        manager->SetAssemblyNames({kEngineAssemblyFileName, RecordingScripts::kRecordingImage});
    }
    // Loading again reinstalls the hooks and rebuilds the class tables (classes registered since).
    manager->AfterLoad(0);
    return *manager;
}

// Lists `images` (each once) among the manager's assemblies, loading again only when one was new.
inline MonoManager& ListImages(MonoManager& manager, std::initializer_list<const char*> images)
{
    std::vector<std::string> names = manager.GetAssemblyNames();
    bool added = false;
    for (const char* image : images)
        if (std::find(names.begin(), names.end(), std::string(image)) == names.end())
        {
            names.emplace_back(image);
            added = true;
        }
    if (added)
    {
        manager.SetAssemblyNames(names);
        manager.AfterLoad(0);
    }
    return manager;
}

// The instance IDs of every live script behaviour (scriptable objects included).
inline std::vector<int32_t> LiveScriptBehaviours()
{
    std::vector<int32_t> ids;
    FindObjectIDsOfType(114, &ids, true);
    return ids;
}
} // namespace ScriptComponentTest
