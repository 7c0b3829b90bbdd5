#pragma once
// The script world the UI benchmarks run in: the runtime and the game's images started, the core
// internal calls registered and a recording world to add behaviours to, with the helpers that make
// RectTransform game objects, add a game script to one and keep a string alive for the run.
// A benchmark's world derives from it and builds its scene in its own constructor.

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingRuntimeStart.h"
#include "Runtime/Mono/tests/RecordingScripts.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Transform.h"
#include "ScriptApi/CoreObjectInternalCalls.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/CoroutineClasses.h"
#include "ScriptApi/TransformInternalCalls.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"
#include "ScriptApi/ValueTypeInternalCalls.h"

#include <memory>
#include <string>

namespace UIScriptWorldBench
{
struct ScriptWorld
{
    std::unique_ptr<RecordingScripts::RecordingWorld> m_World;

    ScriptWorld()
    {
        InitializeMainThreadAllocators();
        CreateScriptingRootDomain();
        RegisterUiLibraryClasses();
        RegisterGameClasses();
        MonoManager& manager = ScriptComponentTest::EnsureLoadedManager();
        ScriptComponentTest::ListImages(manager, {kUiAssemblyFileName, kGameAssemblyFileName});
        RegisterObjectInternalCalls();
        RegisterGameObjectInternalCalls();
        RegisterBehaviourInternalCalls();
        RegisterTransformInternalCalls();
        RegisterDebugInternalCalls();
        RegisterValueTypeInternalCalls();
        RegisterCoroutineInternalCalls();
        m_World = std::make_unique<RecordingScripts::RecordingWorld>();
    }

    // The game script `T` added to the game object; its managed instance.
    template <typename T> T* Add(GameObject& gameObject)
    {
        ::MonoBehaviour& native = m_World->AddBehaviour(gameObject, Managed::ClassOf<T>());
        return static_cast<T*>(ScriptingWrapperFor(&native));
    }
    // A new game object with a RectTransform, a child of `parent` when given.
    static GameObject& Made(const char* name, GameObject* parent)
    {
        GameObject* made = CreateGameObject(name, 1, 0, "RectTransform", nullptr);
        if (parent != nullptr)
            made->GetTransform().SetParent(&parent->GetTransform());
        return *made;
    }
    // A managed string held by a GC handle for the rest of the run.
    static Managed::StringObject* Kept(const std::string& text)
    {
        Managed::StringObject* kept = Managed::StringNew(text.c_str());
        Managed::GCHandleNew(kept);
        return kept;
    }
};
} // namespace UIScriptWorldBench
