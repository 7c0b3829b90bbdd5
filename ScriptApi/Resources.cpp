/*
 * Forwards the script-side loading, unloading and text calls to engine natives through file-local
 * slots. The path-only Load and LoadAsync supply the base engine type and continue in their
 * two-argument overloads. A ResourceRequest carries its path and type, and reading its asset goes
 * back through the synchronous Load.
 */
#include "ScriptApi/Resources.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/ScriptApiClasses.h"

namespace OrvexEngine
{
namespace
{
using Managed::ObjectHeader;
using Managed::StringObject;

// The template argument must agree with the native's own parameters and result, since calls
// through the slot are made with that signature.
InternalCallSlot<ObjectHeader*(StringObject*, ObjectHeader*)> s_Load{
    "OrvexEngine.Resources::Load(System.String,System.Type)"};
InternalCallSlot<ObjectHeader*(StringObject*, ObjectHeader*)> s_LoadAsync{
    "OrvexEngine.Resources::LoadAsync(System.String,System.Type)"};
InternalCallSlot<void(ObjectHeader*)> s_UnloadAsset{"OrvexEngine.Resources::UnloadAsset(OrvexEngine.Object)"};
InternalCallSlot<ObjectHeader*()> s_UnloadUnusedAssets{"OrvexEngine.Resources::UnloadUnusedAssets()"};
InternalCallSlot<StringObject*(ObjectHeader*)> s_GetText{"OrvexEngine.TextAsset::get_text()"};

// With this type the native's class test accepts an asset of any class derived from Object, so the
// first usable entry at the path wins.
ObjectHeader* EngineObjectType()
{
    return Managed::ClassGetSystemType(Managed::ClassOf<Object>());
}
} // namespace

StringObject* TextAsset::get_text()
{
    return s_GetText(this);
}

void TextAsset::RegisterManagedClass()
{
    Managed::ClassBuilder<TextAsset>(kEngineAssemblyFileName, kEngine, "TextAsset", Managed::ClassOf<Object>())
        .Method<&TextAsset::get_text>("get_text")
        .Method<&TextAsset::ToString>("ToString", Managed::kMethodPublic | Managed::kMethodVirtual)
        .Done();
}

Ref<Object> Resources::Load(StringObject* path)
{
    return Load(path, EngineObjectType());
}

Ref<Object> Resources::Load(StringObject* path, ObjectHeader* systemTypeInstance)
{
    // An unchecked cast: it relies on the native returning an engine object or null. The templated
    // Load adds the checked cast to T.
    return static_cast<Object*>(s_Load(path, systemTypeInstance));
}

ResourceRequest* Resources::LoadAsync(StringObject* path)
{
    return LoadAsync(path, EngineObjectType());
}

ResourceRequest* Resources::LoadAsync(StringObject* path, ObjectHeader* type)
{
    return static_cast<ResourceRequest*>(s_LoadAsync(path, type));
}

void Resources::UnloadAsset(Ref<Object> assetToUnload)
{
    // A null reference is passed on as null; the native accepts it.
    s_UnloadAsset(assetToUnload.Get());
}

AsyncOperation* Resources::UnloadUnusedAssets()
{
    return static_cast<AsyncOperation*>(s_UnloadUnusedAssets());
}

void Resources::RegisterManagedClass()
{
    using namespace Managed;
    const uint16_t s = kMethodPublic | kMethodStatic;
    // The casts pick one overload each, because the bare name of an overloaded function is
    // ambiguous as a template argument.
    ClassBuilder<Resources>(kEngineAssemblyFileName, kEngine, "Resources", nullptr, kSealed)
        .Method<static_cast<Ref<Object> (*)(StringObject*)>(&Resources::Load)>("Load", s)
        .Method<static_cast<Ref<Object> (*)(StringObject*, ObjectHeader*)>(&Resources::Load)>("Load", s)
        .Method<static_cast<ResourceRequest* (*)(StringObject*)>(&Resources::LoadAsync)>("LoadAsync", s)
        .Method<static_cast<ResourceRequest* (*)(StringObject*, ObjectHeader*)>(&Resources::LoadAsync)>("LoadAsync", s)
        .Method<&Resources::UnloadAsset>("UnloadAsset", s)
        .Method<&Resources::UnloadUnusedAssets>("UnloadUnusedAssets", s)
        .Done();
}

Object* ResourceRequest::get_asset()
{
    // The synchronous load by the same path finds the asset loaded, or loads it now.
    return Resources::Load(m_Path, m_Type).Get();
}
} // namespace OrvexEngine
