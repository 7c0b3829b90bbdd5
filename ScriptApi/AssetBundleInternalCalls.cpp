// OrvexEngine.AssetBundle: a loaded bundle's main asset and its assets by name and type.

#include "ScriptApi/AssetBundleInternalCalls.h"

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/PlayerAndLoading/Player/AssetBundle.h"
#include "Runtime/PlayerAndLoading/Player/AssetBundleQueries.h"

#include <string>
#include <vector>

namespace
{
// Turns the managed `self` into the native bundle for the functions below. It takes `self` by
// reference because GetNativeOrThrow needs its address.
AssetBundle& BundleOrThrow(ScriptingObjectPtr& self)
{
    // The cast yields null when the native object is of another type, and that case raises the
    // same null reference exception.
    AssetBundle* bundle = AssetBundle::Cast(GetNativeOrThrow<Object>(&self));
    if (bundle == nullptr)
        RaiseNullReferenceException();
    return *bundle;
}
} // namespace

ScriptingObjectPtr AssetBundle_get_mainAsset(ScriptingObjectPtr self)
{
    return ScriptingWrapperFor(GetMainAsset(BundleOrThrow(self)));
}

ScriptingObjectPtr AssetBundle_LoadAsset_Internal(ScriptingObjectPtr self, ScriptingStringPtr name,
                                                  ScriptingObjectPtr type)
{
    // Resolved in its own statement so that a bad `self` raises before the name and type are
    // converted; C++ leaves the order of arguments within one call open.
    AssetBundle& bundle = BundleOrThrow(self);
    return ScriptingWrapperFor(LoadAssetByName(bundle, ScriptingStringToCpp(name), ScriptingClassFromSystemType(type)));
}

ScriptingArrayPtr AssetBundle_LoadAssetWithSubAssets_Internal(ScriptingObjectPtr self, ScriptingStringPtr name,
                                                              ScriptingObjectPtr type)
{
    AssetBundle& bundle = BundleOrThrow(self);
    // If the lookup adds nothing, the script receives an array of length 0, not null.
    std::vector<Object*> assets;
    LoadAssetsByName(bundle, ScriptingStringToCpp(name), ScriptingClassFromSystemType(type), assets);
    // The engine's Object class, as the script manager keeps it for class ID 0.
    ScriptingArrayPtr result = ScriptingArrayNew(ClassIDToScriptingClass(0), int(assets.size()));
    // Keeps the order of the lookup: three assets fill elements 0, 1 and 2, each through its
    // managed wrapper.
    for (size_t i = 0; i < assets.size(); ++i)
        ScriptingArraySetElement(result, int(i), ScriptingWrapperFor(assets[i]));
    return result;
}

// Names here omit the parameter list that the slots in AssetBundle.cpp spell out, so a renamed
// method has to change in both places.
void RegisterAssetBundleInternalCalls()
{
    AddInternalCall("OrvexEngine.AssetBundle::get_mainAsset", &AssetBundle_get_mainAsset);
    AddInternalCall("OrvexEngine.AssetBundle::LoadAsset_Internal", &AssetBundle_LoadAsset_Internal);
    AddInternalCall("OrvexEngine.AssetBundle::LoadAssetWithSubAssets_Internal",
                    &AssetBundle_LoadAssetWithSubAssets_Internal);
}
