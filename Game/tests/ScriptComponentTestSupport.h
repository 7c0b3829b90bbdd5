#pragma once
// The game tests' one way of putting a script component on an object by hand, as a scene load
// makes it: reset, given its class's script asset (made once per class), added to the object
// without messages, then read (which wakes it when the object is active).

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/Object.h"

#include <cstdint>

namespace GameTests
{
// The component's script instance, or null when waking it destroyed it (a second manager does);
// `behaviourID` gets the behaviour's ID either way, for the caller to destroy.
inline ScriptingObjectPtr AddScriptComponent(::GameObject& object, ScriptingClassPtr klass, int32_t* behaviourID = nullptr)
{
    auto* behaviour = static_cast<::MonoBehaviour*>(
        ProduceObject(::MonoBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    const int32_t id = behaviour->GetInstanceID();
    if (behaviourID != nullptr)
        *behaviourID = id;
    behaviour->Reset();
    MonoScript* script = ScriptRegistryFindByClass(klass);
    if (script == nullptr)
        script = CreateMonoScriptForClass(klass);
    behaviour->SetScript(script->GetInstanceID());
    object.AddComponentEntryQuiet(*behaviour);
    behaviour->AfterLoad(0);
    auto* woken = static_cast<::MonoBehaviour*>(FindObjectInMemory(id));
    return woken != nullptr ? woken->GetInstance() : nullptr;
}

template <class T>
T* AddScriptComponent(::GameObject& object, int32_t* behaviourID = nullptr)
{
    return static_cast<T*>(AddScriptComponent(object, Managed::ClassOf<T>(), behaviourID));
}
} // namespace GameTests
