// OrvexEngine.Resources, TextAsset, AssetBundle's unloading and AssetBundleCreateRequest: assets by
// path from the resource manager, requests queued on the preload manager, bundle operations.

#include "ScriptApi/ResourcesInternalCalls.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlayerAndLoading/Player/AssetBundle.h"
#include "Runtime/PlayerAndLoading/Player/AssetBundleUnload.h"
#include "Runtime/PlayerAndLoading/Player/LevelLoading.h"
#include "Runtime/PlayerAndLoading/Player/LoadOperation.h"
#include "Runtime/PlayerAndLoading/ResourceManager.h"
#include "ScriptApi/ComponentQuery.h"
#include "ScriptApi/CoroutineClasses.h"

#include <string>

namespace
{
// Changes only the bytes A to Z, so the result does not depend on the locale and other bytes stay
// as they are: "Boot/Greeting" becomes "boot/greeting". Both the synchronous and the queued load
// lower their path here, so they look for the same key.
std::string LoweredAscii(const std::string& path)
{
    std::string lowered = path;
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return lowered;
}

// The class is tested before m_Ptr is read, so null, an object of another class and a request with
// no operation all end in the same exception. The returned reference is borrowed from the request;
// callers do not release it.
AssetBundleCreateOperation& CreateOperationOrThrow(ScriptingObjectPtr self)
{
    OrvexEngine::AsyncOperation* managed =
        self != nullptr && ScriptingClassIsSubclassOf(ScriptingObjectGetClass(self),
                                                      Managed::ClassOf<OrvexEngine::AssetBundleCreateRequest>())
            ? static_cast<OrvexEngine::AsyncOperation*>(self)
            : nullptr;
    // A request a script constructed itself has no operation.
    if (managed == nullptr || managed->m_Ptr == nullptr)
        RaiseNullReferenceExceptionFormat("GetRef");
    return *static_cast<AssetBundleCreateOperation*>(managed->m_Ptr);
}

// The wrapper of a new operation object; the wrapper takes its own reference, the creator's goes.
OrvexEngine::AsyncOperation* WrapCreated(AsyncOperation* operation, Managed::ClassRecord* klass)
{
    // Wrap has to come before Release: in the other order the creator's reference could be the
    // last one, and the wrapper would receive a destroyed operation.
    OrvexEngine::AsyncOperation* wrapper = OrvexEngine::AsyncOperation::Wrap(operation, klass);
    operation->Release();
    return wrapper;
}
} // namespace

ScriptingObjectPtr Resources_Load(ScriptingStringPtr path, ScriptingObjectPtr type)
{
    // Missing arguments raise, whereas a missing manager, an unresolved type or a path with no
    // match gives null.
    if (path == nullptr || type == nullptr)
        RaiseNullReferenceExceptionFormat("(null)");
    ScriptingClassPtr wanted = ScriptingClassFromSystemType(type);
    ResourceManager* manager = GetResourceManagerPtr();
    if (manager == nullptr || wanted == nullptr)
        return nullptr;
    // One path may have several entries, for instance a texture and a text asset of the same name.
    // The loop goes through them in order and the type decides which one is returned.
    const ResourceManager::Range range = manager->GetPathRange(LoweredAscii(ScriptingStringToCpp(path)));
    for (auto it = range.first; it != range.second; ++it)
    {
        const int32_t id = it->second.GetInstanceID();
        if (PPtrDereference(id) == nullptr)
            continue;
        manager->PreloadDependencies(id);
        // Looked up again after the preload instead of reusing the earlier result, so the pointer
        // used below is the current one.
        Object* object = PPtrDereference(id);
        if (object == nullptr)
            continue;
        ScriptingObjectPtr wrapper = ScriptingWrapperFor(object);
        if (wrapper != nullptr && ScriptingClassIsSubclassOf(ScriptingObjectGetClass(wrapper), wanted))
            return wrapper;
        // Reached when the game object itself is not of the wanted type. Asking for Renderer at a
        // prefab path fails the test above and finds the component here; asking for Object has
        // already returned the game object.
        if (GameObject* gameObject = dynamic_cast<GameObject*>(object))
        {
            if (ScriptingObjectPtr component = FindComponentOfType(*gameObject, type))
                return component;
        }
    }
    return nullptr;
}

ScriptingObjectPtr Resources_LoadAsync(ScriptingStringPtr path, ScriptingObjectPtr type)
{
    // A null path does not raise here. It is stored in the request as null, so the exception comes
    // later, when get_asset calls Load.
    const std::string text = path != nullptr ? ScriptingStringToCpp(path) : std::string();
    LoadResourceOperation* operation = LoadResourceOperation::Create(LoweredAscii(text));
    auto* request = static_cast<OrvexEngine::ResourceRequest*>(
        WrapCreated(operation, Managed::ClassOf<OrvexEngine::ResourceRequest>()));
    // The path is kept in its original case, as Load lowers it again. The type is not given to the
    // operation; it takes effect only when get_asset searches by it.
    request->m_Path = path;
    request->m_Type = type;
    return request;
}

void Resources_UnloadAsset(ScriptingObjectPtr assetToUnload)
{
    // A null argument raises nothing here and reaches the unloading code as a null pointer.
    UnloadAssetFromScript(assetToUnload != nullptr ? static_cast<Object*>(GetCachedNativePointer(assetToUnload)) : nullptr);
}

ScriptingObjectPtr Resources_UnloadUnusedAssets()
{
    // No wrapper class is named here, unlike in LoadAsync; the script side treats the result as a
    // plain AsyncOperation.
    return WrapCreated(UnloadUnusedAssetsOperation::Create(true), nullptr);
}

ScriptingStringPtr TextAsset_get_text(ScriptingObjectPtr self)
{
    // Two checks: GetNativeOrThrow deals with a wrapper that has no native object, and the cast
    // gives null for a native object of another type, which raises below.
    TextAsset* asset = dynamic_cast<TextAsset*>(GetNativeOrThrow<Object>(&self));
    if (asset == nullptr)
        RaiseNullReferenceException();
    const std::string& text = asset->GetScript();
    return ScriptingStringNewLength(text.data(), int(text.size()));
}

void AssetBundle_Unload(ScriptingObjectPtr self, bool unloadAllLoadedObjects)
{
    // The bundle is dereferenced further down, so an object that is not a bundle must raise first.
    AssetBundle* bundle = AssetBundle::Cast(GetNativeOrThrow<Object>(&self));
    if (bundle == nullptr)
        RaiseNullReferenceException();
    UnloadAssetBundle(*bundle, unloadAllLoadedObjects);
}

ScriptingObjectPtr AssetBundleCreateRequest_get_assetBundle(ScriptingObjectPtr self)
{
    AssetBundleCreateOperation& operation = CreateOperationOrThrow(self);
    // The operation holds an instance ID, not a pointer, so each read resolves the bundle afresh.
    return ScriptingWrapperFor(PPtrDereference(operation.m_AssetBundleInstanceID));
}

void AssetBundleCreateRequest_DisableCompatibilityChecks(ScriptingObjectPtr self)
{
    // Only sets a flag on the native operation, so it influences just what the operation reads
    // afterwards.
    CreateOperationOrThrow(self).m_EnableCompatibilityChecks = false;
}

void RegisterResourcesInternalCalls()
{
    // Names are given without a parameter list, while the slots spell theirs out; the part before
    // the parenthesis must be the same in both. Both script overloads of Load end in this one
    // native.
    AddInternalCall("OrvexEngine.Resources::Load", &Resources_Load);
    AddInternalCall("OrvexEngine.Resources::LoadAsync", &Resources_LoadAsync);
    AddInternalCall("OrvexEngine.Resources::UnloadAsset", &Resources_UnloadAsset);
    AddInternalCall("OrvexEngine.Resources::UnloadUnusedAssets", &Resources_UnloadUnusedAssets);
    AddInternalCall("OrvexEngine.TextAsset::get_text", &TextAsset_get_text);
    AddInternalCall("OrvexEngine.AssetBundle::Unload", &AssetBundle_Unload);
    AddInternalCall("OrvexEngine.AssetBundleCreateRequest::get_assetBundle", &AssetBundleCreateRequest_get_assetBundle);
    AddInternalCall("OrvexEngine.AssetBundleCreateRequest::DisableCompatibilityChecks",
                    &AssetBundleCreateRequest_DisableCompatibilityChecks);
}
