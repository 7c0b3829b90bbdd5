/*
 * Carries the managed AssetBundle calls to their natives through slots keyed by method signature.
 * LoadAsset checks its arguments and then passes them to LoadAsset_Internal, while the other
 * bundle methods forward theirs unchecked. The AssetBundleRequest getters keep no result here:
 * each read loads again through the bundle, path and type stored in the request. The
 * AssetBundleCreateRequest methods just forward the request object itself.
 */
#include "ScriptApi/AssetBundle.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "ScriptApi/CoroutineClasses.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/ScriptApiClasses.h"

namespace OrvexEngine
{
namespace
{
using Managed::ArrayObject;
using Managed::ObjectHeader;
using Managed::StringObject;

// In each slot the template signature starts with the instance, which the key text leaves out:
// LoadAsset_Internal(System.String,System.Type) is called with three pointers, the first being
// `this`.
InternalCallSlot<ObjectHeader*(ObjectHeader*)> s_MainAsset{"OrvexEngine.AssetBundle::get_mainAsset()"};
InternalCallSlot<ObjectHeader*(ObjectHeader*, StringObject*, ObjectHeader*)> s_LoadAssetInternal{
    "OrvexEngine.AssetBundle::LoadAsset_Internal(System.String,System.Type)"};
InternalCallSlot<ArrayObject*(ObjectHeader*, StringObject*, ObjectHeader*)> s_LoadWithSubAssets{
    "OrvexEngine.AssetBundle::LoadAssetWithSubAssets_Internal(System.String,System.Type)"};
InternalCallSlot<void(ObjectHeader*, bool)> s_Unload{"OrvexEngine.AssetBundle::Unload(System.Boolean)"};
InternalCallSlot<ObjectHeader*(ObjectHeader*)> s_CreatedBundle{
    "OrvexEngine.AssetBundleCreateRequest::get_assetBundle()"};
InternalCallSlot<void(ObjectHeader*)> s_DisableChecks{
    "OrvexEngine.AssetBundleCreateRequest::DisableCompatibilityChecks()"};

// Does not return, so code after a failed check can rely on the checked value. The request getters
// pass a null message.
[[noreturn]] void RaiseOf(Managed::ClassRecord* klass, const char* message)
{
    Managed::Raise(Managed::ExceptionNew(klass, message));
}
} // namespace

Ref<Object> AssetBundle::get_mainAsset()
{
    // The cast tests no type: it relies on the native returning an engine object or null, and null
    // stays null.
    return static_cast<Object*>(s_MainAsset(this));
}

Ref<Object> AssetBundle::LoadAsset(StringObject* name, ObjectHeader* type)
{
    if (name == nullptr)
        RaiseOf(Managed::Corlib().m_NullReferenceException, "The input asset name cannot be null.");
    // Must follow the null check, because it reads the string's length. Only length 0 is refused;
    // a name of a single space has length 1 and goes on to the native.
    if (name->m_Length == 0)
        RaiseOf(Managed::Corlib().m_ArgumentException, "The input asset name cannot be empty.");
    if (type == nullptr)
        RaiseOf(Managed::Corlib().m_NullReferenceException, "The input type cannot be null.");
    return LoadAsset_Internal(name, type);
}

Ref<Object> AssetBundle::LoadAsset_Internal(StringObject* name, ObjectHeader* type)
{
    return static_cast<Object*>(s_LoadAssetInternal(this, name, type));
}

Managed::Array<Object*>* AssetBundle::LoadAssetWithSubAssets_Internal(StringObject* name, ObjectHeader* type)
{
    return static_cast<Managed::Array<Object*>*>(s_LoadWithSubAssets(this, name, type));
}

void AssetBundle::Unload(bool unloadAllLoadedObjects)
{
    s_Unload(this, unloadAllLoadedObjects);
}

void AssetBundle::RegisterManagedClass()
{
    // Both _Internal methods are private to managed code but public in C++, which lets
    // AssetBundleRequest call one of them directly.
    Managed::ClassBuilder<AssetBundle>(kEngineAssemblyFileName, kEngine, "AssetBundle", Managed::ClassOf<Object>(),
                                       kSealed)
        .Method<&AssetBundle::get_mainAsset>("get_mainAsset")
        .Method<&AssetBundle::LoadAsset>("LoadAsset")
        .Method<&AssetBundle::LoadAsset_Internal>("LoadAsset_Internal", Managed::kMethodPrivate)
        .Method<&AssetBundle::LoadAssetWithSubAssets_Internal>("LoadAssetWithSubAssets_Internal",
                                                               Managed::kMethodPrivate)
        .Method<&AssetBundle::Unload>("Unload")
        .Done();
}

// Goes through the checked LoadAsset, so a null or empty path, or a null type, raises when the
// asset is read.
Object* AssetBundleRequest::get_asset()
{
    // Tested by hand because a C++ member call through a null pointer raises no managed exception
    // by itself.
    if (m_AssetBundle == nullptr)
        RaiseOf(Managed::Corlib().m_NullReferenceException, nullptr);
    return m_AssetBundle->LoadAsset(m_Path, m_Type).Get();
}

// Calls the _Internal method directly, so LoadAsset's checks of name and type do not run on this
// path.
Managed::Array<Object*>* AssetBundleRequest::get_allAssets()
{
    if (m_AssetBundle == nullptr)
        RaiseOf(Managed::Corlib().m_NullReferenceException, nullptr);
    return m_AssetBundle->LoadAssetWithSubAssets_Internal(m_Path, m_Type);
}

ObjectHeader* AssetBundleCreateRequest::get_assetBundle()
{
    return s_CreatedBundle(this);
}

void AssetBundleCreateRequest::DisableCompatibilityChecks()
{
    s_DisableChecks(this);
}
} // namespace OrvexEngine
