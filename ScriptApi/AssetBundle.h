#pragma once
// OrvexEngine.AssetBundle: assets of a loaded bundle by name and type, its main asset, and its
// unloading. The request classes (CoroutineClasses.h) read their result through it.

#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Ref.h"

namespace OrvexEngine
{
struct AssetBundle : Object
{
    Ref<Object> get_mainAsset();
    // Checks in this order: a null name raises System.NullReferenceException "The input asset name
    // cannot be null.", an empty one System.ArgumentException "The input asset name cannot be
    // empty.", a null type System.NullReferenceException "The input type cannot be null.".
    Ref<Object> LoadAsset(Managed::StringObject* name, Managed::ObjectHeader* type);
    Ref<Object> LoadAsset_Internal(Managed::StringObject* name, Managed::ObjectHeader* type);
    Managed::Array<Object*>* LoadAssetWithSubAssets_Internal(Managed::StringObject* name, Managed::ObjectHeader* type);
    void Unload(bool unloadAllLoadedObjects);
    static void RegisterManagedClass();
};
} // namespace OrvexEngine
