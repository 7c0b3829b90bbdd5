#pragma once
// Script behaviours of a built file read again once their scripts name their classes, as the
// player reads them: the script manager's load step, each script's class found, then each
// behaviour's fields read into a new script instance (references resolved through the file).

#include "PlayerData/Builder/tests/BuiltFileTestSupport.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"

#include <initializer_list>
#include <map>

// The script instances of the behaviours at `pathIDs`, read in that order (a typed reference
// resolves once its target has its instance); a path without a behaviour or an instance maps to
// null.
inline std::map<SInt64, void*> ReadScriptInstances(LoadedFile& file, std::initializer_list<SInt64> pathIDs)
{
    for (const auto& [pathID, object] : file.Objects())
        if (dynamic_cast<MonoManager*>(object) != nullptr)
            object->AfterLoad(0);
    for (const auto& [pathID, object] : file.Objects())
        if (auto* script = dynamic_cast<MonoScript*>(object))
            script->Rebuild();
    InstanceIDRemapHook* previous = GetInstanceIDRemapHook();
    SetInstanceIDRemapHook(&file.References());
    std::map<SInt64, void*> instances;
    for (SInt64 pathID : pathIDs)
    {
        auto* behaviour = dynamic_cast<MonoBehaviour*>(file.At(pathID));
        if (behaviour == nullptr)
        {
            instances[pathID] = nullptr;
            continue;
        }
        behaviour->SetScript(0);
        file.File().ReadObject(pathID, 1, false, nullptr, nullptr, *behaviour);
        instances[pathID] = behaviour->GetInstance();
    }
    SetInstanceIDRemapHook(previous);
    return instances;
}
