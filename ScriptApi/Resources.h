#pragma once
// OrvexEngine.Resources and OrvexEngine.TextAsset: assets of the player data's resources loaded by
// path (synchronously or as a request) and text assets read as strings. Paths match without regard
// to ASCII letter case; a component type on a prefab path gives the root's component.
//
//   Ref<TextAsset> greeting = Resources::Load<TextAsset>(StringNew("Boot/Greeting"));

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/CoroutineClasses.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Ref.h"

namespace OrvexEngine
{
struct TextAsset : Object
{
    // The asset's text; a destroyed asset raises System.NullReferenceException.
    Managed::StringObject* get_text();
    Managed::StringObject* ToString() { return get_text(); }
    static void RegisterManagedClass();
};

struct Resources : Managed::ObjectHeader
{
    // Load (path, OrvexEngine.Object).
    static Ref<Object> Load(Managed::StringObject* path);
    // The asset of the type (a System.Type) at path, or null; a null path raises
    // System.NullReferenceException "(null)".
    static Ref<Object> Load(Managed::StringObject* path, Managed::ObjectHeader* systemTypeInstance);
    // Load (path, T), then the runtime's checked cast to T.
    template <typename T> static Ref<T> Load(Managed::StringObject* path);
    static ResourceRequest* LoadAsync(Managed::StringObject* path);
    static ResourceRequest* LoadAsync(Managed::StringObject* path, Managed::ObjectHeader* type);
    static void UnloadAsset(Ref<Object> assetToUnload);
    static AsyncOperation* UnloadUnusedAssets();
    static void RegisterManagedClass();
};

template <typename T> Ref<T> Resources::Load(Managed::StringObject* path)
{
    Managed::ObjectHeader* loaded = Load(path, Managed::ClassGetSystemType(Managed::ClassOf<T>())).Get();
    return static_cast<T*>(Binding::CastToClass(loaded, Managed::ClassOf<T>()));
}
} // namespace OrvexEngine
